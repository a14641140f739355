// Run time of a Proc call of each video engine kind in a steady run: the caller's source
// callback serves a pan over a mirrored photograph (one sample a field time across; for the
// deinterlacing kinds each frame's odd rows one field time before its even rows), every
// request one step after the last (a source period for 2x, a field time, half a period,
// for deinterlacing and deinterlacing then 2x), so that each Proc reads at most one new
// source and computes one new output. 720 x 576 sources, 8- and 16-bit, the OpenMP
// default team; frames per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "frames/rez_handle.h"
#include "imgbuf/imgbuf_revision.h"

namespace {

constexpr int kPeriod = 100;
constexpr int kWidth = 720, kHeight = 576, kRoom = 512;  // kRoom: columns the pan moves over

struct Feed {
  std::vector<std::uint8_t> rgb;  // (kWidth + kRoom) x kHeight
  int depth = 1;
  bool interlaced = false;
};

int feed(void* user, int time, unsigned char* buffer, int step, int width, int height, int* format) {
  const Feed& f = *static_cast<Feed*>(user);
  if (time < 0) return 9901;
  const int stride = kWidth + kRoom;
  for (int y = 0; y < height; ++y) {
    const int field = f.interlaced ? 2 * (time / kPeriod) + (y % 2 == 1 ? 0 : 1) : time / kPeriod;
    const int shift = field % kRoom;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* px = &f.rgb[(std::size_t(y) * stride + x + shift) * 3];
      if (f.depth == 1) {
        unsigned char* p = buffer + std::ptrdiff_t(y) * step + 4 * x;
        p[1] = px[0], p[2] = px[1], p[3] = px[2];
      } else {
        auto* p = reinterpret_cast<short*>(buffer + std::ptrdiff_t(y) * step) + 4 * x;
        p[1] = short(px[0] * 128), p[2] = short(px[1] * 128), p[3] = short(px[2] * 128);
      }
    }
  }
  *format = f.depth;
  return 0;
}

enum Kind { k2X, kDI, kDI2X };

void BM_RezProc(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  const int depth = int(state.range(1));
  const ImgBufRevision saved = imgBufRevision();
  setImgBufRevision(kImgBufVideo);
  Feed f;
  f.rgb = zvbench::mirroredPhoto<std::uint8_t>(kWidth + kRoom, kHeight);
  f.depth = depth;
  f.interlaced = kind != k2X;
  const auto init = kind == k2X ? rez::rez2XInit : kind == kDI ? rez::rezDIInit : rez::rezDI2XInit;
  const auto proc = kind == k2X ? rez::rez2XProc : kind == kDI ? rez::rezDIProc : rez::rezDI2XProc;
  RezHandle* h = init(feed, nullptr, &f, kPeriod, 0, kWidth, kHeight, depth);
  const int scale = kind == kDI ? 1 : 2;
  const int outWidth = scale * kWidth, outHeight = scale * kHeight;
  std::vector<short> out(std::size_t(4) * outWidth * outHeight);
  const int step = kind == k2X ? kPeriod : kPeriod / 2;
  int time = 3 * kPeriod;
  // The first request reads the whole window; time the steady run after it.
  proc(h, &f, time, reinterpret_cast<unsigned char*>(out.data()), 4 * outWidth * depth, outWidth, outHeight);
  for (auto _ : state) {
    time += step;
    benchmark::DoNotOptimize(proc(h, &f, time, reinterpret_cast<unsigned char*>(out.data()), 4 * outWidth * depth,
                                  outWidth, outHeight));
  }
  rez::objFree(h);
  setImgBufRevision(saved);
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RezProc)
    ->ArgNames({"kind", "pixelType"})
    ->ArgsProduct({{k2X, kDI, kDI2X}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
