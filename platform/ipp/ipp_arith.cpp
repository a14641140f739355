// Element-wise arithmetic. Float forms compute in float; integer forms compute the exact
// result in a wide integer and scale it by 2^-scaleFactor with round-half-to-even and
// saturation. Division (integer) goes through double, which holds every quotient of
// 16-bit operands closely enough that ties are decided exactly.
#include "platform/ipp/ipp_arith.h"

#include "platform/ipp/ipp_core_detail.h"
#include "platform/ipp/ipp_simd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

using namespace zvipp::detail;

namespace {

// ---- operations -------------------------------------------------------------------------
// op(a, b) = a OP b; the callers decide which operand is which (reversed order).
struct OpAdd { template <class V> V operator()(V a, V b) const { return a + b; } };
// Not commutative, so operand order matters: the constant forms compute pixel minus constant, the
// two-image forms second image minus first.
struct OpSub { template <class V> V operator()(V a, V b) const { return a - b; } };
// The one operation that can outgrow int: 65535 x 65535 is 4294836225, so AccOf gives 16u products
// 64 bits. For 16s the peak is 32768 x 32768 = 2^30, which still fits int.
struct OpMul { template <class V> V operator()(V a, V b) const { return a * b; } };
// Called for float samples. In the integer templates this type just selects the branch that
// divides in double, because an integer a / b would drop the fraction before it could be rounded.
struct OpDiv { template <class V> V operator()(V a, V b) const { return a / b; } };

// Wide integer that holds the exact result of Op on two samples of T.
template <class T, class Op>
using AccOf = std::conditional_t<std::is_same_v<Op, OpMul> && std::is_same_v<T, Ipp16u>, std::int64_t, int>;

// Runs run(scale) with scale(exact) = saturate(round_half_even(exact * 2^-sf)); the
// scale factor is dispatched once, outside the row loops.
template <class T, class Acc, class Run>
void withScale(int sf, Run run) {
  // 32 for int and 64 for int64_t; the cut-off for large positive scale factors below depends on
  // it.
  constexpr int bits = static_cast<int>(sizeof(Acc) * 8);
  // Each branch hands run a lambda of a different type, so the row loop is compiled once per case
  // and no sample has to test the scale factor again.
  if (sf == 0) {
    run([](Acc v) { return saturateInt<T>(v); });
  } else if (sf > 0) {
    // Every exact result here has |v| <= 2^(bits-2), so from bits-1 on all round to 0.
    if (sf >= bits - 1)
      run([](Acc) { return T(0); });
    else
      run([sf](Acc v) { return saturateInt<T>(shiftRoundHalfEven<Acc>(v, sf)); });
  } else {
    // Any non-zero result times 2^20 already saturates 16 bits.
    const std::int64_t mul = std::int64_t(1) << std::min(-sf, 20);
    // A negative factor multiplies: sf = -3 means times 8. The product is taken in 64 bits, and
    // even the largest 16u product, just under 2^32, times 2^20 stays below 2^52, so it cannot
    // overflow before saturation.
    run([mul](Acc v) { return saturateInt<T>(static_cast<std::int64_t>(v) * mul); });
  }
}

// Copies the caller's per-channel constants into a fixed array that the row lambdas capture by
// value, so writing the image cannot alter them midway. Slots from Used on stay zero; with Used =
// 3 the caller's array needs just three elements, and value[3] is not read.
template <class T, int Used>
std::array<T, 4> constants(const T* value) {
  std::array<T, 4> v{};
  for (int c = 0; c < Used; ++c) v[c] = value[c];
  return v;
}

// True when a sample of the ROI (ch samples per pixel) is zero: the divisor check.
template <class T>
bool hasZero(const T* p, int step, IppiSize roi, int ch) {
  // Channels are interleaved, so a row is treated as one run of width x ch samples, and a zero in
  // any channel counts.
  const int n = roi.width * ch;
  for (int y = 0; y < roi.height; ++y) {
    const T* r = rowAt(p, step, y);
    // The flag gathers the whole row without leaving the inner loop, which keeps that loop simple
    // enough to vectorise; the early return happens between rows.
    bool any = false;
    for (int i = 0; i < n; ++i) any |= r[i] == T(0);
    if (any) return true;
  }
  return false;
}

// ---- image op constant ------------------------------------------------------------------

template <class T, int Ch, int Used, class Op>
IppStatus opConstF(const T* pSrc, int srcStep, const T* value, T* pDst, int dstStep, IppiSize roi) {
  // The constants are not part of the check call below, so their pointer is tested here, before
  // constants() reads through it. In the C1 forms it is the address of a by-value argument and
  // cannot be null.
  if (!value) return ippStsNullPtrErr;
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  const auto v = constants<T, Used>(value);
  // Constant divisors are tested before any row is written, so a zero ends the call with an error
  // and an untouched destination. The two-image division differs: it writes its results and then
  // returns a status. Negative zero compares equal to zero and is refused too.
  if constexpr (std::is_same_v<Op, OpDiv>)
    for (int c = 0; c < Used; ++c)
      if (v[c] == T(0)) return ippStsDivByZeroErr;
  // The pixel is the left operand and the constant the right one: with constant 3, a sample of 10
  // gives 7 for OpSub. The index c picks the constant of the sample's channel.
  mapRows<Ch, Used>(pSrc, srcStep, pDst, dstStep, roi, [v](T a, int c) { return Op()(a, v[c]); });
  return ippStsNoErr;
}
// In-place form: source and destination are the same image with the same step. That works because
// each result depends on no pixel but the one it replaces.
template <class T, int Ch, int Used, class Op>
IppStatus opConstFI(const T* value, T* pSrcDst, int step, IppiSize roi) {
  return opConstF<T, Ch, Used, Op>(pSrcDst, step, value, pSrcDst, step, roi);
}

// A row of an element-wise kernel in spans of a fixed length, so that every span runs in
// full vectors: the row's last span is computed first, into a buffer, from inputs no span
// has written yet, and its samples past the last full span are copied out at the end.
// This holds for outputs in place of an input too. k(at, out, len) writes the len outputs
// from sample `at` on to out.
template <class T, class Kernel>
ZV_FORCE_INLINE void rowInSpans(T* d, int w, Kernel k) {
  constexpr int kSpan = 32;
  // A shorter row has no full span for the tail to overlap, and w - kSpan would be negative, so
  // the kernel handles it in one call of length w.
  if (w < kSpan) {
    k(0, d, w);
    return;
  }
  // For w = 70, full is 64: the loop covers 0 to 63, and the tail span covers 38 to 69,
  // overlapping it.
  const int full = w / kSpan * kSpan;
  T tail[kSpan];
  // Must come before the loop. When the output replaces an input, the loop overwrites samples 38
  // to 63 of the w = 70 example, and the tail would then be computed from results instead of
  // inputs. If w is a multiple of 32, the tail is neither filled nor read.
  if (full < w) k(w - kSpan, tail, kSpan);
  for (int x = 0; x < full; x += kSpan) k(x, d + x, kSpan);
  // Copies just the samples the loop did not reach. With w = 70, d[64] to d[69] come from tail[26]
  // to tail[31]; the earlier tail entries duplicate what the loop wrote.
  for (int x = full; x < w; ++x) d[x] = tail[x - (w - kSpan)];
}

// 8u samples times a constant in place, scaled by 2^-6 with ties to even and saturated:
// the video kernels' error weights (64 stands for 1.0), with the shift known at compile
// time and in 16-bit lanes (255 x 255 + 32 fits), so that it vectorises.
ZV_SIMD_CLONES void mulConstRows6InPlace(Ipp8u c, Ipp8u* p, int step, IppiSize roi) {
  for (int y = 0; y < roi.height; ++y) {
    Ipp8u* row = rowAt(p, step, y);
    // The kernel reads from the row at its own offset but writes wherever rowInSpans points it,
    // either into the row or into the tail buffer, so the two addresses must stay separate.
    rowInSpans(row, roi.width, [row, c](int at, Ipp8u* out, int len) {
      const Ipp8u* __restrict r = row + at;
      Ipp8u* __restrict o = out;
      for (int x = 0; x < len; ++x) {
        const std::uint16_t v = std::uint16_t(r[x] * c);
        // Adding 31 rounds down at an exact half, and the lowest bit of the truncated quotient
        // adds one more when that quotient is odd. So 32 (0.5) gives 63 >> 6 = 0, 96 (1.5) gives
        // 128 >> 6 = 2, and 160 (2.5) gives 191 >> 6 = 2.
        const std::uint16_t q = std::uint16_t((v + 31 + ((v >> 6) & 1)) >> 6);
        // The quotient can reach 1016 (255 x 255 / 64), so it is clamped before narrowing to a
        // byte, which would otherwise wrap.
        o[x] = Ipp8u(q > 255 ? 255 : q);
      }
    });
  }
}

// Integer image with constants, by one of three routes: the fixed-shift kernel for in-place 8u
// multiplication with sf 6, division in double, or the exact integer result passed through
// withScale. The first is a faster path to the same rounding and saturation as the last, so a
// change to one has to be matched in the other.
template <class T, int Ch, int Used, class Op>
IppStatus opConstI(const T* pSrc, int srcStep, const T* value, T* pDst, int dstStep, IppiSize roi, int sf) {
  if (!value) return ippStsNullPtrErr;
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  const auto v = constants<T, Used>(value);
  // Decided at compile time because mulConstRows6InPlace takes Ipp8u pointers; for other sample
  // types the call would not compile.
  if constexpr (std::is_same_v<Op, OpMul> && std::is_same_v<T, Ipp8u> && Ch == 1) {
    // The kernel has one pointer and one step, so it applies when source and destination coincide
    // in both. The comma expression runs it and then returns the status.
    if (sf == 6 && pSrc == pDst && srcStep == dstStep) return mulConstRows6InPlace(v[0], pDst, dstStep, roi), ippStsNoErr;
  }
  if constexpr (std::is_same_v<Op, OpDiv>) {
    // As in the float form, a zero constant is rejected before anything is written.
    for (int c = 0; c < Used; ++c)
      if (v[c] == T(0)) return ippStsDivByZeroErr;
    // This is 2^-sf. The clamp keeps it finite and non-zero, and it does not change results:
    // quotients of 16-bit samples lie between about 2^-16 and 2^16 when non-zero, so a scale of
    // 2^-200 already rounds them to 0 and 2^200 already saturates them.
    const double scale = std::ldexp(1.0, -std::clamp(sf, -200, 200));
    mapRows<Ch, Used>(pSrc, srcStep, pDst, dstStep, roi, [v, scale](T a, int c) {
      // Multiplying by a power of two adds no rounding error of its own here, so the quotient
      // reaches the final rounding as exact as the division left it. With sf = 1, 7 / 2 becomes
      // 3.5 x 0.5 = 1.75 and gives 2.
      return doubleToIntNear<T>(static_cast<double>(a) / static_cast<double>(v[c]) * scale);
    });
  } else {
    using Acc = AccOf<T, Op>;
    // withScale calls this generic lambda back with the scaling function it chose, so mapRows is
    // compiled separately for each scaling case.
    withScale<T, Acc>(sf, [&](auto scaleFn) {
      mapRows<Ch, Used>(pSrc, srcStep, pDst, dstStep, roi, [v, scaleFn](T a, int c) {
        // Both operands are widened before the operation, so the exact value exists until scaling.
        // For 8u, 200 + 100 = 300 gives 255 with sf 0 and 150 with sf 1; added in 8 bits it would
        // have wrapped to 44.
        return scaleFn(Op()(static_cast<Acc>(a), static_cast<Acc>(v[c])));
      });
    });
  }
  return ippStsNoErr;
}
// In-place form of opConstI. Passing one pointer and step for both images is also what lets the sf
// 6 multiplication take its fast path.
template <class T, int Ch, int Used, class Op>
IppStatus opConstII(const T* value, T* pSrcDst, int step, IppiSize roi, int sf) {
  return opConstI<T, Ch, Used, Op>(pSrcDst, step, value, pSrcDst, step, roi, sf);
}

// ---- image op image: dst = b OP a (reversed order) ----------------------------------------

template <class T, int Ch, class Op>
IppStatus opImageF(const T* a, int aStep, const T* b, int bStep, T* pDst, int dstStep, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, a, b, pDst).steps(aStep, bStep, dstStep));
  // Scanned before the rows are written, so the answer describes the divisor image as it came in,
  // even if the destination shares its memory. For the other operations the left side is false and
  // no scan takes place.
  const bool divZero = std::is_same_v<Op, OpDiv> && hasZero(a, aStep, roi, Ch);
  // x comes from a and y from b, and they are swapped in the call: a = 3 and b = 10 give 7 for
  // OpSub. In the in-place forms b is also the destination, so the image being updated is the left
  // operand.
  mapRows2<Ch, Ch>(a, aStep, b, bStep, pDst, dstStep, roi, [](T x, T y, int) { return Op()(y, x); });
  // A zero divisor does not stop the work: the whole region has been written, with infinities or
  // NaN at those samples, and the status reports it.
  return divZero ? ippStsDivByZero : ippStsNoErr;
}

