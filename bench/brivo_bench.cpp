// Throughput of zvBrivoRgb4 on a 6000 x 4000 16-bit image made by mirroring a
// photograph, with the product's default settings and with every regional stage on, at
// every thread count from 1 to 8: megapixels per second, the speed-up over one thread, the
// minor page faults of one call (buffers faulted in again for every tile show here) and a
// hash of the result (a speed-up must leave it as it was).
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "bench/result_hash.h"
#include "rqdll/src/brivo/brivo_rgb4_export.h"
#include "tools/brivo_cli/brivo_options.h"
#include "imageio/host_image.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

const std::vector<std::uint16_t>& bigPhoto() {
  static const std::vector<std::uint16_t> pixels = zvbench::mirroredPhoto<std::uint16_t>(kWidth, kHeight);
  return pixels;
}

zvbrivo::AdjustSettings settingsFor(int kind) {
  zvbrivo::AdjustSettings s;  // the product's defaults
  if (kind == 1) {
    s.adaptiveExposure = 0.4;
    s.contrast = 0.5;
    s.detailStrength = 1.5;
    s.sharpen = 1.5;
    s.adaptiveSaturation = 0.3;
    s.saturation = 1.2;
  }
  return s;
}

long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

std::map<int, double>& oneThreadSeconds() {
  static std::map<int, double> seconds;
  return seconds;
}

void BM_BrivoRgb4(benchmark::State& state) {
  const int kind = int(state.range(0));
  const int threads = int(state.range(1));
  const std::vector<std::uint16_t>& src = bigPhoto();
  std::vector<std::uint16_t> dst(src.size());
  const zvbrivo::ExportArguments a = zvbrivo::exportArgumentsFor(settingsFor(kind), std::max(kWidth, kHeight));
  const float noise[6] = {0.5f, 0.01f, 0.0f, 0.5f, 0.005f, 0.0f};
  PSJob job{};
  job.type = PS_RGB16;
  job.src = const_cast<std::uint16_t*>(src.data());
  job.srcRowBytes = kWidth * 6;
  job.dst = dst.data();
  job.dstRowBytes = kWidth * 6;
  job.width = kWidth;
  job.height = kHeight;
  job.decimation = 1;
  omp_set_num_threads(threads);
  const float* s = a.stage;
  double seconds = 0.0;
  long faults = 0;
  for (auto _ : state) {
    const long f0 = minorFaults();
    const double t0 = omp_get_wtime();
    const int rc = zvBrivoRgb4(&job, a.mode, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10],
                               s[11], s[12], s[13], s[14], s[15], a.noiseStrength, noise, a.restore,
                               a.jpegStrength, a.useHushel);
    seconds += omp_get_wtime() - t0;
    faults += minorFaults() - f0;
    if (rc != 1) state.SkipWithError(("engine answered " + std::to_string(rc)).c_str());
  }
  const double perRun = seconds / double(state.iterations());
  state.counters["hash"] = zvbench::resultHash(dst);
  state.counters["faults"] = double(faults) / double(state.iterations());
  state.counters["MP/s"] = double(kWidth) * kHeight / 1e6 / perRun;
  if (threads == 1) oneThreadSeconds()[kind] = perRun;
  const auto one = oneThreadSeconds().find(kind);
  if (one != oneThreadSeconds().end()) state.counters["speedup"] = one->second / perRun;
}
// Every thread count from 1 to 8, so that the thread curve shows.
// Kind 0: the product's defaults; kind 1: regional exposure and saturation, details and
// sharpening on.
BENCHMARK(BM_BrivoRgb4)
    ->ArgNames({"settings", "threads"})
    ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(1, 8, 1)})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_MAIN()
