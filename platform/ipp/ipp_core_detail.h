// Shared machinery of the core primitive families: argument checks, row addressing,
// row drivers that apply a per-sample kernel over a ROI, and exact rounding and
// saturation helpers. Kernels are small lambdas inlined into contiguous row loops so
// that the compiler vectorises them; nothing here is called per pixel through a pointer.
#pragma once

#include "platform/ipp/ippdefs.h"
#include "platform/ipp/ipp_fail_switch.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace zvipp::detail {

// ---- arguments and rows --------------------------------------------------------------

template <class T>
inline T* rowAt(T* base, int stepBytes, int y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<std::ptrdiff_t>(stepBytes) * y);
}

inline bool anyNull() { return false; }
template <class P, class... R>
inline bool anyNull(P p, R... rest) { return p == nullptr || anyNull(rest...); }

inline bool anyBadStep() { return false; }
template <class... R>
inline bool anyBadStep(int step, R... rest) { return step <= 0 || anyBadStep(rest...); }

// Status of the common checks, read as check(roi, pointers...).steps(steps...):
// null pointer, then empty ROI, then a step that is not positive (or the test switch's
// failure, before any of them).
struct ArgCheck {
  IppStatus status;
  template <class... S>
  [[nodiscard]] IppStatus steps(S... s) const { return status != ippStsNoErr ? status : (anyBadStep(s...) ? ippStsStepErr : ippStsNoErr); }
};
template <class... P>
inline ArgCheck check(IppiSize roi, P... ptrs) {
  if (const IppStatus injected = injectedCallFailure(); injected != ippStsNoErr) return {injected};
  if (anyNull(ptrs...)) return {ippStsNullPtrErr};
  if (roi.width <= 0 || roi.height <= 0) return {ippStsSizeErr};
  return {ippStsNoErr};
}

#define ZV_IPP_RETURN_IF(...) \
  do {                        \
    const IppStatus zvSt_ = (__VA_ARGS__); \
    if (zvSt_ != ippStsNoErr) return zvSt_; \
  } while (0)

// ---- row drivers ----------------------------------------------------------------------
// Ch is the number of samples per pixel, Used how many of them (from the first) are
// processed; op(sample..., channel) returns the new sample.

template <int Ch, int Used, class Ts, class Td, class Op>
inline void mapRows(const Ts* src, int srcStep, Td* dst, int dstStep, IppiSize roi, Op op) {
  for (int y = 0; y < roi.height; ++y) {
    const Ts* s = rowAt(src, srcStep, y);
    Td* d = rowAt(dst, dstStep, y);
    if constexpr (Ch == 1) {
      for (int x = 0; x < roi.width; ++x) d[x] = op(s[x], 0);
    } else {
      for (int x = 0; x < roi.width; ++x)
        for (int c = 0; c < Used; ++c) d[x * Ch + c] = op(s[x * Ch + c], c);
    }
  }
}

template <int Ch, int Used, class T, class Op>
inline void mapRowsInPlace(T* srcDst, int step, IppiSize roi, Op op) {
  for (int y = 0; y < roi.height; ++y) {
    T* d = rowAt(srcDst, step, y);
    if constexpr (Ch == 1) {
      for (int x = 0; x < roi.width; ++x) d[x] = op(d[x], 0);
    } else {
      for (int x = 0; x < roi.width; ++x)
        for (int c = 0; c < Used; ++c) d[x * Ch + c] = op(d[x * Ch + c], c);
    }
  }
}

// d = op(a, b, channel) over two sources.
template <int Ch, int Used, class Ta, class Tb, class Td, class Op>
inline void mapRows2(const Ta* a, int aStep, const Tb* b, int bStep, Td* dst, int dstStep,
                     IppiSize roi, Op op) {
  for (int y = 0; y < roi.height; ++y) {
    const Ta* ra = rowAt(a, aStep, y);
    const Tb* rb = rowAt(b, bStep, y);
    Td* d = rowAt(dst, dstStep, y);
    if constexpr (Ch == 1) {
      for (int x = 0; x < roi.width; ++x) d[x] = op(ra[x], rb[x], 0);
    } else {
      for (int x = 0; x < roi.width; ++x)
        for (int c = 0; c < Used; ++c) d[x * Ch + c] = op(ra[x * Ch + c], rb[x * Ch + c], c);
    }
  }
}

// ---- rounding and saturation ----------------------------------------------------------

