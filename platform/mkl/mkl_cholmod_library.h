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

// The functions of CHOLMOD and of the BLAS that the direct solver calls, each named once:
// the member takes its name and its type from the library's own declaration and the loader
// looks it up by the same name, so a misspelt name does not compile and no lookup can find
// one function for another. The direct calls first, then those the members below wrap.
#define ZVMKL_CHOLMOD_CALLS(X)                                                                    \
  X(cholmod_start) X(cholmod_finish) X(cholmod_allocate_sparse) X(cholmod_free_sparse)            \
  X(cholmod_allocate_dense) X(cholmod_free_dense) X(cholmod_free_factor) X(cholmod_analyze)       \
  X(cholmod_analyze_p) X(cholmod_sdmult)
#define ZVMKL_CHOLMOD_BLAS_CALLS(X) X(cholmod_factorize) X(cholmod_solve) X(cblas_dsyrk) X(cblas_dgemm)
#define ZVMKL_CHOLMOD_MEMBER(name) decltype(&::name) name = nullptr;

// Those that reach the BLAS run it on the calling thread alone: outside a parallel region
// a threaded BLAS would map a buffer for each of the caller's threads, a mapping nobody
// has made room for.
class CholmodLibrary {
public:
  ZVMKL_CHOLMOD_CALLS(ZVMKL_CHOLMOD_MEMBER)

  int factorize(cholmod_sparse* a, cholmod_factor* l, cholmod_common* c) const;
  cholmod_dense* solve(int system, cholmod_factor* l, cholmod_dense* b, cholmod_common* c) const;
  // C = A A' (lower triangle), A n x k, column-major.
  void syrkLower(int n, int k, const double* a, int lda, double* c, int ldc) const;
  // C = A B, all n x n, column-major.
  void gemm(int n, const double* a, const double* b, double* c) const;

private:
  friend struct CholmodLoader;
  ZVMKL_CHOLMOD_BLAS_CALLS(ZVMKL_CHOLMOD_MEMBER)
};
#undef ZVMKL_CHOLMOD_MEMBER

// The library, loaded by the first call that finds room for its start-up and kept for the
// process's life; null while it cannot be loaded, with the reason in *why: too little
// address space left (the caller answers "not enough memory"), or the library missing.
const CholmodLibrary* cholmodLibrary(std::string* why = nullptr, bool* outOfMemory = nullptr);

// The loaded library; only after cholmodLibrary() has answered it.
const CholmodLibrary& cholmod();

}  // namespace zvmkl
