// The mask model of the masking program on a 6000 x 4000 image in the overlay view: one
// brush segment (the engine's line of radius 20 and the partial rebuild of the view
// image), and one push with its undo (two whole-plane copies). A segment should take
// under 16 ms, one display frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "frontends/matuk/mask_image_data.h"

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

}  // namespace

ZV_BENCHMARK_MAIN()
