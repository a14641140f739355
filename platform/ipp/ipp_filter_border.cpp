// Row filter pipeline with border modes and column filter pipeline over row
// pointers. The row pass copies each source row, widened by the kernel's reach on
// both sides according to the border mode, into the work buffer and correlates
// that line; the column pass combines the rows it is given tap by tap.
#include "ipp_filter_border.h"

#include "ipp_filter_util.h"

#include <cstring>

using namespace zvipp::filters;

namespace {

// Filters images one direction at a time, correlating along x in the row functions and combining
// rows listed in a pointer array in the column functions, each in a float and a 16-bit integer
// form. The caller gets the work buffer length from the matching size query and passes a buffer at
// least that long; it holds scratch data only, so nothing carries over between calls. Arguments
// are checked before any output is written. Tap 0 then assigns a row's sums, later taps add to
// them, and the integer forms finish by rounding and saturating.
constexpr int kBufferAlign = 64;

// Line buffer of (width + kernelSize) samples plus an int32 accumulator row.
int rowPipelineBytes(IppiSize roi, int kernelSize, int sampleBytes) {
  // Width 100 with 5 taps of 16-bit samples gives 210 bytes of line, 400 of accumulator and 128 of
  // slack, 738 in all. Height does not enter, because each row reuses the same scratch.
  const long long line = (long long)(roi.width + kernelSize) * sampleBytes;
  const long long acc = (long long)roi.width * 4;
  // One alignment unit of slack for each of the two areas, since rounding a start address up can
  // skip as many as 63 bytes.
  return int(line + acc + 2 * kBufferAlign);
}

template <class T>
T* alignedIn(Ipp8u* buffer) {
  const auto p = reinterpret_cast<uintptr_t>(buffer);
  // Rounds up to the next multiple of 64: address 130 becomes 192, while 128 stays as it is.
  return reinterpret_cast<T*>((p + kBufferAlign - 1) & ~uintptr_t(kBufferAlign - 1));
}

IppStatus checkQuery(IppiSize roi, int kernelSize, const int* pBufferSize) {
  if (!pBufferSize) return ippStsNullPtrErr;
  if (roi.width <= 0 || roi.height <= 0 || kernelSize <= 0) return ippStsSizeErr;
  return ippStsNoErr;
}

template <class T>
IppStatus checkRowPipeline(const T* pSrc, int srcStep, T** ppDst, IppiSize roi, const void* k,
                           int n, int xAnchor, IppiBorderType border, const Ipp8u* buffer) {
  if (!pSrc || !ppDst || !k || !buffer) return ippStsNullPtrErr;
  if (roi.width <= 0 || roi.height <= 0 || n <= 0) return ippStsSizeErr;
  if (srcStep <= 0) return ippStsStepErr;
  if (xAnchor < 0 || xAnchor >= n) return ippStsAnchorErr;
  if (border < ippBorderConst || border > ippBorderMirrorR) return ippStsNotSupportedModeErr;
  // All row pointers are tested up front, so a null one fails the call before any row has been
  // written.
  for (int y = 0; y < roi.height; ++y)
    if (!ppDst[y]) return ippStsNullPtrErr;
  return ippStsNoErr;
}

// line[j] = source sample j - anchor under the border rule, j in [0, width + n - 1).
template <class T>
void widenRow(const T* s, int width, int n, int anchor, IppiBorderType border, T value, T* line) {
  // With width 4, n 5 and anchor 2 the line has 8 samples: the source fills 2..5, the left loop
  // 0..1 (columns -2, -1) and the right loop 6..7 (columns 4, 5).
  std::memcpy(line + anchor, s, sizeof(T) * width);
  for (int j = 0; j < anchor; ++j) {
    const int i = borderIndex(j - anchor, width, border);
    // A negative index means that no source sample applies and the constant value is used.
    line[j] = i < 0 ? value : s[i];
  }
  for (int j = anchor + width; j < width + n - 1; ++j) {
    const int i = borderIndex(j - anchor, width, border);
    line[j] = i < 0 ? value : s[i];
  }
}

}  // namespace

