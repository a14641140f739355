// Per-sample references of the video kernels' block operations over int samples of type
// T (saturation, absolute difference, rounded mean with ties to even, weights in 64ths,
// interior box means and cross medians, float separable filters), and the planes the
// candidate evaluator tests run on: seeded random source planes and fields of kW x kH,
// block-sized outputs of kBlock, and Ref grids of the block to compare them with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "imgbuf/img_buf_p3.h"

namespace vkref {

template <class T>
int sat(long v) {
  return int(std::clamp<long>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}
// 8-bit: the exact distance; 16-bit: the saturated difference, then its saturated size.
template <class T>
int absd(int a, int b) {
  if constexpr (std::is_same_v<T, unsigned char>) return std::abs(a - b);
  return sat<T>(std::labs(long(sat<T>(long(a) - b))));
}
inline int mean(int a, int b) {
  const int s = a + b;
  return (s + ((s >> 1) & 1)) >> 1;
}
// a x w / 64, ties to even, saturated.
template <class T>
int weigh(int a, int w) {
  return sat<T>(long(std::nearbyint(double(a) * w / 64.0)));
}
// Sample ranges that reach the saturations: 8-bit all of it, 16-bit both ends.
template <class T>
constexpr int kLo = std::is_same_v<T, unsigned char> ? 0 : -32768;
template <class T>
constexpr int kHi = std::is_same_v<T, unsigned char> ? 255 : 32767;

using U8 = unsigned char;
using Bytes = ImgBuf<U8, 1>;
using Field = ImgBufP3<U8>;

// Source planes and the block the evaluators fill.
constexpr int kW = 40, kH = 32;
inline const ImgSize kBlock(12, 10);

// A block-sized grid of expected samples (kBlock unless given).
struct Ref {
  ImgSize size = kBlock;
  std::vector<int> g = std::vector<int>(size_t(size.width * size.height));
  Ref() = default;
  explicit Ref(const ImgSize& s) : size(s) {}
  int& operator()(int c, int r) { return g[size_t(r * size.width + c)]; }
  int operator()(int c, int r) const { return g[size_t(r * size.width + c)]; }
};

template <class T>
ImgBuf<T, 1> randomPlane(unsigned seed, int lo, int hi, ImgSize size = ImgSize(kW, kH)) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  ImgBuf<T, 1> p;
  p.resize(size);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) p.at(x, y) = T(d(rng));
  return p;
}
template <class T>
ImgBuf<T, 1> blockPlane(T fillValue = 0, const ImgSize& size = kBlock) {
  ImgBuf<T, 1> p;
  p.resize(size);
  p.fill(fillValue);
  return p;
}
inline Field randomField(unsigned seed, int lo = 0, int hi = 255) {
  Field f;
  f.resize(kW, kH);
  for (int i = 0; i < 3; ++i) {
    const Bytes p = randomPlane<U8>(seed * 3 + unsigned(i), lo, hi);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) f.at(i, x, y) = p.at(x, y);
  }
  return f;
}
// A kW x kH field of one value per plane.
inline Field flatField(int v0, int v1, int v2) {
  Field f;
  f.resize(kW, kH);
  const int v[3] = {v0, v1, v2};
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) f.at(i, x, y) = U8(v[i]);
  return f;
}
inline Field blockField() {
  Field f;
  f.resize(kBlock);
  return f;
}

template <class T>
void expectPlane(const ImgBuf<T, 1>& p, const Ref& want, const char* what) {
  for (int r = 0; r < want.size.height; ++r)
    for (int c = 0; c < want.size.width; ++c)
      ASSERT_EQ(int(p.at(c, r)), want(c, r)) << what << " at (" << c << ", " << r << ")";
}
inline bool samePlane(const Bytes& a, const Bytes& b) {
  for (int y = 0; y < kBlock.height; ++y)
    for (int x = 0; x < kBlock.width; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}
inline Ref refOf(const Bytes& p) {
  Ref r;
  for (int y = 0; y < kBlock.height; ++y)
    for (int x = 0; x < kBlock.width; ++x) r(x, y) = p.at(x, y);
  return r;
}

// box n over the interior (columns and rows 2..size-3), outer samples those of `keep`.
inline Ref boxInterior(const Ref& src, Ref keep, int n) {
  for (int r = 2; r < src.size.height - 2; ++r)
    for (int c = 2; c < src.size.width - 2; ++c) {
      long sum = 0;
      for (int j = -n / 2; j <= n / 2; ++j)
        for (int i = -n / 2; i <= n / 2; ++i) sum += src(c + i, r + j);
      keep(c, r) = int(std::nearbyint(double(sum) / (n * n)));
    }
  return keep;
}
// The median of each interior sample and its four direct neighbours; outer row and column kept.
inline Ref crossMedian(const Ref& e) {
  Ref m = e;
  for (int r = 1; r < e.size.height - 1; ++r)
    for (int c = 1; c < e.size.width - 1; ++c) {
      std::array<int, 5> v{e(c, r), e(c - 1, r), e(c + 1, r), e(c, r - 1), e(c, r + 1)};
      std::nth_element(v.begin(), v.begin() + 2, v.end());
      m(c, r) = v[2];
    }
  return m;
}
// A float kernel centred on each sample of rows r0..r1 / columns c0..c1 (inclusive),
// vertically or horizontally, summed in float in tap order, rounded ties to even; the
// other samples those of `keep`.
inline Ref separablePass(const Ref& src, Ref keep, const std::vector<float>& k, bool vertical, int r0, int r1, int c0,
                         int c1) {
  const int half = int(k.size()) / 2;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      float acc = 0.f;
      for (int t = 0; t < int(k.size()); ++t)
        acc += k[size_t(t)] * float(vertical ? src(c, r + t - half) : src(c + t - half, r));
      keep(c, r) = std::clamp(int(std::nearbyint(acc)), 0, 255);
    }
  return keep;
}

}  // namespace vkref
