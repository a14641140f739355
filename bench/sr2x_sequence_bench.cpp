// Run time of the seven-frame 2x drivers: seven 360 x 288 frames of a pan over a mirrored
// photograph (one pixel right and down a frame) doubled to 720 x 576. Whole-frame drivers
// and the block drivers over the frame in 128 x 128 blocks: counter frames/s; the block
// drivers on one 128 x 128 block in the frame's middle: counter blocks/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "drivers/sr2x_sequence_drivers.h"

namespace {

// kW and kH are the source size; the doubled output is 720 x 576. 360 and 288 aren't multiples of
// kBlock, so covering a frame takes 3 x 3 blocks, and the last column and row reach past its edge.
constexpr int kW = 360, kH = 288, kBlock = 128;

// Owns the pixels in rgb and argb, while the pointer arrays refer into those vectors' buffers.
// Moving a Frames keeps the pointers valid, but a copy would still point into the source's
// buffers.
struct Frames {
  std::vector<std::vector<std::uint8_t>> rgb, argb;
  const unsigned char* rgbFrames[7];
  const unsigned char* argbFrames[7];
  int steps[7];
};

const Frames& frames() {
  static const Frames f = [] {
    Frames s;
    // Six spare columns and rows let the last frame, k = 6, read up to row 287 + 6 = 293 of 294.
    const std::vector<std::uint8_t> photo = zvbench::mirroredPhoto<std::uint8_t>(kW + 6, kH + 6);
    for (int k = 0; k < 7; ++k) {
      std::vector<std::uint8_t> rgb(std::size_t(3) * kW * kH), argb(std::size_t(4) * kW * kH, 0);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          for (int c = 0; c < 3; ++c) {
            // Frame k starts k pixels right and down: for k = 2, its first pixel is photo pixel 2
            // * 366 + 2 = 734.
            const std::uint8_t v = photo[(std::size_t(y + k) * (kW + 6) + x + k) * 3 + c];
            rgb[(std::size_t(y) * kW + x) * 3 + c] = v;
            // Colours fill bytes 1 to 3 of each pixel; byte 0 keeps the zero it was constructed
            // with.
            argb[(std::size_t(y) * kW + x) * 4 + 1 + c] = v;
          }
      s.rgb.push_back(std::move(rgb));
      s.argb.push_back(std::move(argb));
      s.steps[k] = 4 * kW;
    }
    for (int k = 0; k < 7; ++k) {
      s.rgbFrames[k] = s.rgb[k].data();
      s.argbFrames[k] = s.argb[k].data();
    }
    return s;
  }();
  return f;
}

// core() passes the arrays by address, so the Settings object must stay alive while a driver uses
// the result. blur fills two consecutive arguments.
struct Settings {
  float sigma[4] = {12, 12, 12, 12}, own[4] = {0.2f, 0.2f, 0.2f, 0.2f}, chroma[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float balance[4] = {0.5f, 0.5f, 0.5f, 0.5f}, blur[4] = {1.2f, 1.2f, 1.2f, 1.2f};
  int lists[2] = {3, 3}, keep[2] = {2, 4};
  drivers::CoreP3Settings core() const { return {sigma, 1.0f, own, chroma, lists, balance, blur, blur, 0}; }
};

void perFrame(benchmark::State& state) {
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Sr2xFramesRGB(benchmark::State& state) {
  // 12 = 3 bytes a pixel times the 4 output pixels made from each source pixel.
  std::vector<std::uint8_t> out(std::size_t(12) * kW * kH);
  const Settings s;
  for (auto _ : state) {
    drivers::sr2xFramesRGB(frames().rgbFrames, 3, kW, kH, out.data(), {s.sigma, s.own, 4, 0});
    benchmark::DoNotOptimize(out.data());
  }
  perFrame(state);
}
BENCHMARK(BM_Sr2xFramesRGB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sr2xBlurFramesRGB(benchmark::State& state) {
  std::vector<std::uint8_t> out(std::size_t(12) * kW * kH);
  const Settings s;
  for (auto _ : state) {
    drivers::sr2xBlurFramesRGB(frames().rgbFrames, 3, kW, kH, out.data(), s.core());
    benchmark::DoNotOptimize(out.data());
  }
  perFrame(state);
}
BENCHMARK(BM_Sr2xBlurFramesRGB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 0: the whole frame block by block; 1: one block.
template <bool Luma>
void BM_BlockDriver(benchmark::State& state) {
  std::vector<std::uint8_t> out(std::size_t(16) * kW * kH);
  Settings s;
  const drivers::ArgbSequence seq{frames().argbFrames, frames().steps, kW, kH, 7};
  const auto run = [&](int x, int y) {
    // The row step is in bytes: 4 bytes * 2 * 360 = 2880. Edge blocks are still requested at full
    // size.
    const drivers::ArgbBlockTarget block{x, y, kBlock, kBlock, out.data(), 8 * kW};
    // Set afresh for every call, so a value changed by the driver couldn't carry over into the
    // next block.
    float balance[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    return Luma ? drivers::sr2xLumaFramesARGBBlock(seq, block, {s.sigma, 1.0f, s.own, s.keep, balance, 0})
                : drivers::sr2xFramesARGBBlock(seq, block, s.core());
  };
  const bool oneBlock = state.range(0) == 1;
  for (auto _ : state) {
    if (oneBlock) {
      // Centres the block: x = 180 - 64 = 116, y = 144 - 64 = 80.
      run(kW / 2 - kBlock / 2, kH / 2 - kBlock / 2);
    } else {
      // Both coordinates take 0, 128 and 256, so one iteration makes nine driver calls and counts
      // as one frame.
      for (int y = 0; y < kH; y += kBlock)
        for (int x = 0; x < kW; x += kBlock) run(x, y);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters[oneBlock ? "blocks/s" : "frames/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlockDriver<false>)->Name("BM_Sr2xFramesARGBBlock")->ArgName("oneBlock")->Arg(0)->Arg(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlockDriver<true>)->Name("BM_Sr2xLumaFramesARGBBlock")->ArgName("oneBlock")->Arg(0)->Arg(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
