// Separable Gaussian smoothing of a float plane in place: the column filter writes the
// rows it can reach into a work plane, the row filter writes the columns it can reach
// back; the frame each filter cannot reach is copied through unfiltered.
#include <algorithm>
#include <vector>

#include "zvutils/kernels/gauss_kernels.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_filter_separable.h"
#include "zvutils/img_filters.h"
#include "zvutils/ipp_status.h"

namespace {

// The revision decides how a sigma of exactly 0.4f compares.
bool sigmaCounts(float sigma, const zv::BaseRevision& rev) {
  return rev.gaussThresholdInDouble ? double(sigma) > 0.4 : sigma > 0.4f;
}

int clampTaps(int n) { return std::clamp(n, 5, 17); }

// trunc(4 sigma) for a sigma that counts (> 0.4); every sigma from 5 on gives 17 taps,
// so larger ones are capped before the conversion to int can overflow.
int fourSigma(float sigma) { return sigma >= 8.0f ? 32 : int(4.0f * sigma); }

template <class T>
T* at(T* base, int step, int x, int y) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(base) + std::ptrdiff_t(y) * step) + x;
}

}  // namespace

int gaussSmooth(IMG<float, 1>& image, float sigmaX, float sigmaY) {
  const zv::BaseRevision& rev = zv::baseRevision();
  const bool doY = sigmaCounts(sigmaY, rev);
  const bool doX = sigmaCounts(sigmaX, rev);
  if (!doX && !doY) return 0;

  const int w = image.roiWidth, h = image.roiHeight;
  if (w <= 0 || h <= 0) return 0;
  float* img = image.data;
  const int step = image.step;
  // An ordinary image in every library, also where images are guarded by default.
  GIMG<float> work(w, h, zv::ImgAlloc::Plain);
  float kernel[17];

  int ly = 0;
  if (doY) {
    const int g = fourSigma(sigmaY);
    const int n = clampTaps(2 * (g / 2) + 3);
    ly = n / 2;
    if (h > 2 * ly) {
      gaussKernelFloat(kernel, n, sigmaY);
      zv::checkIpp(work.status = ippiFilterColumn_32f_C1R(at(img, step, 0, ly), step, work.row(ly), work.step,
                                                          {w, h - 2 * ly}, kernel, n, ly));
      zv::checkIpp(ippiCopy_32f_C1R(img, step, work.data, work.step, {w, ly}));
      zv::checkIpp(ippiCopy_32f_C1R(at(img, step, 0, h - ly), step, work.row(h - ly), work.step, {w, ly}));
    } else {
      zv::checkIpp(ippiCopy_32f_C1R(img, step, work.data, work.step, {w, h}));
    }
  } else {
    zv::checkIpp(ippiCopy_32f_C1R(img, step, work.data, work.step, {w, h}));
  }

  int lx = 0;
  if (doX) {
    const int g = fourSigma(sigmaX);
    const int n = clampTaps(g | 1);
    lx = n / 2;
    if (w > 2 * lx) {
      gaussKernelFloat(kernel, n, sigmaX);
      zv::checkIpp(image.status = ippiFilterRow_32f_C1R(work.data + lx, work.step, img + lx, step,
                                                        {w - 2 * lx, h}, kernel, n, lx));
      zv::checkIpp(ippiCopy_32f_C1R(work.data, work.step, img, step, {lx, h}));
      zv::checkIpp(ippiCopy_32f_C1R(work.data + (w - lx), work.step, img + (w - lx), step, {lx, h}));
    } else {
      zv::checkIpp(ippiCopy_32f_C1R(work.data, work.step, img, step, {w, h}));
    }
  } else {
    zv::checkIpp(ippiCopy_32f_C1R(work.data, work.step, img, step, {w, h}));
  }
  return std::max(ly, lx);
}
