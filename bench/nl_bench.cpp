// Collaborative non-local means on a 2-megapixel photograph (the astronaut test photo
// mirrored into 1600 x 1280, luma) with Gaussian noise of sigma 15/255: run time per
// call and the PSNR before and after, reported as counters. When OpenCV's photo module
// is available, fastNlMeansDenoising runs on the same data (8-bit, h = 15) beside it.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "zvenhlib/nl/nl_im_dn_cn.h"
#include "zvenhlib/nl/nl_im_denoise.h"

#ifdef ZV_BENCH_WITH_OPENCV_PHOTO
#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>
#endif

namespace {

constexpr int kWidth = 1600, kHeight = 1280;
constexpr float kSigma = 15.f / 255.f;

struct Scene {
  std::unique_ptr<GIMG<float>> clean, noisy;
  // Loads the PNG through libpng's simplified API, then fills both planes in one pass. Throws if
  // the file can't be opened or decoded.
  Scene() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string path = std::string(ZV_BENCH_DATA_DIR) + "/astronaut.png";
    if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
    // The format has to be set between the two read calls: PNG_IMAGE_SIZE computes the buffer size
    // from it, and the finishing call converts the pixels to it, here 3 bytes each.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) throw std::runtime_error("bad PNG");
    const int w = int(image.width), h = int(image.height);
    clean = std::make_unique<GIMG<float>>(kWidth, kHeight, zv::ImgAlloc::Plain);
    noisy = std::make_unique<GIMG<float>>(kWidth, kHeight, zv::ImgAlloc::Plain);
    // Mirrored tiling keeps the content continuous across the tile seams.
    auto mirror = [](int v, int n) {
      // The edge pixel is repeated at a seam: with n = 4, v = 3 and v = 4 both give 3, v = 7 gives
      // 0, and v = 8 wraps to 0 again.
      const int period = 2 * n;
      v %= period;
      return v < n ? v : period - 1 - v;
    };
    // The fixed seed gives every run of one build the same noise, so PSNR values can be compared
    // between runs.
    std::mt19937 rng(15);
    std::normal_distribution<float> noise(0.f, kSigma);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const unsigned char* p = &rgb[(std::size_t(mirror(y, h)) * w + mirror(x, w)) * 3];
        // The luma weights add up to 1, so v stays within 0..1.
        const float v = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.f;
        clean->row(y)[x] = v;
        // The sum isn't clamped, so noisy values may fall below 0 or rise above 1, and the noise
        // keeps its Gaussian shape near black and white.
        noisy->row(y)[x] = v + noise(rng);
      }
  }
};

// Built on the first call and shared by all benchmarks in the process. Each benchmark calls this
// before its timed loop, which keeps decoding and noise generation out of the measurement.
Scene& scene() {
  static Scene s;
  return s;
}

// PSNR for a peak value of 1: 10 log10(pixels / squared error). Noise of 15/255 alone gives 20
// log10(255 / 15), about 24.6 dB. The loops follow the size of a, so b must be at least as large;
// identical images give infinity.
double psnr(const GIMG<float>& a, const GIMG<float>& b) {
  double se = 0.0;
  for (int y = 0; y < a.roiHeight; ++y)
    for (int x = 0; x < a.roiWidth; ++x) {
      const double d = double(a.row(y)[x]) - double(b.row(y)[x]);
      se += d * d;
    }
  return 10.0 * std::log10(double(a.roiWidth) * a.roiHeight / se);
}

void BM_CNLImDnCn(benchmark::State& state) {
  Scene& s = scene();
  CNLImDnCn filter;
  filter.setParams(0.11f, 2.0f, 3.f, kSigma, 1.5f, 0.f, 1.25f, 1, 0.f);
  GIMG<float> out(kWidth, kHeight, zv::ImgAlloc::Plain);
  GIMG<float>* m = s.noisy.get();
  GIMG<float>* o = &out;
  // Every iteration writes to the same output, so the PSNR below describes the last one.
  for (auto _ : state) filter.filter(1, &m, m, nullptr, 1, &m, &o);
  state.counters["psnr_noisy_db"] = psnr(*s.noisy, *s.clean);
  state.counters["psnr_db"] = psnr(out, *s.clean);
  state.counters["megapixels"] = kWidth * kHeight / 1e6;
}
// Exactly two iterations run, instead of a count chosen from the elapsed time. Wall time is
// reported because CPU time of the calling thread would miss work done on other threads.
BENCHMARK(BM_CNLImDnCn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_CNLImDenoise(benchmark::State& state) {
  Scene& s = scene();
  CNLImDenoise filter(3, 2, 8, 32);
  filter.noiseSigma[0] = kSigma;
  GIMG<float> out(kWidth, kHeight, zv::ImgAlloc::Plain);
  GIMG<float>* m = s.noisy.get();
  GIMG<float>* o = &out;
  for (auto _ : state) filter.filter(m, 1, &m, &o);
  state.counters["psnr_db"] = psnr(out, *s.clean);
}
BENCHMARK(BM_CNLImDenoise)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

#ifdef ZV_BENCH_WITH_OPENCV_PHOTO
void BM_OpenCvFastNlMeans(benchmark::State& state) {
  Scene& s = scene();
  // The cast below rounds and clamps to 0..255, so this input loses the noise excursions outside
  // the range that the float filters still see.
  cv::Mat noisy8(kHeight, kWidth, CV_8UC1), out8;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      noisy8.at<unsigned char>(y, x) = cv::saturate_cast<unsigned char>(s.noisy->row(y)[x] * 255.f);
  for (auto _ : state) cv::fastNlMeansDenoising(noisy8, out8, 15.f, 7, 21);
  GIMG<float> out(kWidth, kHeight, zv::ImgAlloc::Plain);
  // Scaled back to 0..1, since psnr() assumes a peak of 1.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) out.row(y)[x] = out8.at<unsigned char>(y, x) / 255.f;
  state.counters["psnr_db"] = psnr(out, *s.clean);
}
BENCHMARK(BM_OpenCvFastNlMeans)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
#endif

}  // namespace

ZV_BENCHMARK_MAIN()
