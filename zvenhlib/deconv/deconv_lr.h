// Lucy-Richardson deconvolution of one float plane with a small normalised
// Gaussian point-spread function. Sigma picks the kernel size, the default number
// of iterations and the border band restored from the input afterwards (the
// deconvolution disturbs the image edges).
#pragma once

#include <memory>

#include "platform/ipp/ipp_signal.h"
#include "zvutils/img.h"
#include "zvutils/ipp_buffers.h"

class DeconvLR {
public:
  DeconvLR();
  ~DeconvLR();
  DeconvLR(const DeconvLR&) = delete;
  DeconvLR& operator=(const DeconvLR&) = delete;

  // 4 when sigma <= 0.01 (nothing changed); else records sigma, builds the kernel,
  // keeps iterations > 0 (else the table's value) and threshold >= 0 (else the
  // current one); 0.
  int setup(float sigma, int iterations, float threshold);
  // Table value for sigma, also stored as the iteration count.
  int defaultIterations(float sigma);
  // Builds the separable kernel for sigma; throws ERR_SCRATCH_ALLOC when it
  // cannot be allocated.
  void makeKernel(float sigma);
  // Deconvolves src's region into dst's, restores the outer border band from src
  // and releases kernel and state. 0; 4 (dst untouched) without a kernel from
  // setup, 2 (dst untouched) when src and dst differ in size or are one image.
  int apply(GIMG<float>& src, GIMG<float>& dst);
  int apply(GIMG<float>* src, GIMG<float>* dst) { return apply(*src, *dst); }
  void release();

  static int kernelSizeFor(float sigma);
  static int borderFor(float sigma);

  const float* kernel() const { return kernel_.get(); }
  int kernelSize() const { return kernelSize_; }
  int iterations() const { return iterations_; }
  float threshold() const { return threshold_; }
  float sigma() const { return sigma_; }

private:
  struct StateFree {
    void operator()(IppiDeconvLR_32f_C1R* p) const noexcept;
  };

  std::unique_ptr<float, zv::IppsFreeDeleter> kernel_;
  std::unique_ptr<IppiDeconvLR_32f_C1R, StateFree> state_;
  int kernelSize_ = 0;
  int iterations_ = 20;
  float threshold_ = 0.0001f;
  float sigma_ = 0.0f;
};
