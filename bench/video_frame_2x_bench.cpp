// Run time of the 2x frame: seven source frames of a pan over a mirrored photograph (one
// sample a frame; luma and chroma from its RGB samples, x 128 in 16 bits) doubled with the
// engine's default settings, at 360 x 288 and 960 x 540, 8- and 16-bit, on 1 and 8 OpenMP
// threads; frames per second. The speed-up is the ratio of the 1- and 8-thread rows.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "frames/frame_2x.h"
#include "imgbuf/imgbuf_revision.h"

namespace {

template <class T>
void BM_Frame2x(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), threads = int(state.range(2));
  const ImgBufRevision saved = imgBufRevision();
  setImgBufRevision(kImgBufVideo);
  const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(w + 8, h + 8);
  const int scale = sizeof(T) == 1 ? 1 : 128;
  std::vector<std::unique_ptr<CFrameP<T>>> sources;
  FrameList list;
  for (int t = 0; t < 7; ++t) {
    sources.push_back(std::make_unique<CFrameP<T>>());
    sources.back()->allocPlanes(w, h);
    sources.back()->time = 10 * t;
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          sources.back()->planes[k].at(x, y) = T(rgb[(std::size_t(y + t) * (w + 8) + x + t) * 3 + k] * scale);
    list.frames[t] = sources.back().get();
  }
  list.count = 7;
  DependTimes2X depend(10);
  Rez2XParams params;
  CFrame2XP<T> frame;
  frame.allocPlanes(2 * w, 2 * h);
  frame.sources = &list;
  frame.depend = &depend;
  frame.params = &params;
  const int previous = omp_get_max_threads();
  omp_set_num_threads(threads);
  for (auto _ : state) {
    frame.time = 30;
    benchmark::DoNotOptimize(frame.computeFrame());
  }
  omp_set_num_threads(previous);
  setImgBufRevision(saved);
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "threads"});
  for (int threads : {1, 8}) {
    b->Args({360, 288, threads});
    b->Args({960, 540, threads});
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK_TEMPLATE(BM_Frame2x, unsigned char)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Frame2x, short)->Apply(sizes);

}  // namespace

ZV_BENCHMARK_MAIN();
