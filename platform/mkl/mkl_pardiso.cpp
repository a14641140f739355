// The direct solver's phases over CHOLMOD: one handle object behind pt[0] keeps the
// matrix (lower triangle by columns, double values), CHOLMOD's workspace and the factor
// from the analysis to the release. A large matrix made of several independent blocks
// (the bands of a matting system around separate objects) is split into them, and the
// blocks are ordered, factored and solved at the same time on the OpenMP threads: CHOLMOD
// itself factors on one thread. A large connected block is cut into parts factored in
// parallel around its separators (mkl_dissection.h) where the cut costs no more than half
// as much again as the whole factor. Every argument is checked before
// anything is read, so a malformed matrix is an error code, never a read out of bounds.
#include "platform/mkl/mkl_pardiso.h"

#include <cholmod.h>
#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/mkl/mkl_blas_reserve.h"
#include "platform/mkl/mkl_cholmod_library.h"
#include "platform/mkl/mkl_cholmod_settings.h"
#include "platform/mkl/mkl_dissection.h"
#include "platform/mkl/mkl_factored_matrix.h"
#include "platform/mkl/mkl_one_thread.h"
#include "platform/mkl/mkl_parallel_steps.h"
#include "platform/mkl/mkl_test_hooks.h"
#include "platform/omp/thread_count_scope.h"

namespace {

constexpr MKL_INT kInconsistent = -1, kNoMemory = -2, kOrdering = -3, kNotPositive = -4, kNoLibrary = -5;
constexpr int kAnalysis = 1, kFactor = 2, kSolve = 3;

std::atomic<int> g_outOfMemoryPhase{0};
std::atomic<int> g_notPositiveFactorisations{0};
std::atomic<int> g_liveHandles{0};
thread_local std::string t_message;
thread_local int t_lastPieceCount = 0;
thread_local int t_lastDissectionParts = 0;
thread_local double t_lastCutEntries = 0.0, t_lastWholeEntries = 0.0;

bool injectedOutOfMemory(int stage) {
  int expected = stage * 11;
  return g_outOfMemoryPhase.compare_exchange_strong(expected, 0);
}

// One diagonal block of the matrix: a group of its connected components (rows that share
// no entry with the other blocks), factored on its own. `rows` holds the block's rows of
// the whole matrix in ascending order, so its upper triangle stays upper; empty when the
// block is the whole matrix.
struct Piece : zvmkl::FactoredMatrix {  // `matrix` in block numbering
  std::unique_ptr<zvmkl::Dissection> dissection;  // in place of `factor` for a large connected block
  std::vector<int> rows;

  int size() const { return int(matrix->nrow); }
  int wholeRow(int local) const { return rows.empty() ? local : rows[std::size_t(local)]; }
};

struct Handle {
  int n = 0;
  std::size_t nnz = 0;
  std::vector<std::unique_ptr<Piece>> pieces;  // largest first
  bool factored = false;
  // The factorisation's and the solve's threads where the address space left holds fewer
  // BLAS buffers than the caller's count (0: the caller's count).
  int threads = 0;

