// 5x5 Gaussian pyramid steps ([1 4 6 4 1] / 16 per direction) with mirrored
// (reflect-101) borders. Rows are combined vertically into a widened line in the
// work buffer, then filtered horizontally; border columns are filled into the
// line so the inner loops need no index checks.
#include "ipp_pyramid.h"

#include "ipp_filter_util.h"
#include "loop_hints.h"

#include <algorithm>

using namespace zvipp::filters;

namespace {

constexpr int kPad = 2;  // widened line: kPad samples each side
constexpr int kAlign = 64;

int bufferBytes(int width) { return int((long long)(width + 2 * kPad + 8) * 4 + kAlign); }

float* lineIn(Ipp8u* buffer) {
  const auto p = reinterpret_cast<uintptr_t>(buffer);
  return reinterpret_cast<float*>((p + kAlign - 1) & ~uintptr_t(kAlign - 1));
}

inline int reflect(int i, int n) { return borderIndex(i, n, ippBorderMirror); }

// line[kPad + x] holds column x of a line of n samples; fill the pads by reflection.
void padLine(float* line, int n) {
  float* c = line + kPad;
  for (int k = 1; k <= kPad; ++k) {
    c[-k] = c[reflect(-k, n)];
    c[n - 1 + k] = c[reflect(n - 1 + k, n)];
  }
}

IppStatus checkPyr(const Ipp32f* src, int srcStep, IppiSize srcRoi, const Ipp32f* dst,
                   int dstStep, IppiSize dstRoi, const Ipp8u* buffer) {
  if (!src || !dst || !buffer) return ippStsNullPtrErr;
  if (srcRoi.width <= 0 || srcRoi.height <= 0 || dstRoi.width <= 0 || dstRoi.height <= 0)
    return ippStsSizeErr;
  if (srcStep <= 0 || dstStep <= 0) return ippStsStepErr;
  return ippStsNoErr;
}

ZV_SIMD_CLONES IppStatus pyrDown(const Ipp32f* src, int srcStep, IppiSize srcRoi, Ipp32f* dst,
                                 int dstStep, IppiSize dstRoi, Ipp8u* buffer) {
  ZV_CHECK(checkPyr(src, srcStep, srcRoi, dst, dstStep, dstRoi, buffer));
  if (dstRoi.width > (srcRoi.width + 1) / 2 || dstRoi.height > (srcRoi.height + 1) / 2)
    return ippStsSizeErr;
  const int w = srcRoi.width;
  float* line = lineIn(buffer);
  float* c = line + kPad;
  for (int y = 0; y < dstRoi.height; ++y) {
    const Ipp32f* r0 = rowAt(src, srcStep, reflect(2 * y - 2, srcRoi.height));
    const Ipp32f* r1 = rowAt(src, srcStep, reflect(2 * y - 1, srcRoi.height));
    const Ipp32f* r2 = rowAt(src, srcStep, reflect(2 * y, srcRoi.height));
    const Ipp32f* r3 = rowAt(src, srcStep, reflect(2 * y + 1, srcRoi.height));
    const Ipp32f* r4 = rowAt(src, srcStep, reflect(2 * y + 2, srcRoi.height));
ZV_IVDEP
    for (int x = 0; x < w; ++x)
      c[x] = (r0[x] + r4[x]) + 4.0f * (r1[x] + r3[x]) + 6.0f * r2[x];
    padLine(line, w);
    Ipp32f* d = rowAt(dst, dstStep, y);
ZV_IVDEP
    for (int x = 0; x < dstRoi.width; ++x) {
      const float* p = c + 2 * x;
      d[x] = ((p[-2] + p[2]) + 4.0f * (p[-1] + p[1]) + 6.0f * p[0]) * (1.0f / 256.0f);
    }
  }
  return ippStsNoErr;
}

ZV_SIMD_CLONES IppStatus pyrUp(const Ipp32f* src, int srcStep, IppiSize srcRoi, Ipp32f* dst,
                               int dstStep, IppiSize dstRoi, Ipp8u* buffer) {
  ZV_CHECK(checkPyr(src, srcStep, srcRoi, dst, dstStep, dstRoi, buffer));
  if (dstRoi.width > 2 * srcRoi.width + 1 || dstRoi.height > 2 * srcRoi.height + 1)
    return ippStsSizeErr;
  const int w = srcRoi.width;
  const int h = srcRoi.height;
  // Source columns needed: 0 .. dstRoi.width / 2 (+1 for odd outputs); compute the
  // vertical combination for all w columns and read the rest by reflection.
  float* line = lineIn(buffer);
  float* c = line + kPad;
  for (int y = 0; y < dstRoi.height; ++y) {
    const int m = y / 2;
    if (y % 2 == 0) {
      const Ipp32f* a = rowAt(src, srcStep, reflect(m - 1, h));
      const Ipp32f* b = rowAt(src, srcStep, reflect(m, h));
      const Ipp32f* e = rowAt(src, srcStep, reflect(m + 1, h));
ZV_IVDEP
      for (int x = 0; x < w; ++x) c[x] = (a[x] + e[x]) + 6.0f * b[x];
    } else {
      const Ipp32f* a = rowAt(src, srcStep, reflect(m, h));
      const Ipp32f* b = rowAt(src, srcStep, reflect(m + 1, h));
ZV_IVDEP
      for (int x = 0; x < w; ++x) c[x] = 4.0f * (a[x] + b[x]);
    }
    padLine(line, w);
    Ipp32f* d = rowAt(dst, dstStep, y);
    // Vertical weights sum to 8, horizontal to 8: 4 * w^T w = 1/64 overall.
    const int pairs = dstRoi.width / 2;
ZV_IVDEP
    for (int x = 0; x < pairs; ++x) {
      const float* p = c + x;
      d[2 * x] = ((p[-1] + p[1]) + 6.0f * p[0]) * (1.0f / 64.0f);
      d[2 * x + 1] = 4.0f * (p[0] + p[1]) * (1.0f / 64.0f);
    }
    if (dstRoi.width % 2) {
      const int x = pairs;  // even output 2 * pairs; its right neighbour may be beyond w
      const float left = c[reflect(x - 1, w)];
      const float right = c[reflect(x + 1, w)];
      d[2 * x] = ((left + right) + 6.0f * c[reflect(x, w)]) * (1.0f / 64.0f);
    }
  }
  return ippStsNoErr;
}

IppStatus checkQuery(int roiWidth, IppDataType type, int channels, const int* pSize) {
  if (!pSize) return ippStsNullPtrErr;
  if (roiWidth <= 0) return ippStsSizeErr;
  if (type != ipp32f || channels != 1) return ippStsNotSupportedModeErr;
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiPyrDownGetBufSize_Gauss5x5(int roiWidth, IppDataType type, int channels,
                                         int* pBufSize) {
  ZV_CHECK(checkQuery(roiWidth, type, channels, pBufSize));
  *pBufSize = bufferBytes(roiWidth);
  return ippStsNoErr;
}

IppStatus ippiPyrUpGetBufSize_Gauss5x5(int roiWidth, IppDataType type, int channels,
                                       int* pBufSize) {
  ZV_CHECK(checkQuery(roiWidth, type, channels, pBufSize));
  *pBufSize = bufferBytes(roiWidth);
  return ippStsNoErr;
}

IppStatus ippiPyrDown_Gauss5x5_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst,
                                       int dstStep, IppiSize srcRoi, Ipp8u* pBuffer) {
  const IppiSize dstRoi{srcRoi.width / 2, srcRoi.height / 2};
  if (srcRoi.width > 0 && srcRoi.height > 0 && (dstRoi.width == 0 || dstRoi.height == 0))
    return ippStsSizeErr;  // nothing to write for a one-sample source
  return pyrDown(pSrc, srcStep, srcRoi, pDst, dstStep, dstRoi, pBuffer);
}

IppStatus ippiPyrUp_Gauss5x5_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                     IppiSize srcRoi, Ipp8u* pBuffer) {
  return pyrUp(pSrc, srcStep, srcRoi, pDst, dstStep, IppiSize{2 * srcRoi.width, 2 * srcRoi.height},
               pBuffer);
}

IppStatus zvippPyrDown_Gauss5x5_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize srcRoi,
                                        Ipp32f* pDst, int dstStep, IppiSize dstRoi,
                                        Ipp8u* pBuffer) {
  return pyrDown(pSrc, srcStep, srcRoi, pDst, dstStep, dstRoi, pBuffer);
}

IppStatus zvippPyrUp_Gauss5x5_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize srcRoi,
                                      Ipp32f* pDst, int dstStep, IppiSize dstRoi,
                                      Ipp8u* pBuffer) {
  return pyrUp(pSrc, srcStep, srcRoi, pDst, dstStep, dstRoi, pBuffer);
}