// The saturating sum (sf 0) and the rounded half-sum (sf 1, ties to even) of 8u and 16s
// samples: the video kernels' averages and error sums, written with the shift known at
// compile time and in the narrowest lanes that hold the sum, so that they vectorise.
// dst = op(a, b) sample by sample, the rows in spans.
template <class T, class Op>
ZV_FORCE_INLINE void binaryRows(const T* a, int aStep, const T* b, int bStep, T* dst, int dstStep, IppiSize roi,
                                Op op) {
  // The width is used as a sample count with no channel factor, so this fits single-channel
  // images; its callers are the C1 paths.
  for (int y = 0; y < roi.height; ++y) {
    const T* ra = rowAt(a, aStep, y);
    const T* rb = rowAt(b, bStep, y);
    // The destination row may be one of the input rows, because rowInSpans computes the
    // overlapping tail before it writes any span.
    rowInSpans(rowAt(dst, dstStep, y), roi.width, [ra, rb, op](int at, T* out, int len) {
      const T* __restrict pa = ra + at;
      const T* __restrict pb = rb + at;
      T* __restrict d = out;
      for (int x = 0; x < len; ++x) d[x] = op(pa[x], pb[x]);
    });
  }
}

// Sf is a template parameter so that the shift is a compile-time constant; 0 gives the plain sum
// and 1 the half-sum.
template <class T, int Sf>
ZV_FORCE_INLINE void sumRows(const T* a, int aStep, const T* b, int bStep, T* dst, int dstStep, IppiSize roi) {
  using Acc = std::conditional_t<std::is_same_v<T, Ipp8u>, std::uint16_t, std::int32_t>;
  binaryRows(a, aStep, b, bStep, dst, dstStep, roi, [](T x, T y) {
    // The widest sums fit their lanes: 255 + 255 = 510 in 16 unsigned bits, and -65536 to 65534 in
    // 32 signed bits for 16s.
    Acc v = Acc(Acc(x) + Acc(y));
    // Adds one when v >> 1 is odd, so that halves go to the even neighbour: 3 gives (3 + 1) >> 1 =
    // 2, and 5 gives (5 + 0) >> 1 = 2. Even sums are unaffected, since the added one is shifted
    // out: 2 gives 3 >> 1 = 1.
    if constexpr (Sf == 1) v = Acc((v + ((v >> 1) & 1)) >> 1);
    // The clamp matters for the plain sum. A half-sum is already in range, as 510 / 2 is 255 and
    // -65536 / 2 is -32768.
    if constexpr (std::is_same_v<T, Ipp8u>)
      return T(v > 255 ? 255 : v);
    else
      return T(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
  });
}
// Wraps the inlined template in ordinary functions that carry ZV_SIMD_CLONES. Pasting Sf into the
// name gives sumRows0 and sumRows1, each overloaded for 8u and 16s, so opImageI picks the sample
// type by its pointer arguments.
#define ZV_SUM_ROWS(T, Sf)                                                                \
  ZV_SIMD_CLONES void sumRows##Sf(const T* a, int aStep, const T* b, int bStep, T* dst, int dstStep, \
                                  IppiSize roi) {                                                   \
    sumRows<T, Sf>(a, aStep, b, bStep, dst, dstStep, roi);                                          \
  }