IppStatus ippiFilterRowBorderPipelineGetBufferSize_32f_C1R(IppiSize roi, int n, int* pSize) {
  ZV_CHECK(checkQuery(roi, n, pSize));
  *pSize = rowPipelineBytes(roi, n, sizeof(Ipp32f));
  return ippStsNoErr;
}

IppStatus ippiFilterRowBorderPipelineGetBufferSize_16s_C1R(IppiSize roi, int n, int* pSize) {
  ZV_CHECK(checkQuery(roi, n, pSize));
  *pSize = rowPipelineBytes(roi, n, sizeof(Ipp16s));
  return ippStsNoErr;
}

IppStatus ippiFilterColumnPipelineGetBufferSize_32f_C1R(IppiSize roi, int n, int* pSize) {
  ZV_CHECK(checkQuery(roi, n, pSize));
  *pSize = kBufferAlign;  // the float pass accumulates in the destination row
  return ippStsNoErr;
}

IppStatus ippiFilterColumnPipelineGetBufferSize_16s_C1R(IppiSize roi, int n, int* pSize) {
  ZV_CHECK(checkQuery(roi, n, pSize));
  *pSize = roi.width * 4 + 2 * kBufferAlign;
  return ippStsNoErr;
}

IppStatus ippiFilterRowBorderPipeline_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f** ppDst,
                                              IppiSize roi, const Ipp32f* pKernel, int n,
                                              int xAnchor, IppiBorderType border,
                                              Ipp32f borderValue, Ipp8u* pBuffer) {
  ZV_CHECK(checkRowPipeline(pSrc, srcStep, ppDst, roi, pKernel, n, xAnchor, border, pBuffer));
  Ipp32f* line = alignedIn<Ipp32f>(pBuffer);
  const int w = roi.width;
  for (int y = 0; y < roi.height; ++y) {
    // The whole source row is copied before d is written, so ppDst[y] may be source row y itself.
    widenRow(rowAt(pSrc, srcStep, y), w, n, xAnchor, border, borderValue, line);
    Ipp32f* d = ppDst[y];
    const float k0 = pKernel[0];
    for (int x = 0; x < w; ++x) d[x] = k0 * line[x];
    for (int t = 1; t < n; ++t) {
      const float k = pKernel[t];
      // line already starts anchor samples left of column 0, so tap t for output x is simply
      // line[x + t].
      const Ipp32f* s = line + t;
      for (int x = 0; x < w; ++x) d[x] += k * s[x];
    }
  }
  return ippStsNoErr;
}

IppStatus ippiFilterRowBorderPipeline_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s** ppDst,
                                              IppiSize roi, const Ipp16s* pKernel, int n,
                                              int xAnchor, IppiBorderType border,
                                              Ipp16s borderValue, int divisor, Ipp8u* pBuffer) {
  ZV_CHECK(checkRowPipeline(pSrc, srcStep, ppDst, roi, pKernel, n, xAnchor, border, pBuffer));
  if (divisor == 0) return ippStsDivByZeroErr;
  const int w = roi.width;
  Ipp16s* line = alignedIn<Ipp16s>(pBuffer);
  // The offset matches rowPipelineBytes: the line can start up to 63 bytes in, so skipping its
  // full size plus 64 keeps the accumulator clear of it. Changing either formula means changing
  // the other.
  int32_t* acc = alignedIn<int32_t>(pBuffer + ((w + n) * sizeof(Ipp16s) + kBufferAlign));
  const bool shift = isPowerOfTwo(divisor);
  const int bits = shift ? log2Exact(divisor) : 0;
  for (int y = 0; y < roi.height; ++y) {
    widenRow(rowAt(pSrc, srcStep, y), w, n, xAnchor, border, borderValue, line);
    const int32_t k0 = pKernel[0];
    // Sums fit 32 bits as long as the absolute taps add up to at most 65535, as 65535 * 32768 is
    // just below 2^31.
    for (int x = 0; x < w; ++x) acc[x] = k0 * line[x];
    for (int t = 1; t < n; ++t) {
      const int32_t k = pKernel[t];
      const Ipp16s* s = line + t;
      for (int x = 0; x < w; ++x) acc[x] += k * s[x];
    }
    Ipp16s* d = ppDst[y];
    if (shift) {
      // For divisor 16 the shift is 4 bits: a sum of 40 (2.5) gives 2 and 56 (3.5) gives 4.
      for (int x = 0; x < w; ++x) d[x] = saturateTo<Ipp16s>(shiftRoundHalfEven(acc[x], bits));
    } else {
      for (int x = 0; x < w; ++x) d[x] = saturateTo<Ipp16s>(divRoundHalfEven(acc[x], divisor));
    }
  }
  return ippStsNoErr;
}

