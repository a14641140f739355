// Run time of the deinterlaced frame: five interlaced source frames of a pan over a
// mirrored photograph (one sample a field across, fields of odd rows first; luma and
// chroma from its RGB samples, x 128 in 16 bits) deinterlaced with the engine's default
// settings at 720 x 576, 8- and 16-bit, on 1 and 8 OpenMP threads; frames per second.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "frames/frame_di.h"
#include "imgbuf/imgbuf_revision.h"

namespace {

constexpr int kPeriod = 20;

template <class T>
void BM_FrameDI(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), threads = int(state.range(2));
  const ImgBufRevision saved = imgBufRevision();
  setImgBufRevision(kImgBufVideo);
  const int stride = w + 16;
  const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(stride, h);
  const int scale = sizeof(T) == 1 ? 1 : 128;
  std::vector<std::unique_ptr<CFrameP<T>>> sources;
  FrameList list;
  for (int t = 0; t < 5; ++t) {
    sources.push_back(std::make_unique<CFrameP<T>>());
    sources.back()->allocPlanes(w, h);
    sources.back()->time = kPeriod * t;
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < h; ++y) {
        const int shift = 2 * t + (y % 2 == 1 ? 0 : 1);  // the odd rows are the earlier field
        for (int x = 0; x < w; ++x)
          sources.back()->planes[k].at(x, y) = T(rgb[(std::size_t(y) * stride + x + shift) * 3 + k] * scale);
      }
    list.frames[t] = sources.back().get();
  }
  list.count = 5;
  DependTimesDI depend(kPeriod);
  RezDIParams params;
  CFrameDIP<T> frame;
  frame.allocPlanes(w, h);
  frame.sources = &list;
  frame.depend = &depend;
  frame.params = &params;
  const int previous = omp_get_max_threads();
  omp_set_num_threads(threads);
  for (auto _ : state) {
    frame.time = 2 * kPeriod;
    benchmark::DoNotOptimize(frame.computeFrame());
  }
  omp_set_num_threads(previous);
  setImgBufRevision(saved);
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "threads"});
  for (int threads : {1, 8}) b->Args({720, 576, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK_TEMPLATE(BM_FrameDI, unsigned char)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FrameDI, short)->Apply(sizes);

}  // namespace

ZV_BENCHMARK_MAIN();
