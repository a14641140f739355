// Single-thread throughput of the per-tile kernels the engines lean on: HLS conversion
// of a 2048 x 2048 tile, Lucy-Richardson on 1024 x 1024 (9 x 9 Gaussian, 20 iterations)
// and on the deblur pass's 240 x 240 tiles (8 and 20 iterations),
// resizes of four-channel images (the 2:1 and 4:1 cases, a reduction and an enlargement,
// linear and cubic), 8-bit RGB <-> YCbCr, the multi-rate FIR's halving and doubling, and a JPEG round trip of a 1032 x 1032
// tile (one of the 64 per tile of the shift-averaging filter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/peer_ratio_reporter.h"
#include "bench/result_hash.h"
#include "platform/ijl/ijl.h"
#include "platform/ipp/ipp_colour.h"
#include "platform/ipp/ipp_geometry.h"
#include "platform/ipp/ipp_signal.h"
#include "zvutils/guarded_main.h"
#include "zvutils/ipp_status.h"

#ifdef ZV_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Side of the shared 8-bit images: 16 MiB with one channel, 48 MiB with three and 64 MiB with
// four.
constexpr int kSide = 4096;

// The generator restarts from the same seed on each call, so repeated runs of a benchmark see the
// same samples.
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
    // Both conversions work in place, so each pass starts from the previous pass's result, which
    // the round trip brings back close to the original. The step is three 4-byte floats a pixel:
    // 2048 x 12 = 24576 bytes.
    zv::checkIpp(ippiRGBToHLS_32f_C3R(img.data(), side * 12, img.data(), side * 12, {side, side}));
    zv::checkIpp(ippiHLSToRGB_32f_C3R(img.data(), side * 12, img.data(), side * 12, {side, side}));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_HlsRoundTrip2048)->Unit(benchmark::kMillisecond);

// Lucy-Richardson on a side x side tile with an n x n Gaussian (sigma (n - 1) / 5) and the
// given iterations: args (side, n, iterations).
void BM_DeconvLR(benchmark::State& state) {
  const int side = int(state.range(0)), n = int(state.range(1)), iterations = int(state.range(2));
  // 9 taps give sigma 1.6 and 5 taps give 0.8.
  const float sigma = float(n - 1) / 5.0f;
  std::vector<float> g(n), k(n * n);
  // n / 2 is the centre only for odd n. With n = 5 the weights peak at 1 for i = 2 and fall to
  // exp(-4 / 1.28), about 0.044, at the ends.
  for (int i = 0; i < n; ++i) g[i] = std::exp(-float((i - n / 2) * (i - n / 2)) / (2 * sigma * sigma));
  float sum = 0;
  // The two-dimensional kernel is the outer product of g with itself, summed as it is filled.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) sum += k[i * n + j] = g[i] * g[j];
  // Scaled to a sum of 1, so that blurring with the kernel keeps the overall brightness.
  for (float& v : k) v /= sum;
  // Samples start at 0.1, well above the 1e-4 threshold given to the state, since the method
  // divides by a blurred estimate.
  std::vector<float> src = randomFloats(size_t(side) * side, 0.1f, 1.f), dst(src.size());
  IppiDeconvLR_32f_C1R* st = nullptr;
  // The state is made once outside the loop, so only the iterations are timed. Its largest region
  // is the tile plus the kernel's overhang: 240 + 5 - 1 = 244 a side.
  zv::checkIpp(ippiDeconvLRInitAlloc_32f_C1R(&st, k.data(), n, {side + n - 1, side + n - 1}, 1e-4f));
  for (auto _ : state) {
    zv::checkIpp(ippiDeconvLR_32f_C1R(src.data(), side * 4, dst.data(), side * 4, {side, side}, iterations, st));
    benchmark::ClobberMemory();
  }
  zv::checkIpp(ippiDeconvLRFree_32f_C1R(st));
  // Counts pixel updates, so runs with different iteration numbers compare directly: a 240 x 240
  // tile with 8 iterations is 460800 a call.
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side * iterations);
}
// A large plane, and the noise-reduction engine's 240 x 240 deblur tile at sigma 0.8
// (5 taps, 8 iterations) and at sigma 2 and above (9 taps, 20 iterations).
BENCHMARK(BM_DeconvLR)->Args({1024, 9, 20})->Args({240, 5, 8})->Args({240, 9, 20})->Unit(benchmark::kMillisecond);