ZV_SUM_ROWS(Ipp8u, 0)
ZV_SUM_ROWS(Ipp8u, 1)
ZV_SUM_ROWS(Ipp16s, 0)
ZV_SUM_ROWS(Ipp16s, 1)
#undef ZV_SUM_ROWS

template <class T, int Ch, class Op>
IppStatus opImageI(const T* a, int aStep, const T* b, int bStep, T* pDst, int dstStep, IppiSize roi, int sf) {
  ZV_IPP_RETURN_IF(check(roi, a, b, pDst).steps(aStep, bStep, dstStep));
  // Overloads exist just for single-channel 8u and 16s sums, so the test has to be if constexpr;
  // three-channel and 16u sums go through withScale below. Addition is symmetric, so the reversed
  // operand order needs no care here.
  if constexpr (std::is_same_v<Op, OpAdd> && Ch == 1 && (std::is_same_v<T, Ipp8u> || std::is_same_v<T, Ipp16s>)) {
    if (sf == 0) return sumRows0(a, aStep, b, bStep, pDst, dstStep, roi), ippStsNoErr;
    if (sf == 1) return sumRows1(a, aStep, b, bStep, pDst, dstStep, roi), ippStsNoErr;
  }
  if constexpr (std::is_same_v<Op, OpDiv>) {
    // Taken before the division writes anything, for the same reason as in opImageF: the
    // destination may be the divisor's own memory.
    const bool divZero = hasZero(a, aStep, roi, Ch);
    const double scale = std::ldexp(1.0, -std::clamp(sf, -200, 200));
    // x / 0 is +-inf before saturation; 0 / 0 is NaN, which gives 0.
    mapRows2<Ch, Ch>(a, aStep, b, bStep, pDst, dstStep, roi, [scale](T x, T y, int) {
      // b is divided by a: with a = 4 and b = 10 the quotient is 2.5, which sf = -1 doubles to 5.
      return doubleToIntNear<T>(static_cast<double>(y) / static_cast<double>(x) * scale);
    });
    // Reports zero divisors after the fact; the destination is complete, unlike the constant form,
    // which refuses to start.
    return divZero ? ippStsDivByZero : ippStsNoErr;
  } else {
    using Acc = AccOf<T, Op>;
    withScale<T, Acc>(sf, [&](auto scaleFn) {
      mapRows2<Ch, Ch>(a, aStep, b, bStep, pDst, dstStep, roi, [scaleFn](T x, T y, int) {
        // The swap makes it b OP a in the wide type. For 8u with a = 20 and b = 5, subtraction
        // gives -15, which saturates to 0 instead of wrapping to 241.
        return scaleFn(Op()(static_cast<Acc>(y), static_cast<Acc>(x)));
      });
    });
    return ippStsNoErr;
  }
}

