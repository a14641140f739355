// The masking engine with its library settings (guarded work images): halving a
// 24-megapixel 8-bit plane (the green samples of a mirrored photograph) with and without
// the Gaussian, at 1 and 8 threads, in megabytes of source read per second.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "zvenhlib/scale2x/dnsample_2x.h"
#include "zvutils/base_revision.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// The green samples of the mirrored photograph, rows without padding.
const std::vector<std::uint8_t>& bigPlane() {
  static const std::vector<std::uint8_t> plane = [] {
    const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(kWidth, kHeight);
    std::vector<std::uint8_t> g(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < g.size(); ++i) g[i] = rgb[3 * i + 1];
    return g;
  }();
  return plane;
}

void BM_DnsampleZV2X(benchmark::State& state) {
  const bool filter = state.range(0) != 0;
  omp_set_num_threads(int(state.range(1)));
  zv::setImgAllocDefault(zv::ImgAlloc::Guarded);
  std::vector<std::uint8_t> source = bigPlane();
  GIMG<unsigned char> src(kWidth, kHeight, source.data(), kWidth);
  GIMG<unsigned char> dst(kWidth / 2, kHeight / 2);
  for (auto _ : state) {
    CDnsampleZV2X(src, dst, filter);
    benchmark::DoNotOptimize(dst.data[0]);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_DnsampleZV2X)
    ->ArgNames({"filter", "threads"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 8})
    ->Args({1, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN()
