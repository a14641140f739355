// Shared helpers of the filter primitives: row addressing by byte step, argument
// checks, saturation and the integer rounding rules. Internal to zvipp_filters.
#pragma once

#include "ipp_filter_types.h"
#include "ipp_fail_switch.h"
#include "ipp_simd.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

// Returns the status of `expr` from the calling function unless it is success.
#define ZV_CHECK(expr)                                \
  do {                                                \
    const IppStatus zvStatus_ = (expr);               \
    if (zvStatus_ != ippStsNoErr) return zvStatus_;   \
  } while (0)

namespace zvipp::filters {

template <class T>
inline const T* rowAt(const T* base, int step, int y) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(base) +
                                    static_cast<std::ptrdiff_t>(step) * y);
}
template <class T>
inline T* rowAt(T* base, int step, int y) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(base) +
                              static_cast<std::ptrdiff_t>(step) * y);
}

// Checks shared by every source-to-destination filter.
[[nodiscard]] inline IppStatus checkImages(const void* src, int srcStep, const void* dst, int dstStep,
                             IppiSize roi) {
  if (const IppStatus injected = zvipp::detail::injectedCallFailure(); injected != ippStsNoErr) return injected;
  if (!src || !dst) return ippStsNullPtrErr;
  if (roi.width <= 0 || roi.height <= 0) return ippStsSizeErr;
  if (srcStep <= 0 || dstStep <= 0) return ippStsStepErr;
  return ippStsNoErr;
}

template <class T>
inline T saturateTo(int64_t v) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v);
  } else {
    constexpr int64_t lo = std::numeric_limits<T>::min();
    constexpr int64_t hi = std::numeric_limits<T>::max();
    return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
  }
}

// Float to integer sample, already rounded; clamps before converting so that
// out-of-range values (and infinities) saturate.
template <class T>
inline T saturateRounded(float v) {
  constexpr float lo = static_cast<float>(std::numeric_limits<T>::min());
  constexpr float hi = static_cast<float>(std::numeric_limits<T>::max());
  if (!(v >= lo)) return v != v ? T(0) : std::numeric_limits<T>::min();
  if (v >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(static_cast<int32_t>(v));
}

// num / den rounded to nearest, ties to even (den != 0).
inline int64_t divRoundHalfEven(int64_t num, int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  int64_t q = num / den;
  int64_t r = num % den;
  if (r < 0) {  // make it a floor division
    q -= 1;
    r += den;
  }
  const int64_t twice = 2 * r;
  if (twice > den || (twice == den && (q & 1))) q += 1;
  return q;
}

// v / 2^shift rounded to nearest, ties to even (arithmetic shift = floor).
inline int64_t shiftRoundHalfEven(int64_t v, int shift) {
  if (shift == 0) return v;
  const int64_t half = int64_t(1) << (shift - 1);
  return (v + half - 1 + ((v >> shift) & 1)) >> shift;
}

inline bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
inline int log2Exact(int v) {
  int s = 0;
  while ((1 << s) < v) ++s;
  return s;
}

// Index of sample i of a line of n samples under a border rule (n >= 1).
inline int borderIndex(int i, int n, IppiBorderType type) {
  if (i >= 0 && i < n) return i;
  switch (type) {
    case ippBorderRepl:
      return i < 0 ? 0 : n - 1;
    case ippBorderWrap: {
      int m = i % n;
      return m < 0 ? m + n : m;
    }
    case ippBorderMirror: {  // reflect without repeating the edge, period 2n - 2
      if (n == 1) return 0;
      const int period = 2 * n - 2;
      int m = i % period;
      if (m < 0) m += period;
      return m < n ? m : period - m;
    }
    case ippBorderMirrorR: {  // reflect repeating the edge, period 2n
      const int period = 2 * n;
      int m = i % period;
      if (m < 0) m += period;
      return m < n ? m : period - 1 - m;
    }
    default:
      return -1;  // constant: the caller substitutes the border value
  }
}

}  // namespace zvipp::filters
