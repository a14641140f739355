// Gaussian kernel and mask builders. The 16-bit taps are formed in double precision;
// the two square tables in single precision, as the engines that read them expect.
#include "zvutils/filter_kernels.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "zvutils/engine_errors.h"

namespace {

// Side length whose square still fits the allocators' int length; else 108.
int tableLength(int n) {
  if (n <= 0 || std::int64_t(n) * n > std::numeric_limits<int>::max()) throw ERR_SCRATCH_ALLOC;
  return n * n;
}

// exp(-0.5 ((i - m)^2 + (j - m)^2) / variance) in single precision.
inline float maskWeight(int i, int j, float m, float variance) {
  const float di = float(i) - m, dj = float(j) - m;
  return std::exp((dj * dj + di * di) * -0.5f / variance);
}

}  // namespace

int gaussKernel16s(short* taps, int n, float sigma, int scale) {
  int sum = 0;
  const double sigma2 = double(sigma * sigma);
  for (int i = 0; i < n; ++i) {
    const int a = i - n / 2;
    const double w = a == 0 ? 1.0 : std::exp(-0.5 * double(a) * a / sigma2);
    double v = std::trunc(w * scale);
    // Taps beyond the 16-bit range saturate rather than wrap.
    if (v > std::numeric_limits<short>::max()) v = std::numeric_limits<short>::max();
    if (v < std::numeric_limits<short>::min()) v = std::numeric_limits<short>::min();
    taps[i] = short(v);
    sum += taps[i];
  }
  return sum;
}

unsigned char* gaussMask8u(float variance, int n) {
  const int len = tableLength(n);
  unsigned char* mask = ippsMalloc_8u(len);
  if (!mask) throw ERR_SCRATCH_ALLOC;
  const float m = float(n) * 0.5f - 0.5f;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      mask[std::size_t(j) * n + i] = (unsigned char)(int)(maskWeight(i, j, m, variance) * 255.0f);
  return mask;
}

int* gaussDeficitTable32s(float variance, int n, int scale) {
  const int len = tableLength(n);
  int* table = ippsMalloc_32s(len);
  if (!table) throw ERR_SCRATCH_ALLOC;
  const float m = float(n) * 0.5f - 0.5f;
  const float s = float(scale);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      table[std::size_t(j) * n + i] = int((maskWeight(i, j, m, variance) - 1.0f) * s);
  return table;
}
