// Throughput of the further image operations of the engine base on large planes.
#include <benchmark/benchmark.h>

#include <vector>

#include "zvutils/drawing.h"
#include "zvutils/img_filters.h"
#include "zvutils/separable_border_filter.h"

namespace {

void fillRamp(IMG<float, 1>& img) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) img.row(y)[x] = float((x * 7 + y * 13) % 101) / 100.0f;
}

void BM_FilterSepBorder32f(benchmark::State& state) {
  const int n = 2048, mode = int(state.range(0));
  GIMG<float> src(n, n), dst(n, n);
  fillRamp(src);
  const float k[7] = {0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f};
  for (auto _ : state) {
    benchmark::DoNotOptimize(filterSepBorder32f(src.data, src.step, dst.data, dst.step, {n, n}, k, 7,
                                                k, 7, mode, 0.0f));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_FilterSepBorder32f)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_GaussSmooth(benchmark::State& state) {
  const int n = 2048;
  GIMG<float> img(n, n);
  fillRamp(img);
  const float sigma = float(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(gaussSmooth(img, sigma, sigma));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_GaussSmooth)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ToggleContrast(benchmark::State& state) {
  const int n = 1024;
  GIMG<float> img(n, n);
  for (auto _ : state) {
    state.PauseTiming();
    fillRamp(img);
    state.ResumeTiming();
    benchmark::DoNotOptimize(toggleContrast(img, int(state.range(0))));
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_ToggleContrast)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_DrawThickLine(benchmark::State& state) {
  const int n = 2048;
  std::vector<unsigned char> plane(std::size_t(n) * n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        drawThickLine8u(plane.data(), n, n, n, -100, 5, n + 100, n - 5, int(state.range(0)), 255));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawThickLine)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
