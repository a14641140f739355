// CHOLMOD and the BLAS beneath it, loaded by the direct solver's first analysis instead of
// with the program. OpenBLAS's OpenMP build maps a work buffer of about 130 MB in its own
// initialiser for every thread OMP_NUM_THREADS names (every processor without it), and
// retries a mapping that fails for ever: linked into a program, it spun before main under
// an address-space limit that could not hold them all. Loaded here it starts with one
// buffer, and only where the space left holds its start-up; the factorisations call it on
// one thread each (the calls below hold it there), so it never maps more than one buffer a
// calling thread (mkl_blas_reserve.h counts those).
#pragma once

#include <cblas.h>
#include <cholmod.h>

#include <string>

namespace zvmkl {

// The functions of CHOLMOD and of the BLAS that the direct solver calls. Those that reach
// the BLAS run it on the calling thread alone: outside a parallel region a threaded BLAS
// would map a buffer for each of the caller's threads, a mapping nobody has made room for.
class CholmodLibrary {
public:
  decltype(&::cholmod_start) start = nullptr;
  decltype(&::cholmod_finish) finish = nullptr;
  decltype(&::cholmod_allocate_sparse) allocateSparse = nullptr;
  decltype(&::cholmod_free_sparse) freeSparse = nullptr;
  decltype(&::cholmod_allocate_dense) allocateDense = nullptr;
  decltype(&::cholmod_free_dense) freeDense = nullptr;
  decltype(&::cholmod_free_factor) freeFactor = nullptr;
  decltype(&::cholmod_analyze) analyze = nullptr;
  decltype(&::cholmod_analyze_p) analyzeOrdered = nullptr;
  decltype(&::cholmod_sdmult) sdmult = nullptr;

  int factorize(cholmod_sparse* a, cholmod_factor* l, cholmod_common* c) const;
  cholmod_dense* solve(int system, cholmod_factor* l, cholmod_dense* b, cholmod_common* c) const;
  // C = A A' (lower triangle), A n x k, column-major.
  void syrkLower(int n, int k, const double* a, int lda, double* c, int ldc) const;
  // C = A B, all n x n, column-major.
  void gemm(int n, const double* a, const double* b, double* c) const;

private:
  friend struct CholmodLoader;
  decltype(&::cholmod_factorize) factorize_ = nullptr;
  decltype(&::cholmod_solve) solve_ = nullptr;
  decltype(&::cblas_dsyrk) dsyrk_ = nullptr;
  decltype(&::cblas_dgemm) dgemm_ = nullptr;
};

// The library, loaded by the first call that finds room for its start-up and kept for the
// process's life; null while it cannot be loaded, with the reason in *why: too little
// address space left (the caller answers "not enough memory"), or the library missing.
const CholmodLibrary* cholmodLibrary(std::string* why = nullptr, bool* outOfMemory = nullptr);

// The loaded library; only after cholmodLibrary() has answered it.
const CholmodLibrary& cholmod();

}  // namespace zvmkl
