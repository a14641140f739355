// Look-up tables over level arrays (stepwise, linear, cubic) and palettes. The range
// search is shared (LevelSearch): half-open ranges, samples outside unchanged, ranges
// of non-increasing levels never entered, so interpolation never divides by zero.
#include "platform/ipp/ipp_lut.h"

#include "platform/ipp/ipp_core_detail.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zvipp::detail;

namespace {

// A template argument rather than a runtime value, so the choice of formula costs nothing per
// sample.
enum class Mode { Step, Linear, Cubic };

// Value of the table at x in range k (levels[k] <= x < levels[k+1]).
template <Mode M, class V, class L, class X>
double tableValue(const V* v, const L* l, int n, int k, X x) {
  // All arithmetic is in double, so differences of integer levels or values cannot overflow.
  const double xd = static_cast<double>(x);
  if constexpr (M == Mode::Step) {
    // With k at most n - 2, the last value of the table is never used in this mode.
    return static_cast<double>(v[k]);
  } else {
    const double l0 = static_cast<double>(l[k]), l1 = static_cast<double>(l[k + 1]);
    // Levels 10 and 20 with values 0 and 100 give 30 at x = 13. The division relies on l1 > l0,
    // which holds for a range that contains x.
    const double linear = static_cast<double>(v[k]) + (static_cast<double>(v[k + 1]) - v[k]) * (xd - l0) / (l1 - l0);
    if constexpr (M == Mode::Linear) {
      return linear;
    } else {
      // Lagrange cubic through the four nearest levels, moved inwards at the ends; fewer
      // levels give a lower degree. Coinciding levels fall back to the linear value.
      const int m = n < 4 ? n : 4;
      // The window starts one level below the range and is shifted to stay inside the table. With
      // n = 6, range 0 uses levels 0 to 3 and range 4 uses levels 2 to 5; with n = 3 the start is
      // always 0.
      int j0 = k - 1;
      j0 = j0 < 0 ? 0 : (j0 > n - m ? n - m : j0);
      double sum = 0.0;
      for (int i = 0; i < m; ++i) {
        // The weight w is 1 at level li and 0 at the other levels of the window, so the curve
        // passes through the table values.
        double w = 1.0;
        const double li = static_cast<double>(l[j0 + i]);
        for (int j = 0; j < m; ++j) {
          if (j == i) continue;
          const double lj = static_cast<double>(l[j0 + j]);
          // Two equal levels in the window would make the next line divide by zero, even though
          // range k itself has a positive width.
          if (li == lj) return linear;
          w *= (xd - lj) / (li - lj);
        }
        sum += w * static_cast<double>(v[j0 + i]);
      }
      return sum;
    }
  }
}

// The cubic of every range with strictly increasing levels, ready per sample: the first
// of its four levels and the values divided by their Lagrange denominators, so that a
// sample costs products only.
class CubicRanges {
public:
  // Needs n >= 4 and strictly increasing levels; otherwise the clamp bounds cross or a denominator
  // becomes zero. The level pointer is kept, not copied, so the array must outlive the object. The
  // entries for k = n - 1 exist but stay unused, as there are only n - 1 ranges.
  CubicRanges(const Ipp32f* v, const Ipp32f* l, int n)
      : l_(l), perLevel_((n - 1) / (static_cast<double>(l[n - 1]) - l[0])), first_(std::size_t(n)),
        scaled_(4 * std::size_t(n)) {
    for (int k = 0; k + 1 < n; ++k) {
      // The same window as in tableValue: one level below the range, held between 0 and n - 4.
      const int j0 = std::clamp(k - 1, 0, n - 4);
      first_[std::size_t(k)] = j0;
      for (int i = 0; i < 4; ++i) {
        double denominator = 1.0;
        for (int j = 0; j < 4; ++j)
          if (j != i) denominator *= static_cast<double>(l[j0 + i]) - static_cast<double>(l[j0 + j]);
        // Dividing the value in advance leaves just the numerator products for each sample.
        scaled_[4 * std::size_t(k) + std::size_t(i)] = static_cast<double>(v[j0 + i]) / denominator;
      }
    }
  }
  // The range holding x (levels[k] <= x < levels[k + 1]), or -1: a guess from the mean
  // level spacing, corrected by walking (tables of even spacing need no step).
  int find(Ipp32f x) const {
    const int n = int(first_.size());
    // Written as a negated conjunction so that NaN also returns -1 and is not converted to int
    // below.
    if (!(x >= l_[0] && x < l_[n - 1])) return -1;
    // The guess need not be right. For levels 0, 1, 2, 10 and x = 1.5 it is int(1.5 * 0.3) = 0,
    // and the second loop moves to 1. The loops need no bounds checks because x is at least the
    // first level and below the last.
    int k = std::clamp(int((static_cast<double>(x) - l_[0]) * perLevel_), 0, n - 2);
    while (x < l_[k]) --k;
    while (x >= l_[k + 1]) ++k;
    return k;
  }
  // Expects k from find, not -1. For levels 0, 1, 2, 3 with values 0, 1, 8, 27 and x = 1.5, the
  // terms are 0 + 0.5625 + 4.5 - 1.6875 = 3.375, which is 1.5 cubed.
  double value(int k, double x) const {
    const int j0 = first_[std::size_t(k)];
    const double d0 = x - l_[j0], d1 = x - l_[j0 + 1], d2 = x - l_[j0 + 2], d3 = x - l_[j0 + 3];
    const double* s = &scaled_[4 * std::size_t(k)];
    return s[0] * (d1 * d2 * d3) + s[1] * (d0 * d2 * d3) + s[2] * (d0 * d1 * d3) + s[3] * (d0 * d1 * d2);
  }

private:
  const Ipp32f* l_;
  double perLevel_;
  // Indexed by range: the first of the four levels that its cubic uses. Its size also serves as
  // the level count in find.
  std::vector<int> first_;
  // Four prepared factors per range, at 4 * k to 4 * k + 3.
  std::vector<double> scaled_;
};

template <Mode M>
IppStatus lutFloat(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roi, const Ipp32f* pValues,
                   const Ipp32f* pLevels, int nLevels) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst, pValues, pLevels).steps(srcStep, dstStep));
  // A single level encloses no range, so at least two are required.
  if (nLevels < 2) return ippStsSizeErr;
  const LevelSearch<Ipp32f> search(pLevels, nLevels);
  // The prepared cubic is used only where its preconditions hold. Shorter tables or levels that do
  // not strictly increase go to the general loop below, where tableValue lowers the degree or
  // falls back to linear.
  if (M == Mode::Cubic && nLevels >= 4 && search.increasing()) {
    const CubicRanges cubic(pValues, pLevels, nLevels);
    for (int y = 0; y < roi.height; ++y) {
      const Ipp32f* s = rowAt(pSrc, srcStep, y);
      Ipp32f* d = rowAt(pDst, dstStep, y);
      for (int x = 0; x < roi.width; ++x) {
        // The sample is copied before the write, because src and dst are the same image in the
        // in-place forms.
        const Ipp32f v = s[x];
        const int k = cubic.find(v);
        d[x] = k < 0 ? v : static_cast<Ipp32f>(cubic.value(k, v));
      }
    }
    return ippStsNoErr;
  }
  for (int y = 0; y < roi.height; ++y) {
    const Ipp32f* s = rowAt(pSrc, srcStep, y);
    Ipp32f* d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x) {
      const Ipp32f v = s[x];
      const int k = search.find(v);
      d[x] = k < 0 ? v : static_cast<Ipp32f>(tableValue<M>(pValues, pLevels, nLevels, k, v));
    }
  }
  return ippStsNoErr;
}

