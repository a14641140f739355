// Test images for the core primitive tests: a ROI inside a buffer whose row step is an
// odd number of samples larger than the row, with the padding filled with a marker so
// that a test can tell a primitive wrote outside its ROI.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ipp/ippdefs.h"
#include "platform/ipp/ipp_simd.h"

namespace zvtest {

template <class T>
class Image {
 public:
  Image(int width, int height, int channels = 1, int padSamples = 3)
      : w_(width), h_(height), ch_(channels),
        stepSamples_(width * channels + (padSamples | 1)),
        data_(static_cast<std::size_t>(stepSamples_) * height + 1) {
    std::memset(data_.data(), kMarker, data_.size() * sizeof(T));
  }

  int width() const { return w_; }
  int height() const { return h_; }
  int channels() const { return ch_; }
  IppiSize size() const { return {w_, h_}; }
  int step() const { return stepSamples_ * static_cast<int>(sizeof(T)); }
  T* ptr() { return data_.data(); }
  const T* ptr() const { return data_.data(); }
  T& at(int x, int y, int c = 0) { return data_[static_cast<std::size_t>(y) * stepSamples_ + x * ch_ + c]; }
  T at(int x, int y, int c = 0) const { return data_[static_cast<std::size_t>(y) * stepSamples_ + x * ch_ + c]; }
  // Sample i of row y, counting samples (not pixels) from the row start.
  T& sample(int i, int y) { return data_[static_cast<std::size_t>(y) * stepSamples_ + i]; }
  T sample(int i, int y) const { return data_[static_cast<std::size_t>(y) * stepSamples_ + i]; }

  // Uniform samples in [lo, hi] (the whole type range by default).
  void randomize(std::mt19937& rng, double lo = lowestOf(), double hi = highestOf()) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_ * ch_; ++x) {
        if constexpr (std::is_floating_point_v<T>) {
          data_[static_cast<std::size_t>(y) * stepSamples_ + x] =
              static_cast<T>(std::uniform_real_distribution<double>(lo, hi)(rng));
        } else {
          data_[static_cast<std::size_t>(y) * stepSamples_ + x] = static_cast<T>(
              std::uniform_int_distribution<long long>(static_cast<long long>(lo), static_cast<long long>(hi))(rng));
        }
      }
  }

  // Every sample outside the ROI still holds the marker.
  bool paddingIntact() const {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data_.data());
    for (int y = 0; y < h_; ++y) {
      const std::size_t rowStart = static_cast<std::size_t>(y) * stepSamples_;
      for (std::size_t i = (rowStart + static_cast<std::size_t>(w_) * ch_) * sizeof(T);
           i < (rowStart + stepSamples_) * sizeof(T); ++i)
        if (bytes[i] != kMarker) return false;
    }
    for (std::size_t i = static_cast<std::size_t>(stepSamples_) * h_ * sizeof(T); i < data_.size() * sizeof(T); ++i)
      if (bytes[i] != kMarker) return false;
    return true;
  }

  static double lowestOf() {
    return std::is_floating_point_v<T> ? -1000.0 : static_cast<double>(std::numeric_limits<T>::lowest());
  }
  static double highestOf() {
    return std::is_floating_point_v<T> ? 1000.0 : static_cast<double>(std::numeric_limits<T>::max());
  }

 private:
  static constexpr unsigned char kMarker = 0xA5;
  int w_, h_, ch_, stepSamples_;
  std::vector<T> data_;
};

// Bit-exact equality that also holds for NaN samples.
template <class T>
bool sameSample(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  } else {
    return a == b;
  }
}

// Reference rounding: to nearest, ties to even, then clamped to T's range (NaN gives 0).
template <class T>
T refSaturateRound(double v) {
  if (std::isnan(v)) return T(0);
  const double r = std::nearbyint(v);
  if (r <= static_cast<double>(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
  if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

// Sizes that exercise odd widths, single rows and columns, and widths past a vector.
inline std::vector<IppiSize> oddSizes() { return {{1, 1}, {7, 5}, {33, 3}, {1, 9}, {67, 11}}; }

// One row of a reference table: a name for the test and a check run on one ROI size
// with the table's random generator.
struct RoiCase {
  std::string name;
  std::function<void(IppiSize, std::mt19937&)> run;
};
inline void PrintTo(const RoiCase& c, std::ostream* os) { *os << c.name; }

// Either the kernels for this processor or the portable ones, for the scope's life.
class PortableKernelsScope {
 public:
  explicit PortableKernelsScope(bool portable) {
#ifdef ZV_HAVE_AVX2_KERNELS
    zvipp::avx2KernelsAllowed() = !portable;
#endif
    (void)portable;
  }
  ~PortableKernelsScope() {
#ifdef ZV_HAVE_AVX2_KERNELS
    zvipp::avx2KernelsAllowed() = true;
#endif
  }
  PortableKernelsScope(const PortableKernelsScope&) = delete;
  PortableKernelsScope& operator=(const PortableKernelsScope&) = delete;
};

// Row widths on either kernel set: a table of the vector kernels' row tails.
struct KernelWidthCase {
  std::string name;
  int width;
  bool portable;
};
inline std::vector<KernelWidthCase> kernelWidthCases(std::initializer_list<int> widths) {
  std::vector<KernelWidthCase> cases;
  for (bool portable : {false, true})
    for (int w : widths)
      cases.push_back({std::string(portable ? "portable" : "native") + "Width" + std::to_string(w), w, portable});
  return cases;
}

}  // namespace zvtest
