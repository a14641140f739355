// The mask model of the masking program on a 6000 x 4000 image in the overlay view: one
// brush segment (the engine's line of radius 20 and the partial rebuild of the view
// image), and one push with its undo (two whole-plane copies). A segment should take
// under 16 ms, one display frame.
//
// The window's Compute as a user meets it: the masking window (offscreen) over a
// 4-megapixel photograph whose trimap leaves a wavy band of a tenth of the pixels open,
// the Compute menu's draft or high quality (engine solve and filter with the progress bar
// and its event processing, the undo step, the overlay view rebuilt), at 1 and 8 threads,
// with a hash of the mask (a speed-up keeps it).
#include <benchmark/benchmark.h>

#include <omp.h>

#include <QApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "bench/result_hash.h"
#include "frontends/matuk/mask_image_data.h"
#include "frontends/matuk/matuk_window.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

struct Model {
  std::vector<std::uint8_t> colour, mask;
  matuk::ZvImProc engine;
  matuk::ZvImageData data;
  Model()
      : colour(std::size_t(kWidth) * kHeight * 4, 90),
        mask(std::size_t(kWidth) * kHeight, TRIMAP_COMPUTE),
        engine([] {
          ZvEngineSpec spec = matuk::maskingEngineSpec();
          spec.searchFolders = {QStringLiteral(ZV_MASK_ENGINE_DIR)};
          return spec;
        }()),
        data(engine, nullptr) {
    data.setImage(kWidth, kHeight, colour.data(), 4 * kWidth, mask.data(), kWidth);
  }
};

Model& model() {
  static Model m;
  return m;
}

void BM_BrushSegment(benchmark::State& state) {
  Model& m = model();
  int x = 100, k = 0;
  for (auto _ : state) {
    QPoint p0(x, 2000 + (k % 7) * 3), p1(x + 12, 2004 + (k % 5) * 3);
    m.data.drawAlphaLine(p0, p1, 20, k % 2 ? TRIMAP_CLASS_KEEP : TRIMAP_CLASS_CUT);
    x = x + 12 > kWidth - 100 ? 100 : x + 12;
    ++k;
  }
}
BENCHMARK(BM_BrushSegment)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PushAndUndo(benchmark::State& state) {
  Model& m = model();
  for (auto _ : state) {
    m.data.historyRequest(1);
    m.data.historyRequest(2);
  }
}
BENCHMARK(BM_PushAndUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 2448 x 1632 mirrored photograph (B, G, R, A) and its trimap: KEEP inside a wavy
// ellipse, CUT outside a larger one, the band between them (a tenth of the image) open.
constexpr int kPhotoWidth = 2448, kPhotoHeight = 1632;

struct ComputeScene {
  std::vector<std::uint8_t> colour, trimap, mask;
  std::int64_t open = 0;
  std::unique_ptr<matuk::MyMainWindow> window;
  ComputeScene() : colour(std::size_t(kPhotoWidth) * kPhotoHeight * 4, 255), trimap(std::size_t(kPhotoWidth) * kPhotoHeight) {
    const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(kPhotoWidth, kPhotoHeight);
    for (int y = 0; y < kPhotoHeight; ++y)
      for (int x = 0; x < kPhotoWidth; ++x) {
        const std::size_t i = std::size_t(y) * kPhotoWidth + x;
        for (int k = 0; k < 3; ++k) colour[4 * i + k] = rgb[3 * i + 2 - k];
        const double dx = (x - kPhotoWidth / 2) / (0.40 * kPhotoWidth), dy = (y - kPhotoHeight / 2) / (0.40 * kPhotoHeight);
        const double r = std::sqrt(dx * dx + dy * dy) + 0.02 * std::sin(x / 53.0) * std::cos(y / 41.0);
        trimap[i] = r < 0.895 ? TRIMAP_KEEP : r > 1.0 ? TRIMAP_CUT : TRIMAP_COMPUTE;
        open += trimap[i] == TRIMAP_COMPUTE;
      }
    mask = trimap;
    window = std::make_unique<matuk::MyMainWindow>(model().engine, kPhotoWidth, kPhotoHeight, colour.data(),
                                                   4 * kPhotoWidth, mask.data(), kPhotoWidth);
    window->show();
    QApplication::processEvents();
  }
};

ComputeScene& computeScene() {
  static ComputeScene scene;
  return scene;
}

void BM_WindowCompute(benchmark::State& state) {
  const bool highQuality = state.range(0) != 0;
  omp_set_num_threads(int(state.range(1)));
  ComputeScene& scene = computeScene();
  for (auto _ : state) {
    state.PauseTiming();
    scene.mask = scene.trimap;
    state.ResumeTiming();
    if (highQuality)
      scene.window->doHQCompute();
    else
      scene.window->doQuickCompute();
  }
  state.counters["computed"] = model().engine.computed;
  state.counters["open"] = double(scene.open) / (double(kPhotoWidth) * kPhotoHeight);
  state.counters["hash"] = zvbench::resultHash(scene.mask);
}
BENCHMARK(BM_WindowCompute)
    ->ArgNames({"highQuality", "threads"})
    ->Args({0, 1})
    ->Args({0, 8})
    ->Args({1, 8})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The window is drawn off screen wherever the benchmark runs.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zvbench_matuk_model"));
  return zv::runGuardedMain(argv[0], [&] { return zvbench::runBenchmarks(argc, argv); });
}
