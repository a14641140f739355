// The mask model of the masking program on a 6000 x 4000 image in the overlay view: one
// brush segment (the engine's line of radius 20 and the partial rebuild of the view
// image), and one push with its undo (two whole-plane copies). A segment should take
// under 16 ms, one display frame.
//
// The window's Compute as a user meets it: the masking window (offscreen) over a
// 4-megapixel scene whose trimap leaves about a tenth of the pixels open, the Compute
// menu's draft or high quality (engine solve and filter with the progress bar and its
// event processing, the undo step, the overlay view rebuilt), at 1 and 8 threads; and
// zvmatuk_cli's call on the same scenes. Each row gives a hash of the mask (a speed-up
// keeps it).
#include <benchmark/benchmark.h>

#include <omp.h>

#include <QApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "bench/matuk_scenes.h"
#include "bench/result_hash.h"
#include "frontends/matuk/mask_image_data.h"
#include "frontends/matuk/matuk_window.h"
#include "tools/matuk_cli/matting_run.h"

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

// The window's Compute on each 4-megapixel scene (bench/matuk_scenes.h): the first is the
// mirrored photograph under a wavy band of a tenth of the pixels.
enum Scene { Mirrored, EnlargedCat, EnlargedAstronaut, Strands, kSceneCount };

const zvbench::MaskScene& scene(int which) {
  static const std::vector<zvbench::MaskScene> scenes = [] {
    std::vector<zvbench::MaskScene> all;
    all.push_back(zvbench::mirroredScene());
    all.push_back(zvbench::enlargedScene("cat", "chelsea.png"));
    all.push_back(zvbench::enlargedScene("astronaut", "astronaut.png"));
    all.push_back(zvbench::strandsScene());
    return all;
  }();
  return scenes[std::size_t(which)];
}

struct ComputeScene {
  std::vector<std::uint8_t> colour, mask;
  std::unique_ptr<matuk::MyMainWindow> window;
  explicit ComputeScene(const zvbench::MaskScene& s) : colour(s.bgra), mask(s.trimap) {
    window = std::make_unique<matuk::MyMainWindow>(model().engine, zvbench::kSceneWidth, zvbench::kSceneHeight,
                                                   colour.data(), 4 * zvbench::kSceneWidth, mask.data(),
                                                   zvbench::kSceneWidth);
    window->show();
    QApplication::processEvents();
  }
};

// The scenes' windows, made on first use; released before the application ends (a window
// left to the exit handlers would be destroyed after QApplication, and crash there).
std::unique_ptr<ComputeScene>* computeScenes() {
  static std::unique_ptr<ComputeScene> scenes[kSceneCount];
  return scenes;
}

ComputeScene& computeScene(int which) {
  std::unique_ptr<ComputeScene>& slot = computeScenes()[which];
  if (!slot) slot = std::make_unique<ComputeScene>(scene(which));
  return *slot;
}

void releaseComputeScenes() {
  for (int i = 0; i < kSceneCount; ++i) computeScenes()[i].reset();
}

void sceneCounters(benchmark::State& state, const zvbench::MaskScene& s, const std::vector<std::uint8_t>& mask) {
  const double hash = zvbench::resultHash(mask);
  // The counter shows six digits; the label the whole hash.
  state.SetLabel(s.name + " " + std::to_string(std::uint32_t(hash)));
  state.counters["open"] = s.openShare();
  state.counters["hash"] = hash;
}

void BM_WindowCompute(benchmark::State& state) {
  const bool highQuality = state.range(0) != 0;
  omp_set_num_threads(int(state.range(1)));
  const int which = int(state.range(2));
  ComputeScene& cs = computeScene(which);
  for (auto _ : state) {
    state.PauseTiming();
    cs.mask = scene(which).trimap;
    state.ResumeTiming();
    if (highQuality)
      cs.window->doHQCompute();
    else
      cs.window->doQuickCompute();
  }
  state.counters["computed"] = model().engine.computed;
  sceneCounters(state, scene(which), cs.mask);
}
BENCHMARK(BM_WindowCompute)
    ->ArgNames({"highQuality", "threads", "scene"})
    ->Args({0, 1, Mirrored})
    ->Args({0, 8, Mirrored})
    ->Args({1, 8, Mirrored})
    ->Args({0, 8, EnlargedCat})
    ->Args({0, 8, EnlargedAstronaut})
    ->Args({0, 8, Strands})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The command-line road: zvmatuk_cli's own call (the image as the file reader gives it,
// trimap to alpha over the whole image, no margin) without the files.
void BM_CliCompute(benchmark::State& state) {
  const bool highQuality = state.range(0) != 0;
  omp_set_num_threads(int(state.range(1)));
  const zvbench::MaskScene& s = scene(int(state.range(2)));
  zvhost::HostImage image;
  image.allocate(zvbench::kSceneWidth, zvbench::kSceneHeight, 1);
  for (std::size_t i = 0; i < s.trimap.size(); ++i)
    for (int k = 0; k < 3; ++k) image.pixels[3 * i + std::size_t(k)] = s.bgra[4 * i + std::size_t(2 - k)];
  const zvmatuk::Region whole{0, 0, image.width, image.height};
  std::vector<std::uint8_t> alpha;
  int rc = 0;
  for (auto _ : state) {
    state.PauseTiming();
    alpha = s.trimap;
    state.ResumeTiming();
    rc = zvmatuk::runKeepCut(image, alpha, highQuality, whole, 0, nullptr, nullptr);
  }
  state.counters["answer"] = rc;
  sceneCounters(state, s, alpha);
}
BENCHMARK(BM_CliCompute)
    ->ArgNames({"highQuality", "threads", "scene"})
    ->Args({0, 8, Mirrored})
    ->Args({0, 8, EnlargedCat})
    ->Args({0, 8, EnlargedAstronaut})
    ->Args({0, 8, Strands})
    ->Args({1, 8, Strands})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The window is drawn off screen wherever the benchmark runs.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zvbench_matuk_model"));
  return zv::runGuardedMain(argv[0], [&] {
    const int status = zvbench::runBenchmarks(argc, argv);
    releaseComputeScenes();
    return status;
  });
}
