// Run time of the noise estimate on a 2048 x 2048 crop of a larger image and of the
// shift-averaged JPEG filter on tiles with 64, 16 and 4 grid offsets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "zvenhlib/hu3/noise_estimate.h"
#include "zvenhlib/jpeg/jpeg_shift_average.h"
#include "zvutils/host_formats.h"

namespace {

// A checkerboard of 32-pixel squares at levels 80 and 140, with each further channel 10 higher,
// plus noise of sigma 6. Pixel (32, 0) gives 1 ^ 0 = 1, so its red is about 140. The seed is
// fixed, so equal sizes give equal images.
std::vector<std::uint8_t> texturedRgb(int w, int h) {
  std::vector<std::uint8_t> px(std::size_t(w) * h * 3);
  std::mt19937 rng(1);
  std::normal_distribution<float> noise(0.0f, 6.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const float v = 80.0f + 60.0f * float(((x >> 5) ^ (y >> 5)) & 1) + 10.0f * c + noise(rng);
        // Clamped before the cast, because converting an out-of-range float to an 8-bit integer is
        // undefined.
        px[(std::size_t(y) * w + x) * 3 + c] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  return px;
}

void BM_NoiseEstimate(benchmark::State& state) {
  const int w = 3000, h = 2400;
  const std::vector<std::uint8_t> px = texturedRgb(w, h);
  float out[6];
  for (auto _ : state) benchmark::DoNotOptimize(estimateHu3Noise(px.data(), PS_RGB8, w * 3, w, h, out));
}
BENCHMARK(BM_NoiseEstimate)->Unit(benchmark::kMillisecond);

void BM_JpegShiftAverage(benchmark::State& state) {
  const int size = int(state.range(0));
  const int step = int(state.range(1));
  const std::vector<std::uint8_t> src = texturedRgb(size, size);
  std::vector<std::uint8_t> px;
  for (auto _ : state) {
    // Each iteration starts from the unfiltered pixels again. The copy is part of the measured
    // time, but after the first pass it reuses the buffer.
    px = src;
    benchmark::DoNotOptimize(jpegShiftAverage(0, px.data(), 3, size * 3, size, size, 40, 1, step));
  }
}
// Arguments are tile side and grid step. A step s gives (8 / s) squared offsets: 64, 16 and 4 for
// steps 1, 2 and 4.
BENCHMARK(BM_JpegShiftAverage)->Args({1024, 1})->Args({1024, 2})->Args({512, 4})->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_MAIN()
