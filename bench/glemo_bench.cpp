// The edge-smoothing export on a 12-megapixel 8-bit image (a mirrored photograph) with four
// cleaning passes and the other settings at the program's defaults, at 1 and 8 threads;
// beside it, when OpenCV is installed, its bilateral filter (diameter 9, colour sigma 25,
// space sigma 8) on the same image, one thread. Rows ".../zv..." and ".../cv..." pair up
// in the ratio table.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "bench/peer_ratio_reporter.h"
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
