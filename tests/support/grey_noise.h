// Grey noise on interleaved 8-bit RGB rows: one Gaussian draw of sigma levels per pixel,
// added to its three samples alike (noise in brightness only, the luma carries it in
// full), rounded to nearest and clamped to 0..255; the same seed gives the same noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>

namespace zvtest {

inline void addGreyNoise(unsigned char* rows, std::size_t rowBytes, int width, int height, double sigma,
                         unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, sigma);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = rows + std::size_t(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const double d = noise(rng);
      for (int c = 0; c < 3; ++c)
        row[3 * x + c] = static_cast<unsigned char>(std::clamp(std::lround(row[3 * x + c] + d), 0L, 255L));
    }
  }
}

}  // namespace zvtest
