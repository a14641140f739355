// The masking engine with its library settings (guarded work images): halving a
// 24-megapixel 8-bit plane (the green samples of a mirrored photograph) with and without
// the Gaussian, at 1 and 8 threads, in megabytes of source read per second; and the mask
// exports of the loaded library on a 12-megapixel trimap: the overlay and keep views,
// a class fill of a large winding region, brush strokes of radius 50, whole-image matting
// of that trimap over the mirrored photograph, and trimap to alpha over a 2000 x 2000 region;
// trimap to alpha in draft and high quality on matting composites with a known alpha (the
// astronaut-over-chelsea tile repeated over 1, 6 and 24 megapixels) at a fixed memory
// budget (the library's cap, 4.55 GB), with the mean alpha error over the open pixels.
//
//   zvbench_matuk --write-composites=FOLDER   writes those composites (raw planes, trimap and
//                                             true alpha) for bench/peers/matting_peers.py
//                                             and bench/peers/matuk_peers.py
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_composites.h"
#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "testkit/library_symbols.h"
#include "zvutils/memory_budget.h"
#include "zvenhlib/scale2x/dnsample_2x.h"
#include "rqdll/src/matuk/zvimatuk20.h"
#include "zvutils/base_revision.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// The green samples of the mirrored photograph, rows without padding.
const std::vector<std::uint8_t>& bigPlane() {
  static const std::vector<std::uint8_t> plane = [] {
    const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(kWidth, kHeight);
    std::vector<std::uint8_t> g(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < g.size(); ++i) g[i] = rgb[3 * i + 1];
    return g;
  }();
  return plane;
}

