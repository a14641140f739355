// The alpha filters of the masking engine on 4 and 24 megapixels (a mirrored photograph as
// guide, a soft synthetic alpha), at 1 and 8 threads: the cross bilateral filter (radius 1,
// sigma 15, the region export's settings) and the guided 2x up-sampling (sigma 9, from the
// half-size alpha), and the three-level build of the mask pyramid (guarded images, as in the
// masking library). OpenCV's joint bilateral filter is not timed here: it needs
// libopencv-contrib-dev, which the build does not use.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "zvenhlib/mask/cross_bilateral.h"
#include "zvenhlib/mask/mask_pyramid.h"
#include "zvutils/base_revision.h"
#include "zvenhlib/scale2x/upsample_2x.h"

namespace {

// One picture's guide planes and alpha, shared read-only by the benchmarks below. Member order
// matters: `g`, `b` and `alpha` take their size from `r`, so `r` must stay declared before them.
struct Scene {
  int width, height;
  std::vector<unsigned char> r, g, b, alpha;
  Scene(int w, int h) : width(w), height(h), r(std::size_t(w) * h), g(r.size()), b(r.size()), alpha(r.size()) {
    const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(w, h);
    for (std::size_t i = 0; i < r.size(); ++i) {
      r[i] = rgb[3 * i];
      g[i] = rgb[3 * i + 1];
      b[i] = rgb[3 * i + 2];
      const int x = int(i % w), y = int(i / w);
      // The product of sine and cosine lies in -1..1, so the value stays in 0..255; at x = 0 it is
      // 127.5, stored as 127.
      alpha[i] = static_cast<unsigned char>(127.5 + 127.5 * std::sin(x * 0.01) * std::cos(y * 0.013));
    }
  }
};

const Scene& scene(int megapixels) {
  // Both sizes are built on the first call, whichever is asked for, and kept until exit. Any
  // argument other than 4 gives the larger one.
  static const Scene four(2448, 1632), twentyFour(6000, 4000);
  return megapixels == 4 ? four : twentyFour;
}

// Sets the OpenMP thread count for a scope and puts the former count back at its end, so one
// benchmark's setting does not reach the next. It needs a named local: a temporary would restore
// the count at once.
class Threads {
public:
  explicit Threads(int n) : before_(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~Threads() { omp_set_num_threads(before_); }

private:
  int before_;
};

void BM_CBLFRGB(benchmark::State& state) {
  const Scene& s = scene(int(state.range(0)));
  Threads threads(int(state.range(1)));
  // A private copy keeps the shared scene unchanged. It is made once, so whatever the filter
  // writes carries over into the next iteration.
  std::vector<unsigned char> alpha = s.alpha;
  unsigned char* planes[1] = {alpha.data()};
  const unsigned char* guides[3] = {s.r.data(), s.g.data(), s.b.data()};
  for (auto _ : state)
    CBLFRGB(s.width, s.height, planes, s.width, 1, guides, s.width, 3, 1, 15.0f, 0.825f, 1e-6f);
  state.SetItemsProcessed(state.iterations() * std::int64_t(s.width) * s.height);
}

void BM_UpSample2X(benchmark::State& state) {
  const Scene& s = scene(int(state.range(0)));
  Threads threads(int(state.range(1)));
  const int w = s.width / 2, h = s.height / 2;
  // The half-size alpha takes the top-left sample of each 2 x 2 block, without averaging: at width
  // 2448, coarse (1, 1) reads index 2 * 2448 + 2 = 4898.
  std::vector<unsigned char> coarse(std::size_t(w) * h), fine = s.alpha;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) coarse[std::size_t(y) * w + x] = s.alpha[std::size_t(2 * y) * s.width + 2 * x];
  IMG<unsigned char, 1> c(w, h, coarse.data(), w), f(s.width, s.height, fine.data(), s.width);
  IMG<unsigned char, 1> r(s.width, s.height, const_cast<unsigned char*>(s.r.data()), s.width),
      g(s.width, s.height, const_cast<unsigned char*>(s.g.data()), s.width),
      b(s.width, s.height, const_cast<unsigned char*>(s.b.data()), s.width);
  IMG<unsigned char, 1>* cs[1] = {&c};
  IMG<unsigned char, 1>* fs[1] = {&f};
  IMG<unsigned char, 1>* gs[3] = {&r, &g, &b};
  for (auto _ : state) CUpSampleZV2X(cs, fs, 1, gs, 3, 9.0f);
  state.SetItemsProcessed(state.iterations() * std::int64_t(s.width) * s.height);
}

void BM_MaskPyrBuild(benchmark::State& state) {
  const Scene& s = scene(int(state.range(0)));
  Threads threads(int(state.range(1)));
  const zv::ImgAlloc before = zv::baseSettings().imgAllocDefault;
  // The default is process-wide, so it is set before any pyramid is built and put back after the
  // loop.
  zv::setImgAllocDefault(zv::ImgAlloc::Guarded);
  using Plane = IMG<unsigned char, 1>;
  auto view = [&](const std::vector<unsigned char>& v) {
    return Plane(s.width, s.height, const_cast<unsigned char*>(v.data()), s.width);
  };
  std::vector<unsigned char> known(s.alpha.size()), trimap(s.alpha.size());
  for (std::size_t i = 0; i < s.alpha.size(); ++i) {
    // Alpha 39 becomes 0, 40 to 215 become 127 and 216 becomes 255; `known` is 0 just where the
    // trimap is 127.
    trimap[i] = s.alpha[i] < 40 ? 0 : s.alpha[i] > 215 ? 255 : 127;
    known[i] = trimap[i] == 127 ? 0 : 255;
  }
  Plane r = view(s.r), g = view(s.g), b = view(s.b), k = view(known), m = view(trimap);
  Plane* planes[3] = {&r, &g, &b};
  for (auto _ : state) {
    // A new pyramid each time, so its construction and destruction are timed too.
    MaskPyr pyr;
    pyr.build(planes, &k, &m, 3);
  }
  zv::setImgAllocDefault(before);
  state.SetItemsProcessed(state.iterations() * std::int64_t(s.width) * s.height);
}

// Four runs: 4 and 24 megapixels, each at 1 and 8 threads. Real time is used because the main
// thread's CPU time would leave out the OpenMP workers.
BENCHMARK(BM_CBLFRGB)->ArgsProduct({{4, 24}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpSample2X)->ArgsProduct({{4, 24}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskPyrBuild)->ArgsProduct({{4, 24}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN();
