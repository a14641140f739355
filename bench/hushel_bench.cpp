// The noise-reduction library on a 6000 x 4000 RGB image (a smooth pattern with noise),
// 8 and 16 bits, on 1 and 4 OpenMP threads: the noise estimate export, and the noise-
// normalising round trip (table set-up, host rows into YUV planes with 32-pixel margins
// and back) as the noise-reduction export runs it around its filters, and the whole
// noise-reduction export on a photograph mirrored to that size with noise of 10 levels
// added. Megapixels per second; the photograph runs also give the PSNR against the clean
// photograph, and OpenCV's colour non-local means runs on the same 8-bit data when its
// photo module is installed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "rqdll/src/hushel/zvihushel41.h"
#include "platform/omp/thread_count_scope.h"
#include "zvutils/noise_normalize.h"

#ifdef ZV_BENCH_WITH_OPENCV_PHOTO
#include <opencv2/photo.hpp>
#endif

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kMargin = 32;

// Interleaved rows of the test image at 1 or 2 bytes a sample (16-bit in 0..32768).
const std::vector<unsigned char>& image(int bytesPerSample) {
  static const std::vector<unsigned char> eight = [] {
    std::vector<unsigned char> rows(std::size_t(kWidth) * kHeight * 3);
    std::mt19937 rng(9);
    std::normal_distribution<float> noise(0.f, 6.f);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
          const float v = 128.f + 90.f * std::sin(0.003f * x + c) * std::cos(0.002f * y) + noise(rng);
          rows[(std::size_t(y) * kWidth + x) * 3 + c] = static_cast<unsigned char>(std::fmin(255.f, std::fmax(0.f, v)));
        }
    return rows;
  }();
  static const std::vector<unsigned char> sixteen = [] {
    std::vector<unsigned char> rows(eight.size() * 2);
    auto* w = reinterpret_cast<unsigned short*>(rows.data());
    for (std::size_t i = 0; i < eight.size(); ++i) w[i] = static_cast<unsigned short>(eight[i] * 128.5f);
    return rows;
  }();
  return bytesPerSample == 2 ? sixteen : eight;
}

