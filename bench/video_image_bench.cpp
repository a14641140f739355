// Throughput of the video image library's colour transforms on one 3840 x 2160 frame,
// in megapixels per second, beside a plain copy of the same planes (the memory-bound
// floor the transforms are measured against). Argument: OpenMP threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <random>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "imgbuf/img_buf_colour.h"

namespace {

constexpr int kW = 3840;
constexpr int kH = 2160;

struct Threads {
  explicit Threads(int n) : previous(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~Threads() { omp_set_num_threads(previous); }
  int previous;
};

template <class T>
void fillPlanes(ImgBufP3<T>& p, float lo, float hi) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(lo, hi);
  p.resize(kW, kH);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) p.at(i, x, y) = static_cast<T>(d(rng));
}

void setRate(benchmark::State& state) {
  state.counters["Mpix/s"] =
      benchmark::Counter(double(state.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
}

void BM_CopyPlanesFloat(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  ImgBufP3<float> src, dst;
  fillPlanes(src, 0.0f, 32768.0f);
  dst.resize(kW, kH);
  src.copyTo(dst);  // first touch of the destination's pages outside the timing
  for (auto _ : state) src.copyTo(dst);
  setRate(state);
}

void BM_RgbToYCbCrFloat(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  ImgBufP3<float> p;
  fillPlanes(p, 0.0f, 32768.0f);
  for (auto _ : state) {
    p.rgbToYCbCr(0.0f, 32768.0f);
    p.yCbCrToRgb(0.0f, 32768.0f);
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(2.0 * double(state.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
}

void BM_YuvToRgbFloat(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  ImgBufP3<float> yuv;
  fillPlanes(yuv, -200.0f, 200.0f);
  ImgBuf<float, 3> rgb;
  rgb.resize(kW, kH);
  yuv.yuvToRgb(rgb, ImgRect(0, 0, kW, kH));
  for (auto _ : state) yuv.yuvToRgb(rgb, ImgRect(0, 0, kW, kH));
  setRate(state);
}

void BM_RgbToYuvFloat(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  ImgBufP3<float> planes, yuv;
  fillPlanes(planes, 0.0f, 255.0f);
  ImgBuf<float, 3> rgb;
  planes.interleaveTo(rgb);
  yuv.resize(kW, kH);
  rgbToYuvPlanes(rgb, yuv, ImgRect(0, 0, kW, kH));
  for (auto _ : state) rgbToYuvPlanes(rgb, yuv, ImgRect(0, 0, kW, kH));
  setRate(state);
}

void BM_YuvToRgb16(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  ImgBufP3<short> yuv;
  fillPlanes(yuv, -8000.0f, 20000.0f);
  ImgBuf<unsigned short, 3> rgb;
  yuv.yuvToRgb(rgb, ImgRect(0, 0, kW, kH));
  for (auto _ : state) yuv.yuvToRgb(rgb, ImgRect(0, 0, kW, kH));
  setRate(state);
}

void BM_Argb16YCbCrRoundTrip(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  std::vector<unsigned short> px(std::size_t(4) * kW * kH);
  std::mt19937 rng(5);
  for (auto& v : px) v = static_cast<unsigned short>(rng() % 32769);
  for (auto _ : state) {
    argb16RgbToYCbCrInPlace(px.data(), 8 * kW, ImgSize(kW, kH));
    argb16YCbCrToRgbInPlace(px.data(), 8 * kW, ImgSize(kW, kH));
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(2.0 * double(state.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CopyPlanesFloat)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgbToYCbCrFloat)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_YuvToRgbFloat)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgbToYuvFloat)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_YuvToRgb16)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Argb16YCbCrRoundTrip)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
