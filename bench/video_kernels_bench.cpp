// Run time of the video kernels: the edge enhancer's process (luma step, chroma blur,
// shift and correction) on a 1920 x 1080 float frame, 1 and 4 threads; sorted insertion
// into and weighted blend of a 12-entry candidate set of 64 x 64 blocks, and the pair
// evaluator, in megapixels per second (block pixels per second).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <random>

#include "bench/guarded_benchmark_main.h"
#include "imgbuf/enh_edge.h"
#include "imgbuf/imgbuf_revision.h"
#include "kernels/candidate_set.h"
#include "kernels/deinterlace_candidates.h"
#include "kernels/motion_search.h"
#include "kernels/pair_evaluators.h"
#include "kernels/two_x_candidates.h"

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

constexpr int kBlock = 64;

void setBlockRate(benchmark::State& state, double blocksPerIteration) {
  state.counters["Mpix/s"] = benchmark::Counter(double(state.iterations()) * blocksPerIteration * kBlock * kBlock / 1e6,
                                                benchmark::Counter::kIsRate);
}

VideoFrame randomFrame(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  VideoFrame f;
  f.resize(w, h);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f.at(i, x, y) = static_cast<unsigned char>(rng());
  return f;
}

// One candidate inserted into the full run of 12 entries.
void BM_CandidateInsert(benchmark::State& state) {
  CCandidateSetP3 set(kBlock, kBlock, 0, 0, 12, true, false);
  const VideoFrame value = randomFrame(kBlock, kBlock, 1);
  BytePlane error, second;
  error.resize(kBlock, kBlock);
  second.resize(kBlock, kBlock);
  std::mt19937 rng(2);
  for (auto _ : state) {
    state.PauseTiming();
    for (int y = 0; y < kBlock; ++y)
      for (int x = 0; x < kBlock; ++x) error.at(x, y) = second.at(x, y) = static_cast<unsigned char>(rng() % 200);
    state.ResumeTiming();
    set.insert(error, value, &second, 0, 11);
  }
  setBlockRate(state, 1.0);
}

void BM_CandidateBlend(benchmark::State& state) {
  CCandidateSetP3 set(kBlock, kBlock, 0, 0, 12, true, false);
  BytePlane error, second;
  error.resize(kBlock, kBlock);
  second.resize(kBlock, kBlock);
  std::mt19937 rng(3);
  for (int k = 0; k < 12; ++k) {
    for (int y = 0; y < kBlock; ++y)
      for (int x = 0; x < kBlock; ++x) error.at(x, y) = second.at(x, y) = static_cast<unsigned char>(rng() % 200);
    set.insert(error, randomFrame(kBlock, kBlock, 10 + k), &second, 0, 11);
  }
  VideoFrame out = randomFrame(kBlock, kBlock, 4);
  for (auto _ : state) set.blendWeighted(20.0f, 0.3f, out, nullptr, 0, 11);
  setBlockRate(state, 1.0);
}

void BM_EvalSymPair(benchmark::State& state) {
  const VideoFrame m = randomFrame(256, 256, 5), a = randomFrame(256, 256, 6), b = randomFrame(256, 256, 7);
  BytePlane error;
  error.resize(kBlock, kBlock);
  VideoFrame cand;
  cand.resize(kBlock, kBlock);
  for (auto _ : state) evalSymPair(m, a, b, 96, 96, Shift{-2, 1}, Shift{2, -1}, error, cand);
  setBlockRate(state, 1.0);
}

// Candidate evaluators of the deinterlacer and the 2x super-resolution on 64 x 64 blocks
// (three-plane forms with the chroma term and the Gaussian step).
struct CandidatePlanes {
  BytePlane err, err2, work;
  VideoFrame value;
  CandidatePlanes() {
    err.resize(kBlock, kBlock);
    err2.resize(kBlock, kBlock);
    work.resize(kBlock, kBlock);
    value.resize(kBlock, kBlock);
  }
};
BytePlane lumaOf(const VideoFrame& f) {
  BytePlane p;
  p.resize(f.size);
  for (int y = 0; y < f.size.height; ++y)
    for (int x = 0; x < f.size.width; ++x) p.at(x, y) = f.at(0, x, y);
  return p;
}

