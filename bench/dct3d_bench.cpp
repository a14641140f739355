// Inner parts of the 3-D DCT denoiser: the orthonormal 8x8x8 group transform (serial and
// parallel forms, forward + inverse) beside an FFTW 3-D REDFT10 + REDFT01 plan of the
// same size; the kd-tree matching of a noisy 128x128 photograph tile for the layers'
// settings beside brute-force 8-NN over the same features; and the group filter of that
// tile with a flat 2.7 sigma table. Times are per group or per tile.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "tests/support/photo_plane.h"
#include "zvenhlib/dct3d/block_match.h"
#include "zvenhlib/dct3d/group_filter.h"
#include "zvutils/dct.h"

namespace {

constexpr int kTile = 128;
constexpr float kSigma = 20.f;

std::vector<float> randomCube() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0.f, 255.f);
  std::vector<float> cube(512);
  for (float& v : cube) v = u(rng);
  return cube;
}

const GIMG<float>& noisyTile() {
  static const std::unique_ptr<GIMG<float>> tile = [] {
    auto t = zvtest::photoLuma("astronaut.png", 180, 40, kTile, kTile, 255.f);
    zvtest::addGaussianNoise(*t, kSigma, 7);
    return t;
  }();
  return *tile;
}

void BM_GroupTransformSerial(benchmark::State& state) {
  std::vector<float> cube = randomCube();
  for (auto _ : state) {
    nDCT8x8x8Serial(cube.data());
    nIDCT8x8x8Serial(cube.data());
    benchmark::DoNotOptimize(cube.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroupTransformSerial);

void BM_GroupTransformParallel(benchmark::State& state) {
  std::vector<float> cube = randomCube();
  for (auto _ : state) {
    nDCT8x8x8(cube.data());
    nIDCT8x8x8(cube.data());
    benchmark::DoNotOptimize(cube.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroupTransformParallel)->UseRealTime();

void BM_GroupTransformFftw(benchmark::State& state) {
  float* cube = fftwf_alloc_real(512);
  const std::vector<float> values = randomCube();
  const fftwf_r2r_kind forward[3] = {FFTW_REDFT10, FFTW_REDFT10, FFTW_REDFT10};
  const fftwf_r2r_kind inverse[3] = {FFTW_REDFT01, FFTW_REDFT01, FFTW_REDFT01};
  fftwf_plan f = fftwf_plan_r2r_3d(8, 8, 8, cube, cube, forward[0], forward[1], forward[2], FFTW_MEASURE);
  fftwf_plan b = fftwf_plan_r2r_3d(8, 8, 8, cube, cube, inverse[0], inverse[1], inverse[2], FFTW_MEASURE);
  std::copy(values.begin(), values.end(), cube);
  for (auto _ : state) {
    fftwf_execute(f);
    fftwf_execute(b);
    for (int i = 0; i < 512; ++i) cube[i] *= 1.0f / 4096.0f;  // FFTW leaves the pair unnormalised
    benchmark::DoNotOptimize(cube);
  }
  state.SetItemsProcessed(state.iterations());
  fftwf_destroy_plan(f);
  fftwf_destroy_plan(b);
  fftwf_free(cube);
}
BENCHMARK(BM_GroupTransformFftw);

void copyTile(const GIMG<float>& src, GIMG<float>& dst) {
  for (int y = 0; y < kTile; ++y) std::copy(src.row(y), src.row(y) + kTile, dst.row(y));
}

// Matching of one tile: state.range(0) trees, state.range(1) checks, reference step 3.
void BM_MatchTileKdTrees(benchmark::State& state) {
  GIMG<float> tile(kTile, kTile);
  copyTile(noisyTile(), tile);
  OwnedBlockMatchTable owned(kTile, kTile, 8, 3, 8);
  ImBMAnn matcher(int(state.range(0)), int(state.range(1)), 0.5f);
  for (auto _ : state) benchmark::DoNotOptimize(matcher.proc(tile, owned.table()));
}
BENCHMARK(BM_MatchTileKdTrees)->Args({1, 16})->Args({2, 32})->Args({4, 32})->Unit(benchmark::kMillisecond);

// Exact 8 nearest neighbours over the same features, for every reference.
void BM_MatchTileBruteForce(benchmark::State& state) {
  GIMG<float> tile(kTile, kTile);
  copyTile(noisyTile(), tile);
  OwnedBlockMatchTable owned(kTile, kTile, 8, 3, 8);
  const BlockMatchTable& t = owned.table();
  ImBMAnn matcher(1, 16, 0.5f);
  matcher.proc(tile, owned.table());
  const float* features = matcher.candidateFeatures();
  const int n = t.positions();
  std::vector<float> dist(n);
  std::vector<int> order(n);
  for (auto _ : state) {
    for (int r = 0; r < t.references(); ++r) {
      const float* q = features + 16 * std::size_t(t.referenceIndex(r));
      for (int i = 0; i < n; ++i) {
        float s = 0;
        for (int k = 0; k < 16; ++k) {
          const float e = features[16 * std::size_t(i) + k] - q[k];
          s += e * e;
        }
        dist[i] = s;
        order[i] = i;
      }
      std::partial_sort(order.begin(), order.begin() + 8, order.end(),
                        [&](int a, int b) { return dist[a] < dist[b]; });
      std::copy(order.begin(), order.begin() + 8, owned.index().begin() + 8 * r);
    }
    benchmark::DoNotOptimize(owned.index().data());
  }
}
BENCHMARK(BM_MatchTileBruteForce)->Unit(benchmark::kMillisecond);

void BM_GroupFilterTile(benchmark::State& state) {
  GIMG<float> tile(kTile, kTile);
  copyTile(noisyTile(), tile);
  OwnedBlockMatchTable owned(kTile, kTile, 8, 3, 8);
  ImBMAnn matcher(2, 32, 0.5f);
  matcher.proc(tile, owned.table());
  const std::vector<float> base(64, 2.7f * kSigma);
  Dct3DGroupFilter filter;
  filter.setup(owned.table(), base.data(), 0.f);
  for (auto _ : state) {
    state.PauseTiming();
    copyTile(noisyTile(), tile);
    state.ResumeTiming();
    benchmark::DoNotOptimize(filter.filter(tile, owned.table(), 1.f));
  }
  state.counters["groups"] = owned.table().references();
}
BENCHMARK(BM_GroupFilterTile)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_MAIN()
