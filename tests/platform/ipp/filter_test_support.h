// Test planes for the filter primitives: a ROI inside a larger allocation with a
// random frame that the filters may read, odd row pitches, and a sentinel check
// that nothing outside the destination ROI was written.
#pragma once

#include "ipp_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

namespace zvtest {

template <class T>
class Plane {
 public:
  // width x height ROI with `border` samples of frame on every side and `pad`
  // extra samples at the end of each row (odd pads give odd pitches).
  Plane(int width, int height, int border, int pad = 3)
      : width_(width), height_(height), border_(border),
        pitch_(width + 2 * border + pad), data_(size_t(pitch_) * (height + 2 * border)) {}

  int width() const { return width_; }
  int height() const { return height_; }
  IppiSize size() const { return {width_, height_}; }
  int step() const { return pitch_ * int(sizeof(T)); }
  T* roi() { return data_.data() + size_t(border_) * pitch_ + border_; }
  const T* roi() const { return data_.data() + size_t(border_) * pitch_ + border_; }
  // Sample at ROI coordinates; the frame has negative or beyond-size coordinates.
  T& at(int x, int y) { return data_[size_t(y + border_) * pitch_ + x + border_]; }
  const T& at(int x, int y) const { return data_[size_t(y + border_) * pitch_ + x + border_]; }
  std::vector<T>& raw() { return data_; }
  const std::vector<T>& raw() const { return data_; }

  void fill(T v) { std::fill(data_.begin(), data_.end(), v); }

  void randomize(std::mt19937& rng, double lo, double hi) {
    if constexpr (std::is_floating_point_v<T>) {
      std::uniform_real_distribution<double> d(lo, hi);
      for (auto& v : data_) v = T(d(rng));
    } else {
      std::uniform_int_distribution<long long> d((long long)lo, (long long)hi);
      for (auto& v : data_) v = T(d(rng));
    }
  }
  void randomizeFull(std::mt19937& rng) {
    if constexpr (std::is_floating_point_v<T>) {
      randomize(rng, -1.0, 1.0);
    } else {
      randomize(rng, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max()));
    }
  }

 private:
  int width_, height_, border_, pitch_;
  std::vector<T> data_;
};

// Output plane whose frame and padding hold a sentinel; `frameIntact` checks them.
template <class T>
class OutPlane : public Plane<T> {
 public:
  static constexpr T kSentinel = T(77);
  OutPlane(int width, int height) : Plane<T>(width, height, 2, 5) { this->fill(kSentinel); }
  bool frameIntact() const {
    for (int y = -2; y < this->height() + 2; ++y)
      for (int x = -2; x < this->width() + 2; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < this->width() && y < this->height();
        if (!inside && this->at(x, y) != kSentinel) return false;
      }
    return true;
  }
};

inline std::mt19937 seededRng(int a, int b = 0, int c = 0) {
  return std::mt19937(uint32_t(12345 + 1009 * a + 101 * b + c));
}

// Relative comparison for float filters: |got - want| <= 1e-5 * scale, where
// scale is the sum of absolute contributions (at least 1e-3).
inline ::testing::AssertionResult closeRel(double got, double want, double scale) {
  const double tol = 1e-5 * std::max(scale, 1e-3);
  if (std::fabs(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << " want " << want << " tol " << tol;
}

template <class T>
T saturate(long long v) {
  const long long lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  return T(v < lo ? lo : (v > hi ? hi : v));
}

// Plain rounding rules, independent of the library's helpers.
inline long long roundHalfEvenDiv(long long num, long long den) {
  const long double q = (long double)num / (long double)den;
  long double f = std::floor(q);
  const long double frac = q - f;
  if (frac > 0.5L || (frac == 0.5L && std::fmod(f, 2.0L) != 0)) f += 1;
  return (long long)f;
}

}  // namespace zvtest