void BM_EvalDirCandidate(benchmark::State& state) {
  const VideoFrame cur = randomFrame(256, 256, 20);
  const BytePlane blur = lumaOf(randomFrame(256, 256, 21)), guide = lumaOf(randomFrame(256, 256, 22));
  CandidatePlanes o;
  const ImgSize block(kBlock, kBlock);
  for (auto _ : state)
    evalDirCandidate(cur, blur, guide, &block, 1.5f, 32, 80, 2, 96, 96, 94, 96, 98, 97, o.err, o.err2, o.value, o.work);
  setBlockRate(state, 1.0);
}

void BM_EvalMotionCandidate(benchmark::State& state) {
  const VideoFrame cur = randomFrame(256, 256, 23), v = randomFrame(256, 256, 24), bc = randomFrame(256, 256, 25);
  const BytePlane blur = lumaOf(cur), guide = lumaOf(randomFrame(256, 256, 26));
  const BytePlane a = lumaOf(v), b = lumaOf(bc), d = lumaOf(randomFrame(256, 256, 27));
  CandidatePlanes o;
  const ImgSize block(kBlock, kBlock);
  for (auto _ : state)
    evalMotionCandidate(cur, blur, guide, 96, 96, &block, 1.5f, 32, 80, v, a, 97, 95, bc, b, 95, 97, cur, d, 98, 94,
                        o.err, o.err2, o.value, o.work);
  setBlockRate(state, 1.0);
}

void BM_EvalDirCandidate2xBlur(benchmark::State& state) {
  const VideoFrame r = randomFrame(256, 256, 28), s = randomFrame(256, 256, 29);
  CandidatePlanes o;
  for (auto _ : state) evalDirCandidate2xBlur(r, s, 1.5f, 32, 80, 96, 96, 95, 94, 97, 98, o.err, o.value, o.err2, o.work);
  setBlockRate(state, 1.0);
}

void BM_EvalTempCandidate2x(benchmark::State& state) {
  const VideoFrame r = randomFrame(256, 256, 30), s1 = randomFrame(256, 256, 31), s2 = randomFrame(256, 256, 32);
  CandidatePlanes o;
  for (auto _ : state) evalTempCandidate2x(r, s1, s2, 32, 80, 96, 96, 95, 94, 97, 98, o.err, o.value, o.err2, o.work);
  setBlockRate(state, 1.0);
}

// Block searches over 32 x 32 blocks, Rx = Ry = 4: nanoseconds per block distance.
ImgBuf<unsigned char, 1> randomPlane(int side, unsigned seed) {
  std::mt19937 rng(seed);
  ImgBuf<unsigned char, 1> p;
  p.resize(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) p.at(x, y) = static_cast<unsigned char>(rng());
  return p;
}

// Seconds (shown with an SI prefix) of CPU time per block distance.
void setDistanceTime(benchmark::State& state, double distancesPerIteration) {
  state.counters["per_distance"] = benchmark::Counter(
      distancesPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SearchMotionSym(benchmark::State& state) {
  const int n = 2;
  ImgBuf<unsigned char, 1> frames[2 * n + 1];
  for (int k = 0; k <= 2 * n; ++k) frames[k] = randomPlane(128, 20 + k);
  const ImgSize block(32, 32);
  int dx = 0, dy = 0;
  for (auto _ : state) searchMotionSym(frames, n, 48, 48, &block, 4, 4, &dx, &dy);
  setDistanceTime(state, (16 + 4) * 2.0 * n);
}

void BM_SearchMotionFields(benchmark::State& state) {
  ImgBuf<unsigned char, 1> f[10];
  for (int k = 0; k < 10; ++k) f[k] = randomPlane(128, 40 + k);
  const ImgSize block(32, 32);
  int dx = 0, dy = 0;
  for (auto _ : state)
    searchMotionFields(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], 48, 48, &block, 4, 4, &dx, &dy);
  setDistanceTime(state, (16 + 4) * 8.0);
}

BENCHMARK(BM_SearchMotionSym);
BENCHMARK(BM_SearchMotionFields);
BENCHMARK(BM_CandidateInsert);
BENCHMARK(BM_CandidateBlend);
BENCHMARK(BM_EvalSymPair);
BENCHMARK(BM_EvalDirCandidate);
BENCHMARK(BM_EvalMotionCandidate);
BENCHMARK(BM_EvalDirCandidate2xBlur);
BENCHMARK(BM_EvalTempCandidate2x);
BENCHMARK(BM_EnhEdgeProcess)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
