// The earlier noise reduction on the astronaut photograph (512 x 512, 8-bit RGB) with
// Gaussian noise of sigma 10/255 (and 25/255) per channel: run time per job with the
// handle kept between calls (as a caller with a fixed estimate sees it) and built anew
// every call, under the adjustment engine's settings and through the noise-reduction
// library's entry point, and the PSNR before and after and a hash of the result as
// counters; also once on 2048 x 2048 and 4096 x 4096 (16.8 MP) mirrors of the photograph
// (many tiles) at a given thread count, with the CPU time beside the wall time.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <png.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "bench/result_hash.h"
#include "zvenhlib/hu3/hu3_handle.h"
#include "zvenhlib/hu3/hushel4_hu3.h"
#include "zvenhlib/hu3/noise_estimate.h"

namespace {

struct Scene {
  int width = 0, height = 0;
  std::vector<unsigned char> clean, noisy;
  float noise[6] = {};
  // The photograph, mirrored out to side x side when side is larger.
  explicit Scene(float sigma, int side = 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string path = std::string(ZV_BENCH_DATA_DIR) + "/astronaut.png";
    if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
    image.format = PNG_FORMAT_RGB;
    clean.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, clean.data(), 0, nullptr)) throw std::runtime_error("bad PNG");
    width = int(image.width);
    height = int(image.height);
    if (side > width && side > height) {
      const auto mirror = [](int i, int n) {
        i %= 2 * n;
        return i < n ? i : 2 * n - 1 - i;
      };
      std::vector<unsigned char> big(std::size_t(side) * side * 3);
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
          for (int c = 0; c < 3; ++c)
            big[(std::size_t(y) * side + x) * 3 + c] =
                clean[(std::size_t(mirror(y, height)) * width + mirror(x, width)) * 3 + c];
      clean.swap(big);
      width = height = side;
    }
    std::mt19937 rng(5);
    std::normal_distribution<float> n(0.0f, sigma);
    noisy = clean;
    for (unsigned char& v : noisy) v = (unsigned char)std::clamp(std::lround(float(v) + n(rng)), 0L, 255L);
    estimateHu3Noise(noisy.data(), PS_RGB8, width * 3, width, height, noise);
  }
  double psnr(const std::vector<unsigned char>& img) const {
    double sum = 0.0;
    for (std::size_t i = 0; i < img.size(); ++i) {
      const double d = double(img[i]) - double(clean[i]);
      sum += d * d;
    }
    return 10.0 * std::log10(255.0 * 255.0 * double(img.size()) / sum);
  }
};

// sigma 10 and 25 on the photograph; sigma 0 stands for sigma 10 on a 2048 x 2048 mirror
// of it (16 tiles) and -1 for sigma 10 on a 4096 x 4096 one (81 tiles), made on first use.
const Scene& scene(int sigma) {
  static const Scene s10(10.0f), s25(25.0f);
  if (sigma == 0) {
    static const Scene large(10.0f, 2048);
    return large;
  }
  if (sigma == -1) {
    static const Scene huge(10.0f, 4096);
    return huge;
  }
  return sigma == 25 ? s25 : s10;
}

enum class Entry { Adjust, Hushel4 };

void run(benchmark::State& state, bool keepHandle, Entry entry, int sigma) {
  const Scene& s = scene(sigma);
  std::vector<unsigned char> out(s.noisy.size());
  PSJob job{};
  job.type = PS_RGB8;
  job.src = const_cast<unsigned char*>(s.noisy.data());
  job.srcRowBytes = s.width * 3;
  job.dst = out.data();
  job.dstRowBytes = s.width * 3;
  job.width = s.width;
  job.height = s.height;
  Hu3BlockSettings settings;
  settings.strength = 1.0f;
  settings.detail = 0.65f;
  settings.lumaBias = 0.2f;
  settings.chromaSmooth = 0.3f;
  settings.shrinkFloor = 0.1f;
  Hu3Handle* handle = nullptr;
  // One untimed job first: the process's first transforms of each size pay for planning.
  if (hu3ProcessJob(&job, s.noise, settings, &handle) != 1) state.SkipWithError("job failed");
  if (!keepHandle) {
    hu3FreeHandle(handle);
    handle = nullptr;
  }
  for (auto _ : state) {
    const int result =
        entry == Entry::Adjust
            ? hu3ProcessJob(&job, s.noise, settings, &handle)
            : zv::hushel4::zvHushelHu3(&job, s.noise, settings.strength, settings.lumaSmooth, settings.detail,
                                       settings.deblur, settings.chromaMedian, settings.lumaBias,
                                       settings.chromaSmooth, settings.keepFirst, settings.keepSecond,
                                       settings.grain, settings.shrinkFloor, &handle);
    if (result != 1) state.SkipWithError("job failed");
    if (!keepHandle) {
      hu3FreeHandle(handle);
      handle = nullptr;
    }
  }
  hu3FreeHandle(handle);
  state.counters["psnr_in"] = s.psnr(s.noisy);
  state.counters["psnr_out"] = s.psnr(out);
  state.counters["hash"] = zvbench::resultHash(out);
}

void BM_Hu3KeptHandle(benchmark::State& state) { run(state, true, Entry::Adjust, 10); }
void BM_Hu3NewHandle(benchmark::State& state) { run(state, false, Entry::Adjust, 10); }
void BM_Hushel4Hu3KeptHandle(benchmark::State& state) { run(state, true, Entry::Hushel4, int(state.range(0))); }
// range(0): 2048 or 4096 a side; range(1): OpenMP threads.
void BM_Hu3Large(benchmark::State& state) {
  const int previous = omp_get_max_threads();
  omp_set_num_threads(int(state.range(1)));
  run(state, true, Entry::Adjust, state.range(0) == 4096 ? -1 : 0);
  omp_set_num_threads(previous);
}

}  // namespace

BENCHMARK(BM_Hu3KeptHandle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Hu3NewHandle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Hu3Large)
    ->ArgNames({"side", "threads"})
    ->Args({2048, 8})
    ->Args({4096, 1})
    ->Args({4096, 2})
    ->Args({4096, 4})
    ->Args({4096, 8})
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Hushel4Hu3KeptHandle)->ArgNames({"sigma"})->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
ZV_BENCHMARK_MAIN()
