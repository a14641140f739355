// Gaussian kernel builders. The 7-tap table is stored, not computed, so that the
// float smoothing needs no exponentials at run time and every engine sees the same
// four-decimal taps.
#include "zvutils/kernels/gauss_kernels.h"

#include <cmath>

namespace {

// Row r: Gaussian of sd 0.5 + 0.1 r sampled at -3..3, normalised, four decimals.
constexpr float kGauss7[20][7] = {
    {0.0000f, 0.0003f, 0.1065f, 0.7866f, 0.1065f, 0.0003f, 0.0000f},  // 0.5
    {0.0000f, 0.0026f, 0.1655f, 0.6638f, 0.1655f, 0.0026f, 0.0000f},  // 0.6
    {0.0001f, 0.0096f, 0.2054f, 0.5698f, 0.2054f, 0.0096f, 0.0001f},  // 0.7
    {0.0004f, 0.0219f, 0.2283f, 0.4987f, 0.2283f, 0.0219f, 0.0004f},  // 0.8
    {0.0017f, 0.0375f, 0.2391f, 0.4433f, 0.2391f, 0.0375f, 0.0017f},  // 0.9
    {0.0044f, 0.0540f, 0.2420f, 0.3991f, 0.2420f, 0.0540f, 0.0044f},  // 1.0
    {0.0088f, 0.0695f, 0.2402f, 0.3630f, 0.2402f, 0.0695f, 0.0088f},  // 1.1
    {0.0146f, 0.0831f, 0.2356f, 0.3333f, 0.2356f, 0.0831f, 0.0146f},  // 1.2
    {0.0215f, 0.0945f, 0.2296f, 0.3087f, 0.2296f, 0.0945f, 0.0215f},  // 1.3
    {0.0290f, 0.1038f, 0.2232f, 0.2880f, 0.2232f, 0.1038f, 0.0290f},  // 1.4
    {0.0366f, 0.1113f, 0.2167f, 0.2707f, 0.2167f, 0.1113f, 0.0366f},  // 1.5
    {0.0441f, 0.1172f, 0.2106f, 0.2560f, 0.2106f, 0.1172f, 0.0441f},  // 1.6
    {0.0513f, 0.1219f, 0.2049f, 0.2436f, 0.2049f, 0.1219f, 0.0513f},  // 1.7
    {0.0581f, 0.1257f, 0.1997f, 0.2330f, 0.1997f, 0.1257f, 0.0581f},  // 1.8
    {0.0644f, 0.1287f, 0.1950f, 0.2239f, 0.1950f, 0.1287f, 0.0644f},  // 1.9
    {0.0702f, 0.1311f, 0.1907f, 0.2161f, 0.1907f, 0.1311f, 0.0702f},  // 2.0
    {0.0755f, 0.1330f, 0.1869f, 0.2093f, 0.1869f, 0.1330f, 0.0755f},  // 2.1
    {0.0803f, 0.1346f, 0.1835f, 0.2034f, 0.1835f, 0.1346f, 0.0803f},  // 2.2
    {0.0847f, 0.1358f, 0.1804f, 0.1982f, 0.1804f, 0.1358f, 0.0847f},  // 2.3
    {0.0887f, 0.1369f, 0.1776f, 0.1937f, 0.1776f, 0.1369f, 0.0887f},  // 2.4
};

// Sample exp(-0.5 x^2 / sigma^2) with sigma^2 formed in single precision and the
// rest in double, as the integer and float builders share it.
double gaussSample(int x, float sigma) {
  if (x == 0) return 1.0;  // also for sigma 0, where the quotient would be 0/0
  const float sigma2 = sigma * sigma;
  return std::exp(-0.5 * static_cast<double>(x) * x / static_cast<double>(sigma2));
}

}  // namespace

const float* gaussKernel7(float sigma) {
  // The lookup truncates: sigma 1.0 selects row 4 (sd 0.9), which callers rely on.
  const double pos = (static_cast<double>(sigma) - 0.54) * 10.0;
  int row = 0;
  if (pos >= 19.0) {
    row = 19;
  } else if (pos > 0.0) {
    row = static_cast<int>(pos);
  }
  return kGauss7[row];
}

int gaussKernelInt(int* kernel, int n, float sigma) {
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    kernel[i] = static_cast<int>(512.0 * gaussSample(i - n / 2, sigma));
    sum += kernel[i];
  }
  return sum;
}

void gaussKernelFloat(float* kernel, int n, float sigma) {
  if (n < 1) return;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    kernel[i] = static_cast<float>(gaussSample(i - n / 2, sigma));
    sum += kernel[i];
  }
  const float total = static_cast<float>(sum);
  for (int i = 0; i < n; ++i) kernel[i] /= total;
}