void setRate(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

void BM_NoiseEstimate(benchmark::State& state) {
  const zv::ThreadCountScope threads(int(state.range(0)));
  const int bps = int(state.range(1));
  std::vector<unsigned char> rows = image(bps);
  PSImage img{bps == 2 ? PS_RGB16 : PS_RGB8, 0, rows.data(), 3 * bps * kWidth, kWidth, kHeight, 0};
  Hu4NoiseEstimate out{};
  zvHu4NoiseEst(&img, &out);  // first touch of the library's pages and the thread team, untimed
  for (auto _ : state) {
    if (zvHu4NoiseEst(&img, &out) != 1) state.SkipWithError("the estimate failed");
    benchmark::DoNotOptimize(out);
  }
  setRate(state);
}
BENCHMARK(BM_NoiseEstimate)
    ->ArgsProduct({{1, 4}, {1, 2}})
    ->ArgNames({"threads", "bytes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NormalisingRoundTrip(benchmark::State& state) {
  const zv::ThreadCountScope threads(int(state.range(0)));
  const int bps = int(state.range(1));
  std::vector<unsigned char> rows = image(bps);
  std::unique_ptr<GIMG<short>> own[3];
  for (auto& p : own) p = std::make_unique<GIMG<short>>(kWidth + 2 * kMargin, kHeight + 2 * kMargin);
  GIMG<short>* const planes[3] = {own[0].get(), own[1].get(), own[2].get()};
  zv::NoiseNormalizerTables tables;
  const NoiseNormalizer* const ns[3] = {&tables.normalizer(), &tables.normalizer(), &tables.normalizer()};
  const int rowBytes = 3 * bps * kWidth;
  const auto roundTrip = [&] {
    setup(tables.normalizer(), 0.004f, 0.02f, 0.012f, 0.95f);
    if (bps == 2) {
      auto* p = reinterpret_cast<unsigned short*>(rows.data());
      zvRGBToYUV(p, rowBytes, kWidth, kHeight, planes, ns);
      zvYUVToRGB(planes, p, rowBytes, kWidth, kHeight, ns);
    } else {
      zvRGBToYUV(rows.data(), rowBytes, kWidth, kHeight, planes, ns);
      zvYUVToRGB(planes, rows.data(), rowBytes, kWidth, kHeight, ns);
    }
  };
  roundTrip();  // the planes' pages are touched once before timing
  for (auto _ : state) {
    roundTrip();
    benchmark::DoNotOptimize(rows.data());
  }
  setRate(state);
}
BENCHMARK(BM_NormalisingRoundTrip)
    ->ArgsProduct({{1, 4}, {1, 2}})
    ->ArgNames({"threads", "bytes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The mirrored photograph with noise of sigma 10 (8-bit levels), as interleaved rows.
template <class T>
std::vector<T> noisyPhoto() {
  std::vector<T> px = zvbench::mirroredPhoto<T>(kWidth, kHeight);
  const float full = sizeof(T) == 1 ? 255.f : 32768.f;
  std::mt19937 rng(4);
  std::normal_distribution<float> noise(0.f, 10.f * full / 255.f);
  for (T& v : px) v = T(std::clamp(std::lround(float(v) + noise(rng)), 0L, long(full)));
  return px;
}

// PSNR of interleaved samples against the clean mirrored photograph, whose full scale is `peak`.
template <class T>
double psnrAgainstClean(const T* result, double peak) {
  static const std::vector<T> clean = zvbench::mirroredPhoto<T>(kWidth, kHeight);
  double se = 0;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    const double d = double(result[i]) - double(clean[i]);
    se += d * d;
  }
  return 10.0 * std::log10(peak * peak * double(clean.size()) / std::max(se, 1e-12));
}

int quietProgress(int, int, void*) { return 1; }

void BM_HushelHu4(benchmark::State& state) {
  const zv::ThreadCountScope threads(int(state.range(0)));
  const int bps = int(state.range(1));
  static const std::vector<std::uint8_t> eight = noisyPhoto<std::uint8_t>();
  static const std::vector<std::uint16_t> sixteen = noisyPhoto<std::uint16_t>();
  std::vector<unsigned char> rows(std::size_t(kWidth) * kHeight * 3 * bps);
  const void* src = bps == 2 ? static_cast<const void*>(sixteen.data()) : static_cast<const void*>(eight.data());
  PSImage img{bps == 2 ? PS_RGB16 : PS_RGB8, 0, rows.data(), 3 * bps * kWidth, kWidth, kHeight, 0};
  Hu4NoiseEstimate noise{};
  std::copy_n(static_cast<const unsigned char*>(src), rows.size(), rows.data());
  zvHu4NoiseEst(&img, &noise);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy_n(static_cast<const unsigned char*>(src), rows.size(), rows.data());
    ProgressInfo progress{0, 0, &quietProgress, nullptr, 0};
    state.ResumeTiming();
    if (zvHushelHu4(&progress, &img, &noise, 0.f, 0.f, 1, 0.02f, 0.f, 0) != 1)
      state.SkipWithError("the noise reduction failed");
  }
  setRate(state);
  state.counters["psnr_db"] = bps == 2 ? psnrAgainstClean(reinterpret_cast<const std::uint16_t*>(rows.data()), 32768.0)
                                       : psnrAgainstClean(rows.data(), 255.0);
}
BENCHMARK(BM_HushelHu4)
    ->ArgsProduct({{1, 4}, {1, 2}})
    ->ArgNames({"threads", "bytes"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef ZV_BENCH_WITH_OPENCV_PHOTO
// The peer on the same noisy 8-bit photograph: filter strength 10 for luma and colour (the
// noise's sigma), 7 x 7 patches, 21 x 21 search windows.
void BM_OpenCvFastNlMeansColored(benchmark::State& state) {
  const int threads = int(state.range(0));
  static const std::vector<std::uint8_t> eight = noisyPhoto<std::uint8_t>();
  const int before = cv::getNumThreads();
  cv::setNumThreads(threads);
  // The peer reads blue, green, red.
  std::vector<std::uint8_t> bgr(eight);
  for (std::size_t i = 0; i < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
  cv::Mat noisy(kHeight, kWidth, CV_8UC3, bgr.data()), out;
  for (auto _ : state) cv::fastNlMeansDenoisingColored(noisy, out, 10.f, 10.f, 7, 21);
  cv::setNumThreads(before);
  setRate(state);
  if (!out.isContinuous() || out.total() * 3 != bgr.size()) return state.SkipWithError("unexpected peer output");
  std::copy_n(out.ptr<std::uint8_t>(), bgr.size(), bgr.data());
  for (std::size_t i = 0; i < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
  state.counters["psnr_db"] = psnrAgainstClean(bgr.data(), 255.0);
}
BENCHMARK(BM_OpenCvFastNlMeansColored)
    ->Arg(1)
    ->Arg(4)
    ->ArgNames({"threads"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

}  // namespace

ZV_BENCHMARK_MAIN()
