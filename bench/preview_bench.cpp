// The adjustment program's preview refresh after a slider release, at fit view: the
// displayed region taken every d-th pixel (d from the view's scale, as the program
// picks it), the engine on that with decimation d and the product's defaults, and the
// managed display conversion back to a full-size 32-bit view image. 12 and 24
// megapixels, 8-bit, in a 1280 x 960 view; the engine on every core. And the preview at
// 1:1 with the first run's adaptive exposure: the engine on the view alone (not the
// result), on the region whose tiles lie as in the final pass, or the engine's view export
// on the whole picture, which processes the tiles that reach the view and writes the view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "rqdll/src/base/icc_display_export.h"
#include "rqdll/src/brivo/brivo_rgb4_export.h"
#include "tools/brivo_cli/brivo_options.h"
#include "ui/zv_tile_aligned_region.h"

namespace {

constexpr int kViewW = 1280, kViewH = 960;

// Decimation at fit view: the whole number at or below 1 / scale.
int fitDecimation(int w, int h) {
  const double scale = std::min({double(kViewW) / w, double(kViewH) / h, 1.0});
  return std::max(1, int(1.0 / scale));
}

// The adjustment export on an 8-bit buffer of w x h pixels into another of the same rows.
int adjust(std::uint8_t* in, std::uint8_t* out, int rowBytes, int w, int h, int decimation,
           const zvbrivo::ExportArguments& a) {
  static const float noise[6] = {0.5f, 0.01f, 0.0f, 0.5f, 0.005f, 0.0f};
  PSJob job{};
  job.type = PS_RGB8;
  job.src = in;
  job.srcRowBytes = rowBytes;
  job.dst = out;
  job.dstRowBytes = rowBytes;
  job.width = w;
  job.height = h;
  job.decimation = decimation;
  const float* s = a.stage;
  return zvBrivoRgb4(&job, a.mode, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12],
                     s[13], s[14], s[15], a.noiseStrength, noise, a.restore, a.jpegStrength, a.useHushel);
}

void BM_PreviewRefresh(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const std::vector<std::uint8_t> photo = zvbench::mirroredPhoto<std::uint8_t>(w, h);
  const int d = fitDecimation(w, h), ow = w / d, oh = h / d;
  const int rowBytes = (3 * ow / 16 + 1) * 16;
  std::vector<std::uint8_t> in(std::size_t(oh) * rowBytes), out(std::size_t(oh + 1) * rowBytes);
  std::vector<std::uint8_t> view(std::size_t(w) * h * 4);
  const zvbrivo::ExportArguments a = zvbrivo::exportArgumentsFor(zvbrivo::AdjustSettings{}, std::max(w, h));
  for (auto _ : state) {
    for (int y = 0; y < oh; ++y) {
      const std::uint8_t* src = photo.data() + std::size_t(y) * d * w * 3;
      std::uint8_t* dst = in.data() + std::size_t(y) * rowBytes;
      for (int x = 0; x < ow; ++x, src += 3 * d, dst += 3) std::memcpy(dst, src, 3);
    }
    if (adjust(in.data(), out.data(), rowBytes, ow, oh, d, a) != 1) state.SkipWithError("engine failed");
    PSImage image{};
    image.type = PS_RGB8;
    image.data = out.data();
    image.rowBytes = rowBytes;
    image.width = ow;
    image.height = oh;
    const IccProfilePair noProfiles{};
    PSImageICC2QImage(&noProfiles, &image, view.data(), w * 4, w, h,
                      std::min(float(w) / ow, float(h) / oh));
    benchmark::ClobberMemory();
  }
  state.counters["decimation"] = d;
}
BENCHMARK(BM_PreviewRefresh)
    ->ArgNames({"w", "h"})
    ->Args({4000, 3000})
    ->Args({6000, 4000})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Arguments: image width and height, view origin, 0 for the view alone, 1 for the
// tile-aligned region, 2 for the view export.
void BM_FullSizePreview(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const QRect view(int(state.range(2)), int(state.range(3)), kViewW, kViewH);
  std::vector<std::uint8_t> photo = zvbench::mirroredPhoto<std::uint8_t>(w, h);
  const ZvTiling stages[] = {{zv::brivo::kStagesBlock, zv::brivo::kStagesOverlap}};
  if (state.range(4) == 2) {
    std::vector<std::uint8_t> out(std::size_t(view.height()) * view.width() * 3);
    zvbrivo::AdjustSettings settings;
    settings.adaptiveExposure = 0.5;
    settings.shadow = 0.0;
    settings.saturation = 1.2;
    const zvbrivo::ExportArguments a = zvbrivo::exportArgumentsFor(settings, std::max(w, h));
    static const float noise[6] = {0.5f, 0.01f, 0.0f, 0.5f, 0.005f, 0.0f};
    PSJob job{};
    job.type = PS_RGB8;
    job.src = photo.data();
    job.srcRowBytes = w * 3;
    job.dst = out.data();
    job.dstRowBytes = view.width() * 3;
    job.width = w;
    job.height = h;
    job.decimation = 1;
    const float* s = a.stage;
    for (auto _ : state) {
      if (zvBrivoRgb4View(&job, view.x(), view.y(), view.width(), view.height(), a.mode, s[0], s[1], s[2], s[3], s[4],
                          s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15], a.noiseStrength,
                          noise, a.restore, a.jpegStrength, a.useHushel, nullptr) != 1)
        state.SkipWithError("engine failed");
      benchmark::ClobberMemory();
    }
    state.counters["regionMP"] = view.width() * double(view.height()) / 1e6;
    return;
  }
  const QRect region = state.range(4) ? zvTileAlignedRegion(view, w, h, stages) : view;
  const int rowBytes = (3 * region.width() / 16 + 1) * 16;
  std::vector<std::uint8_t> in(std::size_t(region.height()) * rowBytes), out(std::size_t(region.height() + 1) * rowBytes);
  zvbrivo::AdjustSettings settings;
  settings.adaptiveExposure = 0.5;
  settings.shadow = 0.0;
  settings.saturation = 1.2;
  const zvbrivo::ExportArguments a = zvbrivo::exportArgumentsFor(settings, std::max(w, h));
  for (auto _ : state) {
    for (int y = 0; y < region.height(); ++y)
      std::memcpy(in.data() + std::size_t(y) * rowBytes,
                  photo.data() + (std::size_t(region.top() + y) * w + region.left()) * 3,
                  std::size_t(region.width()) * 3);
    if (adjust(in.data(), out.data(), rowBytes, region.width(), region.height(), 1, a) != 1)
      state.SkipWithError("engine failed");
    benchmark::ClobberMemory();
  }
  state.counters["regionMP"] = region.width() * double(region.height()) / 1e6;
}
BENCHMARK(BM_FullSizePreview)
    ->ArgNames({"w", "h", "x", "y", "aligned"})
    ->Args({1800, 1200, 300, 200, 0})
    ->Args({1800, 1200, 300, 200, 1})
    ->Args({1800, 1200, 300, 200, 2})
    ->Args({6000, 4000, 2500, 1500, 0})
    ->Args({6000, 4000, 2500, 1500, 1})
    ->Args({6000, 4000, 2500, 1500, 2})
    ->Args({6000, 4000, 4720, 3040, 1})
    ->Args({6000, 4000, 4720, 3040, 2})
    ->Args({6000, 4000, 0, 0, 1})
    ->Args({6000, 4000, 0, 0, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_MAIN()