// ---- others -----------------------------------------------------------------------------

// 8u absolute differences as the larger minus the smaller sample: no widening, so the
// rows run in full-width byte vectors (the video kernels' most frequent step).
ZV_SIMD_CLONES void absDiffRows8u(const Ipp8u* a, int aStep, const Ipp8u* b, int bStep, Ipp8u* dst, int dstStep,
                                  IppiSize roi) {
  // The subtraction is done with the larger sample first, so it stays within 0 to 255 and the
  // narrowing cast loses nothing.
  binaryRows(a, aStep, b, bStep, dst, dstStep, roi, [](Ipp8u x, Ipp8u y) { return Ipp8u(x > y ? x - y : y - x); });
}

template <class T>
IppStatus absDiff(const T* a, int aStep, const T* b, int bStep, T* pDst, int dstStep, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, a, b, pDst).steps(aStep, bStep, dstStep));
  // 8u leaves here for the span kernel; 16u, 16s and 32f go on to the general row mapping.
  if constexpr (std::is_same_v<T, Ipp8u>) return absDiffRows8u(a, aStep, b, bStep, pDst, dstStep, roi), ippStsNoErr;
  mapRows2<1, 1>(a, aStep, b, bStep, pDst, dstStep, roi, [](T x, T y, int) -> T {
    if constexpr (std::is_floating_point_v<T>) {
      return std::fabs(x - y);
    } else {
      // The difference is formed in int because it can exceed the sample type: for 16s, 32767 -
      // (-32768) = 65535, which then saturates to 32767. For 16u the same 65535 is representable
      // and is kept.
      const int d = static_cast<int>(x) - static_cast<int>(y);
      return saturateInt<T>(d < 0 ? -d : d);
    }
  });
  return ippStsNoErr;
}

// pSrcDst is both the second input and the output, so repeated calls with different sources build
// a running minimum or maximum in it. On a tie, or when either float is NaN, the comparison is
// false and the value already in pSrcDst stays.
template <class T, bool Min>
IppStatus every(const T* pSrc, int srcStep, T* pSrcDst, int srcDstStep, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pSrcDst).steps(srcStep, srcDstStep));
  mapRows2<1, 1>(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roi, [](T s, T d, int) {
    if constexpr (Min)
      return s < d ? s : d;
    else
      return s > d ? s : d;
  });
  return ippStsNoErr;
}