  Handle() { ++g_liveHandles; }
  ~Handle() { --g_liveHandles; }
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

// Per-piece outcome of a step run over the pieces in parallel: the first failing piece
// (in piece order) decides the phase's error.
struct PieceOutcome {
  MKL_INT code = 0;
  std::string why;
};

// Runs step(piece) for every piece, the largest first, over the OpenMP threads; every
// exception is caught inside the loop. 0, or the first failing piece's error.
template <class Step>
MKL_INT forEachPiece(Handle& h, Step&& step) {
  const int count = int(h.pieces.size());
  std::vector<PieceOutcome> outcomes(static_cast<std::size_t>(count));
  // One BLAS thread for a lone piece too, as inside the parallel loop (5 to 10 times slower
  // on a loaded machine with a threaded BLAS); a cut block shares out its own parts.
  std::optional<zvmkl::OneThreadScope> oneThread;
  if (count == 1 && !h.pieces[0]->dissection) oneThread.emplace();
  zvmkl::forEachIndex(count, [&](int k) {
    PieceOutcome& outcome = outcomes[std::size_t(k)];
    try {
      outcome.code = step(*h.pieces[std::size_t(k)], outcome.why);
    } catch (const std::bad_alloc&) {
      outcome = {kNoMemory, "out of memory"};
    } catch (...) {
      outcome = {kInconsistent, "unexpected failure"};
    }
  });
  for (const PieceOutcome& o : outcomes)
    if (o.code != 0) return fail(o.code, o.why);
  return 0;
}

// The values of the piece's entries from the caller's array, in double.
void loadValues(Piece& piece, const void* a, const MKL_INT* ia, bool singlePrecision) {
  auto* dst = static_cast<double*>(piece.matrix->x);
  const auto copyRange = [&](std::size_t from, std::size_t count, double* to) {
    if (singlePrecision) {
      const auto* src = static_cast<const float*>(a) + from;
      for (std::size_t k = 0; k < count; ++k) to[k] = src[k];
    } else {
      std::memcpy(to, static_cast<const double*>(a) + from, count * sizeof(double));
    }
  };
  if (piece.rows.empty()) {
    copyRange(0, std::size_t(static_cast<const int*>(piece.matrix->p)[piece.matrix->ncol]), dst);
    return;
  }
  for (const int row : piece.rows) {
    const std::size_t begin = std::size_t(ia[row] - 1), count = std::size_t(ia[row + 1] - ia[row]);
    copyRange(begin, count, dst);
    dst += count;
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

void tryNestedDissection(Piece& h) {
  const double amdFlops = h.common.fl, amdEntries = h.common.lnz;
  h.common.method[0].ordering = CHOLMOD_METIS;
  cholmod_factor* dissected = zvmkl::cholmod().cholmod_analyze(h.matrix, &h.common);
  if (dissected && h.common.fl < amdFlops) {
    zvmkl::cholmod().cholmod_free_factor(&h.factor, &h.common);
    h.factor = dissected;
    return;
  }
  // No METIS in this CHOLMOD, no memory for its analysis, or no gain: keep AMD's.
  zvmkl::cholmod().cholmod_free_factor(&dissected, &h.common);
  h.common.status = CHOLMOD_OK;
  h.common.fl = amdFlops;
  h.common.lnz = amdEntries;
}

// ---- the split into pieces ----

// Below this many rows a piece is not worth its own factorisation: small components are
// grouped until a piece holds at least this many (or the matrix ends).
constexpr int kMinPieceRows = 4096;
// Pieces aimed at for a large matrix: several per thread of an 8-core machine, so that
// unequal pieces still keep every thread busy. A fixed count, not the threads at hand: the
// grouping (and so the rounding of the solution) is the same on every machine.
constexpr int kTargetPieces = 32;

int findRoot(std::vector<int>& parent, int v) {
  while (parent[std::size_t(v)] != v) {
    parent[std::size_t(v)] = parent[std::size_t(parent[std::size_t(v)])];
    v = parent[std::size_t(v)];
  }
  return v;
}

// The piece of every row: connected components of the matrix graph, numbered by their
// first row, grouped in that order into pieces of at least `target` rows. Returns the
// number of pieces.
int assignPieces(int n, const MKL_INT* ia, const MKL_INT* ja, int target, std::vector<int>& pieceOf) {
  std::vector<int> parent(static_cast<std::size_t>(n));
  for (int v = 0; v < n; ++v) parent[std::size_t(v)] = v;
  for (int row = 0; row < n; ++row)
    for (MKL_INT k = ia[row]; k < ia[row + 1] - 1; ++k) {  // the entries after the diagonal
      const int a = findRoot(parent, row), b = findRoot(parent, int(ja[k]) - 1);
      if (a != b) parent[std::size_t(std::max(a, b))] = std::min(a, b);
    }
  // Component sizes by their first row, then the groups in first-row order.
  std::vector<int> size(static_cast<std::size_t>(n), 0);
  for (int v = 0; v < n; ++v) ++size[std::size_t(findRoot(parent, v))];
  std::vector<int> group(static_cast<std::size_t>(n), -1);
  int pieces = 0, filled = 0;
  for (int v = 0; v < n; ++v) {
    if (size[std::size_t(v)] == 0) continue;  // not the first row of a component
    if (filled >= target) ++pieces, filled = 0;
    group[std::size_t(v)] = pieces;
    filled += size[std::size_t(v)];
  }
  pieceOf.resize(std::size_t(n));
  for (int v = 0; v < n; ++v) pieceOf[std::size_t(v)] = group[std::size_t(findRoot(parent, v))];
  return pieces + 1;
}

// The pattern of one piece in its own numbering: rows of the whole matrix -> columns of
// its lower triangle.
cholmod_sparse* piecePattern(Piece& piece, int n, const MKL_INT* ia, const MKL_INT* ja,
                             const std::vector<int>* localOf) {
  const int m = piece.rows.empty() ? n : int(piece.rows.size());
  std::size_t nnz = 0;
  for (int r = 0; r < m; ++r) {
    const int row = piece.wholeRow(r);
    nnz += std::size_t(ia[row + 1] - ia[row]);
  }
  cholmod_sparse* s = zvmkl::cholmod().cholmod_allocate_sparse(m, m, nnz, 1, 1, -1, CHOLMOD_REAL, &piece.common);
  if (!s) return nullptr;
  auto* p = static_cast<int*>(s->p);
  auto* i = static_cast<int*>(s->i);
  std::size_t at = 0;
  for (int r = 0; r < m; ++r) {
    const int row = piece.wholeRow(r);
    p[r] = int(at);
    for (MKL_INT k = ia[row] - 1; k < ia[row + 1] - 1; ++k)
      i[at++] = localOf ? (*localOf)[std::size_t(ja[k] - 1)] : int(ja[k] - 1);
  }
  p[m] = int(at);
  return s;
}

// Splits the matrix into pieces (one piece when it is connected or small) with their rows.
void makePieces(Handle& h, int n, const MKL_INT* ia, const MKL_INT* ja, std::vector<int>& localOf) {
  h.pieces.clear();
  const int target = std::max(kMinPieceRows, n / kTargetPieces);
  std::vector<int> pieceOf;
  const int count = n >= 2 * kMinPieceRows ? assignPieces(n, ia, ja, target, pieceOf) : 1;
  for (int k = 0; k < count; ++k) h.pieces.push_back(std::make_unique<Piece>());
  if (count == 1) return;
  localOf.resize(std::size_t(n));
  for (int row = 0; row < n; ++row) {
    std::vector<int>& rows = h.pieces[std::size_t(pieceOf[std::size_t(row)])]->rows;
    localOf[std::size_t(row)] = int(rows.size());
    rows.push_back(row);
  }
  std::stable_sort(h.pieces.begin(), h.pieces.end(),
                   [](const std::unique_ptr<Piece>& a, const std::unique_ptr<Piece>& b) {
                     return a->rows.size() > b->rows.size();
                   });
}

// The whole piece ordered (AMD, METIS where it pays) and analysed into `factor`.
MKL_INT analyseWhole(Piece& piece, int ordering, std::string& why) {
  piece.common.nmethods = 1;
  piece.common.method[0].ordering = CHOLMOD_AMD;
  piece.common.postorder = 1;
  zvmkl::useLargerSupernodes(piece.common);
  piece.factor = zvmkl::cholmod().cholmod_analyze(piece.matrix, &piece.common);
  if (!piece.factor) {
    if (piece.common.status == CHOLMOD_OUT_OF_MEMORY) return why = "no memory for the analysis", kNoMemory;
    return why = "the ordering failed", kOrdering;
  }
  const double entries = double(static_cast<const int*>(piece.matrix->p)[piece.matrix->ncol]);
  if ((ordering == 2 || ordering == 3) && nestedDissectionPays(piece.common, entries)) tryNestedDissection(piece);
  return 0;
}

// Entries of the piece's factor (known from the analysis for a supernodal one).
double factorEntries(const Piece& piece) {
  if (piece.dissection && !piece.factor) return piece.dissection->factorEntries();
  return piece.factor->is_super ? double(piece.factor->xsize) : double(piece.common.lnz);
}

MKL_INT analyse(Handle& h, int n, const MKL_INT* ia, const MKL_INT* ja, const void* a, bool single, int ordering) {
  h.pieces.clear();
  h.factored = false;
  h.n = n;
  h.nnz = std::size_t(ia[n] - 1);
  if (injectedOutOfMemory(kAnalysis)) return fail(kNoMemory, "out of memory in the analysis (injected)");
  std::vector<int> localOf;
  makePieces(h, n, ia, ja, localOf);
  t_lastPieceCount = int(h.pieces.size());
  const std::vector<int>* numbering = h.pieces.size() > 1 ? &localOf : nullptr;
  // Only a matrix that stays whole is cut: pieces already share out the threads.
  if (h.pieces.size() == 1 && zvmkl::Dissection::pays(n)) h.pieces[0]->dissection = std::make_unique<zvmkl::Dissection>();
  t_lastDissectionParts = 0;
  t_lastCutEntries = t_lastWholeEntries = 0.0;
  return forEachPiece(h, [&](Piece& piece, std::string& why) -> MKL_INT {
    piece.matrix = piecePattern(piece, n, ia, ja, numbering);
    if (!piece.matrix) return why = "no memory for the matrix", kNoMemory;
    loadValues(piece, a, ia, single);
    if (!piece.dissection) return analyseWhole(piece, ordering, why);
    MKL_INT wholeCode = 0;
    std::string wholeWhy;
    const auto whole = [&]() -> double {
      wholeCode = analyseWhole(piece, ordering, wholeWhy);
      return wholeCode == 0 ? factorEntries(piece) : -1.0;
    };
    const zvmkl::DissectionStatus status = piece.dissection->analyse(*piece.matrix, why, whole);
    t_lastCutEntries = piece.dissection->cutEntries();
    t_lastWholeEntries = piece.dissection->wholeEntries();
    if (status == zvmkl::DissectionStatus::ok) {
      zvmkl::cholmod().cholmod_free_factor(&piece.factor, &piece.common);
      t_lastDissectionParts = piece.dissection->partCount();
      return 0;
    }
    if (status == zvmkl::DissectionStatus::noMemory) return kNoMemory;
    if (status != zvmkl::DissectionStatus::notCut) return kOrdering;
    piece.dissection.reset();  // no cut, or one that does not pay: the whole block as it is
    // The parts' analyses ran on the other threads, whose heaps keep what they freed: given
    // back now, before the factor is allocated beside it (a compact region peaked 17 %
    // higher than its whole factorisation needs).
    malloc_trim(0);
    if (wholeCode != 0) return why = wholeWhy, wholeCode;
    return piece.factor ? 0 : analyseWhole(piece, ordering, why);
  });
}

// The factors the analysis announced (a cut's with its dense separator blocks) and the
// BLAS buffers of the threads that will factor them, against the address space left: a
// factorisation that cannot fit even on one thread is refused before it starts (within it,
// the BLAS would spin where its buffer cannot be mapped); one that fits on fewer threads
// than the caller's runs on those (`Handle::threads`).
MKL_INT checkFactorFits(Handle& h) {
  double entries = 0.0;
  int steps = 0;
  for (const auto& piece : h.pieces) {
    entries += piece->dissection ? piece->dissection->cutEntries() : factorEntries(*piece) + double(piece->factor->maxcsize);
    steps += piece->dissection ? piece->dissection->partCount() : 1;
  }
  const double bytes = entries * sizeof(double);
  const int wanted = std::max(1, std::min(steps, omp_get_max_threads()));
  const int fitting = zvmkl::threadsThatFit(bytes, wanted);
  h.threads = fitting < wanted ? fitting : 0;
  if (fitting > 0) return 0;
  return fail(kNoMemory, "not enough memory for the factor (" + std::to_string(std::llround(bytes / 1048576.0)) +
                             " MB, " + std::to_string(std::llround(zvmkl::addressSpaceLeft() / 1048576.0)) +
                             " MB of address space left)");
}

MKL_INT factorise(Handle& h, const void* a, const MKL_INT* ia, bool single, MKL_INT* iparm) {
  if (h.pieces.empty() || (!h.pieces[0]->factor && !h.pieces[0]->dissection)) return fail(kInconsistent, "factorisation before the analysis");
  h.factored = false;
  if (injectedOutOfMemory(kFactor)) return fail(kNoMemory, "out of memory in the factorisation (injected)");
  for (int due = g_notPositiveFactorisations.load(); due > 0;)
    if (g_notPositiveFactorisations.compare_exchange_weak(due, due - 1))
      return fail(kNotPositive, "matrix not positive definite (injected)");
  if (const MKL_INT e = checkFactorFits(h)) return e;
  const zv::ThreadCountScope cap(zv::threadsAtMost(h.threads));
  const MKL_INT e = forEachPiece(h, [&](Piece& piece, std::string& why) -> MKL_INT {
    if (!zvmkl::blasReadyOnThisThread()) return why = "no memory for the BLAS", kNoMemory;
    loadValues(piece, a, ia, single);
    if (piece.dissection) {
      int pivot = 0;
      const zvmkl::DissectionStatus status = piece.dissection->factorise(*piece.matrix, why, pivot);
      if (status == zvmkl::DissectionStatus::noMemory) return kNoMemory;
      if (status == zvmkl::DissectionStatus::notPositive) why += " (pivot " + std::to_string(piece.wholeRow(pivot) + 1) + ")";
      return status == zvmkl::DissectionStatus::ok ? 0 : kNotPositive;
    }
    int pivot = 0;
    switch (piece.factorValues(pivot)) {
      case zvmkl::FactorOutcome::ok:
        return 0;
      case zvmkl::FactorOutcome::noMemory:
        return why = "no memory for the factor", kNoMemory;
      case zvmkl::FactorOutcome::notPositive:
        why = "the matrix is not positive definite (pivot " + std::to_string(piece.wholeRow(pivot) + 1) + ")";
        return kNotPositive;
      case zvmkl::FactorOutcome::failed:
        break;
    }
    return why = "the factorisation failed", kNotPositive;
  });
  if (e) return e;
  h.factored = true;
  double entries = 0.0;
  for (const auto& piece : h.pieces) entries += factorEntries(*piece);
  iparm[17] = entries < 2147483647.0 ? MKL_INT(entries) : 2147483647;
  return 0;
}

double squaredNorm(const double* v, int n) {
  double s = 0.0;
  for (int k = 0; k < n; ++k) s += v[k] * v[k];
  return s;
}

// A^-1 rhs for one right-hand side over the piece's factor (null when memory ran out).
cholmod_dense* inverseTimes(Piece& h, cholmod_dense* rhs) {
  if (!h.dissection) return zvmkl::cholmod().solve(CHOLMOD_A, h.factor, rhs, &h.common);
  cholmod_dense* x = zvmkl::cholmod().cholmod_allocate_dense(rhs->nrow, 1, rhs->nrow, CHOLMOD_REAL, &h.common);
  if (x && !h.dissection->solve(static_cast<const double*>(rhs->x), static_cast<double*>(x->x)))
    zvmkl::cholmod().cholmod_free_dense(&x, &h.common);
  return x;
}

// x = A^-1 b for one right-hand side of one piece, then up to `steps` refinement steps in
// double: r = b - A x, x += A^-1 r, kept only while the residual falls. The steps done.
int solveOne(Piece& h, const double* b, double* x, int steps, bool& outOfMemory) {
  const int n = h.size();
  cholmod_dense* rhs = zvmkl::cholmod().cholmod_allocate_dense(n, 1, n, CHOLMOD_REAL, &h.common);
  cholmod_dense* residual = zvmkl::cholmod().cholmod_allocate_dense(n, 1, n, CHOLMOD_REAL, &h.common);
  cholmod_dense* current = zvmkl::cholmod().cholmod_allocate_dense(n, 1, n, CHOLMOD_REAL, &h.common);
  int done = 0;
  outOfMemory = !rhs || !residual || !current;
  cholmod_dense* sol = nullptr;
  if (!outOfMemory) {
    std::memcpy(rhs->x, b, sizeof(double) * n);
    sol = inverseTimes(h, rhs);
    outOfMemory = !sol;
  }
  if (!outOfMemory) {
    auto* xs = static_cast<double*>(sol->x);
    auto* r = static_cast<double*>(residual->x);
    std::memcpy(current->x, xs, sizeof(double) * n);
    double one[2] = {1.0, 0.0}, minusOne[2] = {-1.0, 0.0};
    auto residualOf = [&](cholmod_dense* of) {
      std::memcpy(r, b, sizeof(double) * n);
      zvmkl::cholmod().cholmod_sdmult(h.matrix, 0, minusOne, one, of, residual, &h.common);
      return squaredNorm(r, n);
    };
    double norm = residualOf(current);
    while (done < steps && norm > 0.0) {
      cholmod_dense* correction = inverseTimes(h, residual);
      if (!correction) break;  // keep what we have: refinement is an improvement only
      auto* c = static_cast<double*>(correction->x);
      for (int k = 0; k < n; ++k) xs[k] = static_cast<double*>(current->x)[k] + c[k];
      zvmkl::cholmod().cholmod_free_dense(&correction, &h.common);
      const double next = residualOf(sol);
      ++done;
      if (!(next < norm)) break;
      norm = next;
      std::memcpy(current->x, xs, sizeof(double) * n);
    }
    std::memcpy(x, current->x, sizeof(double) * n);
  }
  zvmkl::cholmod().cholmod_free_dense(&sol, &h.common);
  zvmkl::cholmod().cholmod_free_dense(&current, &h.common);
  zvmkl::cholmod().cholmod_free_dense(&residual, &h.common);
  zvmkl::cholmod().cholmod_free_dense(&rhs, &h.common);
  return done;
}

MKL_INT substitute(Handle& h, int nrhs, MKL_INT* iparm, bool single, bool intoB, void* b, void* x) {
  if (!h.factored) return fail(kInconsistent, "solve before the factorisation");
  if (!b || (!intoB && !x)) return fail(kInconsistent, "missing right-hand side or solution array");
  if (injectedOutOfMemory(kSolve)) return fail(kNoMemory, "out of memory in the solve (injected)");
  const int steps = iparm[0] == 0 ? 2 : (iparm[7] > 0 ? iparm[7] : 0);
  std::atomic<int> stepsDone{0};
  void* out = intoB ? b : x;
  const zv::ThreadCountScope cap(zv::threadsAtMost(h.threads));
  for (int column = 0; column < nrhs; ++column) {
    const std::size_t offset = std::size_t(column) * std::size_t(h.n);
    const MKL_INT e = forEachPiece(h, [&](Piece& piece, std::string& why) -> MKL_INT {
      if (!zvmkl::blasReadyOnThisThread()) return why = "no memory for the BLAS", kNoMemory;
      const int m = piece.size();
      std::vector<double> rhs(static_cast<std::size_t>(m)), solution(static_cast<std::size_t>(m));
      for (int k = 0; k < m; ++k) {
        const std::size_t at = offset + std::size_t(piece.wholeRow(k));
        rhs[std::size_t(k)] = single ? double(static_cast<const float*>(b)[at]) : static_cast<const double*>(b)[at];
      }
      bool outOfMemory = false;
      const int done = solveOne(piece, rhs.data(), solution.data(), steps, outOfMemory);
      if (outOfMemory) return why = "no memory for the solve", kNoMemory;
      for (int seen = stepsDone.load(); done > seen && !stepsDone.compare_exchange_weak(seen, done);) {
      }
      for (int k = 0; k < m; ++k) {
        const std::size_t at = offset + std::size_t(piece.wholeRow(k));
        if (single)
          static_cast<float*>(out)[at] = float(solution[std::size_t(k)]);
        else
          static_cast<double*>(out)[at] = solution[std::size_t(k)];
      }
      return 0;
    });
    if (e) return e;
  }
  iparm[6] = stepsDone.load();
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
    std::string why;
    bool outOfMemory = false;
    if (!zvmkl::cholmodLibrary(&why, &outOfMemory)) return fail(outOfMemory ? kNoMemory : kNoLibrary, why);
    if (!handle) pt[0] = handle = new Handle;
    const MKL_INT e = analyse(*handle, *n, ia, ja, a, single, defaults ? 2 : iparm[1]);
    if (e) return e;
  }
  if (!handle) return fail(kInconsistent, "phase " + std::to_string(phase) + " before the analysis");
  if (handle->n != *n) return fail(kInconsistent, "n differs from the analysis");
  if (first <= kFactor && last >= kFactor) {
    if (std::size_t(ia[*n] - 1) != handle->nnz) return fail(kInconsistent, "the pattern changed");
    const MKL_INT e = factorise(*handle, a, ia, single, iparm);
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

int zvMklPardisoLastPieceCount() { return t_lastPieceCount; }

int zvMklPardisoLastDissectionParts() { return t_lastDissectionParts; }

void zvMklPardisoLastCutWeighed(double* cutEntries, double* wholeEntries) {
  if (cutEntries) *cutEntries = t_lastCutEntries;
  if (wholeEntries) *wholeEntries = t_lastWholeEntries;
}
