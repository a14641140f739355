// Run time of the deinterlacing drivers on five interlaced 720 x 576 frames of a pan over a
// mirrored photograph (two pixels right and one down a field): deinterlaceFramesRGB,
// deinterlaceCoreFramesRGB on whole packed RGB frames (rank errors unsmoothed, and smoothed
// as zvvideo's di-core smooths them), deinterlaceFramesARGBBlock over the
// frame in 128 x 128 blocks. Counter: frames a second (one deinterlaced frame per call
// or per sweep of blocks).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "drivers/deinterlace_drivers.h"

namespace {

constexpr int kW = 720, kH = 576, kBlock = 128;

// Frame f: field rows of parity q from the crop at field time 2f + q.
std::vector<std::vector<std::uint8_t>> interlacedRgb() {
  const std::vector<std::uint8_t> photo = zvbench::mirroredPhoto<std::uint8_t>(kW + 40, kH + 20);
  std::vector<std::vector<std::uint8_t>> frames(5, std::vector<std::uint8_t>(std::size_t(3) * kW * kH));
  for (int f = 0; f < 5; ++f)
    for (int y = 0; y < kH; ++y) {
      const int t = 2 * f + (y & 1);
      const std::uint8_t* src = &photo[(std::size_t(y + t) * (kW + 40) + 2 * t) * 3];
      std::copy_n(src, 3 * kW, &frames[f][std::size_t(y) * 3 * kW]);
    }
  return frames;
}

void setRate(benchmark::State& state) {
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

template <class Run>
void runRgb(benchmark::State& state, Run&& run) {
  const auto source = interlacedRgb();
  auto frames = source;
  for (auto _ : state) {
    state.PauseTiming();
    frames[2] = source[2];
    state.ResumeTiming();
    unsigned char* const p[5] = {frames[0].data(), frames[1].data(), frames[2].data(), frames[3].data(),
                                 frames[4].data()};
    run(p);
    benchmark::DoNotOptimize(frames[2].data());
  }
  setRate(state);
}

DeinterlaceSettings coreSettings() {
  DeinterlaceSettings s;
  s.sigma = 4.f;
  s.ownWeight = 0.2f;
  s.listSize = 2;
  s.balance = 0.65f;
  s.chromaWeight = 0.5f;
  return s;
}

void BM_NineFieldRgb(benchmark::State& state) {
  runRgb(state, [](unsigned char* const* p) {
    drivers::deinterlaceFramesRGB(p, kW, kH, {1, 1}, drivers::NineFieldSettings{0, 20.f, 0.5f, 4});
  });
}
BENCHMARK(BM_NineFieldRgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CoreRgb(benchmark::State& state) {
  runRgb(state, [](unsigned char* const* p) { drivers::deinterlaceCoreFramesRGB(p, kW, kH, {1, 1}, coreSettings()); });
}
BENCHMARK(BM_CoreRgb)->Unit(benchmark::kMillisecond)->UseRealTime();

// zvvideo's di-core defaults: the rank errors of both kinds smoothed by Gaussians of sigma 2.
void BM_CoreRgbSmoothedErrors(benchmark::State& state) {
  DeinterlaceSettings s = coreSettings();
  s.dirErrorSigma = 2.f;
  s.motionErrorSigma = 2.f;
  runRgb(state, [&s](unsigned char* const* p) { drivers::deinterlaceCoreFramesRGB(p, kW, kH, {1, 1}, s); });
}
BENCHMARK(BM_CoreRgbSmoothedErrors)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CoreArgbBlocks(benchmark::State& state) {
  const auto rgb = interlacedRgb();
  const int step = 4 * kW;
  std::vector<std::vector<std::uint8_t>> argb(5, std::vector<std::uint8_t>(std::size_t(step) * kH, 0));
  for (int f = 0; f < 5; ++f)
    for (std::size_t i = 0; i < std::size_t(kW) * kH; ++i) std::copy_n(&rgb[f][3 * i], 3, &argb[f][4 * i + 1]);
  std::vector<std::uint8_t> output(std::size_t(step) * kH);
  const unsigned char* frames[5] = {argb[0].data(), argb[1].data(), argb[2].data(), argb[3].data(), argb[4].data()};
  const int steps[5] = {step, step, step, step, step};
  const drivers::ArgbFrames view{frames, steps, output.data(), step, kW, kH};
  for (auto _ : state) {
    for (int y = 0; y < kH; y += kBlock)
      for (int x = 0; x < kW; x += kBlock)
        drivers::deinterlaceFramesARGBBlock(view, x, y, kBlock, kBlock, {1, 1}, coreSettings());
    benchmark::DoNotOptimize(output.data());
  }
  setRate(state);
}
BENCHMARK(BM_CoreArgbBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
