// The matting system: the band erosion, the window affinities of the Laplacian in
// coordinate form, their assembly into compressed rows of the band (sorted by row, then by
// column within a row, duplicates summed in the order the windows produced them) and the
// solve. Every count is taken from the mask pixels themselves, in 64 bits, so the arrays
// always match the indexing whatever bytes the known mask holds.
#include "zvenhlib/matting/matting_solver.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_morphology.h"
#include "zvenhlib/matting/matting_window.h"
#include "zvenhlib/sparse/cg_drivers.h"
#include "zvenhlib/sparse/direct_drivers.h"
#include "zvutils/engine_errors.h"
#include "zvutils/progress.h"
#include "platform/omp/thread_count_scope.h"
#include "zvutils/ipp_status.h"

namespace {

template <class T>
std::unique_ptr<T[]> allocateArray(std::int64_t count) {
  if (count <= 0) count = 1;
  return std::unique_ptr<T[]>(new (std::nothrow) T[std::size_t(count)]);
}

// Zero bytes of a mask over the given rectangle.
std::int64_t countZeros(const GIMG<unsigned char>& m, int x0, int y0, int x1, int y1) {
  std::int64_t zeros = 0;
  for (int y = y0; y < y1; ++y) {
    const unsigned char* row = m.row(y);
    for (int x = x0; x < x1; ++x) zeros += row[x] == 0;
  }
  return zeros;
}

// Windows whose affinities one parallel batch computes (81 floats each).
constexpr int kBatchWindows = 32768;

// Affinities of every window centred on an interior pixel whose band-centre byte is 0,
// with `gather` filling the window's samples I[k][i].
template <class Gather>
int buildWindows(MattingSolver& s, const GIMG<unsigned char>& bandCentre, int roomPerWindow,
                 std::int64_t& entryCount, Gather gather) {
  const int width = bandCentre.roiWidth, height = bandCentre.roiHeight;
  if (width < 3 || height < 3) return 4;
  const std::int64_t windows = countZeros(bandCentre, 1, 1, width - 1, height - 1);
  if (windows <= 0) return 4;
  const std::int64_t room = windows * roomPerWindow;
  s.values = allocateArray<float>(room);
  s.rowPixel = allocateArray<int>(room);
  s.colPixel = allocateArray<int>(room);
  s.diagSum = allocateArray<float>(std::int64_t(width) * height);
  if (!s.values || !s.rowPixel || !s.colPixel || !s.diagSum) {
    s.releaseAll();
    throw int(ERR_MATTING_ALLOC);
  }
  s.entryRoom = room;
  std::fill_n(s.diagSum.get(), std::size_t(width) * height, 0.0f);
  float* values = s.values.get();
  int* rows = s.rowPixel.get();
  int* cols = s.colPixel.get();
  float* diag = s.diagSum.get();
  // The affinities of a batch of window rows are computed in parallel into `batch`, then
  // stored and added to the degrees in window order on this thread, so the system is the
  // same whatever the threads.
  const int rowsPerBatch = std::max(1, kBatchWindows / std::max(1, width - 2));
  auto batch = allocateArray<float>(std::int64_t(rowsPerBatch) * (width - 2) * 81);
  std::vector<std::int64_t> rowFirst(std::size_t(rowsPerBatch) + 1);
  if (!batch) {
    s.releaseAll();
    throw int(ERR_MATTING_ALLOC);
  }
  std::int64_t count = 0;
  s.centreRowEntry.assign(std::size_t(height) + 1, 0);
  for (int y0 = 1; y0 < height - 1; y0 += rowsPerBatch) {
    const int batchRows = std::min(rowsPerBatch, height - 1 - y0);
    rowFirst[0] = 0;
    for (int r = 0; r < batchRows; ++r)
      rowFirst[std::size_t(r) + 1] = rowFirst[std::size_t(r)] + countZeros(bandCentre, 1, y0 + r, width - 1, y0 + r + 1);
#pragma omp parallel for schedule(dynamic, 1)
    for (int r = 0; r < batchRows; ++r) {
      const int y = y0 + r;
      const unsigned char* centres = bandCentre.row(y);
      float* out = batch.get() + rowFirst[std::size_t(r)] * 81;
      double I[3][9], V[9][9];
      for (int x = 1; x < width - 1; ++x) {
        if (centres[x] != 0) continue;
        gather(x, y, I);
        matting::windowAffinities(I, s.epsilon, V);
        for (int i = 0; i < 9; ++i)
          for (int j = 0; j < 9; ++j) *out++ = float(V[i][j]);
      }
    }
    const float* v = batch.get();
    int p[9];
    for (int y = y0; y < y0 + batchRows; ++y) {
      s.centreRowEntry[std::size_t(y)] = count;
      const unsigned char* centres = bandCentre.row(y);
      for (int x = 1; x < width - 1; ++x) {
        if (centres[x] != 0) continue;
        matting::windowPixelIndices(x, y, width, p);
        for (int i = 0; i < 9; ++i)
          for (int j = 0; j < 9; ++j, ++v) {
            diag[p[i]] += *v;
            if (p[i] <= p[j]) {
              values[count] = *v;
              rows[count] = p[i];
              cols[count] = p[j];
              ++count;
            }
          }
      }
    }
  }
  for (int y = height - 1; y <= height; ++y) s.centreRowEntry[std::size_t(y)] = count;
  entryCount = count;
  return 0;
}

// The merged entries of every pixel's row of the system: they start at start[p], kept[p]
// of them, sorted by column (the entries' own arrays, rows apart from each other).
struct MergedRows {
  std::vector<std::int64_t> start;
  std::vector<int> kept;
};

// Stable counting sort of the entries by row, then each row's entries by column (stable),
// then duplicates summed in the order the windows produced them. The windows centred on
// pixel row y hold the entries [centreRowEntry[y], centreRowEntry[y + 1]), and a pixel row
// takes entries only from the windows centred on it and its two neighbours: each pixel
// row is sorted apart, in parallel, in the entries' order.
MergedRows sortAndMerge(MattingSolver& s, std::int64_t count, int width, int height) {
  const int pixels = width * height;
  MergedRows m;
  m.start.assign(std::size_t(pixels) + 1, 0);
  m.kept.assign(std::size_t(pixels), 0);
  for (std::int64_t e = 0; e < count; ++e) ++m.start[std::size_t(s.rowPixel[e]) + 1];
  for (int p = 0; p < pixels; ++p) m.start[std::size_t(p) + 1] += m.start[std::size_t(p)];
  {
    auto values = allocateArray<float>(count);
    auto cols = allocateArray<int>(count);
    if (!values || !cols) {
      s.releaseAll();
      throw int(ERR_MATTING_ALLOC);
    }
    std::vector<std::int64_t> next(m.start.begin(), m.start.end() - 1);
    const std::vector<std::int64_t>& windowsOf = s.centreRowEntry;
    const int* fromRows = s.rowPixel.get();
    const int* fromCols = s.colPixel.get();
    const float* fromValues = s.values.get();
#pragma omp parallel for schedule(dynamic, 16)
    for (int r = 0; r < height; ++r) {
      const std::int64_t first = windowsOf[std::size_t(std::max(r - 1, 0))];
      const std::int64_t last = windowsOf[std::size_t(std::min(r + 2, height))];
      const int lo = r * width, hi = lo + width;
      for (std::int64_t e = first; e < last; ++e) {
        const int p = fromRows[e];
        if (p < lo || p >= hi) continue;
        const std::int64_t to = next[std::size_t(p)]++;
        values[to] = fromValues[e];
        cols[to] = fromCols[e];
      }
    }
    s.values = std::move(values);
    s.colPixel = std::move(cols);
    s.rowPixel.reset();  // the rows are the ranges now
  }
  progressKick();
  float* values = s.values.get();
  int* cols = s.colPixel.get();
  // Rows are sorted and merged apart from each other.
#pragma omp parallel for schedule(static, 4096)
  for (int p = 0; p < pixels; ++p) {
    const std::int64_t a = m.start[std::size_t(p)], b = m.start[std::size_t(p) + 1];
    if (a == b) continue;
    for (std::int64_t e = a + 1; e < b; ++e) {  // insertion sort: runs are short
      const int c = cols[e];
      const float v = values[e];
      std::int64_t k = e;
      for (; k > a && cols[k - 1] > c; --k) {
        cols[k] = cols[k - 1];
        values[k] = values[k - 1];
      }
      cols[k] = c;
      values[k] = v;
    }
    std::int64_t kept = a;
    for (std::int64_t e = a + 1; e < b; ++e) {
      if (cols[kept] == cols[e]) {
        values[kept] += values[e];
      } else {
        ++kept;
        cols[kept] = cols[e];
        values[kept] = values[e];
      }
    }
    m.kept[std::size_t(p)] = int(kept - a + 1);
  }
  progressKick();
  return m;
}

// The compressed rows of the band system in the solver's precision.
template <class Real>
struct Csr {
  std::unique_ptr<Real[]> values;
  std::unique_ptr<int[]> rowStart, columns;
};

// Row j of the system is the merged row of its pixel pixelOf[j] (a band pixel no window
// reached keeps its constraint alone); rows are filled in parallel. Without memory it
// releases everything and throws, or when `optional` gives rows without arrays.
template <class Real>
Csr<Real> buildRows(MattingSolver& s, std::int64_t n, const MergedRows& merged, const int* pixelOf,
                    bool optional = false) {
  Csr<Real> m;
  m.rowStart = allocateArray<int>(n + 1);
  if (!m.rowStart) {
    if (optional) return m;
    s.releaseAll();
    throw int(ERR_MATTING_ALLOC);
  }
  std::int64_t stored = 0;
  for (std::int64_t j = 0; j < n; ++j) {
    m.rowStart[j] = int(stored + 1);
    stored += std::max(1, merged.kept[std::size_t(pixelOf[j])]);
  }
  m.rowStart[n] = int(stored + 1);
  m.values = allocateArray<Real>(stored);
  m.columns = allocateArray<int>(stored);
  if (!m.values || !m.columns) {
    if (optional) return Csr<Real>{};
    s.releaseAll();
    throw int(ERR_MATTING_ALLOC);
  }
  const int* cols = s.colPixel.get();
  const float* values = s.values.get();
  const int* unknown = s.pixelToUnknown.get();
#pragma omp parallel for schedule(static, 4096)
  for (std::int64_t j = 0; j < n; ++j) {
    const int pixel = pixelOf[j];
    const std::int64_t first = merged.start[std::size_t(pixel)], kept = merged.kept[std::size_t(pixel)];
    std::int64_t at = m.rowStart[j] - 1;
    if (kept == 0) {  // a band pixel no window reached: its constraint alone
      m.values[at] = Real(s.knownValue[j]);
      m.columns[at] = int(j + 1);
      continue;
    }
    for (std::int64_t e = first; e < first + kept; ++e, ++at) {
      const int k = unknown[cols[e]];
      if (k == j)
        m.values[at] = Real(s.knownValue[j]) + Real(s.diagSum[pixel]) - Real(values[e]);
      else
        m.values[at] = -Real(values[e]);
      m.columns[at] = k + 1;
    }
  }
  return m;
}

// x in 0..1 as alpha 0..255 (x is a number: a solve that gave none has failed).
inline float alphaOf(float x) {
  const float a = x * 255.0f;
  return a > 255.0f ? 255.0f : (a >= 0.0f ? a : 0.0f);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Below this many unknowns the factorisation is quick: no second thread for the
// conjugate gradients beside it.
constexpr std::int64_t kAlongsideUnknowns = 1 << 15;

// The conjugate gradients' system and vectors; `ready` when every array was had.
struct CgSystem {
  Csr<double> m;
  std::unique_ptr<double[]> b, x, tmp;
  bool ready() const { return m.values && b && x && tmp; }
};

// The two runs of the fallback solve (coarse, then fine tolerance) from x: the second
// run's result, or -1 when either run broke down (its x is no answer).
int runCgPair(int n, CgSystem& cg, const std::atomic<bool>* stop) {
  const int limit = std::min(n, 500);
  bool brokeDown = false;
  auto run = [&](double tolerance) {
    const double* values = cg.m.values.get();
    const int *rows = cg.m.rowStart.get(), *columns = cg.m.columns.get();
    return solveCGTellingBreakdown(n, values, rows, columns, cg.b.get(), cg.x.get(), cg.tmp.get(), limit, tolerance,
                                   stop, brokeDown);
  };
  (void)run(1e-3);  // only the second run's count is looked at
  if (brokeDown) return -1;
  const int steps = run(1e-5);
  return brokeDown ? -1 : steps;
}

// The direct solve on a thread of its own (half the caller's threads, no kicks) while the
// conjugate gradients run on the calling thread with the other half: the two teams together
// never run more threads than the caller gave (each with the whole count ran up to twice
// as many, 15 at 8). The factorisation
// decides: failed with ERR_PARDISO_FACTOR, the gradients' result is returned in
// `cgResult`; any other answer stops the gradients at their next step: solved, its answer
// is in b; out of memory, the driver's result; another failure is rethrown.
struct AlongsideOutcome {
  int direct = 0;          // the driver's result (0 solved, 1 out of memory)
  bool factorFailed = false;
  int cgResult = 0;
};

AlongsideOutcome solveAlongside(int n, Csr<float>& direct, float* b, float* work, CgSystem& cg) {
  const int threads = omp_get_max_threads();
  const int directThreads = std::max(1, threads / 2), gradientThreads = std::max(1, threads - directThreads);
  AlongsideOutcome out;
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  int code = 0;
  {
    std::jthread worker([&] {
      omp_set_num_threads(directThreads);
      try {
        out.direct = solvePardisoWithoutKicks(n, direct.values.get(), direct.rowStart.get(), direct.columns.get(), b,
                                              work, 1, 2);
      } catch (int c) {
        code = c;
      } catch (...) {
        failure = std::current_exception();
      }
      if (code != ERR_PARDISO_FACTOR) stop.store(true, std::memory_order_relaxed);
    });
    const zv::ThreadCountScope fewer(gradientThreads);
    out.cgResult = runCgPair(n, cg, &stop);
  }  // the worker is joined here
  if (failure) std::rethrow_exception(failure);
  if (code == ERR_PARDISO_FACTOR) {
    out.factorFailed = true;
    return out;
  }
  if (code != 0) throw int(code);
  return out;
}

}  // namespace

void MattingSolver::releaseAll() noexcept {
  values.reset();
  diagSum.reset();
  rowPixel.reset();
  colPixel.reset();
  pixelToUnknown.reset();
  knownValue.reset();
  targetValue.reset();
  solution.reset();
  std::vector<std::int64_t>().swap(centreRowEntry);
}

void MattingSolver::growBand(GIMG<unsigned char>& mask) {
  const int width = mask.roiWidth, height = mask.roiHeight;
  if (width <= 0 || height <= 0) return;
  GIMG<unsigned char> frame(width + 2, height + 2, zv::ImgAlloc::Guarded);
  frame.setROI(1, 1);
  zv::checkIpp(frame.status = ippiCopy_8u_C1R(mask.data, mask.step, frame.data, frame.step, mask.roiSize()));
  frame.resetROI();
  frame.replicateBorder(1, 1, 1, 1);
  frame.setROI(1, 1);
  frame.roiWidth = width;
  frame.roiHeight = height;
  zv::checkIpp(mask.status = ippiErode3x3_8u_C1R(frame.data, frame.step, mask.data, mask.step, mask.roiSize()));
  frame.release();
}

int MattingSolver::buildLaplacian(const GIMG<unsigned char>& bandCentre, const unsigned char* const planes[3],
                                  int planeStep, std::int64_t& entryCount) {
  const auto start = std::chrono::steady_clock::now();
  const int result = buildWindows(*this, bandCentre, 50, entryCount, [&](int x, int y, double I[3][9]) {
    const std::ptrdiff_t topLeft = std::ptrdiff_t(y - 1) * planeStep + (x - 1);
    for (int k = 0; k < 3; ++k) matting::gatherWindowBytes(planes[k] + topLeft, planeStep, I[k]);
  });
  laplacianSeconds = secondsSince(start);
  return result;
}

int MattingSolver::buildLaplacianRGB(const GIMG<unsigned char>& bandCentre, const unsigned char* rgb, int rgbStep,
                                     std::int64_t& entryCount) {
  return buildWindows(*this, bandCentre, 81, entryCount, [&](int x, int y, double I[3][9]) {
    double window[27];
    matting::gatherWindowRGB(rgb + std::ptrdiff_t(y - 1) * rgbStep + std::ptrdiff_t(x - 1) * 3, rgbStep, window);
    for (int k = 0; k < 3; ++k) std::copy_n(window + k * 9, 9, I[k]);
  });
}

int MattingSolver::buildLaplacianFloat(const GIMG<unsigned char>& bandCentre, const GIMG<float>* const planes[3],
                                       std::int64_t& entryCount) {
  const int step = planes[0]->step;
  return buildWindows(*this, bandCentre, 81, entryCount, [&](int x, int y, double I[3][9]) {
    for (int k = 0; k < 3; ++k) {
      const float* topLeft =
          reinterpret_cast<const float*>(reinterpret_cast<const char*>(planes[k]->data) + std::ptrdiff_t(y - 1) * step) +
          (x - 1);
      matting::gatherWindowWidened(topLeft, step, I[k]);
    }
  });
}

void MattingSolver::assembleAndSolve(int width, int height, std::int64_t entryCount, const GIMG<unsigned char>& known,
                                     GIMG<unsigned char>& bandCentre, const GIMG<unsigned char>& target) {
  const auto start = std::chrono::steady_clock::now();
  const int pixels = width * height;
  const MergedRows merged = sortAndMerge(*this, entryCount, width, height);

  growBand(bandCentre);  // the band: within two pixels of a pixel to compute
  const GIMG<unsigned char>& band = bandCentre;
  const std::int64_t n = countZeros(band, 0, 0, width, height);
  unknownCount = n;
  pixelToUnknown = allocateArray<int>(pixels);
  knownValue = allocateArray<unsigned char>(n);
  targetValue = allocateArray<unsigned char>(n);
  auto pixelOf = allocateArray<int>(n);
  if (!pixelToUnknown || !knownValue || !targetValue || !pixelOf) {
    releaseAll();
    throw int(ERR_MATTING_ALLOC);
  }
  std::int64_t j = 0;
  for (int y = 0; y < height; ++y) {
    const unsigned char* b = band.row(y);
    const unsigned char* k = known.row(y);
    const unsigned char* t = target.row(y);
    for (int x = 0; x < width; ++x) {
      if (b[x] != 0) continue;
      pixelToUnknown[std::size_t(y) * width + x] = int(j);
      pixelOf[j] = y * width + x;
      knownValue[j] = k[x] != 0 ? 255 : 0;
      targetValue[j] = t[x];
      ++j;
    }
  }

  solution = allocateArray<float>(n);
  if (!solution) {
    releaseAll();
    throw int(ERR_MATTING_ALLOC);
  }
  auto releaseAssembly = [&] {
    values.reset();
    diagSum.reset();
    rowPixel.reset();
    colPixel.reset();
    pixelToUnknown.reset();
    std::vector<std::int64_t>().swap(centreRowEntry);
    progressKick();
  };
  const int size = int(n);
  std::chrono::steady_clock::time_point solveStart;
  auto startSolve = [&] {
    assemblySeconds = secondsSince(start);
    solveStart = std::chrono::steady_clock::now();
  };
  // The conjugate gradients' system: the fallback's own solve (the first argument tells
  // whether it must be had).
  auto buildCg = [&](bool required, CgSystem& cg) {
    cg.m = buildRows<double>(*this, n, merged, pixelOf.get(), !required);
    cg.b = allocateArray<double>(n);
    cg.x = allocateArray<double>(n);
    cg.tmp = allocateArray<double>(4 * n);
    if (!cg.ready()) {
      if (required) {
        releaseAll();
        throw int(ERR_MATTING_ALLOC);
      }
      cg = CgSystem{};
      return;
    }
    for (std::int64_t i = 0; i < n; ++i) {
      cg.b[i] = targetValue[i] / 255.0 * knownValue[i];
      cg.x[i] = targetValue[i] / 255.0;
    }
  };
  auto takeCgResult = [&](int r, const CgSystem& cg) {
    if (r < 0) {
      releaseAll();
      throw int(124 + r);
    }
    for (std::int64_t i = 0; i < n; ++i) solution[i] = float(cg.x[i]);
  };
  if (useDirect) {
    Csr<float> m = buildRows<float>(*this, n, merged, pixelOf.get());
    auto work = allocateArray<float>(n);
    if (!work) {
      releaseAll();
      throw int(ERR_MATTING_ALLOC);
    }
    auto solveDirectAlone = [&] {
      for (std::int64_t i = 0; i < n; ++i) solution[i] = float(knownValue[i] * targetValue[i]) / 255.0f;
      const int r = solvePardiso(size, m.values.get(), m.rowStart.get(), m.columns.get(), solution.get(), work.get(),
                                 1, 2);
      if (r != 0) {
        releaseAll();
        throw int(124 + r);
      }
    };
    for (std::int64_t i = 0; i < n; ++i) solution[i] = float(knownValue[i] * targetValue[i]) / 255.0f;
    CgSystem cg;  // without memory for it the factorisation runs alone
    if (useDirect == 2 && n >= kAlongsideUnknowns && omp_get_max_threads() >= 2) buildCg(false, cg);
    releaseAssembly();
    if (systemObserver) systemObserver(n, m.rowStart.get(), m.columns.get(), m.values.get(), nullptr);
    startSolve();
    if (cg.ready()) {
      const AlongsideOutcome o = [&] {
        try {
          return solveAlongside(size, m, solution.get(), work.get(), cg);
        } catch (...) {
          releaseAll();
          throw;
        }
      }();
      if (o.factorFailed) {
        takeCgResult(o.cgResult, cg);
      } else if (o.direct != 0) {
        // Out of memory beside the gradients' system: the factorisation alone, as it runs
        // without that system.
        cg = CgSystem{};
        solveDirectAlone();
      }
    } else {
      solveDirectAlone();
    }
  } else {
    CgSystem cg;
    buildCg(true, cg);
    releaseAssembly();
    if (systemObserver) systemObserver(n, cg.m.rowStart.get(), cg.m.columns.get(), nullptr, cg.m.values.get());
    startSolve();
    takeCgResult(runCgPair(size, cg, nullptr), cg);
  }
  // A solve that left a pixel without a number failed, whatever its solver answered: no
  // alpha is made of it.
  if (!std::all_of(solution.get(), solution.get() + n, [](float v) { return std::isfinite(v); })) {
    releaseAll();
    throw int(ERR_SOLVE);
  }
  for (std::int64_t i = 0; i < n; ++i) solution[i] = alphaOf(solution[i]);
  solveSeconds = secondsSince(solveStart);
}
