// The direct solver's phases over CHOLMOD: one handle object behind pt[0] keeps the
// matrix (lower triangle by columns, double values), CHOLMOD's workspace and the factor
// from the analysis to the release. Every argument is checked before anything is read,
// so a malformed matrix is an error code, never a read out of bounds.
#include "platform/mkl/mkl_pardiso.h"

#include <cholmod.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/mkl/mkl_test_hooks.h"

namespace {

constexpr MKL_INT kInconsistent = -1, kNoMemory = -2, kOrdering = -3, kNotPositive = -4;
constexpr int kAnalysis = 1, kFactor = 2, kSolve = 3;

std::atomic<int> g_outOfMemoryPhase{0};
std::atomic<int> g_notPositiveFactorisations{0};
std::atomic<int> g_liveHandles{0};
thread_local std::string t_message;

bool injectedOutOfMemory(int stage) {
  int expected = stage * 11;
  return g_outOfMemoryPhase.compare_exchange_strong(expected, 0);
}

struct Handle {
  cholmod_common common;
  cholmod_sparse* matrix = nullptr;  // n x n, lower triangle by columns (stype -1)
  cholmod_factor* factor = nullptr;
  bool factored = false;

  Handle() {
    cholmod_start(&common);
    // Cholesky LL' also for the simplicial factor: an LDL' factor would accept an
    // indefinite matrix, and positive definiteness is what the callers rely on.
    common.final_ll = 1;
    ++g_liveHandles;
  }
  ~Handle() {
    --g_liveHandles;
    cholmod_free_factor(&factor, &common);
    cholmod_free_sparse(&matrix, &common);
    cholmod_finish(&common);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

MKL_INT fail(MKL_INT code, const std::string& why) {
  t_message = why;
  return code;
}

// The one-based upper triangle by rows: rows start at 1, never shrink, each starts with
// its diagonal, columns ascend and stay within n.
bool wellFormed(int n, const MKL_INT* ia, const MKL_INT* ja, std::string& why) {
  if (ia[0] != 1) {
    why = "row starts must begin at 1";
    return false;
  }
  for (int row = 0; row < n; ++row) {
    const long long begin = ia[row], end = ia[row + 1];
    if (end <= begin) {
      why = "row " + std::to_string(row + 1) + " holds no diagonal entry";
      return false;
    }
    if (ja[begin - 1] != row + 1) {
      why = "row " + std::to_string(row + 1) + " does not start with its diagonal";
      return false;
    }
    for (long long k = begin; k < end - 1; ++k)
      if (ja[k] <= ja[k - 1] || ja[k] > n) {
        why = "row " + std::to_string(row + 1) + " has columns out of order or beyond n";
        return false;
      }
  }
  return true;
}

void loadValues(cholmod_sparse* m, const void* a, bool singlePrecision) {
  auto* dst = static_cast<double*>(m->x);
  const std::size_t nnz = static_cast<const int*>(m->p)[m->ncol];
  if (singlePrecision) {
    const auto* src = static_cast<const float*>(a);
    for (std::size_t k = 0; k < nnz; ++k) dst[k] = src[k];
  } else {
    std::memcpy(dst, a, nnz * sizeof(double));
  }
}

// Nested dissection is asked for, but it pays only where the minimum-degree factor is
// dense: METIS took six to seven times as long as AMD to order the systems of matting
// bands (strips a few dozen pixels wide) and gave more fill. So AMD orders first, and
// METIS only when AMD's factor is dense by CHOLMOD's own rule (at least 500 flops an
// entry and 5 entries a matrix entry); the ordering of the cheaper factor is kept.
bool nestedDissectionPays(const cholmod_common& c, double matrixEntries) {
  return c.lnz > 0.0 && c.fl / c.lnz >= 500.0 && c.lnz >= 5.0 * matrixEntries;
}

void tryNestedDissection(Handle& h) {
  const double amdFlops = h.common.fl, amdEntries = h.common.lnz;
  h.common.method[0].ordering = CHOLMOD_METIS;
  cholmod_factor* dissected = cholmod_analyze(h.matrix, &h.common);
  if (dissected && h.common.fl < amdFlops) {
    cholmod_free_factor(&h.factor, &h.common);
    h.factor = dissected;
    return;
  }
  // No METIS in this CHOLMOD, no memory for its analysis, or no gain: keep AMD's.
  cholmod_free_factor(&dissected, &h.common);
  h.common.status = CHOLMOD_OK;
  h.common.fl = amdFlops;
  h.common.lnz = amdEntries;
}

MKL_INT analyse(Handle& h, int n, const MKL_INT* ia, const MKL_INT* ja, const void* a, bool single, int ordering) {
  cholmod_free_factor(&h.factor, &h.common);
  cholmod_free_sparse(&h.matrix, &h.common);
  h.factored = false;
  if (injectedOutOfMemory(kAnalysis)) return fail(kNoMemory, "out of memory in the analysis (injected)");
  const std::size_t nnz = std::size_t(ia[n] - 1);
  h.matrix = cholmod_allocate_sparse(n, n, nnz, 1, 1, -1, CHOLMOD_REAL, &h.common);
  if (!h.matrix) return fail(kNoMemory, "no memory for the matrix");
  auto* p = static_cast<int*>(h.matrix->p);
  auto* i = static_cast<int*>(h.matrix->i);
  for (int c = 0; c <= n; ++c) p[c] = ia[c] - 1;
  for (std::size_t k = 0; k < nnz; ++k) i[k] = ja[k] - 1;
  loadValues(h.matrix, a, single);

  h.common.nmethods = 1;
  h.common.method[0].ordering = CHOLMOD_AMD;
  h.common.postorder = 1;
  h.factor = cholmod_analyze(h.matrix, &h.common);
  if (!h.factor)
    return h.common.status == CHOLMOD_OUT_OF_MEMORY ? fail(kNoMemory, "no memory for the analysis")
                                                    : fail(kOrdering, "the ordering failed");
  if ((ordering == 2 || ordering == 3) && nestedDissectionPays(h.common, double(nnz))) tryNestedDissection(h);
  return 0;
}

MKL_INT factorise(Handle& h, const void* a, bool single, MKL_INT* iparm) {
  if (!h.factor) return fail(kInconsistent, "factorisation before the analysis");
  h.factored = false;
  if (injectedOutOfMemory(kFactor)) return fail(kNoMemory, "out of memory in the factorisation (injected)");
  for (int due = g_notPositiveFactorisations.load(); due > 0;)
    if (g_notPositiveFactorisations.compare_exchange_weak(due, due - 1))
      return fail(kNotPositive, "matrix not positive definite (injected)");
  loadValues(h.matrix, a, single);
  const int ok = cholmod_factorize(h.matrix, h.factor, &h.common);
  if (h.common.status == CHOLMOD_OUT_OF_MEMORY) return fail(kNoMemory, "no memory for the factor");
  if (!ok || h.common.status == CHOLMOD_NOT_POSDEF || h.factor->minor < h.factor->n)
    return fail(kNotPositive, "the matrix is not positive definite (pivot " + std::to_string(h.factor->minor + 1) +
                                  ")");
  if (h.common.status < CHOLMOD_OK) return fail(kNotPositive, "the factorisation failed");
  h.factored = true;
  const double entries = h.factor->is_super ? double(h.factor->xsize) : double(h.common.lnz);
  iparm[17] = entries < 2147483647.0 ? MKL_INT(entries) : 2147483647;
  return 0;
}

double squaredNorm(const double* v, int n) {
  double s = 0.0;
  for (int k = 0; k < n; ++k) s += v[k] * v[k];
  return s;
}

// x = A^-1 b for one right-hand side, then up to `steps` refinement steps in double:
// r = b - A x, x += A^-1 r, kept only while the residual falls. The steps done.
int solveOne(Handle& h, const double* b, double* x, int steps, bool& outOfMemory) {
  const int n = int(h.matrix->nrow);
  cholmod_dense* rhs = cholmod_allocate_dense(n, 1, n, CHOLMOD_REAL, &h.common);
  cholmod_dense* residual = cholmod_allocate_dense(n, 1, n, CHOLMOD_REAL, &h.common);
  cholmod_dense* current = cholmod_allocate_dense(n, 1, n, CHOLMOD_REAL, &h.common);
  int done = 0;
  outOfMemory = !rhs || !residual || !current;
  cholmod_dense* sol = nullptr;
  if (!outOfMemory) {
    std::memcpy(rhs->x, b, sizeof(double) * n);
    sol = cholmod_solve(CHOLMOD_A, h.factor, rhs, &h.common);
    outOfMemory = !sol;
  }
  if (!outOfMemory) {
    auto* xs = static_cast<double*>(sol->x);
    auto* r = static_cast<double*>(residual->x);
    std::memcpy(current->x, xs, sizeof(double) * n);
    double one[2] = {1.0, 0.0}, minusOne[2] = {-1.0, 0.0};
    auto residualOf = [&](cholmod_dense* of) {
      std::memcpy(r, b, sizeof(double) * n);
      cholmod_sdmult(h.matrix, 0, minusOne, one, of, residual, &h.common);
      return squaredNorm(r, n);
    };
    double norm = residualOf(current);
    while (done < steps && norm > 0.0) {
      cholmod_dense* correction = cholmod_solve(CHOLMOD_A, h.factor, residual, &h.common);
      if (!correction) break;  // keep what we have: refinement is an improvement only
      auto* c = static_cast<double*>(correction->x);
      for (int k = 0; k < n; ++k) xs[k] = static_cast<double*>(current->x)[k] + c[k];
      cholmod_free_dense(&correction, &h.common);
      const double next = residualOf(sol);
      ++done;
      if (!(next < norm)) break;
      norm = next;
      std::memcpy(current->x, xs, sizeof(double) * n);
    }
    std::memcpy(x, current->x, sizeof(double) * n);
  }
  cholmod_free_dense(&sol, &h.common);
  cholmod_free_dense(&current, &h.common);
  cholmod_free_dense(&residual, &h.common);
  cholmod_free_dense(&rhs, &h.common);
  return done;
}

MKL_INT substitute(Handle& h, int nrhs, MKL_INT* iparm, bool single, bool intoB, void* b, void* x) {
  if (!h.factored) return fail(kInconsistent, "solve before the factorisation");
  if (!b || (!intoB && !x)) return fail(kInconsistent, "missing right-hand side or solution array");
  if (injectedOutOfMemory(kSolve)) return fail(kNoMemory, "out of memory in the solve (injected)");
  const int n = int(h.matrix->nrow);
  const int steps = iparm[0] == 0 ? 2 : (iparm[7] > 0 ? iparm[7] : 0);
  std::vector<double> rhs(n), solution(n);
  int stepsDone = 0;
  for (int column = 0; column < nrhs; ++column) {
    const std::size_t offset = std::size_t(column) * n;
    for (int k = 0; k < n; ++k)
      rhs[k] = single ? double(static_cast<const float*>(b)[offset + k]) : static_cast<const double*>(b)[offset + k];
    bool outOfMemory = false;
    const int done = solveOne(h, rhs.data(), solution.data(), steps, outOfMemory);
    if (outOfMemory) return fail(kNoMemory, "no memory for the solve");
    if (done > stepsDone) stepsDone = done;
    void* out = intoB ? b : x;
    for (int k = 0; k < n; ++k) {
      if (single)
        static_cast<float*>(out)[offset + k] = float(solution[k]);
      else
        static_cast<double*>(out)[offset + k] = solution[k];
    }
  }
  iparm[6] = stepsDone;
  return 0;
}

MKL_INT run(void** pt, const MKL_INT* maxfct, const MKL_INT* mnum, const MKL_INT* mtype, int phase, const MKL_INT* n,
            const void* a, const MKL_INT* ia, const MKL_INT* ja, const MKL_INT* nrhs, MKL_INT* iparm, void* b,
            void* x) {
  auto* handle = static_cast<Handle*>(pt[0]);
  if (phase == -1) {
    delete handle;
    pt[0] = nullptr;
    return 0;
  }
  const int first = phase / 10, last = phase % 10;
  if (phase < 11 || phase > 33 || first < kAnalysis || last > kSolve || first > last)
    return fail(kInconsistent, "unknown phase " + std::to_string(phase));
  if (!maxfct || !mnum || !mtype || !n || !nrhs || *maxfct != 1 || *mnum != 1)
    return fail(kInconsistent, "missing or unsupported control values");
  if (*mtype != 2) return fail(kInconsistent, "only real symmetric positive definite matrices (mtype 2)");
  if (*n < 1 || *nrhs < 1) return fail(kInconsistent, "n and nrhs must be positive");
  if (first <= kFactor && (!a || !ia || !ja)) return fail(kInconsistent, "missing matrix arrays");
  const bool defaults = iparm[0] == 0;
  const bool single = !defaults && iparm[27] == 1;
  const bool intoB = !defaults && iparm[5] == 1;
  if (first <= kFactor) {
    std::string why;
    if (!wellFormed(*n, ia, ja, why)) return fail(kInconsistent, why);
  }
  if (first == kAnalysis) {
    if (!handle) pt[0] = handle = new Handle;
    const MKL_INT e = analyse(*handle, *n, ia, ja, a, single, defaults ? 2 : iparm[1]);
    if (e) return e;
  }
  if (!handle) return fail(kInconsistent, "phase " + std::to_string(phase) + " before the analysis");
  if (int(handle->matrix ? handle->matrix->nrow : 0) != *n) return fail(kInconsistent, "n differs from the analysis");
  if (first <= kFactor && last >= kFactor) {
    if (std::size_t(ia[*n] - 1) != handle->matrix->nzmax) return fail(kInconsistent, "the pattern changed");
    const MKL_INT e = factorise(*handle, a, single, iparm);
    if (e) return e;
  }
  if (last == kSolve) return substitute(*handle, *nrhs, iparm, single, intoB, b, x);
  return 0;
}

}  // namespace

void pardiso(void** pt, const MKL_INT* maxfct, const MKL_INT* mnum, const MKL_INT* mtype, const MKL_INT* phase,
             const MKL_INT* n, const void* a, const MKL_INT* ia, const MKL_INT* ja, MKL_INT* /*perm*/,
             const MKL_INT* nrhs, MKL_INT* iparm, const MKL_INT* /*msglvl*/, void* b, void* x, MKL_INT* error) {
  if (!error) return;
  t_message.clear();
  if (!pt || !phase || !iparm) {
    *error = fail(kInconsistent, "missing handle, phase or iparm");
    return;
  }
  try {
    *error = run(pt, maxfct, mnum, mtype, *phase, n, a, ia, ja, nrhs, iparm, b, x);
  } catch (const std::bad_alloc&) {
    *error = fail(kNoMemory, "out of memory");
  } catch (...) {
    *error = fail(kInconsistent, "unexpected failure");
  }
}

const char* zvMklPardisoMessage() { return t_message.c_str(); }

void zvMklPardisoOutOfMemoryAt(int phase) {
  g_outOfMemoryPhase.store(phase == 11 || phase == 22 || phase == 33 ? phase : 0);
}

void zvMklPardisoNotPositive(int count) { g_notPositiveFactorisations.store(count > 0 ? count : 0); }

int zvMklPardisoLiveHandles() { return g_liveHandles.load(); }
