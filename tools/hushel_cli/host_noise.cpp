// Gaussian noise for host rows: one generator walked in row-major sample order, so the
// noise does not depend on threads; the PSNR of two host images.
#include "tools/hushel_cli/host_noise.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace zvhushel {

namespace {

template <class S>
void addNoise(unsigned char* rows, std::size_t rowBytes, int width, int height, double sd, double top,
              std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, sd);
  for (int y = 0; y < height; ++y) {
    S* row = reinterpret_cast<S*>(rows + std::size_t(y) * rowBytes);
    for (int i = 0; i < 3 * width; ++i) {
      const double v = std::nearbyint(double(row[i]) + noise(rng));
      row[i] = static_cast<S>(std::clamp(v, 0.0, top));
    }
  }
}

}  // namespace

void addHostNoise(unsigned char* rows, std::size_t rowBytes, int width, int height, int bytesPerSample, double sigma,
                  std::uint32_t seed) {
  if (bytesPerSample == 2)
    addNoise<std::uint16_t>(rows, rowBytes, width, height, sigma / 255.0 * 32768.0, 32768.0, seed);
  else
    addNoise<std::uint8_t>(rows, rowBytes, width, height, sigma, 255.0, seed);
}

double psnrOf(const zvhost::HostImage& a, const zvhost::HostImage& b) {
  const double peak = a.bytesPerChannel == 2 ? 32768.0 : 255.0;
  double se = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const double d = double(a.sample(x, y, c)) - double(b.sample(x, y, c));
        se += d * d;
      }
  const double mse = se / (3.0 * a.width * a.height);
  return mse > 0 ? 10.0 * std::log10(peak * peak / mse) : 200.0;
}

}  // namespace zvhushel
