// Lucy-Richardson deconvolution. Each iteration blurs the estimate with the kernel,
// divides the observed image by the blur (the divisor held at least at the threshold),
// correlates that ratio with the kernel and multiplies it into the estimate. Both
// filterings read reflect-101 mirrored borders built from the ROI, so the ROI's own
// samples are all that is read and no seam forms at its edges. A kernel that is an outer
// product of two vectors (every Gaussian) is applied as a row pass and a column pass.
#include "platform/ipp/ipp_deconv.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/ipp/ipp_image_rows.h"

struct IppiDeconvLR_32f_C1R {
  int kernelSize = 0;
  float threshold = 0.0f;
  IppiSize maxRoi{0, 0};                 // largest ROI accepted (maxRoi argument minus the kernel's reach)
  std::vector<float> kernel;             // rows one after another
  std::vector<float> flipped;            // kernel turned by 180 degrees
  std::vector<float> padded;             // (w + n - 1) x (h + n - 1) mirrored plane
  std::vector<float> estimate, blurred;  // w x h each
  std::vector<int> columnMap;            // padded column -> ROI column
  bool separable = false;                // kernel[i][j] == column[i] * row[j]
  std::vector<float> column, row;        // factors of the kernel
  std::vector<float> columnFlipped, rowFlipped;
  std::vector<float> rowPass;            // w x (h + n - 1) after the row pass
};

namespace {

// reflect-101 index of i in 0..n-1 (repeats for reaches wider than the plane)
inline int mirror101(int i, int n) {
  if (n == 1) return 0;
  const int period = 2 * n - 2;
  i %= period;
  if (i < 0) i += period;
  return i < n ? i : period - i;
}

// Fills st.padded from a w x h plane (rows `stride` floats apart) with a border of r.
void padMirrored(IppiDeconvLR_32f_C1R& st, const float* plane, int stride, int w, int h, int r) {
  const int pw = w + 2 * r, ph = h + 2 * r;
  for (int px = 0; px < pw; ++px) st.columnMap[px] = mirror101(px - r, w);
  for (int py = 0; py < ph; ++py) {
    const float* src = plane + static_cast<size_t>(mirror101(py - r, h)) * stride;
    float* dst = st.padded.data() + static_cast<size_t>(py) * pw;
    for (int px = 0; px < r; ++px) dst[px] = src[st.columnMap[px]];
    std::copy(src, src + w, dst + r);
    for (int px = r + w; px < pw; ++px) dst[px] = src[st.columnMap[px]];
  }
}

// out[y][x] = sum_ij k[i][j] padded[y + i][x + j]  (a correlation over the padded plane)
void correlatePadded(const IppiDeconvLR_32f_C1R& st, const std::vector<float>& k, float* out, int w, int h) {
  const int n = st.kernelSize, pw = w + n - 1;
  for (int y = 0; y < h; ++y) {
    float* o = out + static_cast<size_t>(y) * w;
    std::fill(o, o + w, 0.0f);
    for (int i = 0; i < n; ++i) {
      const float* prow = st.padded.data() + static_cast<size_t>(y + i) * pw;
      for (int j = 0; j < n; ++j) {
        const float kv = k[static_cast<size_t>(i) * n + j];
        const float* p = prow + j;
        for (int x = 0; x < w; ++x) o[x] += kv * p[x];
      }
    }
  }
}

// Separable form of the same correlation: rows of the padded plane first, then columns.
void correlatePaddedSeparable(IppiDeconvLR_32f_C1R& st, const std::vector<float>& col, const std::vector<float>& row,
                              float* out, int w, int h) {
  const int n = st.kernelSize, pw = w + n - 1, ph = h + n - 1;
  float* t = st.rowPass.data();
  for (int y = 0; y < ph; ++y) {
    const float* prow = st.padded.data() + static_cast<size_t>(y) * pw;
    float* trow = t + static_cast<size_t>(y) * w;
    std::fill(trow, trow + w, 0.0f);
    for (int j = 0; j < n; ++j) {
      const float kv = row[j];
      const float* p = prow + j;
      for (int x = 0; x < w; ++x) trow[x] += kv * p[x];
    }
  }
  for (int y = 0; y < h; ++y) {
    float* o = out + static_cast<size_t>(y) * w;
    std::fill(o, o + w, 0.0f);
    for (int i = 0; i < n; ++i) {
      const float kv = col[i];
      const float* trow = t + static_cast<size_t>(y + i) * w;
      for (int x = 0; x < w; ++x) o[x] += kv * trow[x];
    }
  }
}

// Splits the kernel into column x row factors when it is (to float precision) an outer
// product; the factors come from the row and column of its largest entry.
void factorKernel(IppiDeconvLR_32f_C1R& st) {
  const int n = st.kernelSize;
  const std::vector<float>& k = st.kernel;
  int pi = 0, pj = 0;
  float peak = 0.0f;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (std::fabs(k[i * n + j]) > std::fabs(peak)) {
        peak = k[i * n + j];
        pi = i;
        pj = j;
      }
  st.separable = false;
  if (peak == 0.0f) return;
  st.column.resize(n);
  st.row.resize(n);
  for (int i = 0; i < n; ++i) st.column[i] = k[i * n + pj];
  for (int j = 0; j < n; ++j) st.row[j] = k[pi * n + j] / peak;
  const float tolerance = 1e-6f * std::fabs(peak);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (std::fabs(k[i * n + j] - st.column[i] * st.row[j]) > tolerance) return;
  st.columnFlipped.assign(st.column.rbegin(), st.column.rend());
  st.rowFlipped.assign(st.row.rbegin(), st.row.rend());
  st.separable = true;
}

// out = correlation of st.padded with the kernel (flipped: with the kernel turned by 180
// degrees, i.e. the convolution)
void filterPadded(IppiDeconvLR_32f_C1R& st, bool flipped, float* out, int w, int h) {
  if (st.separable)
    correlatePaddedSeparable(st, flipped ? st.columnFlipped : st.column, flipped ? st.rowFlipped : st.row, out, w, h);
  else
    correlatePadded(st, flipped ? st.flipped : st.kernel, out, w, h);
}

}  // namespace

