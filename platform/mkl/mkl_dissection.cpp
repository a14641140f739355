#include "platform/mkl/mkl_dissection.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <numeric>
#include <utility>

#include "platform/mkl/mkl_blas_reserve.h"
#include "platform/mkl/mkl_cholmod_library.h"
#include "platform/mkl/mkl_cholmod_settings.h"
#include "platform/mkl/mkl_factored_matrix.h"
#include "platform/mkl/mkl_level_cut.h"
#include "platform/mkl/mkl_one_thread.h"
#include "platform/mkl/mkl_parallel_steps.h"

namespace zvmkl {

namespace {

// Below this many rows one factorisation on one thread is quick enough.
constexpr int kMinRows = 1 << 16;
// Parts aimed at, and their least size: a fixed count, not the threads at hand, so that
// the cut (and so the rounding of the solution) is the same on every machine. Sixteen
// parts keep eight threads busy with unequal parts; more make the separators' system,
// factored on one thread, the larger cost.
constexpr int kWantedParts = 16;
constexpr int kMinPartRows = 8192;
// The most entries a cut may hold, in whole factors: its parts factor across the threads
// (a band's factorisation two to three times faster), and its separators' dense blocks
// cost a band of the masking Compute 1.2 to 1.7 times the whole factor's entries (a narrow
// band of the tests 1.3). More than half as much again is not worth the threads.
constexpr double kCutEntriesAllowed = 1.5;

// A lower triangle by columns in CHOLMOD's form, each column's rows ascending.
cholmod_sparse* allocateLower(int n, std::size_t entries, bool values, cholmod_common& c) {
  return cholmod().cholmod_allocate_sparse(std::size_t(n), std::size_t(n), entries, 1, 1, -1,
                                  values ? CHOLMOD_REAL : CHOLMOD_PATTERN, &c);
}

}  // namespace

// One part with the separators beside it: its own rows first, then the rows of the
// separator before it, then those of the one after.
struct Dissection::Part : FactoredMatrix {  // lower triangle by columns, local numbering
  std::vector<int> rows;            // the whole matrix's row of each local row
  std::vector<std::size_t> source;  // the whole matrix's entry of each entry of `matrix`
  int own = 0;                      // the part's own rows
  int before = 0;                   // rows of the separator before it
  int index = 0;
  // The separators' block of the factor times its transpose (dense, lower, by columns),
  // less the matrix on the separator before the part: the part's term of the separators'
  // system, which the matrix's separator block added once completes.
  std::vector<double> schur;

  int size() const { return int(rows.size()); }
  int separatorSize() const { return size() - own; }
};

// The separators' system: the Schur complement of the parts, block tridiagonal.
struct Dissection::Separators : FactoredMatrix {
  std::vector<int> rows;   // the whole matrix's row of each separator row, separator by separator
  std::vector<int> start;  // where each separator starts in `rows`, and the end

  int count() const { return int(start.size()) - 1; }
  int size(int j) const { return start[std::size_t(j) + 1] - start[std::size_t(j)]; }
};

Dissection::Dissection() = default;
Dissection::~Dissection() = default;

bool Dissection::pays(int rows) { return rows >= kMinRows; }

int Dissection::partCount() const { return int(parts_.size()); }

double Dissection::factorEntries() const {
  double entries = separators_ && separators_->factor ? double(separators_->factor->xsize) : 0.0;
  for (const auto& p : parts_)
    if (p->factor) entries += double(p->factor->xsize);
  return entries;
}

namespace {

// Runs step(k) for k in [0, count) over the OpenMP threads; every exception is caught
// inside the loop. The first failing index's status (in index order) is returned. Indices
// after a failed one are skipped: the indices are handed out in order, so every index
// before the first failing one still runs, and the answer is the same on any threads (a
// system that is not positive definite gives up after its first failing part).
template <class Step>
DissectionStatus forEach(int count, Step&& step) {
  std::vector<DissectionStatus> outcomes(std::size_t(count), DissectionStatus::ok);
  std::atomic<int> firstFailed{count};
  forEachIndex(count, [&](int k) {
    if (k > firstFailed.load(std::memory_order_relaxed)) return;
    try {
      outcomes[std::size_t(k)] = step(k);
    } catch (const std::bad_alloc&) {
      outcomes[std::size_t(k)] = DissectionStatus::noMemory;
    } catch (...) {
      outcomes[std::size_t(k)] = DissectionStatus::ordering;
    }
    if (outcomes[std::size_t(k)] != DissectionStatus::ok)
      for (int seen = firstFailed.load(); k < seen && !firstFailed.compare_exchange_weak(seen, k);) {
      }
  });
  for (const DissectionStatus s : outcomes)
    if (s != DissectionStatus::ok) return s;
  return DissectionStatus::ok;
}

// Where each row of the whole matrix belongs: its set (a part >= 0, a separator -1 - j) and
// its place in that set.
struct Membership {
  std::vector<int> set, place;

