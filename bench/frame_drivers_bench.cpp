// Run time of the per-frame drivers on a mirrored photograph: sharpenRgb and
// sharpenInterleavedYCbCr8u on 1920 x 1080 frames (luma sharpening, chroma blur and the
// guided chroma correction on), and upscale2xInPlaceRGB enlarging a 960 x 540 quarter into
// a 1920 x 1080 frame, without and with sharpening. Counter: frame megapixels a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "drivers/sharpen_drivers.h"
#include "drivers/upscale_2x_drivers.h"

namespace {

constexpr int kW = 1920, kH = 1080;

const std::vector<std::uint8_t>& photo() {
  static const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(kW, kH);
  return rgb;
}

drivers::SharpenSettings sharpening() {
  drivers::SharpenSettings s;
  s.amount = 2.0;
  s.epsilon = 0.01;
  s.sigmaX = s.sigmaY = 1.5;
  s.edgeGain = 2.0;
  s.chromaBlurSigmaX = s.chromaBlurSigmaY = 1.0;
  s.guideSigmaX = s.guideSigmaY = 1.5;
  s.guideWeight = 0.02;
  return s;
}

void setRate(benchmark::State& state) {
  state.counters["Mpix/s"] = benchmark::Counter(double(state.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
}

void BM_SharpenRgb(benchmark::State& state) {
  std::vector<std::uint8_t> frame = photo();
  for (auto _ : state) {
    state.PauseTiming();
    frame = photo();
    state.ResumeTiming();
    drivers::sharpenRgb(0, frame.data(), 3 * kW, kW, kH, sharpening());
    benchmark::DoNotOptimize(frame.data());
  }
  setRate(state);
}
BENCHMARK(BM_SharpenRgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SharpenInterleavedYCbCr8u(benchmark::State& state) {
  std::vector<std::uint8_t> frame = photo();
  for (auto _ : state) {
    state.PauseTiming();
    frame = photo();
    state.ResumeTiming();
    drivers::sharpenInterleavedYCbCr8u(frame.data(), 3, 3 * kW, kW, kH, sharpening());
    benchmark::DoNotOptimize(frame.data());
  }
  setRate(state);
}
BENCHMARK(BM_SharpenInterleavedYCbCr8u)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Upscale2xInPlaceRGB(benchmark::State& state) {
  const float sigmas[4] = {0.f, 6.f, 6.f, 6.f}, own[4] = {0.2f, 0.2f, 0.2f, 0.2f};
  const drivers::Upscale2xSettings s{sigmas, own, float(state.range(0)) / 100.f, 1.0f, 2.0f, 1, 0};
  std::vector<std::uint8_t> frame(std::size_t(kW) * kH * 3);
  for (auto _ : state) {
    state.PauseTiming();
    // The quarter: the photograph's top-left 960 x 540 pixels.
    for (int y = 0; y < kH / 2; ++y)
      std::copy_n(photo().data() + std::size_t(y) * kW * 3, kW / 2 * 3, frame.data() + std::size_t(y) * kW * 3);
    state.ResumeTiming();
    drivers::upscale2xInPlaceRGB(frame.data(), kW, kH, s);
    benchmark::DoNotOptimize(frame.data());
  }
  setRate(state);
}
BENCHMARK(BM_Upscale2xInPlaceRGB)->ArgName("amount_x100")->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
