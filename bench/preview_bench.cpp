// The adjustment program's preview refresh after a slider release, at fit view: the
// displayed region taken every d-th pixel (d from the view's scale, as the program
// picks it), the engine on that with decimation d and the product's defaults, and the
// managed display conversion back to a full-size 32-bit view image. 12 and 24
// megapixels, 8-bit, in a 1280 x 960 view; the engine on every core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "rqdll/src/base/base_exports.h"
#include "rqdll/src/brivo/brivo_rgb4_export.h"
#include "tools/brivo_cli/brivo_options.h"

namespace {

constexpr int kViewW = 1280, kViewH = 960;

// Decimation at fit view: the whole number at or below 1 / scale.
int fitDecimation(int w, int h) {
  const double scale = std::min({double(kViewW) / w, double(kViewH) / h, 1.0});
  return std::max(1, int(1.0 / scale));
}

void BM_PreviewRefresh(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const std::vector<std::uint8_t> photo = zvbench::mirroredPhoto<std::uint8_t>(w, h);
  const int d = fitDecimation(w, h), ow = w / d, oh = h / d;
  const int rowBytes = (3 * ow / 16 + 1) * 16;
  std::vector<std::uint8_t> in(std::size_t(oh) * rowBytes), out(std::size_t(oh + 1) * rowBytes);
  std::vector<std::uint8_t> view(std::size_t(w) * h * 4);
  const zvbrivo::ExportArguments a = zvbrivo::exportArgumentsFor(zvbrivo::AdjustSettings{}, std::max(w, h));
  const float noise[6] = {0.5f, 0.01f, 0.0f, 0.5f, 0.005f, 0.0f};
  const float* s = a.stage;
  for (auto _ : state) {
    for (int y = 0; y < oh; ++y) {
      const std::uint8_t* src = photo.data() + std::size_t(y) * d * w * 3;
      std::uint8_t* dst = in.data() + std::size_t(y) * rowBytes;
      for (int x = 0; x < ow; ++x, src += 3 * d, dst += 3) std::memcpy(dst, src, 3);
    }
    PSJob job{};
    job.type = PS_RGB8;
    job.src = in.data();
    job.srcRowBytes = rowBytes;
    job.dst = out.data();
    job.dstRowBytes = rowBytes;
    job.width = ow;
    job.height = oh;
    job.decimation = d;
    const int rc = zvBrivoRgb4(&job, a.mode, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10],
                               s[11], s[12], s[13], s[14], s[15], a.noiseStrength, noise, a.restore,
                               a.jpegStrength, a.useHushel);
    if (rc != 1) state.SkipWithError("engine failed");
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

}  // namespace

ZV_BENCHMARK_MAIN()