struct FnAbs {
  Ipp32f operator()(Ipp32f v) const { return std::fabs(v); }
  // Negation happens in int, where -32768 becomes 32768, and saturation then brings it to 32767;
  // in 16 bits it has no positive counterpart.
  Ipp16s operator()(Ipp16s v) const { return saturateInt<Ipp16s>(v < 0 ? -static_cast<int>(v) : static_cast<int>(v)); }
};
struct FnSqr { Ipp32f operator()(Ipp32f v) const { return v * v; } };
// A negative sample gives NaN in the output; unary and unaryI do not look at sample values, so the
// status still reports no error.
struct FnSqrt { Ipp32f operator()(Ipp32f v) const { return std::sqrt(v); } };
// Zero gives minus infinity and a negative sample NaN, again without a change in the returned
// status.
struct FnLn { Ipp32f operator()(Ipp32f v) const { return std::log(v); } };
// Inputs above roughly 88.7 exceed the float range and give infinity.
struct FnExp { Ipp32f operator()(Ipp32f v) const { return std::exp(v); } };

// Fn is a stateless type created on the spot for each sample, which lets the compiler inline it.
// Channels are treated alike, so the index is ignored.
template <class T, int Ch, class Fn>
IppStatus unary(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  mapRows<Ch, Ch>(pSrc, srcStep, pDst, dstStep, roi, [](T v, int) { return Fn()(v); });
  return ippStsNoErr;
}
// Unlike the constant in-place forms, this does not forward to the two-image version: it checks
// one pointer and one step and uses the in-place row mapper.
template <class T, int Ch, class Fn>
IppStatus unaryI(T* pSrcDst, int step, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, pSrcDst).steps(step));
  mapRowsInPlace<Ch, Ch>(pSrcDst, step, roi, [](T v, int) { return Fn()(v); });
  return ippStsNoErr;
}

// Adds to what pSrcDst already holds, so the caller must clear it before the first of a series of
// calls. The sources may be 8u, 16u or 32f, while the accumulator is 32f with its own step.
template <class Ts>
IppStatus addProduct(const Ts* a, int aStep, const Ts* b, int bStep, Ipp32f* pSrcDst, int srcDstStep, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, a, b, pSrcDst).steps(aStep, bStep, srcDstStep));
  for (int y = 0; y < roi.height; ++y) {
    const Ts* ra = rowAt(a, aStep, y);
    const Ts* rb = rowAt(b, bStep, y);
    Ipp32f* d = rowAt(pSrcDst, srcDstStep, y);
    // Both samples become float before multiplying. An 8u product is at most 65025 and exact, but
    // a 16u product can pass 2^24, beyond which float no longer holds every integer and the
    // product may be rounded.
    for (int x = 0; x < roi.width; ++x) d[x] += static_cast<Ipp32f>(ra[x]) * static_cast<Ipp32f>(rb[x]);
  }
  return ippStsNoErr;
}

}  // namespace

// ---- named instances ----------------------------------------------------------------------

#define ZV_OPC_F(Op, T, nameC1IR, nameC3IR, nameC4IR, nameAC4IR, nameC1R, nameC3R, nameC4R)                  \
  IppStatus nameC1IR(T v, T* p, int s, IppiSize r) { return opConstFI<T, 1, 1, Op>(&v, p, s, r); }           \
  IppStatus nameC3IR(const T v[3], T* p, int s, IppiSize r) { return opConstFI<T, 3, 3, Op>(v, p, s, r); }   \
  IppStatus nameC4IR(const T v[4], T* p, int s, IppiSize r) { return opConstFI<T, 4, 4, Op>(v, p, s, r); }   \
  IppStatus nameAC4IR(const T v[3], T* p, int s, IppiSize r) { return opConstFI<T, 4, 3, Op>(v, p, s, r); }  \
  IppStatus nameC1R(const T* a, int as, T v, T* d, int ds, IppiSize r) {                                     \
    return opConstF<T, 1, 1, Op>(a, as, &v, d, ds, r);                                                       \
  }                                                                                                          \
  IppStatus nameC3R(const T* a, int as, const T v[3], T* d, int ds, IppiSize r) {                            \
    return opConstF<T, 3, 3, Op>(a, as, v, d, ds, r);                                                        \
  }                                                                                                          \
  IppStatus nameC4R(const T* a, int as, const T v[4], T* d, int ds, IppiSize r) {                            \
    return opConstF<T, 4, 4, Op>(a, as, v, d, ds, r);                                                        \
  }
// Names are matched by position, in-place forms first. C3IR, C4IR and AC4IR have the same
// signature, because their array parameters are really pointers, so swapping two of them would
// compile and process the wrong channel layout; the same goes for C3R and C4R.
ZV_OPC_F(OpAdd, Ipp32f, ippiAddC_32f_C1IR, ippiAddC_32f_C3IR, ippiAddC_32f_C4IR, ippiAddC_32f_AC4IR,
         ippiAddC_32f_C1R, ippiAddC_32f_C3R, ippiAddC_32f_C4R)
ZV_OPC_F(OpSub, Ipp32f, ippiSubC_32f_C1IR, ippiSubC_32f_C3IR, ippiSubC_32f_C4IR, ippiSubC_32f_AC4IR,
         ippiSubC_32f_C1R, ippiSubC_32f_C3R, ippiSubC_32f_C4R)
ZV_OPC_F(OpMul, Ipp32f, ippiMulC_32f_C1IR, ippiMulC_32f_C3IR, ippiMulC_32f_C4IR, ippiMulC_32f_AC4IR,
         ippiMulC_32f_C1R, ippiMulC_32f_C3R, ippiMulC_32f_C4R)
ZV_OPC_F(OpDiv, Ipp32f, ippiDivC_32f_C1IR, ippiDivC_32f_C3IR, ippiDivC_32f_C4IR, ippiDivC_32f_AC4IR,
         ippiDivC_32f_C1R, ippiDivC_32f_C3R, ippiDivC_32f_C4R)