// Integer samples, saturated: the stepwise value as it is, the linear one as
// trunc(v[k] + 0.5 + (x - l[k]) (v[k+1] - v[k]) / (l[k+1] - l[k])) in double precision
// (rounded half up where positive). 8-bit samples go through a 256-entry table built once
// per call.
template <Mode M, class T>
T lutIntValue(const Ipp32s* v, const Ipp32s* l, int n, const LevelSearch<Ipp32s>& search, T x) {
  // A sample outside the levels is returned as it is, without touching the value table.
  const int k = search.find(static_cast<Ipp32s>(x));
  if (k < 0) return x;
  if constexpr (M == Mode::Step) {
    return saturateInt<T>(v[k]);
  } else {
    // The subtractions are done in double, since the difference of two 32-bit integers may not fit
    // 32 bits.
    const double slope = (static_cast<double>(v[k + 1]) - v[k]) / (static_cast<double>(l[k + 1]) - l[k]);
    // Levels 0 and 4 with values 0 and 10 give 0 + 0.5 + 2.5 = 3 at x = 1, so the exact 2.5 is
    // rounded up.
    const double value = std::trunc(static_cast<double>(v[k]) + 0.5 + (static_cast<double>(x) - l[k]) * slope);
    // The clamp keeps the value within 32-bit range before the conversion to integer; saturateInt
    // then narrows it to the sample type, so 300 becomes 255 for 8-bit samples.
    return saturateInt<T>(static_cast<std::int64_t>(std::clamp(value, -2147483648.0, 2147483647.0)));
  }
}

