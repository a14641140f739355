// Run time of the single-frame 2x upscaling of a 960 x 540 frame (the astronaut mirrored,
// its RGB samples taken as three planes, x 128 in 16 bits) into four 960 x 540 phases,
// 8- and 16-bit, every phase but (0, 0) refined; output megapixels per second. OpenCV's
// Lanczos resize of the same three planes to 1920 x 1080 runs beside them when it is
// installed. The three-plane 2x core runs on seven 360 x 288 frames (frames per second), the
// one-plane tile core on seven 204 x 204 blocks (microseconds per block).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "sr/core_p3.h"
#include "sr/seven_frame_2x.h"
#include "sr/single_frame_2x.h"
#include "sr/tile_core.h"

#ifdef ZV_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kW = 960, kH = 540;

template <class T>
const ImgBufP3<T>& frame() {
  static const ImgBufP3<T> f = [] {
    const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(kW, kH);
    const int scale = sizeof(T) == 1 ? 1 : 128;
    ImgBufP3<T> out;
    out.resize(kW, kH);
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          out.at(k, x, y) = T(rgb[(std::size_t(y) * kW + x) * 3 + k] * scale);
    return out;
  }();
  return f;
}

void setRate(benchmark::State& state) {
  state.counters["Mpix/s"] =
      benchmark::Counter(double(state.iterations()) * 4.0 * kW * kH / 1e6, benchmark::Counter::kIsRate);
}

template <class T>
void BM_SingleFrame2x(benchmark::State& state) {
  const ImgBufP3<T>& src = frame<T>();
  ImgBufP3<T> out[4];
  for (auto& o : out) o.resize(src.size);
  const float scale = sizeof(T) == 1 ? 1.f : 128.f;
  const float sigmas[4] = {0.f, 6.f * scale, 6.f * scale, 6.f * scale}, own[4] = {0.2f, 0.2f, 0.2f, 0.2f};
  for (auto _ : state) {
    if constexpr (sizeof(T) == 1)
      upscale2xSingleFrame8u(src, out[0], out[1], out[2], out[3], sigmas, own, 1);
    else
      upscale2xSingleFrame16s(src, out[0], out[1], out[2], out[3], sigmas, own, 1);
    benchmark::DoNotOptimize(out[3].plane[0]);
  }
  setRate(state);
}
BENCHMARK_TEMPLATE(BM_SingleFrame2x, unsigned char)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SingleFrame2x, short)->Unit(benchmark::kMillisecond);

// The three-plane 2x core on seven 360 x 288 frames of a pan (one pixel a frame) to the four
// phases of a 720 x 576 frame; frames per second. The frames are copied in every
// iteration (the core sharpens them in place) outside the timing.
void BM_CoreP3(benchmark::State& state) {
  constexpr int w = 360, h = 288;
  const ImgBufP3<unsigned char>& big = frame<unsigned char>();
  ImgBufP3<unsigned char> pan[7], frames[7], out[4];
  for (int t = 0; t < 7; ++t) {
    pan[t].resize(w, h);
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pan[t].at(k, x, y) = big.at(k, x + 100 + t, y + 100 + t);
  }
  const float sigma[4] = {12, 12, 12, 12}, own[4] = {0.2f, 0.2f, 0.2f, 0.2f}, chroma[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  const float balance[4] = {0.5f, 0.5f, 0.5f, 0.5f}, rank[4] = {1.2f, 1.2f, 1.2f, 1.2f};
  const int lists[2] = {2, 4};
  for (auto _ : state) {
    state.PauseTiming();
    for (int t = 0; t < 7; ++t) pan[t].copyTo(frames[t]);
    state.ResumeTiming();
    if (state.range(0))
      upscale2xCoreP3Blur(frames, 3, out[0], out[1], out[2], out[3], sigma, 1.3f, own, chroma, lists, balance, rank,
                          rank, 0);
    else
      upscale2xCoreP3(frames, 3, out[0], out[1], out[2], out[3], sigma, 1.3f, own, chroma, lists, balance, 0);
    benchmark::DoNotOptimize(out[3].plane[0]);
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CoreP3)->ArgName("blur")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The 2x tile core on seven 204 x 204 luma blocks of a pan (one pixel a frame), the work of
// one 128 x 128 tile of the 2x frame; microseconds per block. Blocks are copied back in
// every iteration (the core sharpens them) outside the timing.
template <class T>
void BM_TileCore(benchmark::State& state) {
  constexpr int side = 204;
  const ImgBufP3<T>& big = frame<T>();
  ImgBuf<T, 1> pan[7], blocks[7], out[4];
  for (int t = 0; t < 7; ++t) {
    pan[t].resize(side, side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) pan[t].at(x, y) = big.at(0, x + 300 + t, y + 100 + t);
  }
  const float scale = sizeof(T) == 1 ? 1.f : 128.f;
  const float sigma[4] = {12 * scale, 12 * scale, 12 * scale, 12 * scale}, own[4] = {0.2f, 0.2f, 0.2f, 0.2f};
  const float balance[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  const int keep[2] = {2, 4};
  for (auto _ : state) {
    state.PauseTiming();
    for (int t = 0; t < 7; ++t) pan[t].copyTo(blocks[t]);
    state.ResumeTiming();
    upscale2xCore(blocks, 3, out[0], out[1], out[2], out[3], sigma, 1.3f, own, keep, balance, 0);
    benchmark::DoNotOptimize(out[3].data);
  }
}
BENCHMARK_TEMPLATE(BM_TileCore, unsigned char)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_TileCore, short)->Unit(benchmark::kMicrosecond);

// Seven-frame 2x on seven 360 x 288 frames of a pan (one pixel a frame) to the four phases
// of a 720 x 576 frame; frames per second (the frames are only read).
void BM_SevenFrame2x(benchmark::State& state) {
  constexpr int w = 360, h = 288;
  const ImgBufP3<unsigned char>& big = frame<unsigned char>();
  ImgBufP3<unsigned char> frames[7], out[4];
  for (int t = 0; t < 7; ++t) {
    frames[t].resize(w, h);
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) frames[t].at(k, x, y) = big.at(k, x + 100 + t, y + 100 + t);
  }
  const float sigma[4] = {12, 12, 12, 12}, own[4] = {0.2f, 0.2f, 0.2f, 0.2f};
  for (auto _ : state) {
    sr_2X_7YFrameYCbCr(frames, 3, out[0], out[1], out[2], out[3], sigma, own, 4, 0);
    benchmark::DoNotOptimize(out[3].plane[0]);
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SevenFrame2x)->Unit(benchmark::kMillisecond);

#ifdef ZV_BENCH_WITH_OPENCV
void BM_OpenCV_ResizeLanczos4(benchmark::State& state) {
  cv::setNumThreads(1);
  const ImgBufP3<unsigned char>& src = frame<unsigned char>();
  cv::Mat planes[3], out[3];
  for (int k = 0; k < 3; ++k) planes[k] = cv::Mat(kH, kW, CV_8U, src.plane[k], std::size_t(src.step));
  for (auto _ : state)
    for (int k = 0; k < 3; ++k) cv::resize(planes[k], out[k], cv::Size(2 * kW, 2 * kH), 0, 0, cv::INTER_LANCZOS4);
  setRate(state);
}
BENCHMARK(BM_OpenCV_ResizeLanczos4)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

ZV_BENCHMARK_MAIN();