#undef ZV_OPC_F

#define ZV_OPC_I(Op, T, nameC1IRSfs, nameC3IRSfs, nameAC4IRSfs, nameC1RSfs, nameC3RSfs, nameAC4RSfs)         \
  IppStatus nameC1IRSfs(T v, T* p, int s, IppiSize r, int sf) {                                              \
    return opConstII<T, 1, 1, Op>(&v, p, s, r, sf);                                                          \
  }                                                                                                          \
  IppStatus nameC3IRSfs(const T v[3], T* p, int s, IppiSize r, int sf) {                                     \
    return opConstII<T, 3, 3, Op>(v, p, s, r, sf);                                                           \
  }                                                                                                          \
  IppStatus nameAC4IRSfs(const T v[3], T* p, int s, IppiSize r, int sf) {                                    \
    return opConstII<T, 4, 3, Op>(v, p, s, r, sf);                                                           \
  }                                                                                                          \
  IppStatus nameC1RSfs(const T* a, int as, T v, T* d, int ds, IppiSize r, int sf) {                          \
    return opConstI<T, 1, 1, Op>(a, as, &v, d, ds, r, sf);                                                   \
  }                                                                                                          \
  IppStatus nameC3RSfs(const T* a, int as, const T v[3], T* d, int ds, IppiSize r, int sf) {                 \
    return opConstI<T, 3, 3, Op>(a, as, v, d, ds, r, sf);                                                    \
  }                                                                                                          \
  IppStatus nameAC4RSfs(const T* a, int as, const T v[3], T* d, int ds, IppiSize r, int sf) {                \
    return opConstI<T, 4, 3, Op>(a, as, v, d, ds, r, sf);                                                    \
  }
ZV_OPC_I(OpAdd, Ipp8u, ippiAddC_8u_C1IRSfs, ippiAddC_8u_C3IRSfs, ippiAddC_8u_AC4IRSfs, ippiAddC_8u_C1RSfs,
         ippiAddC_8u_C3RSfs, ippiAddC_8u_AC4RSfs)
ZV_OPC_I(OpSub, Ipp8u, ippiSubC_8u_C1IRSfs, ippiSubC_8u_C3IRSfs, ippiSubC_8u_AC4IRSfs, ippiSubC_8u_C1RSfs,
         ippiSubC_8u_C3RSfs, ippiSubC_8u_AC4RSfs)
ZV_OPC_I(OpMul, Ipp8u, ippiMulC_8u_C1IRSfs, ippiMulC_8u_C3IRSfs, ippiMulC_8u_AC4IRSfs, ippiMulC_8u_C1RSfs,
         ippiMulC_8u_C3RSfs, ippiMulC_8u_AC4RSfs)
ZV_OPC_I(OpDiv, Ipp8u, ippiDivC_8u_C1IRSfs, ippiDivC_8u_C3IRSfs, ippiDivC_8u_AC4IRSfs, ippiDivC_8u_C1RSfs,
         ippiDivC_8u_C3RSfs, ippiDivC_8u_AC4RSfs)
ZV_OPC_I(OpAdd, Ipp16u, ippiAddC_16u_C1IRSfs, ippiAddC_16u_C3IRSfs, ippiAddC_16u_AC4IRSfs, ippiAddC_16u_C1RSfs,
         ippiAddC_16u_C3RSfs, ippiAddC_16u_AC4RSfs)
ZV_OPC_I(OpSub, Ipp16u, ippiSubC_16u_C1IRSfs, ippiSubC_16u_C3IRSfs, ippiSubC_16u_AC4IRSfs, ippiSubC_16u_C1RSfs,
         ippiSubC_16u_C3RSfs, ippiSubC_16u_AC4RSfs)
ZV_OPC_I(OpMul, Ipp16u, ippiMulC_16u_C1IRSfs, ippiMulC_16u_C3IRSfs, ippiMulC_16u_AC4IRSfs, ippiMulC_16u_C1RSfs,
         ippiMulC_16u_C3RSfs, ippiMulC_16u_AC4RSfs)
ZV_OPC_I(OpDiv, Ipp16u, ippiDivC_16u_C1IRSfs, ippiDivC_16u_C3IRSfs, ippiDivC_16u_AC4IRSfs, ippiDivC_16u_C1RSfs,
         ippiDivC_16u_C3RSfs, ippiDivC_16u_AC4RSfs)
ZV_OPC_I(OpAdd, Ipp16s, ippiAddC_16s_C1IRSfs, ippiAddC_16s_C3IRSfs, ippiAddC_16s_AC4IRSfs, ippiAddC_16s_C1RSfs,
         ippiAddC_16s_C3RSfs, ippiAddC_16s_AC4RSfs)
ZV_OPC_I(OpSub, Ipp16s, ippiSubC_16s_C1IRSfs, ippiSubC_16s_C3IRSfs, ippiSubC_16s_AC4IRSfs, ippiSubC_16s_C1RSfs,
         ippiSubC_16s_C3RSfs, ippiSubC_16s_AC4RSfs)
ZV_OPC_I(OpMul, Ipp16s, ippiMulC_16s_C1IRSfs, ippiMulC_16s_C3IRSfs, ippiMulC_16s_AC4IRSfs, ippiMulC_16s_C1RSfs,
         ippiMulC_16s_C3RSfs, ippiMulC_16s_AC4RSfs)
