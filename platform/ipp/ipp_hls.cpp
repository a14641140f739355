// RGB <-> HLS (hexcone model) on interleaved float pixels, all components in 0..1.
// The hue is computed in sixths of a turn from the largest channel (red tested first,
// then green, then blue; with two equal maxima both branches give the same hue).
#include "platform/ipp/ipp_hls.h"

#include "platform/ipp/ipp_image_rows.h"

namespace {

inline void rgbToHls(float r, float g, float b, float& h, float& l, float& s) {
  const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const float sum = mx + mn;
  l = sum * 0.5f;
  const float d = mx - mn;
  if (d == 0.0f) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  // 2 - max - min formed as (1 - max) + (1 - min): exact differences, so a near-white
  // pixel cannot get a saturation above 1 from cancellation
  s = (l <= 0.5f) ? d / sum : d / ((1.0f - mx) + (1.0f - mn));
  float sixths;
  if (r == mx)
    sixths = (g - b) / d;
  else if (g == mx)
    sixths = 2.0f + (b - r) / d;
  else
    sixths = 4.0f + (r - g) / d;
  float hue = sixths * (1.0f / 6.0f);
  if (hue < 0.0f) hue += 1.0f;
  if (hue >= 1.0f) hue -= 1.0f;  // a hue a hair below 0 may round up to exactly 1
  h = hue;
}

// One channel of the inverse: hue position t in sixths, wrapped to [0, 6).
inline float hueChannel(float m1, float m2, float t) {
  if (t < 0.0f) t += 6.0f;
  if (t >= 6.0f) t -= 6.0f;
  if (t < 1.0f) return m1 + (m2 - m1) * t;
  if (t < 3.0f) return m2;
  if (t < 4.0f) return m1 + (m2 - m1) * (4.0f - t);
  return m1;
}

inline void hlsToRgb(float h, float l, float s, float& r, float& g, float& b) {
  if (s == 0.0f) {
    r = g = b = l;
    return;
  }
  const float m2 = (l <= 0.5f) ? l * (1.0f + s) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  float t = h * 6.0f;
  t -= 6.0f * static_cast<float>(static_cast<int>(t * (1.0f / 6.0f)));  // hues beyond 0..1 wrap
  if (t < 0.0f) t += 6.0f;
  r = hueChannel(m1, m2, t + 2.0f);
  g = hueChannel(m1, m2, t);
  b = hueChannel(m1, m2, t - 2.0f);
}

IppStatus checkArgs(const Ipp32f* pSrc, int srcStep, const Ipp32f* pDst, int dstStep, IppiSize roi) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (IppStatus st = zvipp::checkRoi(roi)) return st;
  if (zvipp::checkStep(srcStep, roi.width, 12) || zvipp::checkStep(dstStep, roi.width, 12)) return ippStsStepErr;
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiRGBToHLS_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize) {
  if (IppStatus st = checkArgs(pSrc, srcStep, pDst, dstStep, roiSize)) return st;
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp32f* s = zvipp::rowAt(pSrc, srcStep, y);
    Ipp32f* d = zvipp::rowAt(pDst, dstStep, y);
    for (int x = 0; x < roiSize.width; ++x) {
      float h, l, sat;
      rgbToHls(s[3 * x], s[3 * x + 1], s[3 * x + 2], h, l, sat);
      d[3 * x] = h;
      d[3 * x + 1] = l;
      d[3 * x + 2] = sat;
    }
  }
  return ippStsNoErr;
}

IppStatus ippiHLSToRGB_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize) {
  if (IppStatus st = checkArgs(pSrc, srcStep, pDst, dstStep, roiSize)) return st;
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp32f* s = zvipp::rowAt(pSrc, srcStep, y);
    Ipp32f* d = zvipp::rowAt(pDst, dstStep, y);
    for (int x = 0; x < roiSize.width; ++x) {
      float r, g, b;
      hlsToRgb(s[3 * x], s[3 * x + 1], s[3 * x + 2], r, g, b);
      d[3 * x] = r;
      d[3 * x + 1] = g;
      d[3 * x + 2] = b;
    }
  }
  return ippStsNoErr;
}