IppStatus ippiDeconvLRInitAlloc_32f_C1R(IppiDeconvLR_32f_C1R** ppDeconvLR, const Ipp32f* pKernel, int kernelSize,
                                        IppiSize maxRoi, Ipp32f threshold) {
  if (!ppDeconvLR) return ippStsNullPtrErr;
  *ppDeconvLR = nullptr;  // no stale pointer on any failure
  if (!pKernel) return ippStsNullPtrErr;
  if (kernelSize < 1 || kernelSize % 2 == 0) return ippStsMaskSizeErr;  // centred kernels only
  if (maxRoi.width < kernelSize || maxRoi.height < kernelSize) return ippStsSizeErr;
  if (!(threshold > 0.0f)) return ippStsBadArgErr;  // the division needs a positive floor
  auto* st = new (std::nothrow) IppiDeconvLR_32f_C1R;
  if (!st) return ippStsMemAllocErr;
  try {
    const int n = kernelSize;
    st->kernelSize = n;
    st->threshold = threshold;
    st->maxRoi = {maxRoi.width - n + 1, maxRoi.height - n + 1};
    st->kernel.assign(pKernel, pKernel + static_cast<size_t>(n) * n);
    st->flipped.assign(st->kernel.rbegin(), st->kernel.rend());
    st->padded.resize(static_cast<size_t>(maxRoi.width) * maxRoi.height);
    const size_t area = static_cast<size_t>(st->maxRoi.width) * st->maxRoi.height;
    st->estimate.resize(area);
    st->blurred.resize(area);
    st->columnMap.resize(maxRoi.width);
    st->rowPass.resize(static_cast<size_t>(st->maxRoi.width) * maxRoi.height);
    factorKernel(*st);
  } catch (...) {
    delete st;
    return ippStsMemAllocErr;
  }
  *ppDeconvLR = st;
  return ippStsNoErr;
}

IppStatus ippiDeconvLR_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize,
                               int numIter, IppiDeconvLR_32f_C1R* pDeconvLR) {
  if (!pSrc || !pDst || !pDeconvLR) return ippStsNullPtrErr;
  if (IppStatus s = zvipp::checkRoi(roiSize)) return s;
  if (zvipp::checkStep(srcStep, roiSize.width, 4) || zvipp::checkStep(dstStep, roiSize.width, 4))
    return ippStsStepErr;
  if (numIter < 0) return ippStsBadArgErr;
  IppiDeconvLR_32f_C1R& st = *pDeconvLR;
  if (roiSize.width > st.maxRoi.width || roiSize.height > st.maxRoi.height) return ippStsSizeErr;
  const int w = roiSize.width, h = roiSize.height, r = st.kernelSize / 2;
  float* f = st.estimate.data();
  float* b = st.blurred.data();
  for (int y = 0; y < h; ++y) {
    const Ipp32f* s = zvipp::rowAt(pSrc, srcStep, y);
    std::copy(s, s + w, f + static_cast<size_t>(y) * w);
  }
  for (int it = 0; it < numIter; ++it) {
    padMirrored(st, f, w, w, h, r);
    filterPadded(st, true, b, w, h);  // convolution of the estimate with the kernel
    for (int y = 0; y < h; ++y) {
      const Ipp32f* g = zvipp::rowAt(pSrc, srcStep, y);
      float* row = b + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) row[x] = g[x] / std::max(row[x], st.threshold);
    }
    padMirrored(st, b, w, w, h, r);
    filterPadded(st, false, b, w, h);
    for (size_t i = 0, e = static_cast<size_t>(w) * h; i < e; ++i) f[i] *= b[i];
  }
  for (int y = 0; y < h; ++y) {
    const float* s = f + static_cast<size_t>(y) * w;
    std::copy(s, s + w, zvipp::rowAt(pDst, dstStep, y));
  }
  return ippStsNoErr;
}

IppStatus ippiDeconvLRFree_32f_C1R(IppiDeconvLR_32f_C1R* pDeconvLR) {
  if (!pDeconvLR) return ippStsNullPtrErr;
  delete pDeconvLR;
  return ippStsNoErr;
}