ZV_OPC_I(OpDiv, Ipp16s, ippiDivC_16s_C1IRSfs, ippiDivC_16s_C3IRSfs, ippiDivC_16s_AC4IRSfs, ippiDivC_16s_C1RSfs,
         ippiDivC_16s_C3RSfs, ippiDivC_16s_AC4RSfs)
#undef ZV_OPC_I

#define ZV_OP2_F(Op, T, n, nameIR, nameR)                                                                    \
  IppStatus nameIR(const T* a, int as, T* p, int ps, IppiSize r) {                                           \
    return opImageF<T, n, Op>(a, as, p, ps, p, ps, r);                                                       \
  }                                                                                                          \
  IppStatus nameR(const T* a, int as, const T* b, int bs, T* d, int ds, IppiSize r) {                        \
    return opImageF<T, n, Op>(a, as, b, bs, d, ds, r);                                                       \
  }
#define ZV_OP2_I(Op, T, n, nameIRSfs, nameRSfs)                                                              \
  IppStatus nameIRSfs(const T* a, int as, T* p, int ps, IppiSize r, int sf) {                                \
    return opImageI<T, n, Op>(a, as, p, ps, p, ps, r, sf);                                                   \
  }                                                                                                          \
  IppStatus nameRSfs(const T* a, int as, const T* b, int bs, T* d, int ds, IppiSize r, int sf) {             \
    return opImageI<T, n, Op>(a, as, b, bs, d, ds, r, sf);                                                   \
  }
ZV_OP2_F(OpAdd, Ipp32f, 1, ippiAdd_32f_C1IR, ippiAdd_32f_C1R)
ZV_OP2_F(OpAdd, Ipp32f, 3, ippiAdd_32f_C3IR, ippiAdd_32f_C3R)
ZV_OP2_F(OpAdd, Ipp32f, 4, ippiAdd_32f_C4IR, ippiAdd_32f_C4R)
ZV_OP2_I(OpAdd, Ipp8u, 1, ippiAdd_8u_C1IRSfs, ippiAdd_8u_C1RSfs)
ZV_OP2_I(OpAdd, Ipp8u, 3, ippiAdd_8u_C3IRSfs, ippiAdd_8u_C3RSfs)
ZV_OP2_I(OpAdd, Ipp16u, 1, ippiAdd_16u_C1IRSfs, ippiAdd_16u_C1RSfs)
ZV_OP2_I(OpAdd, Ipp16u, 3, ippiAdd_16u_C3IRSfs, ippiAdd_16u_C3RSfs)
ZV_OP2_I(OpAdd, Ipp16s, 1, ippiAdd_16s_C1IRSfs, ippiAdd_16s_C1RSfs)
ZV_OP2_I(OpAdd, Ipp16s, 3, ippiAdd_16s_C3IRSfs, ippiAdd_16s_C3RSfs)
ZV_OP2_F(OpSub, Ipp32f, 1, ippiSub_32f_C1IR, ippiSub_32f_C1R)
ZV_OP2_F(OpSub, Ipp32f, 3, ippiSub_32f_C3IR, ippiSub_32f_C3R)
ZV_OP2_F(OpSub, Ipp32f, 4, ippiSub_32f_C4IR, ippiSub_32f_C4R)
ZV_OP2_I(OpSub, Ipp8u, 1, ippiSub_8u_C1IRSfs, ippiSub_8u_C1RSfs)
ZV_OP2_I(OpSub, Ipp8u, 3, ippiSub_8u_C3IRSfs, ippiSub_8u_C3RSfs)
ZV_OP2_I(OpSub, Ipp16u, 1, ippiSub_16u_C1IRSfs, ippiSub_16u_C1RSfs)
ZV_OP2_I(OpSub, Ipp16u, 3, ippiSub_16u_C3IRSfs, ippiSub_16u_C3RSfs)
ZV_OP2_I(OpSub, Ipp16s, 1, ippiSub_16s_C1IRSfs, ippiSub_16s_C1RSfs)
ZV_OP2_I(OpSub, Ipp16s, 3, ippiSub_16s_C3IRSfs, ippiSub_16s_C3RSfs)
ZV_OP2_F(OpMul, Ipp32f, 1, ippiMul_32f_C1IR, ippiMul_32f_C1R)
ZV_OP2_F(OpMul, Ipp32f, 3, ippiMul_32f_C3IR, ippiMul_32f_C3R)
ZV_OP2_F(OpMul, Ipp32f, 4, ippiMul_32f_C4IR, ippiMul_32f_C4R)
ZV_OP2_I(OpMul, Ipp8u, 1, ippiMul_8u_C1IRSfs, ippiMul_8u_C1RSfs)
ZV_OP2_I(OpMul, Ipp8u, 3, ippiMul_8u_C3IRSfs, ippiMul_8u_C3RSfs)
ZV_OP2_I(OpMul, Ipp16u, 1, ippiMul_16u_C1IRSfs, ippiMul_16u_C1RSfs)
ZV_OP2_I(OpMul, Ipp16u, 3, ippiMul_16u_C3IRSfs, ippiMul_16u_C3RSfs)
ZV_OP2_I(OpMul, Ipp16s, 1, ippiMul_16s_C1IRSfs, ippiMul_16s_C1RSfs)
ZV_OP2_I(OpMul, Ipp16s, 3, ippiMul_16s_C3IRSfs, ippiMul_16s_C3RSfs)
ZV_OP2_F(OpDiv, Ipp32f, 1, ippiDiv_32f_C1IR, ippiDiv_32f_C1R)
ZV_OP2_F(OpDiv, Ipp32f, 3, ippiDiv_32f_C3IR, ippiDiv_32f_C3R)
ZV_OP2_F(OpDiv, Ipp32f, 4, ippiDiv_32f_C4IR, ippiDiv_32f_C4R)
ZV_OP2_I(OpDiv, Ipp8u, 1, ippiDiv_8u_C1IRSfs, ippiDiv_8u_C1RSfs)
ZV_OP2_I(OpDiv, Ipp8u, 3, ippiDiv_8u_C3IRSfs, ippiDiv_8u_C3RSfs)
ZV_OP2_I(OpDiv, Ipp16u, 1, ippiDiv_16u_C1IRSfs, ippiDiv_16u_C1RSfs)
ZV_OP2_I(OpDiv, Ipp16u, 3, ippiDiv_16u_C3IRSfs, ippiDiv_16u_C3RSfs)
ZV_OP2_I(OpDiv, Ipp16s, 1, ippiDiv_16s_C1IRSfs, ippiDiv_16s_C1RSfs)
ZV_OP2_I(OpDiv, Ipp16s, 3, ippiDiv_16s_C3IRSfs, ippiDiv_16s_C3RSfs)
#undef ZV_OP2_F
#undef ZV_OP2_I

