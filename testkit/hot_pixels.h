// Hot pixels for the denoisers: isolated pixels of a sensor that read high in every
// channel, or (as many do) in one, laid over a noisy photograph (they are no part of the
// scene), and how much of their excess over the clean photograph a result keeps. A
// denoiser that keeps them keeps a defect; a point stage tells them from the stars of a
// photograph by their width: a lens spreads a star over the pixels next to it.
#pragma once

#include <algorithm>
#include <random>
#include <vector>

#include "imageio/host_image.h"

namespace zvtest {

struct HotPixel {
  int x, y;
};

// One hot pixel per cell of `spacing` pixels (away from the edges), jittered by up to a
// quarter of the spacing, every channel (or, `oneChannel`, red, green and blue in turn)
// raised by `raise` 8-bit levels and held to the range. The places do not depend on
// `oneChannel` or `raise`.
inline std::vector<HotPixel> addHotPixels(zvhost::HostImage& image, int spacing = 24, unsigned raise = 120,
                                          unsigned seed = 5, bool oneChannel = false) {
  std::vector<HotPixel> hot;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> jitter(-spacing / 4, spacing / 4);
  const unsigned top = image.bytesPerChannel == 2 ? 32768u : 255u;
  const unsigned step = image.bytesPerChannel == 2 ? raise * 32768u / 255u : raise;
  for (int cy = spacing; cy + spacing <= image.height; cy += spacing)
    for (int cx = spacing; cx + spacing <= image.width; cx += spacing) {
      const HotPixel p{cx + jitter(random), cy + jitter(random)};
      for (int c = 0; c < 3; ++c)
        if (!oneChannel || c == int(hot.size() % 3))
          image.setSample(p.x, p.y, c, std::min(top, image.sample(p.x, p.y, c) + step));
      hot.push_back(p);
    }
  return hot;
}

// The median over the hot pixels of the share of their excess over `clean` (summed over
// the channels) that `result` keeps of the excess `input` held.
inline double hotExcessKept(const std::vector<HotPixel>& hot, const zvhost::HostImage& clean,
                            const zvhost::HostImage& input, const zvhost::HostImage& result) {
  std::vector<double> kept;
  for (const HotPixel& p : hot) {
    double in = 0.0, out = 0.0;
    for (int c = 0; c < 3; ++c) {
      in += double(input.sample(p.x, p.y, c)) - double(clean.sample(p.x, p.y, c));
      out += double(result.sample(p.x, p.y, c)) - double(clean.sample(p.x, p.y, c));
    }
    if (in > 0.0) kept.push_back(out / in);
  }
  if (kept.empty()) return 0.0;
  std::nth_element(kept.begin(), kept.begin() + std::ptrdiff_t(kept.size() / 2), kept.end());
  return kept[kept.size() / 2];
}

}  // namespace zvtest
