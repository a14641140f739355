// Tests and benchmarks: a matting test image with a known answer. I = alpha F + (1 - alpha) B of
// two photographs of one size, with a synthetic soft alpha (a blob whose edge ramp runs
// from 4 to 12 pixels around it, and thin soft strokes beside it) and the tri-map made
// from it: alpha's 0 and 255 parts eroded by 3 pixels, the rest 127 (to compute).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "testkit/png_rgb.h"

namespace zvtest {

struct MattingComposite {
  int width = 0, height = 0;
  std::vector<unsigned char> red, green, blue;  // planes of `width` bytes a row
  std::vector<unsigned char> alpha;             // the true alpha, 0..255
  std::vector<unsigned char> trimap;            // 0 cut, 255 keep, 127 compute
  // The three colour planes, for the solvers' `planes` argument.
  std::array<const unsigned char*, 3> planes() const { return {red.data(), green.data(), blue.data()}; }

  // Mean absolute difference (0..255) of `result` from the true alpha over the pixels the
  // tri-map leaves to compute.
  double unknownMae(const std::vector<unsigned char>& result) const {
    double sum = 0.0;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < alpha.size(); ++i)
      if (trimap[i] == 127) {
        sum += std::abs(int(result[i]) - int(alpha[i]));
        ++count;
      }
    return count ? sum / double(count) : 0.0;
  }
  std::int64_t unknownCount() const { return std::count(trimap.begin(), trimap.end(), 127); }
};

// The synthetic alpha of a width x height image, 0..1.
inline double syntheticAlpha(int x, int y, int width, int height) {
  const double cx = 0.45 * width, cy = 0.5 * height, base = 0.28 * std::min(width, height);
  const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy), theta = std::atan2(dy, dx);
  const double radius = base * (1.0 + 0.15 * std::sin(3.0 * theta));
  const double ramp = 4.0 + 8.0 * (0.5 + 0.5 * std::sin(2.0 * theta));  // 4 .. 12 pixels
  double a = std::clamp(0.5 + (radius - d) / ramp, 0.0, 1.0);
  // Thin soft strokes to the right of the blob: lines of a Gaussian profile.
  for (int k = 0; k < 3; ++k) {
    const double x0 = 0.78 * width + 0.06 * width * k, slope = 0.25 * (k - 1);
    const double dist = std::abs((x - x0) - slope * (y - cy)) / std::sqrt(1.0 + slope * slope);
    const bool onStroke = std::abs(y - cy) < 0.35 * height;
    if (onStroke && dist < 4.0) a = std::max(a, std::exp(-dist * dist / 2.0));
  }
  return a;
}

// Composite of fg over bg (same size) with the synthetic alpha; tri-map by 3-pixel erosion.
inline MattingComposite makeMattingComposite(const RgbImage& fg, const RgbImage& bg) {
  MattingComposite c;
  c.width = fg.width;
  c.height = fg.height;
  const int w = c.width, h = c.height;
  const std::size_t n = std::size_t(w) * h;
  c.red.resize(n);
  c.green.resize(n);
  c.blue.resize(n);
  c.alpha.resize(n);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double a = std::round(255.0 * syntheticAlpha(x, y, w, h)) / 255.0;
      const std::size_t i = std::size_t(y) * w + x;
      c.alpha[i] = static_cast<unsigned char>(std::lround(255.0 * a));
      const unsigned char* f = fg.row(y) + 3 * x;
      const unsigned char* b = bg.row(y) + 3 * x;
      std::vector<unsigned char>* out[3] = {&c.red, &c.green, &c.blue};
      for (int k = 0; k < 3; ++k) (*out[k])[i] = static_cast<unsigned char>(std::lround(a * f[k] + (1.0 - a) * b[k]));
    }
  // Known where every pixel within 3 (Chebyshev) has the same pure value.
  c.trimap.assign(n, 127);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char v = c.alpha[std::size_t(y) * w + x];
      if (v != 0 && v != 255) continue;
      bool pure = true;
      for (int dy = -3; dy <= 3 && pure; ++dy)
        for (int dx = -3; dx <= 3 && pure; ++dx) {
          const int qx = std::clamp(x + dx, 0, w - 1), qy = std::clamp(y + dy, 0, h - 1);
          pure = c.alpha[std::size_t(qy) * w + qx] == v;
        }
      if (pure) c.trimap[std::size_t(y) * w + x] = v;
    }
  return c;
}

// `tile` repeated over width x height pixels (large composites for benchmarks).
inline MattingComposite tileMattingComposite(const MattingComposite& tile, int width, int height) {
  MattingComposite c;
  c.width = width;
  c.height = height;
  const std::size_t n = std::size_t(width) * std::size_t(height);
  using Plane = std::vector<unsigned char> MattingComposite::*;
  for (Plane plane : {&MattingComposite::red, &MattingComposite::green, &MattingComposite::blue,
                      &MattingComposite::alpha, &MattingComposite::trimap}) {
    std::vector<unsigned char>& out = c.*plane;
    const std::vector<unsigned char>& in = tile.*plane;
    out.resize(n);
    for (int y = 0; y < height; ++y) {
      const unsigned char* from = in.data() + std::size_t(y % tile.height) * std::size_t(tile.width);
      unsigned char* to = out.data() + std::size_t(y) * std::size_t(width);
      for (int x = 0; x < width; ++x) to[x] = from[x % tile.width];
    }
  }
  return c;
}

}  // namespace zvtest
