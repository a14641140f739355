// Run time of the oriented shrinkage rules (4 and 8 orientations) on a 1024 x 1024 plane
// and of the single-threaded filtered re-compression on a 512 x 512 tile.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "zvenhlib/orient/jpeg_shift_average_filtered.h"
#include "zvenhlib/orient/oriented_shrink.h"

namespace {

// A checkerboard of 64-pixel squares at 8000 and 14000 with noise of sigma 400. The levels lie so
// far inside the range of short that the unclamped conversion has ample room.
void noisyPlane(ImgBuf<short, 1>& img, int n) {
  img.alloc(n, n);
  std::mt19937 rng(1);
  std::normal_distribution<float> noise(0.0f, 400.0f);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) img.at(x, y) = short(8000 + 6000 * (((x >> 6) ^ (y >> 6)) & 1) + noise(rng));
}

void BM_RuleA(benchmark::State& state) {
  const int type = int(state.range(0));
  ImgBuf<short, 1> src, img;
  noisyPlane(src, 1024);
  const float sigma[2] = {1.0f, 1.0f};
  for (auto _ : state) {
    // Restores the noisy plane, so no iteration shrinks the result of the one before. This copy is
    // included in the time.
    src.copyTo(img);
    benchmark::DoNotOptimize(orientedShrink(img, sigma, 0, 250.0f, 2.0f, 1.0f, 0.1f, type));
  }
}
// The argument is passed on as the rule's type, the number of orientations.
BENCHMARK(BM_RuleA)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_RuleB(benchmark::State& state) {
  const int type = int(state.range(0));
  ImgBuf<short, 1> src, img;
  noisyPlane(src, 1024);
  const float sigma[2] = {1.0f, 1.0f};
  // Eight equal weights, declared once for both the 4- and the 8-orientation run.
  const float w[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  for (auto _ : state) {
    src.copyTo(img);
    benchmark::DoNotOptimize(orientedShrinkBlend(img, sigma, 0, 200.0f, 1.0f, 0.5f, w, 0.1f, type));
  }
}
BENCHMARK(BM_RuleB)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_RuleD(benchmark::State& state) {
  const int type = int(state.range(0));
  ImgBuf<short, 1> src, img;
  noisyPlane(src, 1024);
  // Each table holds four entries, matching the 4 passed as the last argument below.
  const float t[4] = {20, 40, 100, 200}, s[4] = {2, 2, 2, 2}, upper[4] = {1, 1, 1, 1};
  for (auto _ : state) {
    src.copyTo(img);
    benchmark::DoNotOptimize(orientedShrinkBands(img, 0, t, s, upper, 0.1f, type, 4));
  }
}
BENCHMARK(BM_RuleD)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_FilteredRecompression(benchmark::State& state) {
  const int n = 512;
  std::vector<std::uint8_t> src(std::size_t(n) * n * 3), px;
  std::mt19937 rng(2);
  std::uniform_int_distribution<int> noise(-8, 8);
  // The index counts bytes, so 96 of them make a stripe 32 pixels wide. A row of 1536 bytes holds
  // exactly 16 stripes, which keeps them vertical; a width that isn't a multiple of 64 pixels
  // would shift them from row to row. Values stay within 92..168, so no clamp is needed.
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint8_t(100 + ((i / 96) % 2) * 60 + noise(rng));
  const float thresholds[3] = {0.5f, 0.5f, 0.5f}, boosts[3] = {1, 1, 1};
  for (auto _ : state) {
    // The filter gets a writable buffer, so the source is copied afresh each time, within the
    // measured time.
    px = src;
    benchmark::DoNotOptimize(
        jpegShiftAverageFiltered(false, px.data(), 3, n * 3, n, n, 30, 1, int(state.range(0)), thresholds, boosts));
  }
}
// The argument is the grid step; the smaller step comes second and covers more offsets.
BENCHMARK(BM_FilteredRecompression)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_MAIN()
