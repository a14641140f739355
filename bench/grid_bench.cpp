// Bilateral grid throughput: smoothPlaneBilateral over a 6000 x 4000 16-bit plane (a smooth
// pattern with noise, chroma-like values) and BilateralGrid::filter on one 400 x 400 tile, on
// 1 and 4 OpenMP threads, in pixels per second. With OpenCV installed, its brute-force
// bilateral filter of the same deviations runs on a 1024 x 1024 crop, and the counter `mad`
// gives the mean absolute difference of the two results (16-bit plane units).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "bench/guarded_benchmark_main.h"
#include "zvenhlib/grid/bilateral_grid.h"
#include "zvenhlib/grid/smooth_plane_bilateral.h"

#ifdef ZV_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr float kAmount = 0.08f, kSpacing = 8.0f;

void fillPattern(GIMG<short>& img) {
  std::mt19937 rng(5);
  std::normal_distribution<float> noise(0.f, 1280.f);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.row(y)[x] = short(std::lround(6000.f * std::sin(0.003f * x) * std::cos(0.002f * y) + noise(rng)));
}

const GIMG<short>& pattern() {
  static const std::unique_ptr<GIMG<short>> p = [] {
    auto img = std::make_unique<GIMG<short>>(kWidth, kHeight);
    fillPattern(*img);
    return img;
  }();
  return *p;
}

struct Threads {
  explicit Threads(int n) : previous(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~Threads() { omp_set_num_threads(previous); }
  int previous;
};

void copyPlane(const GIMG<short>& src, GIMG<short>& dst) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) dst.row(y)[x] = src.row(y)[x];
}

void BM_SmoothPlaneBilateral(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  GIMG<short> plane(kWidth, kHeight);
  for (auto _ : state) {
    state.PauseTiming();
    copyPlane(pattern(), plane);
    state.ResumeTiming();
    smoothPlaneBilateral(&plane, kAmount, kSpacing);
    benchmark::DoNotOptimize(plane.data);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_SmoothPlaneBilateral)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BilateralGridTile(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  const int side = 400;
  GIMG<float> tile(side, side);
  BilateralGrid grid;
  grid.setup(side, side, 0.0f, 1.0f, int(kSpacing), kAmount, 0);
  for (auto _ : state) {
    state.PauseTiming();
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) tile.row(y)[x] = 0.5f + float(pattern().row(y)[x]) / 32768.0f;
    state.ResumeTiming();
    grid.filter(tile, tile, 0.0f);
    benchmark::DoNotOptimize(tile.data);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_BilateralGridTile)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

#ifdef ZV_BENCH_WITH_OPENCV
// OpenCV's brute-force filter with spatial deviation `spacing` pixels and value deviation
// `amount` of full scale, beside the grid on the same crop.
void CV_BilateralFilter(benchmark::State& state) {
  const int side = 1024;
  cv::Mat src(side, side, CV_32F), dst;
  GIMG<short> crop(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      crop.row(y)[x] = pattern().row(y)[x];
      src.at<float>(y, x) = float(crop.row(y)[x]);
    }
  for (auto _ : state) cv::bilateralFilter(src, dst, -1, kAmount * 32767.0f, kSpacing);
  smoothPlaneBilateral(&crop, kAmount, kSpacing);
  double mad = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) mad += std::fabs(dst.at<float>(y, x) - float(crop.row(y)[x]));
  state.counters["mad"] = mad / (double(side) * side);
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(CV_BilateralFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

ZV_BENCHMARK_MAIN()