template <class T>
constexpr double lowest() { return static_cast<double>(std::numeric_limits<T>::lowest()); }
template <class T>
constexpr double highest() { return static_cast<double>(std::numeric_limits<T>::max()); }

// Clamps an integer to the range of T.
template <class T, class I>
inline T saturateInt(I v) {
  using L = std::numeric_limits<T>;
  if constexpr (std::is_signed_v<I> || sizeof(I) >= sizeof(T)) {
    const I lo = static_cast<I>(std::is_signed_v<I> ? static_cast<I>(L::lowest()) : I(0));
    const I hi = static_cast<I>(L::max());
    v = v < lo ? lo : v;
    v = v > hi ? hi : v;
  }
  return static_cast<T>(v);
}

// Nearest integer, ties to even, for |x| < 2^22 (float) in the default rounding mode:
// adding and removing 1.5 * 2^23 leaves the rounded value, and it vectorises.
inline float roundHalfEvenSmall(float x) {
  const float magic = 12582912.0f;
  return (x + magic) - magic;
}
inline double roundHalfEvenSmallD(double x) {
  const double magic = 6755399441055744.0;  // 1.5 * 2^52
  return (x + magic) - magic;
}

// Float to integer type T with IppRoundMode semantics: NaN gives 0, the value is clamped
// to T's range first, then rounded half to even (Near) or truncated (Zero).
template <class T, bool Nearest>
inline T floatToInt(float x) {
  if constexpr (sizeof(T) < 4) {
    float v = x == x ? x : 0.0f;
    v = v > static_cast<float>(lowest<T>()) ? v : static_cast<float>(lowest<T>());
    v = v < static_cast<float>(highest<T>()) ? v : static_cast<float>(highest<T>());
    if constexpr (Nearest) v = roundHalfEvenSmall(v);
    return static_cast<T>(static_cast<int>(v));
  } else {
    double v = x == x ? static_cast<double>(x) : 0.0;
    v = v > lowest<T>() ? v : lowest<T>();
    v = v < highest<T>() ? v : highest<T>();
    if constexpr (Nearest) v = roundHalfEvenSmallD(v);
    return static_cast<T>(static_cast<std::int64_t>(v));
  }
}

// Double to integer type T: NaN gives 0, clamp, round half to even.
template <class T>
inline T doubleToIntNear(double x) {
  double v = x == x ? x : 0.0;
  v = v > lowest<T>() ? v : lowest<T>();
  v = v < highest<T>() ? v : highest<T>();
  return static_cast<T>(static_cast<std::int64_t>(roundHalfEvenSmallD(v)));
}

// x * 2^-sf for sf > 0, rounded half to even, exactly in integers: with q = x >> sf
// (floor) and r the remainder, q rounds up when r + (q & 1) > 2^(sf-1); adding
// 2^(sf-1) - 1 + (q & 1) before the shift does just that, without a branch.
template <class Acc>
inline Acc shiftRoundHalfEven(Acc x, int sf) {
  const Acc halfMinusOne = (Acc(1) << (sf - 1)) - 1;
  return (x + halfMinusOne + ((x >> sf) & 1)) >> sf;
}

}  // namespace zvipp::detail

namespace zvipp::detail {

// Finds the range k with levels[k] <= x < levels[k+1] (half-open), or -1 when x lies
// outside [levels[0], levels[n-1]) or in no range. Strictly increasing levels are
// searched by bisection; other tables by a scan for the first range holding x, so a
// range whose levels do not increase is never entered.
template <class L>
class LevelSearch {
 public:
  LevelSearch(const L* levels, int n) : lv_(levels), n_(n), increasing_(true) {
    for (int k = 0; k + 1 < n; ++k)
      if (!(levels[k] < levels[k + 1])) increasing_ = false;
  }
  bool increasing() const { return increasing_; }
  template <class X>
  int find(X x) const {
    if (increasing_) {
      if (!(x >= lv_[0] && x < lv_[n_ - 1])) return -1;
      int lo = 0, hi = n_ - 1;  // lv_[lo] <= x < lv_[hi]
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (x < lv_[mid]) hi = mid;
        else lo = mid;
      }
      return lo;
    }
    for (int k = 0; k + 1 < n_; ++k)
      if (lv_[k] <= x && x < lv_[k + 1]) return k;
    return -1;
  }

 private:
  const L* lv_;
  int n_;
  bool increasing_;
};

}  // namespace zvipp::detail
