// Inner parts of the 3-D DCT denoiser: the orthonormal 8x8x8 group transform (serial and
// parallel forms, forward + inverse) beside an FFTW 3-D REDFT10 + REDFT01 plan of the
// same size; the kd-tree matching of a noisy 128x128 photograph tile for the layers'
// settings beside brute-force 8-NN over the same features; and the group filter of that
// tile with a flat 2.7 sigma table. Times are per group or per tile. Then the four layers on
// the noise-normalised planes of a 24-megapixel image (a mirrored photograph with noise of 10
// levels), each timed alone after the coarser ones, on 1 and 4 threads; and the driver's run
// of all five stages at 4 threads with each stage's share of its time.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "testkit/photo_plane.h"
#include "zvenhlib/dct3d/block_match.h"
#include "zvenhlib/dct3d/dct_layers.h"
#include "zvenhlib/dct3d/group_filter.h"
#include "zvutils/dct.h"
#include "zvutils/noise_normalize.h"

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

constexpr int kImageW = 6000, kImageH = 4000;
constexpr float kImageSigma = 10.f;  // 8-bit levels, on the normalised planes

// Y, U, V of the mirrored photograph through the forward transform, with noise added.
const std::vector<std::unique_ptr<GIMG<short>>>& noisyImagePlanes() {
  static const std::vector<std::unique_ptr<GIMG<short>>> planes = [] {
    const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(kImageW, kImageH);
    zv::NoiseNormalizerTables tables;
    setup(tables.normalizer(), 0.01f, 0.01f, 0.01f, 0.95f);
    const NoiseNormalizer* n[3] = {&tables.normalizer(), &tables.normalizer(), &tables.normalizer()};
    std::vector<std::unique_ptr<GIMG<short>>> p;
    GIMG<short>* raw[3];
    for (int k = 0; k < 3; ++k) {
      p.push_back(std::make_unique<GIMG<short>>(kImageW, kImageH));
      raw[k] = p.back().get();
    }
    zvRGBToYUV(rgb.data(), 3 * kImageW, kImageW, kImageH, raw, n);
    std::mt19937 rng(9);
    std::normal_distribution<float> noise(0.f, kImageSigma * 128.f);
    for (auto& plane : p)
      for (int y = 0; y < kImageH; ++y)
        for (int x = 0; x < kImageW; ++x)
          plane->row(y)[x] = short(std::clamp(std::lround(plane->row(y)[x] + noise(rng)), -32767L, 32767L));
    return p;
  }();
  return planes;
}

// A record over fresh copies of the planes, set up as the export does for their noise.
struct LayerRun {
  std::unique_ptr<GIMG<short>> planes[3];
  ProgressInfo progress{};
  Denoise3DCT d;
  LayerRun() {
    const float k = kImageSigma / 256.f;
    const float strength[4] = {2.5f * k, 2.5f * k, 2.5f * k, 2.5f * k}, sigma[4] = {1.f, 1.f, 1.f, 1.f};
    d.setup(true, 0.5f, strength, sigma, 0.f, 0.f, 0.f);
    for (int i = 0; i < 3; ++i) {
      const GIMG<short>& src = *noisyImagePlanes()[i];
      planes[i] = std::make_unique<GIMG<short>>(kImageW, kImageH);
      for (int y = 0; y < kImageH; ++y) std::copy(src.row(y), src.row(y) + kImageW, planes[i]->row(y));
      d.pyramids[i] = std::make_unique<PyramidLap16s>(planes[i].get(), 3);
    }
    d.planeCount = 3;
    progress.stageEnd = 1000;
    progress.total = 1 << 30;
    d.progress = &progress;
  }
};

using LayerFn = int (*)(Denoise3DCT&);
constexpr LayerFn kLayers[4] = {dnBaseLayer, dnLayer2, dnLayer1G, dnLayer0G};

// Argument 0: the layer (0 base .. 3 finest); argument 1: threads.
void BM_Layer(benchmark::State& state) {
  const int layer = int(state.range(0));
  const int previous = omp_get_max_threads();
  omp_set_num_threads(int(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    {
      LayerRun run;
      for (int i = 0; i < layer; ++i) kLayers[i](run.d);
      state.ResumeTiming();
      benchmark::DoNotOptimize(kLayers[layer](run.d));
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  omp_set_num_threads(previous);
}
BENCHMARK(BM_Layer)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 4}})
    ->ArgNames({"layer", "threads"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The five stages of the driver's run (four layers and the chroma layer) on the 24-megapixel
// planes at 4 threads, called in run's order with run's budgets; the counters give each
// stage's share of the time.
void BM_RunStages(benchmark::State& state) {
  using StageFn = int (*)(Denoise3DCT&);
  static constexpr StageFn kStages[5] = {dnBaseLayer, dnLayer2, dnLayer1G, dnLayer0G,
                                         [](Denoise3DCT& d) { return d.chromaLayer(); }};
  static constexpr int kShares[5] = {1, 4, 12, 18, 4};
  const int previous = omp_get_max_threads();
  omp_set_num_threads(4);
  double seconds[5] = {};
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<GIMG<short>> planes[3];
    ProgressInfo progress{};
    progress.total = 100000;
    Denoise3DCT d;
    const float k = kImageSigma / 256.f;
    const float strength[4] = {2.5f * k, 2.5f * k, 2.5f * k, 2.5f * k}, sigma[4] = {1.f, 1.f, 1.f, 1.f};
    d.setup(true, 0.5f, strength, sigma, 0.f, 0.f, 0.f);
    d.progress = &progress;
    for (int i = 0; i < 3; ++i) {
      const GIMG<short>& src = *noisyImagePlanes()[i];
      planes[i] = std::make_unique<GIMG<short>>(kImageW, kImageH);
      for (int y = 0; y < kImageH; ++y) std::copy(src.row(y), src.row(y) + kImageW, planes[i]->row(y));
      d.addPlane(planes[i].get());
    }
    state.ResumeTiming();
    for (int i = 0; i < 5; ++i) {
      progress.stageEnd = kShares[i] * (97000 / 39);
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(kStages[i](d));
      seconds[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  omp_set_num_threads(previous);
  double total = 0;
  for (double t : seconds) total += t;
  const char* names[5] = {"base", "layer2", "layer1G", "layer0G", "chroma"};
  for (int i = 0; i < 5; ++i) state.counters[names[i]] = total > 0 ? seconds[i] / total : 0.0;
}
BENCHMARK(BM_RunStages)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_MAIN()
