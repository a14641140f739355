// Run time of the video kernels: the edge enhancer's process (luma step, chroma blur,
// shift and correction) on a 1920 x 1080 float frame, 1 and 4 threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <random>

#include "bench/guarded_benchmark_main.h"
#include "imgbuf/enh_edge.h"
#include "imgbuf/imgbuf_revision.h"

namespace {

struct Threads {
  explicit Threads(int n) : previous(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~Threads() { omp_set_num_threads(previous); }
  int previous;
};

// Soft-edged blocks with a little noise, 0..255.
void texturePlane(ImgBuf<float, 1>& p, int w, int h, int phase) {
  std::mt19937 rng(7 + phase);
  std::normal_distribution<float> noise(0.0f, 2.0f);
  p.resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.at(x, y) = 60.0f + 120.0f * float(((x >> 5) ^ (y >> 4) ^ phase) & 1) + 20.0f * std::sin(0.03f * x) + noise(rng);
}

void BM_EnhEdgeProcess(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  setImgBufRevision(kImgBufVideo);
  const int w = 1920, h = 1080;
  ImgBuf<float, 1> y0, cb0, cr0, y, cb, cr;
  texturePlane(y0, w, h, 0);
  texturePlane(cb0, w, h, 1);
  texturePlane(cr0, w, h, 2);
  for (auto _ : state) {
    state.PauseTiming();
    y0.copyTo(y);
    cb0.copyTo(cb);
    cr0.copyTo(cr);
    state.ResumeTiming();
    EnhEdge e(1.0f, 1.0f, 1.0f, 1.0, 1.0);
    e.offset = 1.5f;
    e.gain = 1.0f;
    e.limit = 2.0f;
    e.chromaSigmaX = e.chromaSigmaY = 0.8f;
    e.chromaShiftX = 1;
    e.corrSigmaX = e.corrSigmaY = 1.2f;
    e.corrThreshold = 2.0f;
    e.process(y, cb, cr);
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(double(state.iterations()) * w * h / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_EnhEdgeProcess)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