template <Mode M, class T>
IppStatus lutInt(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi, const Ipp32s* pValues,
                 const Ipp32s* pLevels, int nLevels) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst, pValues, pLevels).steps(srcStep, dstStep));
  if (nLevels < 2) return ippStsSizeErr;
  const LevelSearch<Ipp32s> search(pLevels, nLevels);
  // The table replaces a search per pixel by 256 searches per call. Entries outside the levels
  // hold their own index, which leaves such samples unchanged. The lookup needs unsigned samples,
  // as a negative one would index before the table.
  if constexpr (sizeof(T) == 1) {
    T table[256];
    for (int v = 0; v < 256; ++v) table[v] = lutIntValue<M, T>(pValues, pLevels, nLevels, search, static_cast<T>(v));
    for (int y = 0; y < roi.height; ++y) {
      const T* s = rowAt(pSrc, srcStep, y);
      T* d = rowAt(pDst, dstStep, y);
      for (int x = 0; x < roi.width; ++x) d[x] = table[s[x]];
    }
  } else {
    for (int y = 0; y < roi.height; ++y) {
      const T* s = rowAt(pSrc, srcStep, y);
      T* d = rowAt(pDst, dstStep, y);
      for (int x = 0; x < roi.width; ++x) d[x] = lutIntValue<M, T>(pValues, pLevels, nLevels, search, s[x]);
    }
  }
  return ippStsNoErr;
}

// MaxBits is the width of the source sample and so the largest index size allowed.
template <class Ts, class Td, int MaxBits>
IppStatus palette(const Ts* pSrc, int srcStep, Td* pDst, int dstStep, IppiSize roi, const Td* pTable, int nBitSize) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst, pTable).steps(srcStep, dstStep));
  if (nBitSize < 1 || nBitSize > MaxBits) return ippStsBadArgErr;
  // The check above keeps the shift below 32. Bits above nBitSize are ignored, not rejected: with
  // 4 bits the mask is 15 and sample 0x37 reads entry 7. The caller's table must therefore hold
  // 2^nBitSize entries.
  const unsigned mask = (1u << nBitSize) - 1u;
  for (int y = 0; y < roi.height; ++y) {
    const Ts* s = rowAt(pSrc, srcStep, y);
    Td* d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x) d[x] = pTable[s[x] & mask];
  }
  return ippStsNoErr;
}

}  // namespace

