// Video frames for tests: seeded random three-plane frames and one-plane blocks (every
// sample drawn uniformly from [lo, hi]), random frames with a chosen luma, copies, and
// sample-for-sample comparison (whole, or counted inside or outside a region).
#pragma once

#include <random>
#include <vector>

#include "imgbuf/img_buf_p3.h"

namespace zvtest {

template <class T>
ImgBufP3<T> randomFrame(int w, int h, unsigned seed, int lo, int hi) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  ImgBufP3<T> f;
  f.resize(w, h);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f.at(i, x, y) = T(d(rng));
  return f;
}

template <class T>
ImgBufP3<T> copyOfFrame(const ImgBufP3<T>& f) {
  ImgBufP3<T> c;
  f.copyTo(c);
  return c;
}

// Same size and every sample of every plane equal.
template <class T>
bool sameFrame(const ImgBufP3<T>& a, const ImgBufP3<T>& b) {
  if (!(a.size == b.size)) return false;
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < a.size.height; ++y)
      for (int x = 0; x < a.size.width; ++x)
        if (a.at(k, x, y) != b.at(k, x, y)) return false;
  return true;
}

template <class T>
ImgBuf<T, 1> randomPlane(int w, int h, unsigned seed, int lo, int hi) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  ImgBuf<T, 1> p;
  p.resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = T(d(rng));
  return p;
}

template <class T>
ImgBuf<T, 1> copyOfPlane(const ImgBuf<T, 1>& p) {
  ImgBuf<T, 1> c;
  p.copyTo(c);
  return c;
}

// Same size and every sample equal.
template <class T>
bool samePlane(const ImgBuf<T, 1>& a, const ImgBuf<T, 1>& b) {
  if (!(a.size == b.size)) return false;
  for (int y = 0; y < a.size.height; ++y)
    for (int x = 0; x < a.size.width; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// count random 8-bit frames (seeds seed, seed + 1, ...) whose plane 0 is luma(i, x, y).
template <class Luma>
std::vector<ImgBufP3<unsigned char>> framesWithLuma(int count, int w, int h, unsigned seed, Luma luma) {
  std::vector<ImgBufP3<unsigned char>> frames;
  for (int i = 0; i < count; ++i) {
    ImgBufP3<unsigned char> f = randomFrame<unsigned char>(w, h, seed + unsigned(i), 0, 255);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f.at(0, x, y) = static_cast<unsigned char>(luma(i, x, y));
    frames.push_back(std::move(f));
  }
  return frames;
}

// Samples of plane k that differ between a and b (same size), counted inside the region
// or outside it.
template <class T>
int countDifferences(const ImgBufP3<T>& a, const ImgBufP3<T>& b, int k, const ImgRect& region, bool inside) {
  int count = 0;
  for (int y = 0; y < a.size.height; ++y)
    for (int x = 0; x < a.size.width; ++x) {
      const bool in = x >= region.x && x < region.x + region.width && y >= region.y && y < region.y + region.height;
      if (in == inside && a.at(k, x, y) != b.at(k, x, y)) ++count;
    }
  return count;
}

}  // namespace zvtest
