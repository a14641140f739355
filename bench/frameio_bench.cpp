// Throughput (MB/s of ARGB frame) of the frame readers and writers on a 1920 x 1080
// frame: the frame read as one block into YCbCr planes, and as 64 x 64 blocks the way the
// block drivers read it; four 960 x 540 phases converted and scattered into the frame.
// The four-channel output of a 720 x 576 frame into a 1440 x 1152 buffer (Lanczos), 8 and
// 16 bits.
// With OpenCV installed, its cvtColor of the same four-channel frame to YCrCb and of a
// three-channel YCrCb frame back to RGB time the nearest peer work.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/peer_ratio_reporter.h"
#include "frameio/frame_readers.h"
#include "frameio/frame_writers.h"
#include "frames/frame_output.h"
#include "zvutils/guarded_main.h"

#ifdef ZV_BENCH_WITH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kStep = 4 * kW;

std::vector<unsigned char>& argbFrame() {
  static std::vector<unsigned char> frame = [] {
    std::vector<unsigned char> f(static_cast<size_t>(kStep) * kH);
    std::mt19937 rng(3);
    for (unsigned char& b : f) b = static_cast<unsigned char>(rng() & 255);
    return f;
  }();
  return frame;
}

void setFrameRate(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStep * kH);
}

// The frame read in blocks of bw x bh.
void readInBlocks(benchmark::State& state, int bw, int bh) {
  const std::vector<unsigned char>& frame = argbFrame();
  ImgBufP3<unsigned char> planes, work;
  planes.alloc(bw, bh);
  for (auto _ : state) {
    for (int y = 0; y < kH; y += bh) {
      for (int x = 0; x < kW; x += bw) argbBlockToYCbCr(frame.data(), kStep, kW, kH, x, y, planes, work);
    }
    benchmark::DoNotOptimize(planes.plane[0]);
  }
  setFrameRate(state);
}
void BM_ArgbBlockToYCbCr(benchmark::State& state) { readInBlocks(state, kW, kH); }
void BM_ArgbBlockToYCbCr64(benchmark::State& state) { readInBlocks(state, 64, 64); }
BENCHMARK(BM_ArgbBlockToYCbCr)->Name("ArgbBlockToYCbCr/zv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArgbBlockToYCbCr64)->Name("ArgbBlockToYCbCr64x64")->Unit(benchmark::kMillisecond);

void BM_WritePolyphaseARGBBlock(benchmark::State& state) {
  ImgBufP3<unsigned char> phases[4], work;
  std::mt19937 rng(4);
  for (ImgBufP3<unsigned char>& p : phases) {
    p.alloc(kW / 2, kH / 2);
    for (int c = 0; c < 3; ++c) {
      for (int y = 0; y < kH / 2; ++y) {
        for (int x = 0; x < kW / 2; ++x) p.at(c, x, y) = static_cast<unsigned char>(16 + rng() % 220);
      }
    }
  }
  std::vector<unsigned char> frame(static_cast<size_t>(kStep) * kH);
  for (auto _ : state) {
    writePolyphaseARGBBlock(phases[0], phases[1], phases[2], phases[3], 0, 0, frame.data(), kStep, kW, kH, 0, 0,
                            kW / 2, kH / 2, true, work);
    benchmark::DoNotOptimize(frame.data());
  }
  setFrameRate(state);
}
BENCHMARK(BM_WritePolyphaseARGBBlock)->Name("WritePolyphaseARGBBlock/zv")->Unit(benchmark::kMillisecond);

template <class T>
void BM_ConvertARGB(benchmark::State& state) {
  constexpr int kSrcW = 720, kSrcH = 576, kOutW = 1440, kOutH = 1152;
  CFrameP<T> frame(0);
  frame.allocPlanes(kSrcW, kSrcH);
  std::mt19937 rng(5);
  for (int y = 0; y < kSrcH; ++y) {
    for (int x = 0; x < kSrcW; ++x) frame.planes[0].at(x, y) = static_cast<T>((16 + rng() % 220) * (sizeof(T) == 1 ? 1 : 128));
  }
  std::vector<T> out(static_cast<size_t>(4) * kOutW * kOutH);
  for (auto _ : state) {
    convertARGB(frame, out.data(), 4 * kOutW * static_cast<int>(sizeof(T)), kOutW, kOutH, true, 0);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * kOutW * kOutH * sizeof(T));
}
BENCHMARK(BM_ConvertARGB<unsigned char>)->Name("ConvertARGB720x576To1440x1152/8bit")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertARGB<short>)->Name("ConvertARGB720x576To1440x1152/16bit")->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ZV_BENCH_WITH_OPENCV
void BM_OpenCvArgbToYCrCb(benchmark::State& state) {
  cv::Mat src(kH, kW, CV_8UC4, argbFrame().data()), dst;
  for (auto _ : state) cv::cvtColor(src, dst, cv::COLOR_RGB2YCrCb);
  setFrameRate(state);
}
BENCHMARK(BM_OpenCvArgbToYCrCb)->Name("ArgbBlockToYCbCr/cv")->Unit(benchmark::kMillisecond);

void BM_OpenCvYCrCbToRgb(benchmark::State& state) {
  cv::Mat src(kH, kW, CV_8UC3), dst;
  cv::randu(src, 0, 256);
  for (auto _ : state) cv::cvtColor(src, dst, cv::COLOR_YCrCb2RGB);
  setFrameRate(state);
}
BENCHMARK(BM_OpenCvYCrCbToRgb)->Name("WritePolyphaseARGBBlock/cv")->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvbench_frameio", [&] { return zvbench::runWithPeerRatios(argc, argv); });
}
