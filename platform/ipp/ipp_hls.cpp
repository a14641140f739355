// RGB <-> HLS (hexcone model) on interleaved float pixels, all components in 0..1.
// The hue is computed in sixths of a turn from the largest channel (red tested first,
// then green, then blue; with two equal maxima both branches give the same hue).
#include "platform/ipp/ipp_hls.h"

#include <algorithm>

#include "platform/ipp/ipp_image_rows.h"

namespace {

// Both directions are written with selects instead of branches so that the row loops
// vectorise.
inline void rgbToHls(float r, float g, float b, float& h, float& l, float& s) {
  const float mx = std::max(r, std::max(g, b));
  const float mn = std::min(r, std::min(g, b));
  const float sum = mx + mn;
  const float d = mx - mn;
  l = sum * 0.5f;
  // 2 - max - min formed as (1 - max) + (1 - min): exact differences, so a near-white
  // pixel cannot get a saturation above 1 from cancellation
  const float den = (l <= 0.5f) ? sum : (1.0f - mx) + (1.0f - mn);
  const bool grey = d == 0.0f;
  const float safeD = grey ? 1.0f : d;
  s = grey ? 0.0f : d / (grey ? 1.0f : den);
  // hue in sixths from the largest channel: red first, then green, then blue
  const float num = (r == mx) ? g - b : ((g == mx) ? b - r : r - g);
  const float base = (r == mx) ? 0.0f : ((g == mx) ? 2.0f : 4.0f);
  float hue = (base + num / safeD) * (1.0f / 6.0f);
  hue = hue < 0.0f ? hue + 1.0f : hue;
  hue = hue >= 1.0f ? hue - 1.0f : hue;  // a hue a hair below 0 may round up to exactly 1
  h = grey ? 0.0f : hue;
}

// One channel of the inverse at hue position t in sixths, t in [0, 6): rises over
// [0, 1), stays at m2 up to 3, falls over [3, 4), m1 from 4 on.
inline float hueChannel(float m1, float m2, float t) {
  const float ramp = std::min(1.0f, std::max(0.0f, std::min(t, 4.0f - t)));
  return m1 + (m2 - m1) * ramp;
}

inline void hlsToRgb(float h, float l, float s, float& r, float& g, float& b) {
  const float m2 = (l <= 0.5f) ? l * (1.0f + s) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  float t = h * 6.0f;
  t -= 6.0f * static_cast<float>(static_cast<int>(t * (1.0f / 6.0f)));  // hues beyond 0..1 wrap
  t = t < 0.0f ? t + 6.0f : t;
  t = t >= 6.0f ? t - 6.0f : t;
  const float tr = t + 2.0f, tb = t - 2.0f;
  // a grey (s = 0) needs no case of its own: m1 = m2 = l, so every channel is l exactly
  r = hueChannel(m1, m2, tr >= 6.0f ? tr - 6.0f : tr);
  g = hueChannel(m1, m2, t);
  b = hueChannel(m1, m2, tb < 0.0f ? tb + 6.0f : tb);
}

IppStatus checkArgs(const Ipp32f* pSrc, int srcStep, const Ipp32f* pDst, int dstStep, IppiSize roi) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (IppStatus st = zvipp::checkRoi(roi)) return st;
  if (zvipp::checkStep(srcStep, roi.width, 12) || zvipp::checkStep(dstStep, roi.width, 12)) return ippStsStepErr;
  return ippStsNoErr;
}

// Rows go through in chunks: split into three local planes, convert the planes (the
// vectorised loop), interleave back. A chunk is read completely before it is written,
// so src and dst may be the same image.
template <void (*Convert)(float, float, float, float&, float&, float&)>
void convertImage(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roi) {
  constexpr int kChunk = 256;
  alignas(64) float p0[kChunk], p1[kChunk], p2[kChunk];
  for (int y = 0; y < roi.height; ++y) {
    const Ipp32f* s = zvipp::rowAt(pSrc, srcStep, y);
    Ipp32f* d = zvipp::rowAt(pDst, dstStep, y);
    for (int x0 = 0; x0 < roi.width; x0 += kChunk) {
      const int n = std::min(kChunk, roi.width - x0);
      const Ipp32f* sp = s + 3 * x0;
      for (int i = 0; i < n; ++i) {
        p0[i] = sp[3 * i];
        p1[i] = sp[3 * i + 1];
        p2[i] = sp[3 * i + 2];
      }
      for (int i = 0; i < n; ++i) Convert(p0[i], p1[i], p2[i], p0[i], p1[i], p2[i]);
      Ipp32f* dp = d + 3 * x0;
      for (int i = 0; i < n; ++i) {
        dp[3 * i] = p0[i];
        dp[3 * i + 1] = p1[i];
        dp[3 * i + 2] = p2[i];
      }
    }
  }
}

}  // namespace

IppStatus ippiRGBToHLS_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize) {
  if (IppStatus st = checkArgs(pSrc, srcStep, pDst, dstStep, roiSize)) return st;
  convertImage<rgbToHls>(pSrc, srcStep, pDst, dstStep, roiSize);
  return ippStsNoErr;
}

IppStatus ippiHLSToRGB_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize) {
  if (IppStatus st = checkArgs(pSrc, srcStep, pDst, dstStep, roiSize)) return st;
  convertImage<hlsToRgb>(pSrc, srcStep, pDst, dstStep, roiSize);
  return ippStsNoErr;
}
