// Single-thread throughput of the per-tile kernels the engines lean on: HLS conversion
// of a 2048 x 2048 tile, Lucy-Richardson on 1024 x 1024 (9 x 9 Gaussian, 20 iterations)
// and on the deblur pass's 240 x 240 tiles (8 and 20 iterations),
// the preview resize of a four-channel image, and a JPEG round trip of a 1032 x 1032
// tile (one of the 64 per tile of the shift-averaging filter).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "platform/ijl/ijl.h"
#include "platform/ipp/ipp_colour.h"
#include "platform/ipp/ipp_geometry.h"
#include "platform/ipp/ipp_signal.h"

namespace {

std::vector<float> randomFloats(size_t n, float lo, float hi) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> u(lo, hi);
  std::vector<float> v(n);
  for (float& x : v) x = u(gen);
  return v;
}

void BM_HlsRoundTrip2048(benchmark::State& state) {
  const int side = 2048;
  std::vector<float> img = randomFloats(size_t(side) * side * 3, 0.f, 1.f);
  for (auto _ : state) {
    ippiRGBToHLS_32f_C3R(img.data(), side * 12, img.data(), side * 12, {side, side});
    ippiHLSToRGB_32f_C3R(img.data(), side * 12, img.data(), side * 12, {side, side});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_HlsRoundTrip2048)->Unit(benchmark::kMillisecond);

// Lucy-Richardson on a side x side tile with an n x n Gaussian (sigma (n - 1) / 5) and the
// given iterations: args (side, n, iterations).
void BM_DeconvLR(benchmark::State& state) {
  const int side = int(state.range(0)), n = int(state.range(1)), iterations = int(state.range(2));
  const float sigma = float(n - 1) / 5.0f;
  std::vector<float> g(n), k(n * n);
  for (int i = 0; i < n; ++i) g[i] = std::exp(-float((i - n / 2) * (i - n / 2)) / (2 * sigma * sigma));
  float sum = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) sum += k[i * n + j] = g[i] * g[j];
  for (float& v : k) v /= sum;
  std::vector<float> src = randomFloats(size_t(side) * side, 0.1f, 1.f), dst(src.size());
  IppiDeconvLR_32f_C1R* st = nullptr;
  ippiDeconvLRInitAlloc_32f_C1R(&st, k.data(), n, {side + n - 1, side + n - 1}, 1e-4f);
  for (auto _ : state) {
    ippiDeconvLR_32f_C1R(src.data(), side * 4, dst.data(), side * 4, {side, side}, iterations, st);
    benchmark::ClobberMemory();
  }
  ippiDeconvLRFree_32f_C1R(st);
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side * iterations);
}
// A large plane, and the noise-reduction engine's 240 x 240 deblur tile at sigma 0.8
// (5 taps, 8 iterations) and at sigma 2 and above (9 taps, 20 iterations).
BENCHMARK(BM_DeconvLR)->Args({1024, 9, 20})->Args({240, 5, 8})->Args({240, 9, 20})->Unit(benchmark::kMillisecond);

void BM_ResizeLinear8uC4(benchmark::State& state) {
  const int w = 4000, h = 3000, dw = 1000, dh = 750;
  std::vector<Ipp8u> src(size_t(w) * h * 4), dst(size_t(dw) * dh * 4);
  std::mt19937 gen(3);
  for (Ipp8u& v : src) v = Ipp8u(gen());
  for (auto _ : state) {
    ippiResize_8u_C4R(src.data(), {w, h}, w * 4, {0, 0, w, h}, dst.data(), dw * 4, {dw, dh}, 0.25, 0.25,
                      IPPI_INTER_LINEAR);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(dw) * dh);
}
BENCHMARK(BM_ResizeLinear8uC4)->Unit(benchmark::kMillisecond);

void BM_JpegRoundTrip1032(benchmark::State& state) {
  const int side = 1032, rowBytes = side * 3;
  std::vector<Ipp8u> px(size_t(rowBytes) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < rowBytes; ++x) px[size_t(y) * rowBytes + x] = Ipp8u((x * 3 + y * 5) / 7 + ((x ^ y) & 15));
  std::vector<uint8_t> stream(size_t(rowBytes) * (side + 8) + 128);
  for (auto _ : state) {
    JPEG_CORE_PROPERTIES p;
    ijlInit(&p);
    p.DIBBytes = px.data();
    p.DIBWidth = p.JPGWidth = side;
    p.DIBHeight = p.JPGHeight = side;
    p.JPGBytes = stream.data();
    p.JPGSizeBytes = int64_t(stream.size());
    p.JPGColor = IJL_YCBCR;
    p.JPGSubsampling = IJL_422;
    p.jquality = 80;
    ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE);
    ijlFree(&p);
    ijlInit(&p);
    p.JPGBytes = stream.data();
    p.JPGSizeBytes = int64_t(stream.size());
    ijlRead(&p, IJL_JBUFF_READPARAMS);
    p.DIBBytes = px.data();
    p.DIBWidth = side;
    p.DIBHeight = side;
    ijlRead(&p, IJL_JBUFF_READWHOLEIMAGE);
    ijlFree(&p);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_JpegRoundTrip1032)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_MAIN()
