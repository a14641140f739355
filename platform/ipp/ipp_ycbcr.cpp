// 8-bit RGB <-> YCbCr in the BT.601 studio range with 16 fraction bits: forward
// rounded half up, inverse rounded down, both saturated (coefficients in the header);
// colour-to-grey with 12-bit weights.
#include "platform/ipp/ipp_ycbcr.h"

#include <cmath>
#include <cstring>

#include "platform/ipp/ipp_image_rows.h"
#include "platform/ipp/ipp_simd.h"

namespace {

inline Ipp8u sat8(int v) { return static_cast<Ipp8u>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

constexpr int kHalf = 1 << 15;

inline void toYCbCr(int r, int g, int b, Ipp8u& y, Ipp8u& cb, Ipp8u& cr) {
  y = sat8((16843 * r + 33030 * g + 6423 * b + (16 << 16) + kHalf) >> 16);
  cb = sat8((-9699 * r - 19071 * g + 28770 * b + (128 << 16) + kHalf) >> 16);
  cr = sat8((28770 * r - 24117 * g - 4653 * b + (128 << 16) + kHalf) >> 16);
}

// The arithmetic shift rounds toward minus infinity for either sign: rounding down.
inline void toRgb(int y, int cb, int cr, Ipp8u& r, Ipp8u& g, Ipp8u& b) {
  const int yy = 76284 * (y - 16);
  const int u = cb - 128, v = cr - 128;
  r = sat8((yy + 104595 * v) >> 16);
  g = sat8((yy - 53281 * v - 25690 * u) >> 16);
  b = sat8((yy + 132186 * u) >> 16);
}

IppStatus checkPlanar(const Ipp8u* const p[3]) {
  if (!p || !p[0] || !p[1] || !p[2]) return ippStsNullPtrErr;
  return ippStsNoErr;
}

IppStatus checkSizes(IppiSize roi, int srcStep, int srcBpp, int dstStep, int dstBpp) {
  if (IppStatus st = zvipp::checkRoi(roi)) return st;
  if (zvipp::checkStep(srcStep, roi.width, srcBpp) || zvipp::checkStep(dstStep, roi.width, dstBpp))
    return ippStsStepErr;
  return ippStsNoErr;
}

// Rows are converted in blocks: the samples are gathered into three planar arrays, the
// arithmetic runs over whole blocks of those (a fixed-length loop the compiler
// vectorises; the tail of a short block computes on zeros nobody reads), and the results
// are scattered back. A block is read whole before any of it is written, so in place is
// fine; a fourth channel is left as it is.
constexpr int kBlock = 256;

using PixelOp = void (*)(int, int, int, Ipp8u&, Ipp8u&, Ipp8u&);

// One row of `width` pixels; Src / Dst are the samples per pixel of an interleaved row,
// or 1 for three planes (p[0], p[1], p[2]).
template <PixelOp op, int Src, int Dst>
ZV_FORCE_INLINE void convertRow(const Ipp8u* const s[3], Ipp8u* const d[3], int width) {
  alignas(32) Ipp8u a[kBlock] = {}, b[kBlock] = {}, c[kBlock] = {};
  alignas(32) Ipp8u o0[kBlock], o1[kBlock], o2[kBlock];
  for (int x0 = 0; x0 < width; x0 += kBlock) {
    const int n = width - x0 < kBlock ? width - x0 : kBlock;
    if constexpr (Src == 1) {
      std::memcpy(a, s[0] + x0, static_cast<size_t>(n));
      std::memcpy(b, s[1] + x0, static_cast<size_t>(n));
      std::memcpy(c, s[2] + x0, static_cast<size_t>(n));
    } else {
      const Ipp8u* __restrict p = s[0] + static_cast<size_t>(x0) * Src;
      for (int i = 0; i < n; ++i) {
        a[i] = p[Src * i];
        b[i] = p[Src * i + 1];
        c[i] = p[Src * i + 2];
      }
    }
    for (int i = 0; i < kBlock; ++i) op(a[i], b[i], c[i], o0[i], o1[i], o2[i]);
    if constexpr (Dst == 1) {
      std::memcpy(d[0] + x0, o0, static_cast<size_t>(n));
      std::memcpy(d[1] + x0, o1, static_cast<size_t>(n));
      std::memcpy(d[2] + x0, o2, static_cast<size_t>(n));
    } else {
      Ipp8u* __restrict q = d[0] + static_cast<size_t>(x0) * Dst;
      for (int i = 0; i < n; ++i) {
        q[Dst * i] = o0[i];
        q[Dst * i + 1] = o1[i];
        q[Dst * i + 2] = o2[i];
      }
    }
  }
}

template <PixelOp op, int Src, int Dst>
ZV_FORCE_INLINE void convertRows(const Ipp8u* const src[3], int srcStep, Ipp8u* const dst[3], int dstStep,
                                 IppiSize roiSize) {
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp8u* s[3] = {zvipp::rowAt(src[0], srcStep, y), nullptr, nullptr};
    Ipp8u* d[3] = {zvipp::rowAt(dst[0], dstStep, y), nullptr, nullptr};
    if constexpr (Src == 1) {
      s[1] = zvipp::rowAt(src[1], srcStep, y);
      s[2] = zvipp::rowAt(src[2], srcStep, y);
    }
    if constexpr (Dst == 1) {
      d[1] = zvipp::rowAt(dst[1], dstStep, y);
      d[2] = zvipp::rowAt(dst[2], dstStep, y);
    }
    convertRow<op, Src, Dst>(s, d, roiSize.width);
  }
}

// The conversions, built for AVX2 and the baseline (integer arithmetic: equal results).
#define ZV_YCBCR_KERNEL(name, op, Src, Dst)                                                              \
  ZV_SIMD_CLONES void name(const Ipp8u* const src[3], int srcStep, Ipp8u* const dst[3], int dstStep,   \
                           IppiSize roiSize) {                                                          \
    convertRows<op, Src, Dst>(src, srcStep, dst, dstStep, roiSize);                                     \
  }
ZV_YCBCR_KERNEL(forwardC3, toYCbCr, 3, 3)
ZV_YCBCR_KERNEL(forwardC4, toYCbCr, 4, 4)
ZV_YCBCR_KERNEL(forwardC3P3, toYCbCr, 3, 1)
ZV_YCBCR_KERNEL(forwardP3, toYCbCr, 1, 1)
ZV_YCBCR_KERNEL(inverseC3, toRgb, 3, 3)
ZV_YCBCR_KERNEL(inverseC4, toRgb, 4, 4)
ZV_YCBCR_KERNEL(inverseP3C3, toRgb, 1, 3)
ZV_YCBCR_KERNEL(inverseP3, toRgb, 1, 1)
#undef ZV_YCBCR_KERNEL

using Kernel = void (*)(const Ipp8u* const[3], int, Ipp8u* const[3], int, IppiSize);

IppStatus convertPacked(Kernel kernel, int channels, const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                        IppiSize roiSize) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, channels, dstStep, channels)) return st;
  const Ipp8u* s[3] = {pSrc, nullptr, nullptr};
  Ipp8u* d[3] = {pDst, nullptr, nullptr};
  kernel(s, srcStep, d, dstStep, roiSize);
  return ippStsNoErr;
}

