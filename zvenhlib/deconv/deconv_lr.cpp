// Lucy-Richardson deblurring with a sigma-dependent Gaussian kernel; the
// iterations themselves are the deconvolution primitive's.
#include "zvenhlib/deconv/deconv_lr.h"

#include <cmath>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

void DeconvLR::StateFree::operator()(IppiDeconvLR_32f_C1R* p) const noexcept {
  // Releasing a state the initialisation made cannot fail; a deleter must not throw.
  (void)ippiDeconvLRFree_32f_C1R(p);
}

DeconvLR::DeconvLR() = default;
DeconvLR::~DeconvLR() = default;

// Kernel size and iterations compare sigma in double precision, the border in
// single precision: float 0.6 is above double 0.6, float 0.9 below double 0.9.
int DeconvLR::kernelSizeFor(float sigma) {
  const double s = sigma;
  if (s < 0.6) return 3;
  if (s < 0.9) return 5;
  if (s < 1.4) return 7;
  return 9;
}

int DeconvLR::defaultIterations(float sigma) {
  const double s = sigma;
  iterations_ = s < 0.6 ? 5 : s < 0.9 ? 10 : s < 1.4 ? 15 : 20;
  return iterations_;
}

int DeconvLR::borderFor(float sigma) {
  if (sigma < 0.65f) return 4;
  if (sigma < 1.0f) return 5;
  if (sigma < 1.5f) return 6;
  return 8;
}

void DeconvLR::makeKernel(float sigma) {
  const int n = kernelSizeFor(sigma);
  const int h = n / 2;
  kernel_.reset();
  kernelSize_ = 0;
  kernel_.reset(ippsMalloc_32f(n * n));
  if (!kernel_) throw ERR_SCRATCH_ALLOC;
  kernelSize_ = n;
  float g[9];
  const float twoSigma2 = 2.0f * sigma * sigma;
  for (int i = 0; i < n; ++i) {
    const float d = static_cast<float>(i - h);
    g[i] = std::exp(-(d * d) / twoSigma2);
  }
  float* k = kernel_.get();
  float sum = 0.0f;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      k[i * n + j] = g[i] * g[j];
      sum += k[i * n + j];
    }
  for (int i = 0; i < n * n; ++i) k[i] /= sum;
}

int DeconvLR::setup(float sigma, int iterations, float threshold) {
  if (!(sigma > 0.01f)) return 4;
  sigma_ = sigma;
  makeKernel(sigma);
  if (iterations > 0)
    iterations_ = iterations;
  else
    defaultIterations(sigma);
  if (threshold >= 0.0f) threshold_ = threshold;
  return 0;
}

void DeconvLR::release() {
  state_.reset();
  kernel_.reset();
  kernelSize_ = 0;
}

int DeconvLR::apply(GIMG<float>& src, GIMG<float>& dst) {
  // Without a kernel the primitive would run on nothing: leave dst alone.
  if (!kernel_ || kernelSize_ <= 0) return 4;
  if (&src == &dst || src.width != dst.width || src.height != dst.height ||
      src.roiWidth != dst.roiWidth || src.roiHeight != dst.roiHeight)
    return 2;
  const int w = src.roiWidth;
  const int h = src.roiHeight;
  IppiDeconvLR_32f_C1R* state = nullptr;
  zv::checkIpp(ippiDeconvLRInitAlloc_32f_C1R(&state, kernel_.get(), kernelSize_,
                                             IppiSize{w + kernelSize_ - 1, h + kernelSize_ - 1}, threshold_));
  state_.reset(state);
  if (state_)
    zv::checkIpp(dst.status = ippiDeconvLR_32f_C1R(src.data, src.step, dst.data, dst.step, IppiSize{w, h},
                                                   iterations_, state_.get()));
  else
    zv::checkIpp(dst.status = ippiCopy_32f_C1R(src.data, src.step, dst.data, dst.step, IppiSize{w, h}));
  const int b = borderFor(sigma_);
  src.copyBorderTo(dst, b, b, b, b);
  release();
  return 0;
}
