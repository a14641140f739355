// Gaussian kernel builders shared by the engine base and the image buffer library: the
// fixed 7-tap table looked up by sigma, integer kernels scaled by 512 (their sum is the
// divisor of the integer filters) and normalised float kernels.
#pragma once

// Row of the built-in 20 x 7 table for this sigma: row trunc((sigma - 0.54) x 10),
// clamped to 0..19; row r is the Gaussian of sd 0.5 + 0.1 r at -3..3 with four decimals.
const float* gaussKernel7(float sigma);

// kernel[i] = trunc(512 exp(-0.5 x^2 / sigma^2)), x = i - n/2; returns the sum (0 for n <= 0).
int gaussKernelInt(int* kernel, int n, float sigma);

// The same samples without the factor 512, normalised to sum 1; nothing for n < 1.
void gaussKernelFloat(float* kernel, int n, float sigma);
