// Three-level build and full collapse of the fixed-point Laplacian pyramid over a
// 6000 x 4000 16-bit plane (a smooth pattern with noise, at the engine's plane scale),
// on 1 and 4 OpenMP threads; megapixels per second of the plane counted once per round.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <random>

#include "bench/guarded_benchmark_main.h"
#include "zvenhlib/pyramid/pyramid_lap16s.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

GIMG<short>& plane() {
  static const std::unique_ptr<GIMG<short>> p = [] {
    auto img = std::make_unique<GIMG<short>>(kWidth, kHeight);
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.f, 600.f);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        img->row(y)[x] = short(std::lround(16000.f + 9000.f * std::sin(0.003f * x) * std::cos(0.002f * y) + noise(rng)));
    return img;
  }();
  return *p;
}

void BM_BuildAndCollapse3(benchmark::State& state) {
  const int previous = omp_get_max_threads();
  omp_set_num_threads(int(state.range(0)));
  GIMG<short>& p = plane();
  for (auto _ : state) {
    PyramidLap16s pyramid(&p, 3);
    while (pyramid.collapseLevel() > 0) {
    }
    benchmark::DoNotOptimize(p.data);
  }
  omp_set_num_threads(previous);
  state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6 * state.iterations(),
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildAndCollapse3)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN()
