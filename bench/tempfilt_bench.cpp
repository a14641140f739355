// Run time of the temporal filter on a window of five 720 x 576 frames (n = 2; a mirrored
// photograph panned one sample a frame, with seeded noise), keep 8, 8- and 16-bit.
// The filter turns its frames into high-pass images: every iteration filters fresh copies
// (copied outside the timing). Counter: frames a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "tempfilt/temporal_filter.h"

namespace {

constexpr int kW = 720, kH = 576, kBorder = 8, kN = 2;

template <class T>
const std::vector<ImgBufP3<T>>& window() {
  static const std::vector<ImgBufP3<T>> frames = [] {
    const int w = kW + 2 * kBorder + 2 * kN, h = kH + 2 * kBorder + 2 * kN;
    const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(w, h);
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 10.0);
    std::vector<ImgBufP3<T>> out(2 * kN + 1);
    for (int k = 0; k <= 2 * kN; ++k) {
      out[k].alloc(kW + 2 * kBorder, kH + 2 * kBorder);
      for (int p = 0; p < 3; ++p)
        for (int y = 0; y < out[k].height(); ++y)
          for (int x = 0; x < out[k].width(); ++x) {
            const double v = rgb[(std::size_t(y + k) * w + x + k) * 3 + p] + noise(rng);
            const double clamped = v < 0 ? 0 : v > 255 ? 255 : v;
            out[k].at(p, x, y) = T(sizeof(T) == 1 ? clamped : clamped * 128);
          }
    }
    return out;
  }();
  return frames;
}

template <class T>
void BM_TemporalFilter(benchmark::State& state) {
  std::vector<ImgBufP3<T>> frames(2 * kN + 1);
  ImgBufP3<T> out;
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k <= 2 * kN; ++k) window<T>()[k].copyTo(frames[k]);
    state.ResumeTiming();
    if constexpr (sizeof(T) == 1)
      sr_filt_NFrameYCbCr(frames.data(), kN, out, 15.0f, 0.2f, 8, 0);
    else
      sr_filt_NFrameYCbCr_16s(frames.data(), kN, out, 15.0f * 128.0f, 0.2f, 8, 0);
    benchmark::DoNotOptimize(out.plane[0]);
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TemporalFilter<unsigned char>)->Name("BM_TemporalFilter/8bit")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TemporalFilter<short>)->Name("BM_TemporalFilter/16bit")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
