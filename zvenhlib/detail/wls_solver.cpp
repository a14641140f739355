// The weighted-least-squares system of one tile and its conjugate-gradient solve.
// Pixel (r, c) is variable i = r * w + c; the matrix is stored as its one-based upper
// triangle with at most three entries per row: the diagonal, the right neighbour (also
// where its weight is 0 at a row's end) and the lower neighbour.
#include "zvenhlib/detail/wls_solver.h"

#include <cmath>
#include <cstdint>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_threshold.h"
#include "platform/mkl/mkl_service.h"
#include "zvenhlib/sparse/cg_drivers.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr int kAlignment = 32;
constexpr double kTolerance = 1e-5;

template <class T>
T* allocate(std::int64_t count) {
  return static_cast<T*>(mkl_malloc(std::size_t(count) * sizeof(T), kAlignment));
}

template <class T>
void freeArray(T*& p) noexcept {
  mkl_free(p);
  p = nullptr;
}

void clampUnit(GIMG<float>& img) {
  zv::checkIpp(ippiThreshold_LTValGTVal_32f_C1IR(img.data, img.step, img.roiSize(), 0.0f, 0.0f, 1.0f, 1.0f));
}

}  // namespace

double integerPower(double d, int k) {
  const bool reciprocal = k < 0;
  unsigned e = reciprocal ? 0u - unsigned(k) : unsigned(k);
  double result = 1.0, base = d;
  while (e) {
    if (e & 1u) result *= base;
    base *= base;
    e >>= 1;
  }
  return reciprocal ? 1.0 / result : result;
}

void WlsSolver::release() noexcept {
  freeArray(rhs);
  freeArray(solution);
  freeArray(guide);
  freeArray(work);
  freeArray(values);
  freeArray(rowStart);
  freeArray(columns);
  width = height = n = capacity = 0;
}

void WlsSolver::resize(int w, int h) {
  if ((w == width && h == height) || w < 1 || h < 1) return;
  release();
  const std::int64_t count = std::int64_t(w) * h;
  if (3 * count + 1 > INT32_MAX) throw ERR_SOLVER_ALLOC;
  rhs = allocate<double>(count);
  solution = allocate<double>(count);
  guide = allocate<double>(count);
  work = allocate<double>(4 * count);
  values = allocate<double>(3 * count);
  rowStart = allocate<int>(count + 1);
  columns = allocate<int>(3 * count);
  if (!rhs || !solution || !guide || !work || !values || !rowStart || !columns) {
    release();
    throw ERR_SOLVER_ALLOC;
  }
  width = w;
  height = h;
  n = int(count);
  capacity = int(3 * count);
}

int WlsSolver::smoothTile(GIMG<float>& input, GIMG<float>& output, GIMG<float>& guideTile, float lambda,
                          float alpha, bool logGuide, int maxIterations) {
  clampUnit(input);
  clampUnit(output);
  clampUnit(guideTile);
  const int w = input.roiWidth, h = input.roiHeight;
  resize(w, h);
  if (maxIterations <= 0) return 0;
  if (logGuide) {
    const IppiSize z = guideTile.roiSize();
    zv::checkIpp(ippiMulC_32f_C1IR(0.8f, guideTile.data, guideTile.step, z));
    zv::checkIpp(ippiAddC_32f_C1IR(0.1f, guideTile.data, guideTile.step, z));
    zv::checkIpp(ippiLn_32f_C1IR(guideTile.data, guideTile.step, z));
  }
  for (int r = 0; r < h; ++r) {
    const float* in = input.row(r);
    const float* out = output.row(r);
    const float* g = guideTile.row(r);
    double* b = rhs + std::ptrdiff_t(r) * w;
    double* x = solution + std::ptrdiff_t(r) * w;
    double* l = guide + std::ptrdiff_t(r) * w;
    for (int c = 0; c < w; ++c) {
      b[c] = in[c];
      x[c] = out[c];
      l[c] = g[c];
    }
  }
  solve(rhs, solution, w, h, double(lambda), double(alpha), guide, maxIterations);
  for (int r = 0; r < h; ++r) {
    float* out = output.row(r);
    const double* x = solution + std::ptrdiff_t(r) * w;
    for (int c = 0; c < w; ++c) out[c] = float(x[c]);
  }
  clampUnit(output);
  return 1;
}

int WlsSolver::solve(const double* b, double* x, int w, int h, double lambda, double alpha, const double* g,
                     int maxIterations) {
  const int count = w * h;
  const int k = int(alpha);  // truncated toward zero: the exponent is an integer power
  double* wx = work;
  double* wy = work + count;
  double* diag = work + 2 * std::ptrdiff_t(count);
  for (int i = 0; i < count; ++i) wx[i] = wy[i] = 0.0;
  for (int r = 0; r + 1 < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int i = r * w + c;
      wy[i] = -lambda / (integerPower(std::fabs(g[i + w] - g[i]), k) + epsilon);
    }
  for (int r = 0; r < h; ++r)
    for (int c = 0; c + 1 < w; ++c) {
      const int i = r * w + c;
      wx[i] = -lambda / (integerPower(std::fabs(g[i + 1] - g[i]), k) + epsilon);
    }
  for (int i = 0; i < count; ++i) {
    double d = 1.0 - wx[i] - wy[i];
    if (i >= 1) d -= wx[i - 1];
    if (i >= w) d -= wy[i - w];
    diag[i] = d;
  }
  int next = 1;  // one-based index of the next entry
  for (int i = 0; i < count; ++i) {
    rowStart[i] = next;
    values[next - 1] = diag[i];
    columns[next - 1] = i + 1;
    ++next;
    if (i + 1 < count) {
      values[next - 1] = wx[i];
      columns[next - 1] = i + 2;
      ++next;
    }
    if (i + w < count) {
      values[next - 1] = wy[i];
      columns[next - 1] = i + w + 1;
      ++next;
    }
  }
  rowStart[count] = next;
  solveCgJacobi(count, values, rowStart, columns, b, x, work, maxIterations, kTolerance);
  return 1;
}

int WlsSolver::solveCgJacobi(int count, const double* a, const int* ia, const int* ja, const double* b, double* x,
                             double* tmp, int maxIterations, double tolerance) {
  return solveCG(count, a, ia, ja, b, x, tmp, maxIterations, tolerance);
}
