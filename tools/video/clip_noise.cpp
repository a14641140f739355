// The noise of a clip's first frames (see clip_noise.h).
#include "tools/video/clip_noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tools/hushel_cli/block_noise.h"
#include "zvutils/img.h"

namespace zvvideo {
namespace {

constexpr double kFullScale = 32767.0;

// Standard deviation of one frame's luma noise in its sample units, or -1 when no block can
// be measured. The luma goes to 0..32767, each pixel's spread is that of its farthest
// channel from mid-range, and a pixel with a channel at 0 or at the top is marked clipped:
// noise cut off there reads low. On the opencv-doc clips and pans with noise of 5 to 20
// levels on every RGB sample this reads within 6 % of the luma noise (0.67 of it; at noise 2
// a photograph's own texture adds, 1.5-1.9 for 1.34); the median residual of the mid-dark
// tones read 4.4 for noise of 10 on Megamind.avi (half its samples near black) and the
// leaves of tree.avi as noise (5.9 at noise 5).
double frameLumaNoise(const RgbFrame& f) {
  const double top = f.maxValue();
  GIMG<short> luma(f.width, f.height), spread(f.width, f.height);
  GIMG<unsigned char> clipped(f.width, f.height);
  for (int y = 0; y < f.height; ++y) {
    short* l = luma.row(y);
    short* s = spread.row(y);
    unsigned char* c = clipped.row(y);
    const std::uint16_t* p = &f.samples[std::size_t(y) * 3 * f.width];
    for (int x = 0; x < f.width; ++x, p += 3) {
      const double r = p[0] / top, g = p[1] / top, b = p[2] / top;
      l[x] = short(std::lround((0.299 * r + 0.587 * g + 0.114 * b) * kFullScale));
      const double farthest = std::max({std::fabs(2 * r - 1), std::fabs(2 * g - 1), std::fabs(2 * b - 1)});
      s[x] = short(std::lround(std::min(farthest, 1.0) * kFullScale));
      c[x] = std::min({r, g, b}) <= 0.0 || std::max({r, g, b}) >= 1.0 ? 1 : 0;
    }
  }
  const float noise = zvhushel::blockNoise(luma, spread, &clipped);
  return noise < 0.0f ? -1.0 : double(noise) / kFullScale * top;
}

}  // namespace

double measureClipNoise(const std::vector<const RgbFrame*>& frames) {
  std::vector<double> sigmas;
  for (const RgbFrame* f : frames) {
    if (f == nullptr) continue;
    const double noise = frameLumaNoise(*f);
    if (noise >= 0.0) sigmas.push_back(noise);
  }
  if (sigmas.empty()) return 0.0;
  std::nth_element(sigmas.begin(), sigmas.begin() + std::ptrdiff_t(sigmas.size() / 2), sigmas.end());
  return sigmas[sigmas.size() / 2];
}

double filterSigmaFor(double noise, bool recursiveFilter) {
  // Swept over noise of 0 to 20 levels on every RGB sample (luma noise 0.67 of it; the
  // measure reads 0.7-1.3 on clean photographs, 0 on the clean sample clips): each
  // filter does best at about 0.9 of the luma noise, on the moving leaves of tree.avi as on
  // pans and still clips. Below the cut-offs some clip loses at every sigma (tree.avi at
  // noise 2 in every filter, at noise 5 in the recursive filter, which smears the leaves).
  constexpr double kScale = 0.9;
  constexpr double kLowestCandidate = 2.5;
  constexpr double kLowestRecursive = 5.0;
  if (noise < (recursiveFilter ? kLowestRecursive : kLowestCandidate)) return 0.0;
  return kScale * noise;
}

}  // namespace zvvideo