IppStatus convertPlanar(Kernel kernel, const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                        IppiSize roiSize) {
  if (checkPlanar(pSrc) || !pDst || !pDst[0] || !pDst[1] || !pDst[2]) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 1, dstStep, 1)) return st;
  kernel(pSrc, srcStep, pDst, dstStep, roiSize);
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiRGBToYCbCr_8u_C3P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* const pDst[3], int dstStep,
                                  IppiSize roiSize) {
  if (!pSrc || !pDst || !pDst[0] || !pDst[1] || !pDst[2]) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 3, dstStep, 1)) return st;
  const Ipp8u* s[3] = {pSrc, nullptr, nullptr};
  forwardC3P3(s, srcStep, pDst, dstStep, roiSize);
  return ippStsNoErr;
}

IppStatus ippiYCbCrToRGB_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep,
                                  IppiSize roiSize) {
  if (!pDst || checkPlanar(pSrc)) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 1, dstStep, 3)) return st;
  Ipp8u* d[3] = {pDst, nullptr, nullptr};
  inverseP3C3(pSrc, srcStep, d, dstStep, roiSize);
  return ippStsNoErr;
}

IppStatus ippiRGBToYCbCr_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked(forwardC3, 3, pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiYCbCrToRGB_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked(inverseC3, 3, pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiRGBToYCbCr_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                                IppiSize roiSize) {
  return convertPlanar(forwardP3, pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiYCbCrToRGB_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                                IppiSize roiSize) {
  return convertPlanar(inverseP3, pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiRGBToYCbCr_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked(forwardC4, 4, pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiYCbCrToRGB_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked(inverseC4, 4, pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiColorToGray_8u_AC4C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                    const Ipp32f coeffs[3]) {
  if (!pSrc || !pDst || !coeffs) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 4, dstStep, 1)) return st;
  int w[3];
  for (int c = 0; c < 3; ++c) {
    if (!std::isfinite(coeffs[c]) || std::fabs(coeffs[c]) > 256.0f) return ippStsBadArgErr;
    w[c] = static_cast<int>(std::lround(coeffs[c] * 4096.0));
  }
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp8u* s = zvipp::rowAt(pSrc, srcStep, y);
    Ipp8u* d = zvipp::rowAt(pDst, dstStep, y);
    for (int x = 0; x < roiSize.width; ++x)
      d[x] = sat8((w[0] * s[4 * x] + w[1] * s[4 * x + 1] + w[2] * s[4 * x + 2] + 2048) >> 12);
  }
  return ippStsNoErr;
}
