// Test support for the oriented shrinkage: deterministic test planes and references
// built from the single-orientation responses.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "imgbuf/img_buf.h"
#include "imgbuf/img_buf_p3.h"
#include "zvenhlib/orient/oriented_shrink.h"

namespace orient_test {

// Small deterministic generator (no dependence on the library's distributions).
struct Lcg {
  std::uint32_t s;
  explicit Lcg(std::uint32_t seed) : s(seed) {}
  double uniform() {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) * (1.0 / 16777216.0);
  }
  double gauss() {  // Box-Muller
    const double u1 = uniform() + 1e-12, u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }
};

// Vertical step edge (lo | hi) with a diagonal ridge, no noise.
inline float cleanEdge(int x, int y, int w) {
  const float step = x < w / 2 ? 6000.0f : 14000.0f;
  const float d = float(x - y) / 1.41421356f;
  return step + 3000.0f * std::exp(-d * d / 8.0f);
}

inline void fillNoisy(ImgBuf<short, 1>& img, int w, int h, double sigma, std::uint32_t seed) {
  Lcg g(seed);
  img.alloc(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.at(x, y) = short(std::lround(cleanEdge(x, y, w) + sigma * g.gauss()));
}

inline void fillNoisy(ImgBuf<float, 1>& img, int w, int h, double sigma, std::uint32_t seed) {
  Lcg g(seed);
  img.alloc(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.at(x, y) = float(cleanEdge(x, y, w) + sigma * g.gauss());
}

inline bool sameShorts(const ImgBuf<short, 1>& a, const ImgBuf<short, 1>& b) {
  if (a.size.width != b.size.width || a.size.height != b.size.height) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// Sum over all orientations of the even responses of v.
inline void sumEven(const ImgBuf<float, 1>& v, int type, ImgBuf<float, 1>& sum) {
  const OrientedBank& b = *orientedBank(type);
  sum.resize(v.size);
  sum.fill(0.0f);
  ImgBuf<float, 1> C, O;
  for (int k = 0; k < b.orientations; ++k) {
    orientedResponse(v, b, k, C, O);
    for (int y = 0; y < v.height(); ++y)
      for (int x = 0; x < v.width(); ++x) sum.at(x, y) += C.at(x, y);
  }
}

inline bool inFrame(int x, int y, const ImgSize& s) {
  return x >= kOrientFrame && y >= kOrientFrame && x < s.width - kOrientFrame && y < s.height - kOrientFrame;
}

}  // namespace orient_test
