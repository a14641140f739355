// Gaussian kernel and mask builders of the engine base: scaled 16-bit taps, a square
// 8-bit mask and a square table of scaled weights minus one. Tap i of an n-tap kernel
// sits at offset i - n/2 (integer division), so an even n gives an asymmetric kernel.
// The normalised float kernel is the image buffer library's gaussKernelFloat.
#pragma once

#include <memory>

#include "zvutils/kernels/gauss_kernels.h"
#include "platform/ipp/ipp_memory.h"
#include "zvutils/ipp_buffers.h"

// taps[i] = trunc(exp(-0.5 (i - n/2)^2 / sigma^2) x scale), saturated to 16 bits.
// Returns the sum of the stored taps (0 for n <= 0). The taps are not normalised.
int gaussKernel16s(short* taps, int n, float sigma, int scale);

// n x n bytes, row-major: trunc(255 exp(-0.5 ((i - m)^2 + (j - m)^2) / variance)) with the
// centre m = n/2 - 0.5 (floating). From ippsMalloc_8u, released with ippsFree. Throws
// ERR_SCRATCH_ALLOC (108) when the mask cannot be allocated (also for n <= 0 or an n
// whose square does not fit).
unsigned char* gaussMask8u(float variance, int n);

// n x n ints, row-major: trunc((exp(-0.5 ((i - m)^2 + (j - m)^2) / variance) - 1) x scale),
// same centre: 0 at a centre pixel, falling towards -scale. From ippsMalloc_32s, released
// with ippsFree; throws 108 like gaussMask8u.
int* gaussDeficitTable32s(float variance, int n, int scale);

// Names the first-revision engines use for the same builders.
inline void gaussKernel32f(float* taps, int n, float sigma) { gaussKernelFloat(taps, n, sigma); }
inline int* gaussDipMask32s(float variance, int n, int scale) {
  return gaussDeficitTable32s(variance, n, scale);
}

// The tables above are owned by zv::IppsBuffer.