// Defines an in-place and a two-image function for one mode; the first passes its image as both
// source and destination.
#define ZV_LUTF(mode, name32f_C1IR, name32f_C1R)                                                             \
  IppStatus name32f_C1IR(Ipp32f* p, int s, IppiSize r, const Ipp32f* v, const Ipp32f* l, int n) {            \
    return lutFloat<mode>(p, s, p, s, r, v, l, n);                                                           \
  }                                                                                                          \
  IppStatus name32f_C1R(const Ipp32f* a, int as, Ipp32f* d, int ds, IppiSize r, const Ipp32f* v,             \
                        const Ipp32f* l, int n) {                                                            \
    return lutFloat<mode>(a, as, d, ds, r, v, l, n);                                                         \
  }
ZV_LUTF(Mode::Step, ippiLUT_32f_C1IR, ippiLUT_32f_C1R)
ZV_LUTF(Mode::Linear, ippiLUT_Linear_32f_C1IR, ippiLUT_Linear_32f_C1R)
ZV_LUTF(Mode::Cubic, ippiLUT_Cubic_32f_C1IR, ippiLUT_Cubic_32f_C1R)
#undef ZV_LUTF

#define ZV_LUTI(mode, T, nameC1IR, nameC1R)                                                                  \
  IppStatus nameC1IR(T* p, int s, IppiSize r, const Ipp32s* v, const Ipp32s* l, int n) {                     \
    return lutInt<mode, T>(p, s, p, s, r, v, l, n);                                                          \
  }                                                                                                          \
  IppStatus nameC1R(const T* a, int as, T* d, int ds, IppiSize r, const Ipp32s* v, const Ipp32s* l, int n) { \
    return lutInt<mode, T>(a, as, d, ds, r, v, l, n);                                                        \
  }
ZV_LUTI(Mode::Step, Ipp8u, ippiLUT_8u_C1IR, ippiLUT_8u_C1R)
ZV_LUTI(Mode::Step, Ipp16u, ippiLUT_16u_C1IR, ippiLUT_16u_C1R)
ZV_LUTI(Mode::Step, Ipp16s, ippiLUT_16s_C1IR, ippiLUT_16s_C1R)
ZV_LUTI(Mode::Linear, Ipp8u, ippiLUT_Linear_8u_C1IR, ippiLUT_Linear_8u_C1R)
ZV_LUTI(Mode::Linear, Ipp16u, ippiLUT_Linear_16u_C1IR, ippiLUT_Linear_16u_C1R)
ZV_LUTI(Mode::Linear, Ipp16s, ippiLUT_Linear_16s_C1IR, ippiLUT_Linear_16s_C1R)
#undef ZV_LUTI

IppStatus ippiLUTPalette_8u_C1R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r, const Ipp8u* t, int b) {
  return palette<Ipp8u, Ipp8u, 8>(s, ss, d, ds, r, t, b);
}
IppStatus ippiLUTPalette_16u_C1R(const Ipp16u* s, int ss, Ipp16u* d, int ds, IppiSize r, const Ipp16u* t, int b) {
  return palette<Ipp16u, Ipp16u, 16>(s, ss, d, ds, r, t, b);
}
// Source and destination samples differ in size here, so this form needs separate images with
// their own steps; the index is still limited to 8 bits.
IppStatus ippiLUTPalette_8u32u_C1R(const Ipp8u* s, int ss, Ipp32u* d, int ds, IppiSize r, const Ipp32u* t, int b) {
  return palette<Ipp8u, Ipp32u, 8>(s, ss, d, ds, r, t, b);
}
IppStatus ippiLUTPalette_16u32u_C1R(const Ipp16u* s, int ss, Ipp32u* d, int ds, IppiSize r, const Ipp32u* t, int b) {
  return palette<Ipp16u, Ipp32u, 16>(s, ss, d, ds, r, t, b);
}
