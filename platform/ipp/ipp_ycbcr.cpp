// 8-bit RGB <-> YCbCr in the BT.601 studio range with 16 fraction bits: forward
// rounded half up, inverse rounded down, both saturated (coefficients in the header);
// colour-to-grey with 12-bit weights.
#include "platform/ipp/ipp_ycbcr.h"

#include <cmath>

#include "platform/ipp/ipp_image_rows.h"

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

using PixelOp = void (*)(int, int, int, Ipp8u&, Ipp8u&, Ipp8u&);

// Interleaved to interleaved with Channels samples a pixel; a fourth channel is left
// as it is. The samples are read before the pixel is written, so in place is fine.
template <PixelOp op, int Channels>
IppStatus convertPacked(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, Channels, dstStep, Channels)) return st;
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp8u* s = zvipp::rowAt(pSrc, srcStep, y);
    Ipp8u* d = zvipp::rowAt(pDst, dstStep, y);
    for (int x = 0; x < roiSize.width; ++x) {
      const int a = s[Channels * x], b = s[Channels * x + 1], c = s[Channels * x + 2];
      op(a, b, c, d[Channels * x], d[Channels * x + 1], d[Channels * x + 2]);
    }
  }
  return ippStsNoErr;
}

// Three planes to three planes.
template <PixelOp op>
IppStatus convertPlanar(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                        IppiSize roiSize) {
  if (checkPlanar(pSrc) || !pDst || !pDst[0] || !pDst[1] || !pDst[2]) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 1, dstStep, 1)) return st;
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp8u* s0 = zvipp::rowAt(pSrc[0], srcStep, y);
    const Ipp8u* s1 = zvipp::rowAt(pSrc[1], srcStep, y);
    const Ipp8u* s2 = zvipp::rowAt(pSrc[2], srcStep, y);
    Ipp8u* d0 = zvipp::rowAt(pDst[0], dstStep, y);
    Ipp8u* d1 = zvipp::rowAt(pDst[1], dstStep, y);
    Ipp8u* d2 = zvipp::rowAt(pDst[2], dstStep, y);
    for (int x = 0; x < roiSize.width; ++x) {
      const int a = s0[x], b = s1[x], c = s2[x];
      op(a, b, c, d0[x], d1[x], d2[x]);
    }
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiRGBToYCbCr_8u_C3P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* const pDst[3], int dstStep,
                                  IppiSize roiSize) {
  if (!pSrc || !pDst || !pDst[0] || !pDst[1] || !pDst[2]) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 3, dstStep, 1)) return st;
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp8u* s = zvipp::rowAt(pSrc, srcStep, y);
    Ipp8u* d0 = zvipp::rowAt(pDst[0], dstStep, y);
    Ipp8u* d1 = zvipp::rowAt(pDst[1], dstStep, y);
    Ipp8u* d2 = zvipp::rowAt(pDst[2], dstStep, y);
    for (int x = 0; x < roiSize.width; ++x) toYCbCr(s[3 * x], s[3 * x + 1], s[3 * x + 2], d0[x], d1[x], d2[x]);
  }
  return ippStsNoErr;
}

IppStatus ippiYCbCrToRGB_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep,
                                  IppiSize roiSize) {
  if (!pDst || checkPlanar(pSrc)) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 1, dstStep, 3)) return st;
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp8u* s0 = zvipp::rowAt(pSrc[0], srcStep, y);
    const Ipp8u* s1 = zvipp::rowAt(pSrc[1], srcStep, y);
    const Ipp8u* s2 = zvipp::rowAt(pSrc[2], srcStep, y);
    Ipp8u* d = zvipp::rowAt(pDst, dstStep, y);
    for (int x = 0; x < roiSize.width; ++x) toRgb(s0[x], s1[x], s2[x], d[3 * x], d[3 * x + 1], d[3 * x + 2]);
  }
  return ippStsNoErr;
}

IppStatus ippiRGBToYCbCr_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked<toYCbCr, 3>(pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiYCbCrToRGB_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked<toRgb, 3>(pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiRGBToYCbCr_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                                IppiSize roiSize) {
  return convertPlanar<toYCbCr>(pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiYCbCrToRGB_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                                IppiSize roiSize) {
  return convertPlanar<toRgb>(pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiRGBToYCbCr_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked<toYCbCr, 4>(pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiYCbCrToRGB_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked<toRgb, 4>(pSrc, srcStep, pDst, dstStep, roiSize);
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
