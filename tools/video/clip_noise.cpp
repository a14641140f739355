// The noise of a clip's first frames per plane and band of brightness (see clip_noise.h).
#include "tools/video/clip_noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tools/hushel_cli/block_noise.h"
#include "zvutils/img.h"
#include "zvutils/threading/parallel.h"

namespace zvvideo {
namespace {

// The planes hold 8-bit levels times 128 (luma 0..32640); the level the blocks are banded by
// holds the band position times 4096.
constexpr double kUnit = 128.0;
constexpr int kBandUnits = 4096;
constexpr double kSpreadScale = 32767.0;
// A band is measured on at least this many blocks of a frame: fewer are the odd block of a
// star or a light, texture rather than noise.
constexpr int kFewestBlocks = 4;
// The blocks a band's noise is read from may still hold texture: their cells' horizontal and
// vertical details then read above the diagonal one, which noise alone gives the same. On
// the quietest blocks of clean photographs and clips texture leaves 0.06-0.25 as much in the
// diagonal detail as in each of the others (ratios of 2 to 4 between the readings); taking
// the upper end of that out reads bands of texture alone as noise-free, and noise with a
// little texture close to its level.
constexpr double kTextureDiagonalShare = 0.25;

// Noise of one band from its two readings, texture taken out.
double noiseOf(const zvhushel::BandNoise& b) {
  if (b.blocks < kFewestBlocks || b.diagonal < 0.0f) return -1.0;
  const double d = double(b.diagonal) / kUnit, a = double(b.across) / kUnit;
  return std::sqrt(std::max(0.0, (d * d - kTextureDiagonalShare * a * a) / (1.0 - kTextureDiagonalShare)));
}

// One frame's noise per plane and band (-1 where not measured). Each pixel's spread is that
// of its farthest channel from mid-range, and a pixel with a channel at 0 or at the top is
// marked clipped: noise cut off there reads low.
std::array<std::array<double, kNoiseBands>, 3> frameNoise(const RgbFrame& f) {
  const double top = f.maxValue();
  GIMG<short> luma(f.width, f.height), cb(f.width, f.height), cr(f.width, f.height), spread(f.width, f.height),
      level(f.width, f.height);
  GIMG<unsigned char> clipped(f.width, f.height);
  const double toLevels = 255.0 / top;
  zv::parallelFor(0, f.height, [&](int y) {
    short* l = luma.row(y);
    short* v = level.row(y);
    short* b = cb.row(y);
    short* r = cr.row(y);
    short* s = spread.row(y);
    unsigned char* c = clipped.row(y);
    const std::uint16_t* p = &f.samples[std::size_t(y) * 3 * f.width];
    for (int x = 0; x < f.width; ++x, p += 3) {
      const double red = p[0] * toLevels, green = p[1] * toLevels, blue = p[2] * toLevels;
      const double lum = 0.299 * red + 0.587 * green + 0.114 * blue;
      l[x] = short(std::lround(lum * kUnit));
      v[x] = short(std::lround(noiseBandPosition(lum) * kBandUnits));
      b[x] = short(std::lround((blue - lum) / 1.772 * kUnit));
      r[x] = short(std::lround((red - lum) / 1.402 * kUnit));
      const double farthest = std::max({std::fabs(red / 127.5 - 1), std::fabs(green / 127.5 - 1), std::fabs(blue / 127.5 - 1)});
      s[x] = short(std::lround(std::min(farthest, 1.0) * kSpreadScale));
      c[x] = std::min({p[0], p[1], p[2]}) == 0 || std::max({p[0], p[1], p[2]}) >= top ? 1 : 0;
    }
  });
  // A band of too few blocks is read with its neighbour, or with the three beside it, or with
  // the whole frame: the shadows of a bright frame are often a few blocks in each band.
  std::array<std::array<double, kNoiseBands>, 3> out{};
  const GIMG<short>* planes[3] = {&luma, &cb, &cr};
  for (int p = 0; p < 3; ++p) {
    std::vector<std::vector<zvhushel::BandNoise>> widths;
    for (const int merged : {1, 2, 4, 8})
      widths.push_back(zvhushel::blockNoiseByBand(*planes[p], level, merged * kBandUnits, kNoiseBands / merged, spread,
                                                  &clipped));
    for (int j = 0; j < kNoiseBands; ++j) {
      double& noise = out[std::size_t(p)][std::size_t(j)];
      noise = -1.0;
      for (std::size_t w = 0; w < widths.size() && noise < 0.0; ++w) noise = noiseOf(widths[w][std::size_t(j >> w)]);
    }
  }
  return out;
}

}  // namespace

double ClipNoise::largest() const {
  double most = 0.0;
  for (const auto& plane : sigma)
    for (const double s : plane) most = std::max(most, s);
  return most;
}

ClipNoise measureClipNoise(const std::vector<const RgbFrame*>& frames) {
  std::vector<std::array<std::array<double, kNoiseBands>, 3>> each;
  for (const RgbFrame* f : frames)
    if (f != nullptr) each.push_back(frameNoise(*f));
  ClipNoise noise;
  for (std::size_t p = 0; p < 3; ++p) {
    std::array<double, kNoiseBands> median;
    median.fill(-1.0);
    for (std::size_t j = 0; j < std::size_t(kNoiseBands); ++j) {
      std::vector<double> read;
      for (const auto& e : each)
        if (e[p][j] >= 0.0) read.push_back(e[p][j]);
      if (read.empty()) continue;
      std::nth_element(read.begin(), read.begin() + std::ptrdiff_t(read.size() / 2), read.end());
      median[j] = read[read.size() / 2];
    }
    // A band of too few blocks to measure (the stars on a sky, a few highlights) carries noise
    // all the same: that of the bands either side, the variance taken as linear in between as
    // a sensor's is in the light, the nearest band's beyond the last one measured.
    for (int j = 0; j < kNoiseBands; ++j) {
      int below = j, above = j;
      while (below >= 0 && median[std::size_t(below)] < 0.0) --below;
      while (above < kNoiseBands && median[std::size_t(above)] < 0.0) ++above;
      double& sigma = noise.sigma[p][std::size_t(j)];
      if (below == j) {
        sigma = median[std::size_t(j)];
      } else if (below >= 0 && above < kNoiseBands) {
        const double lo = median[std::size_t(below)], hi = median[std::size_t(above)];
        const double t = double(j - below) / double(above - below);
        sigma = std::sqrt((1.0 - t) * lo * lo + t * hi * hi);
      } else if (below >= 0 || above < kNoiseBands) {
        sigma = median[std::size_t(below >= 0 ? below : above)];
      }
    }
  }
  return noise;
}

}  // namespace zvvideo
