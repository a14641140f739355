// The edge-smoothing export on a 12-megapixel 8-bit image (a mirrored photograph) with four
// cleaning passes and the other settings at the program's defaults, at 1 and 8 threads;
// beside it, when OpenCV is installed, its bilateral filter (diameter 9, colour sigma 25,
// space sigma 8) on the same image, one thread. Rows ".../zv..." and ".../cv..." pair up
// in the ratio table. Then the program's 1:1 preview on 24 megapixels at 8 threads: the
// export on the region the program lays under a 1280 x 960 view (its tiles where OK lays
// them) at the image's corner, off the grid, in the middle and at the far corner, at the
// first run's settings and at strong ones, beside OK on the whole image.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "bench/peer_ratio_reporter.h"
#include "frontends/glemo/glemo_image_data.h"
#include "frontends/glemo/glemo_record.h"
#include "rqdll/src/glemo/glemo_exports.h"

#ifdef ZV_BENCH_WITH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 4256, kHeight = 2832;  // 12 MP

const std::vector<std::uint8_t>& photo() {
  static const std::vector<std::uint8_t> px = zvbench::mirroredPhoto<std::uint8_t>(kWidth, kHeight);
  return px;
}

class Threads {
public:
  explicit Threads(int n) : before_(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~Threads() { omp_set_num_threads(before_); }

private:
  int before_;
};

void BM_GlemoRGB2(benchmark::State& state) {
  Threads threads(int(state.range(0)));
  const std::vector<std::uint8_t>& src = photo();
  std::vector<std::uint8_t> dst = src;
  PSJob job{};
  job.type = PS_RGB8;
  job.src = const_cast<std::uint8_t*>(src.data());
  job.srcRowBytes = 3 * kWidth;
  job.dst = dst.data();
  job.dstRowBytes = 3 * kWidth;
  job.width = kWidth;
  job.height = kHeight;
  job.decimation = 1;
  const float thresholds[3] = {0.05f, 0.05f, 0.05f}, weights[3] = {1, 1, 1};
  for (auto _ : state) {
    const int rc = zvGlemoRGB2(&job, 1, 4, thresholds, 8.0f, weights, 1.5f, 1.0f, 0, 0.025f, 0.0f, 1.0f, 2.0f);
    if (rc != 1) state.SkipWithError("zvGlemoRGB2 failed");
  }
  state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()),
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlemoRGB2)->Name("BM_GlemoRGB2/zv")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the 1:1 preview on 24 megapixels ----------------------------------------------------------

constexpr int kLargeWidth = 6000, kLargeHeight = 4000;  // 24 MP
constexpr int kViewWidth = 1280, kViewHeight = 960;

const std::vector<std::uint8_t>& largePhoto() {
  static const std::vector<std::uint8_t> px = zvbench::mirroredPhoto<std::uint8_t>(kLargeWidth, kLargeHeight);
  return px;
}

// The program's records: the first run's (four cleaning passes) and strong settings.
glemo::Record recordOf(int settings) {
  glemo::Record r = glemo::Record::defaults();
  if (settings == 0) {
    r.setValue("CIT", 4);
  } else {
    for (const auto& [code, v] : {std::pair{"CIT", 8.0}, {"CRD", 25.0}, {"CTH", 1.5}, {"ESP", 3.0}, {"ELA", 5.0},
                                  {"TKT", 1.0}})
      r.setValue(code, v);
  }
  return r;
}

QRect viewAt(int place) {
  switch (place) {
    case 0: return QRect(0, 0, kViewWidth, kViewHeight);
    case 1: return QRect(37, 23, kViewWidth, kViewHeight);
    case 2: return QRect((kLargeWidth - kViewWidth) / 2, (kLargeHeight - kViewHeight) / 2, kViewWidth, kViewHeight);
    default: return QRect(kLargeWidth - kViewWidth, kLargeHeight - kViewHeight, kViewWidth, kViewHeight);
  }
}

int smooth(PSJob& job, const glemo::Record& r) {
  const glemo::EngineArguments a = glemo::engineArgumentsFor(r);
  return zvGlemoRGB2(&job, a.mode, a.passes, a.thresholds, a.radius, a.weights, a.edgeRadius, a.edgeSharpness,
                     a.accent, a.edgeEps, a.texture, a.textureExponent, a.textureSize);
}

// The preview's engine call: the region read out of the image, its copy in the destination.
void BM_GlemoPreview(benchmark::State& state) {
  Threads threads(8);
  const glemo::Record r = recordOf(int(state.range(0)));
  const QRect region = glemo::fullSizeRegionFor(viewAt(int(state.range(1))), kLargeWidth, kLargeHeight, r);
  const std::vector<std::uint8_t>& image = largePhoto();
  const int rowBytes = 3 * region.width();
  std::vector<std::uint8_t> src(std::size_t(rowBytes) * region.height()), dst;
  for (int y = 0; y < region.height(); ++y)
    std::copy_n(image.begin() + 3 * (std::ptrdiff_t(region.top() + y) * kLargeWidth + region.left()), rowBytes,
                src.begin() + std::ptrdiff_t(y) * rowBytes);
  PSJob job{};
  job.type = PS_RGB8;
  job.srcRowBytes = job.dstRowBytes = rowBytes;
  job.width = region.width();
  job.height = region.height();
  job.decimation = 1;
  for (auto _ : state) {
    dst = src;
    job.src = src.data();
    job.dst = dst.data();
    if (smooth(job, r) != 1) state.SkipWithError("zvGlemoRGB2 failed");
  }
  state.counters["region MP"] = double(region.width()) * region.height() * 1e-6;
}
BENCHMARK(BM_GlemoPreview)
    ->ArgNames({"settings", "place"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// OK: the whole image in place.
void BM_GlemoOk(benchmark::State& state) {
  Threads threads(8);
  const glemo::Record r = recordOf(int(state.range(0)));
  std::vector<std::uint8_t> image;
  PSJob job{};
  job.type = PS_RGB8;
  job.srcRowBytes = job.dstRowBytes = 3 * kLargeWidth;
  job.width = kLargeWidth;
  job.height = kLargeHeight;
  job.decimation = 1;
  for (auto _ : state) {
    image = largePhoto();
    job.src = job.dst = image.data();
    if (smooth(job, r) != 1) state.SkipWithError("zvGlemoRGB2 failed");
  }
}
BENCHMARK(BM_GlemoOk)->ArgName("settings")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

#ifdef ZV_BENCH_WITH_OPENCV
void BM_BilateralOpenCV(benchmark::State& state) {
  const std::vector<std::uint8_t>& src = photo();
  const cv::Mat in(kHeight, kWidth, CV_8UC3, const_cast<std::uint8_t*>(src.data()));
  cv::Mat out;
  for (auto _ : state) cv::bilateralFilter(in, out, 9, 25.0, 8.0);
  state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()),
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BilateralOpenCV)->Name("BM_GlemoRGB2/cv")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvbench_glemo", [&] { return zvbench::runWithPeerRatios(argc, argv); });
}
