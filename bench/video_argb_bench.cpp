// zvvideo's frame conversions between its RGB frames (16-bit storage) and the engines'
// four-channel pixels, as its source callback feeds every frame an engine asks for and its
// engine modes take every output: a 720 x 576 frame, 8-bit (bytes) and 16-bit (shorts).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "tools/video/argb_pixels.h"

namespace {

constexpr int kWidth = 720, kHeight = 576;

zvvideo::RgbFrame frameOf(int depth) {
  zvvideo::RgbFrame f(kWidth, kHeight, depth);
  for (std::size_t i = 0; i < f.samples.size(); ++i) f.samples[i] = std::uint16_t((i * 2654435761u >> 7) % (f.maxValue() + 1));
  return f;
}

template <class T>
void BM_ToArgb(benchmark::State& state) {
  const zvvideo::RgbFrame f = frameOf(sizeof(T) == 1 ? 8 : 16);
  std::vector<T> pixels(std::size_t(4) * kWidth * kHeight);
  for (auto _ : state) {
    zvvideo::toArgb<T>(f, reinterpret_cast<unsigned char*>(pixels.data()), 4LL * kWidth * sizeof(T));
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ToArgb<unsigned char>)->Name("ToArgb720x576/8bit")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToArgb<short>)->Name("ToArgb720x576/16bit")->Unit(benchmark::kMicrosecond);

template <class T>
void BM_FromArgb(benchmark::State& state) {
  const zvvideo::RgbFrame f = frameOf(sizeof(T) == 1 ? 8 : 16);
  std::vector<T> pixels(std::size_t(4) * kWidth * kHeight);
  zvvideo::toArgb<T>(f, reinterpret_cast<unsigned char*>(pixels.data()), 4LL * kWidth * sizeof(T));
  for (auto _ : state) {
    zvvideo::RgbFrame out = zvvideo::fromArgb(pixels.data(), kWidth, kHeight, f.depth);
    benchmark::DoNotOptimize(out.samples.data());
  }
}
BENCHMARK(BM_FromArgb<unsigned char>)->Name("FromArgb720x576/8bit")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FromArgb<short>)->Name("FromArgb720x576/16bit")->Unit(benchmark::kMicrosecond);

}  // namespace

ZV_BENCHMARK_MAIN();