IppStatus ippiFilterColumnPipeline_32f_C1R(const Ipp32f** ppSrc, Ipp32f* pDst, int dstStep,
                                           IppiSize roi, const Ipp32f* pKernel, int n,
                                           Ipp8u* pBuffer) {
  if (!ppSrc || !pDst || !pKernel || !pBuffer) return ippStsNullPtrErr;
  if (roi.width <= 0 || roi.height <= 0 || n <= 0) return ippStsSizeErr;
  if (dstStep <= 0) return ippStsStepErr;
  // Output row y reads ppSrc[y] to ppSrc[y + n - 1], so height 4 with 3 taps needs 6 valid
  // pointers.
  for (int y = 0; y < roi.height + n - 1; ++y)
    if (!ppSrc[y]) return ippStsNullPtrErr;
  const int w = roi.width;
  for (int y = 0; y < roi.height; ++y) {
    Ipp32f* d = rowAt(pDst, dstStep, y);
    const float k0 = pKernel[0];
    const Ipp32f* s0 = ppSrc[y];
    // From here on d holds partial sums while later source rows are still to be read, so it must
    // not overlap ppSrc[y + 1] or any row after it.
    for (int x = 0; x < w; ++x) d[x] = k0 * s0[x];
    for (int t = 1; t < n; ++t) {
      const float k = pKernel[t];
      const Ipp32f* s = ppSrc[y + t];
      for (int x = 0; x < w; ++x) d[x] += k * s[x];
    }
  }
  return ippStsNoErr;
}

IppStatus ippiFilterColumnPipeline_16s_C1R(const Ipp16s** ppSrc, Ipp16s* pDst, int dstStep,
                                           IppiSize roi, const Ipp16s* pKernel, int n,
                                           int divisor, Ipp8u* pBuffer) {
  if (!ppSrc || !pDst || !pKernel || !pBuffer) return ippStsNullPtrErr;
  if (roi.width <= 0 || roi.height <= 0 || n <= 0) return ippStsSizeErr;
  if (dstStep <= 0) return ippStsStepErr;
  if (divisor == 0) return ippStsDivByZeroErr;
  for (int y = 0; y < roi.height + n - 1; ++y)
    if (!ppSrc[y]) return ippStsNullPtrErr;
  const int w = roi.width;
  // One accumulator row serves every output row; the tap 0 loop overwrites what the previous row
  // left there.
  int32_t* acc = alignedIn<int32_t>(pBuffer);
  const bool shift = isPowerOfTwo(divisor);
  const int bits = shift ? log2Exact(divisor) : 0;
  for (int y = 0; y < roi.height; ++y) {
    const int32_t k0 = pKernel[0];
    const Ipp16s* s0 = ppSrc[y];
    for (int x = 0; x < w; ++x) acc[x] = k0 * s0[x];
    for (int t = 1; t < n; ++t) {
      const int32_t k = pKernel[t];
      const Ipp16s* s = ppSrc[y + t];
      for (int x = 0; x < w; ++x) acc[x] += k * s[x];
    }
    // The destination is written only once all n source rows of this output have been summed.
    Ipp16s* d = rowAt(pDst, dstStep, y);
    if (shift) {
      for (int x = 0; x < w; ++x) d[x] = saturateTo<Ipp16s>(shiftRoundHalfEven(acc[x], bits));
    } else {
      for (int x = 0; x < w; ++x) d[x] = saturateTo<Ipp16s>(divRoundHalfEven(acc[x], divisor));
    }
  }
  return ippStsNoErr;
}