// A 4096 x 4096 four-channel (or three-channel) 8-bit image of random samples, made once.
const std::vector<Ipp8u>& randomImage8u(int channels) {
  // Indexed by the channel number itself, so channels may be at most 4. Each image stays until the
  // program ends, which keeps the returned reference valid.
  static std::vector<Ipp8u> images[5];
  std::vector<Ipp8u>& v = images[channels];
  // An empty vector marks an image not made yet.
  if (v.empty()) {
    v.resize(size_t(kSide) * kSide * channels);
    std::mt19937 gen(3);
    // The conversion keeps the low byte of each 32-bit draw.
    for (Ipp8u& x : v) x = Ipp8u(gen());
  }
  return v;
}

// Resize of a 4096 x 4096 four-channel image by 1 / range(0) (2 and 4: the 2:1 and 4:1
// cases) or by range(1) / 100 when range(0) is 0, with the interpolation range(2).
double resizeFactor(const benchmark::State& state) {
  // A range(0) of 4 gives 0.25 and leaves range(1) unused; 0 with 150 gives 1.5.
  return state.range(0) ? 1.0 / double(state.range(0)) : double(state.range(1)) / 100.0;
}

void BM_Resize8uC4(benchmark::State& state) {
  const std::vector<Ipp8u>& src = randomImage8u(4);
  const double f = resizeFactor(state);
  // Truncated to whole pixels: 4096 x 0.6 = 2457.6 gives 2457, while the call still receives the
  // factor 0.6.
  const int dw = int(kSide * f), dh = dw;
  std::vector<Ipp8u> dst(size_t(dw) * dh * 4);
  const auto once = [&] {
    zv::checkIpp(ippiResize_8u_C4R(src.data(), {kSide, kSide}, kSide * 4, {0, 0, kSide, kSide}, dst.data(), dw * 4, {dw, dh}, f,
                                   f, int(state.range(2))));
  };
  // One untimed call keeps first-call costs out of the figure.
  once();
  for (auto _ : state) {
    once();
    benchmark::ClobberMemory();
  }
  // The rate counts destination pixels, so an enlargement reports more items for the same source.
  state.SetItemsProcessed(state.iterations() * int64_t(dw) * dh);
}
// Shared by the zv and cv benchmarks, so both sides run the same eight cases and their names
// differ only in the suffix.
void resizeCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"down", "pct", "mode"});
  for (int mode : {IPPI_INTER_LINEAR, IPPI_INTER_CUBIC}) {
    // The percentage is 0 here because a non-zero first argument already fixes the factor.
    b->Args({2, 0, mode});
    b->Args({4, 0, mode});
    b->Args({0, 60, mode});
    b->Args({0, 150, mode});
  }
}
BENCHMARK(BM_Resize8uC4)->Name("Resize8uC4/zv")->Apply(resizeCases)->Unit(benchmark::kMillisecond);

// One-channel 8-bit 2x cubic enlargement of 4096 x 4096 (the frame output's and the 2x
// down-sampler's call).
void BM_Resize8uC1(benchmark::State& state) {
  const std::vector<Ipp8u>& src = randomImage8u(1);
  const double f = resizeFactor(state);
  const int dw = int(kSide * f), dh = dw;
  std::vector<Ipp8u> dst(size_t(dw) * dh);
  const auto once = [&] {
    zv::checkIpp(ippiResize_8u_C1R(src.data(), {kSide, kSide}, kSide, {0, 0, kSide, kSide}, dst.data(), dw, {dw, dh},
                                   f, f, int(state.range(2))));
  };
  once();
  for (auto _ : state) {
    once();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(dw) * dh);
  // Taken after the timed loop; a changed hash between two builds shows that the output changed
  // and not only the speed.
  state.counters["hash"] = zvbench::resultHash(dst);
}
void enlargeCases(benchmark::internal::Benchmark* b) {
  // Factor 2.0, so the destination is 8192 x 8192, four times the source's 16 MiB.
  b->ArgNames({"down", "pct", "mode"})->Args({0, 200, IPPI_INTER_CUBIC});
}
BENCHMARK(BM_Resize8uC1)->Name("Resize8uC1/zv")->Apply(enlargeCases)->Unit(benchmark::kMillisecond);