  explicit Membership(const LevelCut& cut, int n) : set(std::size_t(n)), place(std::size_t(n)) {
    for (std::size_t p = 0; p < cut.partRows.size(); ++p)
      for (std::size_t k = 0; k < cut.partRows[p].size(); ++k)
        set[std::size_t(cut.partRows[p][k])] = int(p), place[std::size_t(cut.partRows[p][k])] = int(k);
    for (std::size_t j = 0; j < cut.separatorRows.size(); ++j)
      for (std::size_t k = 0; k < cut.separatorRows[j].size(); ++k)
        set[std::size_t(cut.separatorRows[j][k])] = -1 - int(j), place[std::size_t(cut.separatorRows[j][k])] = int(k);
  }
};

// The part's matrix: the whole matrix's entries among its rows, renumbered, each column's
// rows ascending, with the entry each came from.
DissectionStatus buildPartMatrix(const cholmod_sparse& whole, const Membership& m, Dissection::Part& part) {
  const auto* colStart = static_cast<const int*>(whole.p);
  const auto* rowIndex = static_cast<const int*>(whole.i);
  const int n = part.size();
  const auto localOf = [&](int row) {
    const int set = m.set[std::size_t(row)], place = m.place[std::size_t(row)];
    if (set == part.index) return place;
    if (set == -part.index) return part.own + place;                // the separator before (-1 - (index - 1))
    if (set == -1 - part.index) return part.own + part.before + place;  // the separator after
    return -1;
  };
  std::vector<int> count(std::size_t(n) + 1, 0);
  for (int c = 0; c < n; ++c) {
    const int g = part.rows[std::size_t(c)];
    for (int k = colStart[g]; k < colStart[g + 1]; ++k) {
      const int r = localOf(rowIndex[k]);
      if (r >= 0) ++count[std::size_t(std::min(r, c)) + 1];
    }
  }
  std::partial_sum(count.begin(), count.end(), count.begin());
  part.matrix = allocateLower(n, std::size_t(count[std::size_t(n)]), true, part.common);
  if (!part.matrix) return DissectionStatus::noMemory;
  auto* p = static_cast<int*>(part.matrix->p);
  auto* i = static_cast<int*>(part.matrix->i);
  std::copy(count.begin(), count.end(), p);
  part.source.resize(std::size_t(count[std::size_t(n)]));
  std::vector<int> at(count.begin(), count.end() - 1);
  for (int c = 0; c < n; ++c) {
    const int g = part.rows[std::size_t(c)];
    for (int k = colStart[g]; k < colStart[g + 1]; ++k) {
      const int r = localOf(rowIndex[k]);
      if (r < 0) continue;
      const int column = std::min(r, c), slot = at[std::size_t(column)]++;
      i[slot] = std::max(r, c);
      part.source[std::size_t(slot)] = std::size_t(k);
    }
  }
  // Each column's rows ascending, their sources with them.
  std::vector<std::pair<int, std::size_t>> entries;
  for (int c = 0; c < n; ++c) {
    entries.clear();
    for (int k = p[c]; k < p[c + 1]; ++k) entries.emplace_back(i[k], part.source[std::size_t(k)]);
    std::sort(entries.begin(), entries.end());
    for (int k = p[c]; k < p[c + 1]; ++k)
      i[k] = entries[std::size_t(k - p[c])].first, part.source[std::size_t(k)] = entries[std::size_t(k - p[c])].second;
  }
  return DissectionStatus::ok;
}

// The part's own rows ordered by minimum degree (CHOLMOD's analysis of their block, with
// its postorder), then the separators' rows in their order: the separators come last, so
// the factor's last columns hold their block.
DissectionStatus analysePart(Dissection::Part& part) {
  const auto* p = static_cast<const int*>(part.matrix->p);
  const auto* i = static_cast<const int*>(part.matrix->i);
  const int own = part.own;
  std::size_t entries = 0;
  for (int c = 0; c < own; ++c)
    for (int k = p[c]; k < p[c + 1] && i[k] < own; ++k) ++entries;
  cholmod_sparse* block = allocateLower(own, entries, false, part.common);
  if (!block) return DissectionStatus::noMemory;
  auto* bp = static_cast<int*>(block->p);
  auto* bi = static_cast<int*>(block->i);
  std::size_t at = 0;
  for (int c = 0; c < own; ++c) {
    bp[c] = int(at);
    for (int k = p[c]; k < p[c + 1] && i[k] < own; ++k) bi[at++] = i[k];
  }
  bp[own] = int(at);
  part.common.nmethods = 1;
  part.common.method[0].ordering = CHOLMOD_AMD;
  part.common.postorder = 1;
  cholmod_factor* ordered = cholmod().cholmod_analyze(block, &part.common);
  cholmod().cholmod_free_sparse(&block, &part.common);
  if (!ordered)
    return part.common.status == CHOLMOD_OUT_OF_MEMORY ? DissectionStatus::noMemory : DissectionStatus::ordering;
  std::vector<int> perm(std::size_t(part.size()));
  const auto* ownPerm = static_cast<const int*>(ordered->Perm);
  std::copy(ownPerm, ownPerm + own, perm.begin());
  cholmod().cholmod_free_factor(&ordered, &part.common);
  std::iota(perm.begin() + own, perm.end(), own);

  part.common.method[0].ordering = CHOLMOD_GIVEN;
  part.common.postorder = 0;  // a postorder could move separator rows before the part's own
  part.common.supernodal = CHOLMOD_SUPERNODAL;
  useLargerSupernodes(part.common);
  part.factor = cholmod().cholmod_analyze_p(part.matrix, perm.data(), nullptr, 0, &part.common);
  if (!part.factor)
    return part.common.status == CHOLMOD_OUT_OF_MEMORY ? DissectionStatus::noMemory : DissectionStatus::ordering;
  const auto* kept = static_cast<const int*>(part.factor->Perm);
  if (!part.factor->is_super || !std::equal(perm.begin(), perm.end(), kept)) return DissectionStatus::ordering;
  return DissectionStatus::ok;
}

// The factor's separator columns as a dense lower triangle (by columns), then that
// triangle times its transpose, less the matrix's block of the separator before the part.
void separatorTerm(Dissection::Part& part) {
  const cholmod_factor& l = *part.factor;
  const int own = part.own, m = part.separatorSize();
  std::vector<double> triangle(std::size_t(m) * std::size_t(m), 0.0);
  const auto* super = static_cast<const int*>(l.super);
  const auto* pi = static_cast<const int*>(l.pi);
  const auto* px = static_cast<const int*>(l.px);
  const auto* ls = static_cast<const int*>(l.s);
  const auto* lx = static_cast<const double*>(l.x);
  for (std::size_t s = 0; s < l.nsuper; ++s) {
    const int first = super[s], end = super[s + 1];
    if (end <= own) continue;
    const int height = pi[s + 1] - pi[s];
    for (int column = std::max(first, own); column < end; ++column) {
      const double* values = lx + px[s] + std::size_t(column - first) * std::size_t(height);
      for (int k = column - first; k < height; ++k)
        triangle[std::size_t(ls[pi[s] + k] - own) + std::size_t(column - own) * std::size_t(m)] = values[k];
    }
  }
  part.schur.assign(std::size_t(m) * std::size_t(m), 0.0);
  cholmod().syrkLower(m, m, triangle.data(), m, part.schur.data(), m);
  const auto* p = static_cast<const int*>(part.matrix->p);
  const auto* i = static_cast<const int*>(part.matrix->i);
  const auto* x = static_cast<const double*>(part.matrix->x);
  for (int c = own; c < own + part.before; ++c)
    for (int k = p[c]; k < p[c + 1] && i[k] < own + part.before; ++k)
      part.schur[std::size_t(i[k] - own) + std::size_t(c - own) * std::size_t(m)] -= x[k];
}

// The entries a factorisation over the cut holds at once: every part's factor with its
// dense separator block and its term of the separators' system (two dense squares of the
// separators beside it), and the separators' matrix and factor.
double cutEntriesOf(const std::vector<std::unique_ptr<Dissection::Part>>& parts, const Dissection::Separators& s) {
  double entries = double(static_cast<const int*>(s.matrix->p)[s.matrix->ncol]) + double(s.factor->xsize);
  for (const auto& part : parts) {
    const double m = part->separatorSize();
    entries += double(part->factor->xsize) + 2.0 * m * m;
  }
  return entries;
}

}  // namespace

DissectionStatus Dissection::analyse(const cholmod_sparse& whole, std::string& why,
                                     const std::function<double()>& analyseWhole) {
  parts_.clear();
  separators_.reset();
  cutEntries_ = wholeEntries_ = 0.0;
  const int n = int(whole.nrow);
  LevelCut cut;
  const int wanted = std::min(kWantedParts, n / kMinPartRows);
  if (!cutByLevels(n, static_cast<const int*>(whole.p), static_cast<const int*>(whole.i), wanted, cut))
    return DissectionStatus::notCut;
  const Membership membership(cut, n);
  const int partCount = int(cut.partRows.size());
  auto separators = std::make_unique<Separators>();
  separators->start.push_back(0);
  for (const std::vector<int>& rows : cut.separatorRows) {
    separators->rows.insert(separators->rows.end(), rows.begin(), rows.end());
    separators->start.push_back(int(separators->rows.size()));
  }
  for (int k = 0; k < partCount; ++k) {
    auto part = std::make_unique<Part>();
    part->index = k;
    part->rows = cut.partRows[std::size_t(k)];
    part->own = part->size();
    if (k > 0) {
      const std::vector<int>& before = cut.separatorRows[std::size_t(k) - 1];
      part->rows.insert(part->rows.end(), before.begin(), before.end());
      part->before = int(before.size());
    }
    if (k + 1 < partCount) {
      const std::vector<int>& after = cut.separatorRows[std::size_t(k)];
      part->rows.insert(part->rows.end(), after.begin(), after.end());
    }
    parts_.push_back(std::move(part));
  }
  // The whole matrix's analysis first (the longest step), the parts' beside it.
  double wholeEntries = -1.0;
  DissectionStatus status = forEach(partCount + 1, [&](int k) {
    if (k == 0) {
      wholeEntries = analyseWhole();
      return DissectionStatus::ok;
    }
    Part& part = *parts_[std::size_t(k) - 1];
    const DissectionStatus built = buildPartMatrix(whole, membership, part);
    return built == DissectionStatus::ok ? analysePart(part) : built;
  });
  if (status == DissectionStatus::ok) {
    // The separators' pattern: each separator's own lower block, dense, and its block
    // with the next separator (through the part between them), dense.
    Separators& s = *separators;
    const int size = int(s.rows.size());
    std::size_t entries = 0;
    for (int j = 0; j < s.count(); ++j) {
      const std::size_t b = std::size_t(s.size(j)), next = j + 1 < s.count() ? std::size_t(s.size(j + 1)) : 0;
      entries += b * (b + 1) / 2 + b * next;
    }
    s.matrix = allocateLower(size, entries, true, s.common);
    if (!s.matrix) {
      status = DissectionStatus::noMemory;
    } else {
      auto* p = static_cast<int*>(s.matrix->p);
      auto* i = static_cast<int*>(s.matrix->i);
      std::size_t at = 0;
      for (int j = 0; j < s.count(); ++j) {
        const int end = j + 1 < s.count() ? s.start[std::size_t(j) + 2] : s.start[std::size_t(j) + 1];
        for (int c = s.start[std::size_t(j)]; c < s.start[std::size_t(j) + 1]; ++c) {
          p[c] = int(at);
          for (int r = c; r < end; ++r) i[at++] = r;
        }
      }
      p[size] = int(at);
      const OneThreadScope oneThread;
      s.common.supernodal = CHOLMOD_SUPERNODAL;
      s.factor = cholmod().cholmod_analyze(s.matrix, &s.common);
      if (!s.factor)
        status = s.common.status == CHOLMOD_OUT_OF_MEMORY ? DissectionStatus::noMemory : DissectionStatus::ordering;
    }
  }
  if (status != DissectionStatus::ok) {
    why = status == DissectionStatus::noMemory ? "no memory for the analysis" : "the ordering failed";
    parts_.clear();
    return status;
  }
  // The cut pays only where its memory stays near the whole factor's: on a compact region
  // or a wide ring the level sets are long rings, each carried as dense blocks, and the cut
  // held three to eight times the whole factor's entries. Where the whole analysis failed
  // the cut stands.
  cutEntries_ = cutEntriesOf(parts_, *separators);
  wholeEntries_ = std::max(0.0, wholeEntries);
  if (wholeEntries >= 0.0 && cutEntries_ > kCutEntriesAllowed * wholeEntries) {
    parts_.clear();
    return DissectionStatus::notCut;
  }
  separators_ = std::move(separators);
  return DissectionStatus::ok;
}

DissectionStatus Dissection::factorise(const cholmod_sparse& whole, std::string& why, int& pivot) {
  if (!separators_) return why = "factorisation before the analysis", DissectionStatus::ordering;
  const auto* wholeValues = static_cast<const double*>(whole.x);
  std::vector<int> failedRow(parts_.size(), -1);
  DissectionStatus status = forEach(partCount(), [&](int k) {
    Part& part = *parts_[std::size_t(k)];
    if (!blasReadyOnThisThread()) return DissectionStatus::noMemory;
    auto* x = static_cast<double*>(part.matrix->x);
    for (std::size_t e = 0; e < part.source.size(); ++e) x[e] = wholeValues[part.source[e]];
    int pivot = 0;
    const FactorOutcome outcome = part.factorValues(pivot);
    if (outcome == FactorOutcome::noMemory) return DissectionStatus::noMemory;
    if (outcome == FactorOutcome::notPositive) failedRow[std::size_t(k)] = part.rows[std::size_t(pivot)];
    if (outcome != FactorOutcome::ok) return DissectionStatus::notPositive;
    separatorTerm(part);
    return DissectionStatus::ok;
  });
  if (status == DissectionStatus::notPositive) {
    for (const int row : failedRow)
      if (row >= 0) {
        pivot = row;
        break;
      }
    return why = "the matrix is not positive definite", status;
  }
  if (status != DissectionStatus::ok) return why = "no memory for the factor", status;

  // The separators' system: the matrix's separator blocks plus every part's term.
  Separators& s = *separators_;
  auto* x = static_cast<double*>(s.matrix->x);
  std::size_t at = 0;
  for (int j = 0; j < s.count(); ++j) {
    const Part& left = *parts_[std::size_t(j)];       // the separator is its last block
    const Part& right = *parts_[std::size_t(j) + 1];  // the separator is its first block
    const int b = s.size(j), next = j + 1 < s.count() ? s.size(j + 1) : 0;
    const int lm = left.separatorSize(), rm = right.separatorSize(), lo = left.before;
    for (int a = 0; a < b; ++a) {
      for (int r = a; r < b; ++r)
        x[at++] = left.schur[std::size_t(lo + r) + std::size_t(lo + a) * std::size_t(lm)] +
                  right.schur[std::size_t(r) + std::size_t(a) * std::size_t(rm)];
      for (int r = 0; r < next; ++r) x[at++] = right.schur[std::size_t(b + r) + std::size_t(a) * std::size_t(rm)];
    }
  }
  const OneThreadScope oneThread;
  if (!blasReadyOnThisThread()) return why = "no memory for the BLAS", DissectionStatus::noMemory;
  int separatorPivot = 0;  // the first separator row when the factorisation named none
  const FactorOutcome outcome = s.factorValues(separatorPivot);
  if (outcome == FactorOutcome::ok) return DissectionStatus::ok;
  if (outcome == FactorOutcome::noMemory) return why = "no memory for the factor", DissectionStatus::noMemory;
  pivot = s.rows[std::size_t(separatorPivot)];
  return why = "the matrix is not positive definite", DissectionStatus::notPositive;
}

namespace {

// y = A^-1 z over the part's own rows, for z given on the part's local rows (its separator
// rows ignored): the forward substitution, the separators' part of it dropped, the backward
// one. The separator rows of y come back zero.
bool ownSolve(Dissection::Part& part, std::vector<double>& z) {
  const int n = part.size();
  const auto* perm = static_cast<const int*>(part.factor->Perm);
  cholmod_dense* permuted = cholmod().cholmod_allocate_dense(std::size_t(n), 1, std::size_t(n), CHOLMOD_REAL, &part.common);
  if (!permuted) return false;
  auto* v = static_cast<double*>(permuted->x);
  for (int k = 0; k < n; ++k) v[k] = k < part.own ? z[std::size_t(perm[k])] : 0.0;
  cholmod_dense* forward = cholmod().solve(CHOLMOD_L, part.factor, permuted, &part.common);
  cholmod().cholmod_free_dense(&permuted, &part.common);
  if (!forward) return false;
  auto* f = static_cast<double*>(forward->x);
  std::fill(f + part.own, f + n, 0.0);
  cholmod_dense* backward = cholmod().solve(CHOLMOD_Lt, part.factor, forward, &part.common);
  cholmod().cholmod_free_dense(&forward, &part.common);
  if (!backward) return false;
  const auto* w = static_cast<const double*>(backward->x);
  for (int k = 0; k < n; ++k) z[std::size_t(perm[k])] = w[k];
  cholmod().cholmod_free_dense(&backward, &part.common);
  return true;
}

// f(own row, separator row, value) for every entry joining one of the part's own rows to a
// separator row: the last entries of the own rows' columns (rows ascend, separators last).
template <class F>
void forEachCoupling(const Dissection::Part& part, F&& f) {
  const auto* p = static_cast<const int*>(part.matrix->p);
  const auto* i = static_cast<const int*>(part.matrix->i);
  const auto* v = static_cast<const double*>(part.matrix->x);
  for (int c = 0; c < part.own; ++c)
    for (int e = p[c + 1] - 1; e >= p[c] && i[e] >= part.own; --e) f(c, i[e], v[e]);
}

}  // namespace

bool Dissection::solve(const double* b, double* x) {
  Separators& s = *separators_;
  const int count = partCount();
  // The index of a part's separator row in the separators' system.
  const auto separatorIndex = [&](const Part& part, int local) {
    const int k = local - part.own;
    return k < part.before ? s.start[std::size_t(part.index) - 1] + k : s.start[std::size_t(part.index)] + k - part.before;
  };
  // Each part's term of the separators' right-hand side: its coupling times its own solve.
  std::vector<std::vector<double>> terms(static_cast<std::size_t>(count));
  DissectionStatus status = forEach(count, [&](int k) {
    Part& part = *parts_[std::size_t(k)];
    if (!blasReadyOnThisThread()) return DissectionStatus::noMemory;
    std::vector<double> z(std::size_t(part.size()));
    for (int r = 0; r < part.own; ++r) z[std::size_t(r)] = b[part.rows[std::size_t(r)]];
    if (!ownSolve(part, z)) return DissectionStatus::noMemory;
    std::vector<double>& term = terms[std::size_t(k)];
    term.assign(std::size_t(part.separatorSize()), 0.0);
    forEachCoupling(part, [&](int own, int separator, double value) {
      term[std::size_t(separator - part.own)] += value * z[std::size_t(own)];
    });
    return DissectionStatus::ok;
  });
  if (status != DissectionStatus::ok) return false;
  cholmod_dense* g = cholmod().cholmod_allocate_dense(s.rows.size(), 1, s.rows.size(), CHOLMOD_REAL, &s.common);
  if (!g) return false;
  auto* gx = static_cast<double*>(g->x);
  for (std::size_t r = 0; r < s.rows.size(); ++r) gx[r] = b[s.rows[r]];
  for (int k = 0; k < count; ++k) {
    const Part& part = *parts_[std::size_t(k)];
    for (int r = 0; r < part.separatorSize(); ++r)
      gx[separatorIndex(part, part.own + r)] -= terms[std::size_t(k)][std::size_t(r)];
  }
  cholmod_dense* solved = nullptr;
  {
    const OneThreadScope oneThread;
    if (blasReadyOnThisThread()) solved = cholmod().solve(CHOLMOD_A, s.factor, g, &s.common);
  }
  cholmod().cholmod_free_dense(&g, &s.common);
  if (!solved) return false;
  const auto* xs = static_cast<const double*>(solved->x);
  status = forEach(count, [&](int k) {
    Part& part = *parts_[std::size_t(k)];
    if (!blasReadyOnThisThread()) return DissectionStatus::noMemory;
    std::vector<double> z(std::size_t(part.size()));
    for (int r = 0; r < part.own; ++r) z[std::size_t(r)] = b[part.rows[std::size_t(r)]];
    forEachCoupling(part, [&](int own, int separator, double value) {
      z[std::size_t(own)] -= value * xs[separatorIndex(part, separator)];
    });
    if (!ownSolve(part, z)) return DissectionStatus::noMemory;
    for (int r = 0; r < part.own; ++r) x[part.rows[std::size_t(r)]] = z[std::size_t(r)];
    return DissectionStatus::ok;
  });
  for (std::size_t r = 0; r < s.rows.size(); ++r) x[s.rows[r]] = xs[r];
  cholmod().cholmod_free_dense(&solved, &s.common);
  return status == DissectionStatus::ok;
}

}  // namespace zvmkl
