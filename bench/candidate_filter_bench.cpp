// Run time of the multi-frame candidate filter on 720 x 576 frames (a mirrored photograph
// panned one sample a frame, with seeded noise of 10 levels), n = 2 and 3, both ranking
// forms, and of the whole-frame RGB driver (colour conversions included). The filter
// sharpens its frames' luma in place: every iteration filters fresh copies (copied outside
// the timing). Counter: frames a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "drivers/candidate_filter_drivers.h"
#include "tempfilt/candidate_filter.h"

namespace {

constexpr int kW = 720, kH = 576, kMaxN = 3;

// 2 kMaxN + 1 noisy RGB frames of the pan.
const std::vector<std::vector<unsigned char>>& rgbFrames() {
  static const std::vector<std::vector<unsigned char>> frames = [] {
    const int w = kW + 2 * kMaxN, h = kH + 2 * kMaxN;
    const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(w, h);
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 10.0);
    std::vector<std::vector<unsigned char>> out(2 * kMaxN + 1, std::vector<unsigned char>(std::size_t(kW) * kH * 3));
    for (int k = 0; k <= 2 * kMaxN; ++k)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          for (int c = 0; c < 3; ++c) {
            const double v = rgb[(std::size_t(y + k) * w + x + k) * 3 + c] + noise(rng);
            out[k][(std::size_t(y) * kW + x) * 3 + c] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5);
          }
    return out;
  }();
  return frames;
}

// The frames as YCbCr images (the planes' values only matter for the run time).
const std::vector<ImgBufP3<unsigned char>>& planeFrames() {
  static const std::vector<ImgBufP3<unsigned char>> frames = [] {
    std::vector<ImgBufP3<unsigned char>> out(2 * kMaxN + 1);
    for (int k = 0; k <= 2 * kMaxN; ++k) {
      out[k].alloc(kW, kH);
      for (int p = 0; p < 3; ++p)
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) out[k].at(p, x, y) = rgbFrames()[k][(std::size_t(y) * kW + x) * 3 + p];
    }
    return out;
  }();
  return frames;
}

CandidateFilterSettings settings() {
  CandidateFilterSettings s;
  s.sigma = 15.0f;
  s.amount = 1.2f;
  s.ownWeight = 0.2f;
  s.chroma = 0.5f;
  s.keep[0] = 2;
  s.keep[1] = 6;
  s.balance = 0.7f;
  s.errSigma[0] = s.errSigma[1] = 1.5f;
  return s;
}

void BM_CandidateFilter(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool blurred = state.range(1) != 0;
  std::vector<ImgBufP3<unsigned char>> frames(2 * n + 1);
  ImgBufP3<unsigned char> out;
  const CandidateFilterSettings s = settings();
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k <= 2 * n; ++k) planeFrames()[k].copyTo(frames[k]);
    state.ResumeTiming();
    if (blurred)
      candidateFilterP3Blur(frames.data(), n, out, s);
    else
      candidateFilterP3(frames.data(), n, out, s);
    benchmark::DoNotOptimize(out.plane[0]);
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CandidateFilter)
    ->ArgNames({"n", "blurred"})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FilterFramesRGB(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<std::vector<unsigned char>> frames(2 * n + 1);
  std::vector<unsigned char*> pointers(2 * n + 1);
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k <= 2 * n; ++k) {
      frames[k] = rgbFrames()[k];
      pointers[k] = frames[k].data();
    }
    state.ResumeTiming();
    drivers::filterFramesRGB(pointers.data(), n, kW, kH, settings());
    benchmark::DoNotOptimize(frames[n].data());
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterFramesRGB)->ArgName("n")->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
