// Run time of the JPEG-artefact engine: its stages (shifted re-compression averaging of a
// 256 x 256 tile, 64 placements; the edge enhancer with chroma correction on a
// 12-megapixel plane) and both exports on a 12-megapixel 8-bit image, each at 1 and 8
// threads; the exports report a hash of their result, the same at every thread count.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "bench/result_hash.h"
#include "imgbuf/enh_edge.h"
#include "rqdll/src/koblet/jpeg_artefact_exports.h"
#include "zvenhlib/jpeg/rejpeg_average.h"

namespace {

// A textured pattern with soft edges and a little noise, in 0..1.
float texture(int x, int y, int c, std::mt19937& rng) {
  std::normal_distribution<float> noise(0.0f, 0.02f);
  // A checker of cells 16 wide and 32 high alternates between 0.3 and 0.65: x = 16, y = 0 gives
  // 0.65. The sine adds up to 0.1 either way, its phase shifted by channel. Each call advances
  // rng, so the picture depends on the order in which callers visit pixels; reordering their loops
  // changes it.
  const float v = 0.3f + 0.35f * float(((x >> 4) ^ (y >> 5)) & 1) + 0.1f * std::sin(0.05f * x + c) + noise(rng);
  return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// Sets the OpenMP thread count for one scope. previous is read in the initialiser list, before the
// body changes the count, and the destructor restores it. It needs a named object, as a temporary
// would restore the count at once.
struct Threads {
  explicit Threads(int n) : previous(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~Threads() { omp_set_num_threads(previous); }
  int previous;
};

void BM_ReJpegAverage(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  const int size = 256;
  std::mt19937 rng(1);
  // src stays untouched, and work is refilled from it before each call, so every iteration
  // processes the same tile.
  GIMG<float> src[3] = {GIMG<float>(size, size), GIMG<float>(size, size), GIMG<float>(size, size)};
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) src[c].row(y)[x] = texture(x, y, c, rng);
  GIMG<float> work[3] = {GIMG<float>(size, size), GIMG<float>(size, size), GIMG<float>(size, size)};
  const ReJpegParams params{2, 1, 40, 1};
  for (auto _ : state) {
    // The refill is kept out of the measured time.
    state.PauseTiming();
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) work[c].row(y)[x] = src[c].row(y)[x];
    state.ResumeTiming();
    benchmark::DoNotOptimize(reJpegAverage(params, work[0], work[1], work[2]));
  }
  // The library multiplies this per-iteration value by the iteration count and divides by the
  // elapsed time. A tile is 0.065536 megapixels, so 10 ms per call shows as about 6.55 MP/s.
  state.counters["MP/s"] =
      benchmark::Counter(double(size) * size * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
// Wall time is used because the CPU time of the main thread would leave out the work of the other
// OpenMP threads.
BENCHMARK(BM_ReJpegAverage)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnhEdge(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  const int w = 4000, h = 3000;
  std::mt19937 rng(2);
  EnhEdge::Plane src[3];
  for (int c = 0; c < 3; ++c) {
    src[c].alloc(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) src[c].at(x, y) = texture(x, y, c, rng);
  }
  EnhEdge::Plane planes[3];
  for (auto _ : state) {
    state.PauseTiming();
    // The planes are restored from src before every run, outside the timed part.
    for (int c = 0; c < 3; ++c) src[c].copyTo(planes[c]);
    state.ResumeTiming();
    // The JPEG-artefact engine's settings for radius 1.5.
    EnhEdge e(1.5f, 1.5f, 0.01f, 1.0, 1.0);
    // e is created anew in each iteration, so its construction and these settings are timed
    // together with process().
    e.offset = 1.5f;
    e.gain = 2.0f;
    e.corrSigmaX = e.corrSigmaY = 1.875f;
    e.corrThreshold = 0.05f;
    benchmark::DoNotOptimize(e.process(planes[0], planes[1], planes[2]));
  }
  state.counters["MP/s"] = benchmark::Counter(double(w) * h * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EnhEdge)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// A 12-megapixel 8-bit host image of the textured pattern, and a job that filters it
// into a second buffer.
struct HostJob {
  static constexpr int kWidth = 4000, kHeight = 3000;
  std::vector<unsigned char> src, dst;
  PSJob job{};
  HostJob() : src(std::size_t(kWidth) * kHeight * 3), dst(src.size()) {
    // With a fixed seed every HostJob starts from the same image, without which hashes from
    // different thread counts could not be compared.
    std::mt19937 rng(3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c)
          src[(std::size_t(y) * kWidth + x) * 3 + c] = (unsigned char)(255.0f * texture(x, y, c, rng));
    job.type = PS_RGB8;
    job.src = src.data();
    // Rows are packed with no padding, 12,000 bytes each, matching the index used in the fill: x =
    // 2, y = 1, c = 0 lands at byte 12,006.
    job.srcRowBytes = 3 * kWidth;
    job.dst = dst.data();
    job.dstRowBytes = 3 * kWidth;
    job.width = kWidth;
    job.height = kHeight;
  }
};

void BM_KobletRGB3(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  HostJob h;
  for (auto _ : state) benchmark::DoNotOptimize(zvKobletRGB3(&h.job, 0.6f, 1.5f, 1.0f, 2.0f, 0.0f));
  // Taken after the loop, so hashing is not timed; it covers the output left by the last
  // iteration.
  state.counters["hash"] = zvbench::resultHash(h.dst);
  state.counters["MP/s"] = benchmark::Counter(double(HostJob::kWidth) * HostJob::kHeight * 1e-6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_KobletRGB3)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnhJpegRGB(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  // The host image is built before the loop and its cost stays out of the timing.
  HostJob h;
  for (auto _ : state)
    benchmark::DoNotOptimize(zvEnhJpegRGB(&h.job, 0.6f, 2, 0.02f, 0.2f, 1.2f, 1.0f, 1.5f, 0.05f, 0.03f, 0.03f, 0.2f,
                                          1.5f, 0.01f, 1.0f, 0.0f));
  state.counters["hash"] = zvbench::resultHash(h.dst);
  state.counters["MP/s"] = benchmark::Counter(double(HostJob::kWidth) * HostJob::kHeight * 1e-6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EnhJpegRGB)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Supplies the program's entry point, as no main() is written here.
ZV_BENCHMARK_MAIN()
