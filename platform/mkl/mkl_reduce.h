// Vector kernels of the conjugate gradient: dot products summed in fixed blocks (the
// partial sums are added in block order, so the result does not depend on the number of
// threads) and element-wise updates, in parallel for long vectors.
#pragma once

namespace zv::mkl {

double dot(const double* a, const double* b, int n);
// p = z + beta p
void xpby(const double* z, double beta, double* p, int n);
// The step of one iteration in one pass: x += alpha p, r -= alpha ap, then r'r as dot(r, r)
// sums it (the same bytes as the three calls).
double stepAndResidualNorm(double alpha, const double* p, const double* ap, double* x, double* r, int n);

}  // namespace zv::mkl