void BM_DnsampleZV2X(benchmark::State& state) {
  const bool filter = state.range(0) != 0;
  omp_set_num_threads(int(state.range(1)));
  zv::setImgAllocDefault(zv::ImgAlloc::Guarded);
  std::vector<std::uint8_t> source = bigPlane();
  GIMG<unsigned char> src(kWidth, kHeight, source.data(), kWidth);
  GIMG<unsigned char> dst(kWidth / 2, kHeight / 2);
  for (auto _ : state) {
    CDnsampleZV2X(src, dst, filter);
    benchmark::DoNotOptimize(dst.data[0]);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_DnsampleZV2X)
    ->ArgNames({"filter", "threads"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 8})
    ->Args({1, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A trimap of 4000 x 3000: CUT outside an ellipse, KEEP inside a smaller one, computed
// alpha in a wavy band between them.
constexpr int kMaskW = 4000, kMaskH = 3000;
const std::vector<std::uint8_t>& trimap() {
  static const std::vector<std::uint8_t> mask = [] {
    std::vector<std::uint8_t> m(std::size_t(kMaskW) * kMaskH);
    for (int y = 0; y < kMaskH; ++y)
      for (int x = 0; x < kMaskW; ++x) {
        const double dx = (x - kMaskW / 2) / 1500.0, dy = (y - kMaskH / 2) / 1100.0;
        const double r = std::sqrt(dx * dx + dy * dy) + 0.03 * std::sin(x / 37.0) * std::cos(y / 23.0);
        m[std::size_t(y) * kMaskW + x] = r > 1.0 ? 0 : r < 0.8 ? 255 : std::uint8_t(255 * (1.0 - r) / 0.2);
      }
    return m;
  }();
  return mask;
}

void BM_ShowImageAlpha(benchmark::State& state) {
  const int type = int(state.range(0));
  const std::vector<std::uint8_t>& mask = trimap();
  std::vector<std::uint8_t> display(std::size_t(kMaskW) * kMaskH * 4, 128);
  const std::uint8_t background[3] = {20, 40, 60};
  for (auto _ : state) {
    zvShowImageAlpha(display.data(), 4 * kMaskW, kMaskW, kMaskH, mask.data(), kMaskW, 230, 20, type, background);
    benchmark::DoNotOptimize(display[0]);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kMaskW * kMaskH);
}
BENCHMARK(BM_ShowImageAlpha)->ArgName("type")->Arg(SHOW_TRIMAP_OVERLAY)->Arg(SHOW_KEEP)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CUT region outside the ellipse filled as COMPUTE (a fresh copy each time).
void BM_FloodFillAlpha(benchmark::State& state) {
  std::vector<std::uint8_t> mask;
  for (auto _ : state) {
    state.PauseTiming();
    mask = trimap();
    state.ResumeTiming();
    MaskRect changed{};
    zvFloodFillAlpha(mask.data(), kMaskW, kMaskW, kMaskH, 0, 0, 230, 20, TRIMAP_CLASS_COMPUTE,
                     int(state.range(0)), &changed);
    benchmark::DoNotOptimize(changed.width);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kMaskW * kMaskH);
}
BENCHMARK(BM_FloodFillAlpha)->ArgName("connectivity")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Diagonal strokes of radius 50 across the trimap.
void BM_DrawLine8u(benchmark::State& state) {
  std::vector<std::uint8_t> mask = trimap();
  for (auto _ : state) {
    zvDrawLine8u(mask.data(), kMaskW, kMaskW, kMaskH, 100, 100, kMaskW - 100, kMaskH - 100, 50, TRIMAP_CLASS_KEEP);
    benchmark::DoNotOptimize(mask[0]);
  }
}
BENCHMARK(BM_DrawLine8u)->Unit(benchmark::kMillisecond)->UseRealTime();

// The colour planes of the mirrored photograph at the trimap's size.
const std::vector<std::uint8_t>& maskPicture() {
  static const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(kMaskW, kMaskH);
  return rgb;
}

// Whole-image matting of the 12-megapixel trimap (the wavy band open), at the size the
// machine's memory budget chooses; a fresh trimap each time.
void BM_MaskAlpha(benchmark::State& state) {
  const std::vector<std::uint8_t>& rgb = maskPicture();
  std::vector<std::uint8_t> planes[3];
  for (int k = 0; k < 3; ++k) {
    planes[k].resize(std::size_t(kMaskW) * kMaskH);
    for (std::size_t i = 0; i < planes[k].size(); ++i) planes[k][i] = rgb[3 * i + k];
  }
  std::uint8_t* planePointers[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
  std::vector<std::uint8_t> mask;
  int result = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mask = trimap();
    for (auto& v : mask) v = (v == 0 || v == 255) ? v : std::uint8_t(TRIMAP_COMPUTE);
    state.ResumeTiming();
    MaskAlphaParams params{};
    params.planes = planePointers;
    params.planeStep = kMaskW;
    params.trimap = mask.data();
    params.trimapStep = kMaskW;
    params.width = kMaskW;
    params.height = kMaskH;
    result = zvMaskAlpha(&params, 0, 0.0f, 255, 0, 255, 0);
  }
  state.counters["result"] = result;  // 1 solved
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kMaskW * kMaskH);
}
BENCHMARK(BM_MaskAlpha)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Trimap to alpha over a 2000 x 2000 region of the mirrored photograph: KEEP inside a
// wavy circle, CUT outside a larger one, the ring between them (20 % of the region) open;
// draft (0) and high quality (1), a fresh mask each time.
void BM_KeepCutToAlpha(benchmark::State& state) {
  constexpr int kSide = 2000;
  const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(kSide, kSide);
  std::vector<std::uint8_t> bgra(std::size_t(kSide) * kSide * 4), trimap(std::size_t(kSide) * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const std::size_t i = std::size_t(y) * kSide + x;
      for (int k = 0; k < 3; ++k) bgra[4 * i + k] = rgb[3 * i + 2 - k];
      const double dx = x - kSide / 2, dy = y - kSide / 2;
      const double r = std::sqrt(dx * dx + dy * dy) + 20.0 * std::sin(x / 53.0) * std::cos(y / 41.0);
      trimap[i] = r < 500.0 ? TRIMAP_KEEP : r > 710.0 ? TRIMAP_CUT : TRIMAP_COMPUTE;
    }
  std::vector<std::uint8_t> mask;
  int result = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mask = trimap;
    state.ResumeTiming();
    KeepCutParams params{};
    params.image = bgra.data();
    params.imageStep = 4 * kSide;
    params.mask = mask.data();
    params.maskStep = kSide;
    params.width = params.height = params.roiWidth = params.roiHeight = kSide;
    result = zvKeepCutToAlpha(&params, int(state.range(0)));
  }
  state.counters["result"] = result;  // 0 solved
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_KeepCutToAlpha)->ArgName("highQuality")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- trimap to alpha on composites with a known alpha ----

struct CompositeSize {
  int megapixels, width, height;
};
constexpr CompositeSize kCompositeSizes[] = {{1, 1224, 816}, {6, 3000, 2000}, {24, 6000, 4000}};

const zvtest::MattingComposite& tiledComposite(int megapixels) {
  static std::vector<std::pair<int, zvtest::MattingComposite>> made;
  for (auto& [k, c] : made)
    if (k == megapixels) return c;
  for (const CompositeSize& s : kCompositeSizes)
    if (s.megapixels == megapixels) {
      made.emplace_back(megapixels, zvtest::tileMattingComposite(zvbench::compositeTile(), s.width, s.height));
      return made.back().second;
    }
  throw std::invalid_argument("no composite of " + std::to_string(megapixels) + " megapixels");
}

bool capBudgetQuery(MemoryFigures* out) {
  const std::uint64_t bytes = std::uint64_t(kMemBudgetCap) * kMemBudgetUnit;
  *out = {bytes, bytes, bytes, bytes};
  return true;
}

// The loaded library's budget query answers the cap from now on (its hidden hook); false
// when the hook cannot be found.
bool fixLibraryBudget() {
  static const bool fixed = [] {
    void* handle = ::dlopen(ZVIMATUK20_FILE, RTLD_NOW | RTLD_NOLOAD);
    auto set = reinterpret_cast<decltype(&setMemoryQuery)>(
        zvtest::hiddenSymbol(ZVIMATUK20_FILE, handle, "setMemoryQuery(bool (*)(MemoryFigures*))"));
    if (set) set(&capBudgetQuery);
    if (handle) ::dlclose(handle);
    return set != nullptr;
  }();
  return fixed;
}

void BM_KeepCutComposite(benchmark::State& state) {
  if (!fixLibraryBudget()) {
    state.SkipWithError("the library's memory query cannot be fixed");
    return;
  }
  const zvtest::MattingComposite& c = tiledComposite(int(state.range(0)));
  const std::size_t n = std::size_t(c.width) * std::size_t(c.height);
  std::vector<std::uint8_t> bgra(4 * n, 255);
  for (std::size_t i = 0; i < n; ++i) {
    bgra[4 * i] = c.blue[i];
    bgra[4 * i + 1] = c.green[i];
    bgra[4 * i + 2] = c.red[i];
  }
  std::vector<std::uint8_t> mask;
  int result = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mask = c.trimap;
    state.ResumeTiming();
    KeepCutParams params{};
    params.image = bgra.data();
    params.imageStep = 4 * c.width;
    params.mask = mask.data();
    params.maskStep = c.width;
    params.width = params.roiWidth = c.width;
    params.height = params.roiHeight = c.height;
    result = zvKeepCutToAlpha(&params, int(state.range(1)));
  }
  state.counters["result"] = result;  // 0 solved
  state.counters["unknowns"] = double(c.unknownCount());
  state.counters["mae"] = c.unknownMae(mask);
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}
BENCHMARK(BM_KeepCutComposite)
    ->ArgNames({"megapixels", "highQuality"})
    ->ArgsProduct({{1, 6, 24}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int writeComposites(const std::string& folder) {
  for (const CompositeSize& s : kCompositeSizes)
    if (!zvbench::writeComposite(folder, s.megapixels, tiledComposite(s.megapixels))) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain(argv[0], [&] {
    for (int i = 1; i < argc; ++i)
      if (std::strncmp(argv[i], "--write-composites=", 19) == 0) return writeComposites(argv[i] + 19);
    return zvbench::runBenchmarks(argc, argv);
  });
}