#define ZV_ABSDIFF(name, T)                                                                                  \
  IppStatus name(const T* a, int as, const T* b, int bs, T* d, int ds, IppiSize r) {                         \
    return absDiff<T>(a, as, b, bs, d, ds, r);                                                               \
  }
ZV_ABSDIFF(ippiAbsDiff_8u_C1R, Ipp8u)
ZV_ABSDIFF(ippiAbsDiff_16u_C1R, Ipp16u)
ZV_ABSDIFF(ippiAbsDiff_16s_C1R, Ipp16s)
ZV_ABSDIFF(ippiAbsDiff_32f_C1R, Ipp32f)
#undef ZV_ABSDIFF

#define ZV_EVERY(name, T, isMin)                                                                             \
  IppStatus name(const T* s, int ss, T* p, int ps, IppiSize r) { return every<T, isMin>(s, ss, p, ps, r); }
ZV_EVERY(ippiMinEvery_8u_C1IR, Ipp8u, true)
ZV_EVERY(ippiMinEvery_16u_C1IR, Ipp16u, true)
ZV_EVERY(ippiMinEvery_16s_C1IR, Ipp16s, true)
ZV_EVERY(ippiMinEvery_32f_C1IR, Ipp32f, true)
ZV_EVERY(ippiMaxEvery_8u_C1IR, Ipp8u, false)
ZV_EVERY(ippiMaxEvery_16u_C1IR, Ipp16u, false)
ZV_EVERY(ippiMaxEvery_16s_C1IR, Ipp16s, false)
ZV_EVERY(ippiMaxEvery_32f_C1IR, Ipp32f, false)
#undef ZV_EVERY

#define ZV_UN(Fn, T, nameC1IR, nameC1R, nameC3IR, nameC3R)                                                   \
  IppStatus nameC1IR(T* p, int s, IppiSize r) { return unaryI<T, 1, Fn>(p, s, r); }                          \
  IppStatus nameC1R(const T* a, int as, T* d, int ds, IppiSize r) {                                          \
    return unary<T, 1, Fn>(a, as, d, ds, r);                                                                 \
  }                                                                                                          \
  IppStatus nameC3IR(T* p, int s, IppiSize r) { return unaryI<T, 3, Fn>(p, s, r); }                          \
  IppStatus nameC3R(const T* a, int as, T* d, int ds, IppiSize r) { return unary<T, 3, Fn>(a, as, d, ds, r); }
ZV_UN(FnAbs, Ipp32f, ippiAbs_32f_C1IR, ippiAbs_32f_C1R, ippiAbs_32f_C3IR, ippiAbs_32f_C3R)
ZV_UN(FnAbs, Ipp16s, ippiAbs_16s_C1IR, ippiAbs_16s_C1R, ippiAbs_16s_C3IR, ippiAbs_16s_C3R)
ZV_UN(FnSqr, Ipp32f, ippiSqr_32f_C1IR, ippiSqr_32f_C1R, ippiSqr_32f_C3IR, ippiSqr_32f_C3R)
ZV_UN(FnSqrt, Ipp32f, ippiSqrt_32f_C1IR, ippiSqrt_32f_C1R, ippiSqrt_32f_C3IR, ippiSqrt_32f_C3R)
ZV_UN(FnLn, Ipp32f, ippiLn_32f_C1IR, ippiLn_32f_C1R, ippiLn_32f_C3IR, ippiLn_32f_C3R)
ZV_UN(FnExp, Ipp32f, ippiExp_32f_C1IR, ippiExp_32f_C1R, ippiExp_32f_C3IR, ippiExp_32f_C3R)
#undef ZV_UN

#define ZV_ADDPROD(name, Ts)                                                                                 \
  IppStatus name(const Ts* a, int as, const Ts* b, int bs, Ipp32f* p, int ps, IppiSize r) {                  \
    return addProduct<Ts>(a, as, b, bs, p, ps, r);                                                           \
  }
ZV_ADDPROD(ippiAddProduct_32f_C1IR, Ipp32f)
ZV_ADDPROD(ippiAddProduct_8u32f_C1IR, Ipp8u)
ZV_ADDPROD(ippiAddProduct_16u32f_C1IR, Ipp16u)
#undef ZV_ADDPROD