// The preview's resize of a 4000 x 3000 image to a quarter.
void BM_ResizeLinear8uC4(benchmark::State& state) {
  // A quarter of 4000 x 3000 is exactly 1000 x 750, so no rounding enters. The image is not
  // square, so it cannot use randomImage8u.
  const int w = 4000, h = 3000, dw = 1000, dh = 750;
  std::vector<Ipp8u> src(size_t(w) * h * 4), dst(size_t(dw) * dh * 4);
  std::mt19937 gen(3);
  for (Ipp8u& v : src) v = Ipp8u(gen());
  for (auto _ : state) {
    zv::checkIpp(ippiResize_8u_C4R(src.data(), {w, h}, w * 4, {0, 0, w, h}, dst.data(), dw * 4, {dw, dh}, 0.25, 0.25,
                                   IPPI_INTER_LINEAR));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(dw) * dh);
}
BENCHMARK(BM_ResizeLinear8uC4)->Unit(benchmark::kMillisecond);

void BM_RgbToYCbCr8uC3(benchmark::State& state) {
  const std::vector<Ipp8u>& src = randomImage8u(3);
  std::vector<Ipp8u> dst(src.size());
  // Untimed first conversion, as for the resizes.
  zv::checkIpp(ippiRGBToYCbCr_8u_C3R(src.data(), kSide * 3, dst.data(), kSide * 3, {kSide, kSide}));
  for (auto _ : state) {
    zv::checkIpp(ippiRGBToYCbCr_8u_C3R(src.data(), kSide * 3, dst.data(), kSide * 3, {kSide, kSide}));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_RgbToYCbCr8uC3)->Name("RgbToYCbCr8uC3/zv")->Unit(benchmark::kMillisecond);

void BM_RgbToYCbCr8uC3P3(benchmark::State& state) {
  const std::vector<Ipp8u>& src = randomImage8u(3);
  std::vector<Ipp8u> dst(src.size());
  // The three planes lie one after another in a single buffer, 16777216 bytes apart, and each has
  // a step of kSide bytes.
  Ipp8u* planes[3] = {dst.data(), dst.data() + size_t(kSide) * kSide, dst.data() + 2 * size_t(kSide) * kSide};
  for (auto _ : state) {
    zv::checkIpp(ippiRGBToYCbCr_8u_C3P3R(src.data(), kSide * 3, planes, kSide, {kSide, kSide}));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_RgbToYCbCr8uC3P3)->Unit(benchmark::kMillisecond);

// Grey from the colour bytes of ARGB pixels (the source pointer at the first colour byte,
// as the deinterlacer's luma of its ARGB frames).
void BM_ColorToGray8uAC4(benchmark::State& state) {
  const std::vector<Ipp8u>& src = randomImage8u(4);
  std::vector<Ipp8u> dst(size_t(kSide) * kSide);
  // The weights add up to 1, so the grey value stays within 0..255.
  const Ipp32f weights[3] = {0.299f, 0.587f, 0.114f};
  // One column less than the image: starting a byte late, pixel 4095 of a row would cover bytes
  // 16381 to 16384, one past the row and, on the last row, past the buffer.
  const IppiSize roi{kSide - 1, kSide};
  for (auto _ : state) {
    zv::checkIpp(ippiColorToGray_8u_AC4C1R(src.data() + 1, kSide * 4, dst.data(), kSide, roi, weights));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_ColorToGray8uAC4)->Name("ColorToGray8uAC4/zv")->Unit(benchmark::kMillisecond);

void BM_YCbCrToRgb8uC3(benchmark::State& state) {
  // Random bytes taken as YCbCr include many colours outside the RGB range, so the clamping of
  // results is exercised too.
  const std::vector<Ipp8u>& src = randomImage8u(3);
  std::vector<Ipp8u> dst(src.size());
  zv::checkIpp(ippiYCbCrToRGB_8u_C3R(src.data(), kSide * 3, dst.data(), kSide * 3, {kSide, kSide}));
  for (auto _ : state) {
    zv::checkIpp(ippiYCbCrToRGB_8u_C3R(src.data(), kSide * 3, dst.data(), kSide * 3, {kSide, kSide}));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_YCbCrToRgb8uC3)->Name("YCbCrToRgb8uC3/zv")->Unit(benchmark::kMillisecond);

void BM_YCbCrToRgb8uP3C3(benchmark::State& state) {
  const std::vector<Ipp8u>& src = randomImage8u(3);
  std::vector<Ipp8u> dst(src.size());
  // The same random bytes as the interleaved case, read as three consecutive planes.
  const Ipp8u* planes[3] = {src.data(), src.data() + size_t(kSide) * kSide, src.data() + 2 * size_t(kSide) * kSide};
  for (auto _ : state) {
    zv::checkIpp(ippiYCbCrToRGB_8u_P3C3R(planes, kSide, dst.data(), kSide * 3, {kSide, kSide}));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_YCbCrToRgb8uP3C3)->Unit(benchmark::kMillisecond);

// The multi-rate FIR's halving and doubling of a 4-million-sample signal with 13 taps.
void BM_FirMultiRate(benchmark::State& state) {
  // iters counts filter steps, each taking down samples and giving up samples. Halving runs
  // 2097152 steps and doubling 4194304, so the input is 4194304 samples in both cases.
  const int up = int(state.range(0)), down = int(state.range(1)), taps = 13, iters = (1 << 22) / down;
  const std::vector<float> h = randomFloats(taps, -0.5f, 0.5f), x = randomFloats(size_t(iters) * down, -1.f, 1.f);
  std::vector<float> y(size_t(iters) * up);
  IppsFIRState_32f* st = nullptr;
  // Both phases are 0 and no initial delay line is given. The state is built once, outside the
  // timed loop.
  zv::checkIpp(ippsFIRMRInitAlloc_32f(&st, h.data(), taps, up, 0, down, 0, nullptr));
  for (auto _ : state) {
    zv::checkIpp(ippsFIR_32f(x.data(), y.data(), iters, st));
    benchmark::ClobberMemory();
  }
  zv::checkIpp(ippsFIRFree_32f(st));
  // Counts samples on the side with the higher rate: 4194304 a pass for halving, which is its
  // input, and 8388608 for doubling, which is its output.
  state.SetItemsProcessed(state.iterations() * int64_t(iters) * std::max(up, down));
}
BENCHMARK(BM_FirMultiRate)->ArgNames({"up", "down"})->Args({1, 2})->Args({2, 1})->Unit(benchmark::kMillisecond);

#ifdef ZV_BENCH_WITH_OPENCV
void BM_OpenCvResize8uC4(benchmark::State& state) {
  // The Mat only wraps the shared image without copying it. Its constructor wants a non-const
  // pointer, but resize just reads the source.
  cv::Mat src(kSide, kSide, CV_8UC4, const_cast<Ipp8u*>(randomImage8u(4).data()));
  const double f = resizeFactor(state);
  const int dw = int(kSide * f);
  // Allocated at the final size and type, so resize writes into it without allocating in the loop.
  cv::Mat dst(dw, dw, CV_8UC4);
  const int mode = state.range(2) == IPPI_INTER_CUBIC ? cv::INTER_CUBIC : cv::INTER_LINEAR;
  // With zero factors, OpenCV derives the scale from the two sizes. For the 60 per cent case that
  // is 2457 / 4096, slightly below the 0.6 passed to the zv version.
  cv::resize(src, dst, dst.size(), 0, 0, mode);  // the first call sets up tables
  for (auto _ : state) cv::resize(src, dst, dst.size(), 0, 0, mode);
  state.SetItemsProcessed(state.iterations() * int64_t(dw) * dw);
}
BENCHMARK(BM_OpenCvResize8uC4)->Name("Resize8uC4/cv")->Apply(resizeCases)->Unit(benchmark::kMillisecond);

void BM_OpenCvResize8uC1(benchmark::State& state) {
  cv::Mat src(kSide, kSide, CV_8UC1, const_cast<Ipp8u*>(randomImage8u(1).data()));
  const int dw = int(kSide * resizeFactor(state));
  cv::Mat dst(dw, dw, CV_8UC1);
  const int mode = state.range(2) == IPPI_INTER_CUBIC ? cv::INTER_CUBIC : cv::INTER_LINEAR;
  cv::resize(src, dst, dst.size(), 0, 0, mode);
  for (auto _ : state) cv::resize(src, dst, dst.size(), 0, 0, mode);
  state.SetItemsProcessed(state.iterations() * int64_t(dw) * dw);
}
BENCHMARK(BM_OpenCvResize8uC1)->Name("Resize8uC1/cv")->Apply(enlargeCases)->Unit(benchmark::kMillisecond);

void BM_OpenCvRgbToYCrCb8uC3(benchmark::State& state) {
  cv::Mat src(kSide, kSide, CV_8UC3, const_cast<Ipp8u*>(randomImage8u(3).data()));
  cv::Mat dst(kSide, kSide, CV_8UC3);
  // OpenCV's layout puts Cr before Cb, so the result is not byte for byte comparable with the zv
  // version's.
  cv::cvtColor(src, dst, cv::COLOR_RGB2YCrCb);  // the first call sets up tables
  for (auto _ : state) cv::cvtColor(src, dst, cv::COLOR_RGB2YCrCb);
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_OpenCvRgbToYCrCb8uC3)->Name("RgbToYCbCr8uC3/cv")->Unit(benchmark::kMillisecond);

void BM_OpenCvYCrCbToRgb8uC3(benchmark::State& state) {
  cv::Mat src(kSide, kSide, CV_8UC3, const_cast<Ipp8u*>(randomImage8u(3).data()));
  cv::Mat dst(kSide, kSide, CV_8UC3);
  cv::cvtColor(src, dst, cv::COLOR_YCrCb2RGB);
  for (auto _ : state) cv::cvtColor(src, dst, cv::COLOR_YCrCb2RGB);
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_OpenCvYCrCbToRgb8uC3)->Name("YCbCrToRgb8uC3/cv")->Unit(benchmark::kMillisecond);
#endif

void BM_JpegRoundTrip1032(benchmark::State& state) {
  // 1032 is 129 blocks of 8 but not a multiple of the 16-pixel wide units of 4:2:2, so the last
  // unit of each row is only partly covered.
  const int side = 1032, rowBytes = side * 3;
  std::vector<Ipp8u> px(size_t(rowBytes) * side);
  // A ramp that wraps at 256 plus a fine texture of 0 to 15, with x counting bytes and not pixels.
  // For y = 0, x = 100 gives 42 + 4 = 46, and x = 700 gives 300 + 12 = 312, stored as 56.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < rowBytes; ++x) px[size_t(y) * rowBytes + x] = Ipp8u((x * 3 + y * 5) / 7 + ((x ^ y) & 15));
  // Room for 3219968 bytes, a little more than the 3195072 of raw pixels.
  std::vector<uint8_t> stream(size_t(rowBytes) * (side + 8) + 128);
  for (auto _ : state) {
    JPEG_CORE_PROPERTIES p;
    zv::checkIpp(ijlInit(&p));
    p.DIBBytes = px.data();
    p.DIBWidth = p.JPGWidth = side;
    p.DIBHeight = p.JPGHeight = side;
    p.JPGBytes = stream.data();
    // Before writing, this is the space available in the stream buffer.
    p.JPGSizeBytes = int64_t(stream.size());
    p.JPGColor = IJL_YCBCR;
    p.JPGSubsampling = IJL_422;
    p.jquality = 80;
    zv::checkIpp(ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE));
    zv::checkIpp(ijlFree(&p));
    // The structure starts afresh for decoding, so the stream pointer and size have to be set
    // again.
    zv::checkIpp(ijlInit(&p));
    p.JPGBytes = stream.data();
    // The whole buffer's size, not the length written; the decoder finds the end of the image from
    // the stream's own markers.
    p.JPGSizeBytes = int64_t(stream.size());
    // Reads the header first; the output buffer and its size are set between this and the full
    // decode.
    zv::checkIpp(ijlRead(&p, IJL_JBUFF_READPARAMS));
    p.DIBBytes = px.data();
    p.DIBWidth = side;
    p.DIBHeight = side;
    // Decodes over the source pixels, so the next pass compresses the output of this one.
    zv::checkIpp(ijlRead(&p, IJL_JBUFF_READWHOLEIMAGE));
    zv::checkIpp(ijlFree(&p));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_JpegRoundTrip1032)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of using ZV_BENCHMARK_MAIN because the benchmarks go through
// runWithPeerRatios, for the pairs named /zv and /cv. The guard around it is the same, but it gets
// a fixed program name, not argv[0].
int main(int argc, char** argv) {
  return zv::runGuardedMain("zvbench_ipp_colour_signal", [&] { return zvbench::runWithPeerRatios(argc, argv); });
}
