// Run time of the temporal filters' noise measure (the video driver's NoiseMeter, every frame
// read with the one before) on 1920 x 1080 frames of a mirrored photograph with seeded
// Gaussian noise of 10, two frames taken in turn, at 1 thread and at all of them. Counter:
// a hash of the readings, equal where a speed-up keeps them.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "bench/result_hash.h"
#include "tools/video/clip_noise.h"

namespace {

constexpr int kW = 1920, kH = 1080;

const std::vector<zvvideo::RgbFrame>& frames() {
  static const std::vector<zvvideo::RgbFrame> out = [] {
    const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(kW + 2, kH + 1);
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 10.0);
    std::vector<zvvideo::RgbFrame> two;
    for (int k = 0; k < 2; ++k) {
      zvvideo::RgbFrame f(kW, kH, 8);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          for (int c = 0; c < 3; ++c) {
            const double v = rgb[(std::size_t(y + k) * (kW + 2) + x + 2 * k) * 3 + c] + noise(rng);
            f.at(x, y, c) = std::uint16_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5);
          }
      two.push_back(std::move(f));
    }
    return two;
  }();
  return out;
}

void BM_NoiseMeter(benchmark::State& state) {
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
  omp_set_num_threads(threads);
  // The readings of four frames, each with the one before, outside the timing.
  std::vector<std::int64_t> readings;
  {
    zvvideo::NoiseMeter first;
    for (int k = 0; k < 4; ++k) {
      const zvvideo::FrameNoise n = first.measure(frames()[std::size_t(k % 2)]);
      for (const auto* sigmas : {&n.alone, &n.sigma})
        for (const auto& plane : *sigmas)
          for (const double s : plane) readings.push_back(std::int64_t(s * 1000.0));
    }
  }
  zvvideo::NoiseMeter meter;
  int k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(meter.measure(frames()[std::size_t(k++ % 2)]));
  state.counters["threads"] = threads;
  state.counters["hash"] = zvbench::resultHash(readings);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NoiseMeter)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
