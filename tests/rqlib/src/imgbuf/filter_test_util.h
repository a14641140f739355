// Small helpers shared by the filter tests: deterministic sample patterns and plain
// reference loops.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imgbuf/img_buf.h"

namespace imgbuf_test {

// Deterministic pseudo-random samples in [lo, hi].
class Lcg {
public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  int next(int lo, int hi) {
    state_ = state_ * 1664525u + 1013904223u;
    return lo + static_cast<int>((state_ >> 8) % static_cast<uint32_t>(hi - lo + 1));
  }

private:
  uint32_t state_;
};

template <class T>
void fillRandom(ImgBuf<T, 1>& b, uint32_t seed, int lo, int hi) {
  Lcg g(seed);
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) b.at(x, y) = static_cast<T>(g.next(lo, hi));
}

template <class T>
std::vector<T> snapshot(const ImgBuf<T, 1>& b) {
  std::vector<T> v;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) v.push_back(b.at(x, y));
  return v;
}

// Median of the listed samples (odd count).
template <class T>
T medianOf(std::vector<T> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

}  // namespace imgbuf_test
