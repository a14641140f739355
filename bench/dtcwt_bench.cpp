// Run time of the wavelet denoisers on the tiles their caller uses: the three-plane
// chroma denoiser on an 800 x 800 tile with 4 levels and the plane denoiser on a
// 400 x 400 tile with 2 levels, at 1 and 4 threads (the noise-reduction engine's cap).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "bench/guarded_benchmark_main.h"
#include "platform/omp/thread_count_scope.h"
#include "zvenhlib/dtcwt/dtcwt_chroma_denoise.h"
#include "zvenhlib/dtcwt/dtcwt_denoise.h"

namespace {

// Soft edges and a wave on the 0..255 scale with Gaussian noise of sigma.
void fill(GIMG<float>& p, int seed, float sigma) {
  std::mt19937 rng{static_cast<unsigned>(seed)};
  std::normal_distribution<float> noise(0.0f, sigma);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.row(y)[x] = 100.0f + 60.0f * float(((x >> 5) ^ (y >> 6)) & 1) + 20.0f * std::sin(0.03f * x + seed) +
                    noise(rng);
}

void copy(const GIMG<float>& src, GIMG<float>& dst) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) dst.row(y)[x] = src.row(y)[x];
}

void BM_ChromaDenoiseTile(benchmark::State& state) {
  const zv::ThreadCountScope threads(int(state.range(0)));
  constexpr int kTile = 800;
  GIMG<float> guide(kTile, kTile), cbSrc(kTile, kTile), crSrc(kTile, kTile), cb(kTile, kTile), cr(kTile, kTile);
  fill(guide, 1, 0.0f);
  fill(cbSrc, 2, 10.0f);
  fill(crSrc, 3, 10.0f);
  CDTDWT2dDnCbCr d;
  if (d.setup(kTile, kTile, 4, false) != 0) state.SkipWithError("set-up refused");
  denoiseC(d, guide, cbSrc, crSrc, 0.0f, 0.0f, 0.13f, 0.0f, 0.13f);  // the level filters' scratch, as on a second tile
  fill(cbSrc, 2, 10.0f);
  fill(crSrc, 3, 10.0f);
  for (auto _ : state) {
    state.PauseTiming();
    copy(cbSrc, cb);
    copy(crSrc, cr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(denoiseC(d, guide, cb, cr, 20.0f, 20.0f, 0.13f, 10.0f, 0.13f));
  }
  state.counters["MP/s"] =
      benchmark::Counter(double(kTile) * kTile * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ChromaDenoiseTile)->Arg(1)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlaneDenoiseTile(benchmark::State& state) {
  const zv::ThreadCountScope threads(int(state.range(0)));
  constexpr int kTile = 400;
  GIMG<float> src(kTile, kTile), plane(kTile, kTile);
  fill(src, 4, 10.0f);
  CDTDWT2dDenoise d;
  if (d.setup(kTile, kTile, 2) != 0) state.SkipWithError("set-up refused");
  denoise(d, plane, 0.0f, 0.0f);  // the level filters' scratch, as on a second tile
  for (auto _ : state) {
    state.PauseTiming();
    copy(src, plane);
    state.ResumeTiming();
    benchmark::DoNotOptimize(denoise(d, plane, 15.0f, 30.0f));
  }
  state.counters["MP/s"] =
      benchmark::Counter(double(kTile) * kTile * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlaneDenoiseTile)->Arg(1)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN()
