// Test support: the exact solution of a sparse symmetric positive definite system by
// CHOLMOD's direct solver, as the oracle of the iterative solvers' tests. The matrix is
// given as its one-based upper triangle in compressed sparse rows (the form the engines'
// solvers build). CHOLMOD is loaded as the direct solver loads it (link zvpardiso).
#pragma once

#include <vector>

#include "platform/mkl/mkl_cholmod_library.h"

namespace zvtest {

// x with A x = b; empty when CHOLMOD cannot be loaded or cannot factor the matrix.
inline std::vector<double> cholmodSolve(int n, const std::vector<double>& values, const std::vector<int>& rowStart,
                                        const std::vector<int>& columns, const std::vector<double>& b) {
  const zvmkl::CholmodLibrary* lib = zvmkl::cholmodLibrary();
  if (!lib) return {};
  const zvmkl::CholmodLibrary& cm = *lib;
  cholmod_common common;
  cm.cholmod_start(&common);
  // Upper triangle by rows = lower triangle by columns of the same symmetric matrix.
  const int nnz = rowStart[n] - 1;
  cholmod_sparse* a = cm.cholmod_allocate_sparse(n, n, nnz, 1, 1, -1, CHOLMOD_REAL, &common);
  auto* p = static_cast<int*>(a->p);
  auto* i = static_cast<int*>(a->i);
  auto* x = static_cast<double*>(a->x);
  for (int c = 0; c <= n; ++c) p[c] = rowStart[c] - 1;
  for (int k = 0; k < nnz; ++k) {
    i[k] = columns[k] - 1;
    x[k] = values[k];
  }
  cholmod_dense* rhs = cm.cholmod_allocate_dense(n, 1, n, CHOLMOD_REAL, &common);
  for (int k = 0; k < n; ++k) static_cast<double*>(rhs->x)[k] = b[k];
  std::vector<double> solution;
  cholmod_factor* f = cm.cholmod_analyze(a, &common);
  if (f && cm.factorize(a, f, &common) && common.status == CHOLMOD_OK) {
    cholmod_dense* s = cm.solve(CHOLMOD_A, f, rhs, &common);
    if (s) {
      solution.assign(static_cast<double*>(s->x), static_cast<double*>(s->x) + n);
      cm.cholmod_free_dense(&s, &common);
    }
  }
  cm.cholmod_free_factor(&f, &common);
  cm.cholmod_free_dense(&rhs, &common);
  cm.cholmod_free_sparse(&a, &common);
  cm.cholmod_finish(&common);
  return solution;
}

}  // namespace zvtest
