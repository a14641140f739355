// Writing a 6000 x 4000 8-bit result the way the host and the standalone programs do
// (zvhost::writeImage to PNG and to JPEG), reading the JPEG, PNG and TIFF back, and libpng's
// compression levels and row filters on the same rows, with the file size as a
// counter: the figures behind the PNG writer's choice. The picture is the mirrored test photograph with a sensor's
// grain (sigma 2 of 255) added, since a real photograph's noise is what zlib finds
// hardest; /plain drops the grain.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "imageio/host_image.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

const zvhost::HostImage& photo(bool grain) {
  static zvhost::HostImage images[2];
  zvhost::HostImage& im = images[grain];
  if (im.width) return im;
  im.allocate(kWidth, kHeight, 1);
  im.pixels = zvbench::mirroredPhoto<std::uint8_t>(kWidth, kHeight);
  if (grain) {
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 2.0f);
    for (std::uint8_t& v : im.pixels) v = std::uint8_t(std::clamp(float(v) + noise(rng) + 0.5f, 0.0f, 255.0f));
  }
  return im;
}

std::string scratchPath(const char* suffix) {
  return "/tmp/zvbench_image_files." + std::to_string(::getpid()) + suffix;
}

long fileSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

void BM_WriteImage(benchmark::State& state, const char* suffix, bool grain) {
  const zvhost::HostImage& im = photo(grain);
  const std::string path = scratchPath(suffix);
  std::string error;
  for (auto _ : state)
    if (!zvhost::writeImage(path, im, &error)) state.SkipWithError(error.c_str());
  state.counters["MB"] = double(fileSize(path)) / 1e6;
  std::remove(path.c_str());
}

// Reading a result back: the JPEG reader walks the file's markers before libjpeg decodes it,
// to bound the image by its coded data; the PNG reader hands libpng the file through the
// filter that measures its metadata chunks; the TIFF reader walks the directory first.
void BM_ReadImage(benchmark::State& state, const char* suffix) {
  const std::string path = scratchPath(suffix);
  std::string error;
  if (!zvhost::writeImage(path, photo(true), &error)) state.SkipWithError(error.c_str());
  zvhost::HostImage back;
  for (auto _ : state)
    if (!zvhost::readImage(path, &back, &error)) state.SkipWithError(error.c_str());
  state.counters["MB"] = double(fileSize(path)) / 1e6;
  std::remove(path.c_str());
}

BENCHMARK_CAPTURE(BM_ReadImage, jpg, ".jpg")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ReadImage, png, ".png")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ReadImage, tif, ".tif")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_WriteImage, png, ".png", true)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_WriteImage, png_plain, ".png", false)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_WriteImage, jpg, ".jpg", true)->Unit(benchmark::kMillisecond)->Iterations(2);

// libpng straight, at compression level range(0) with the row filters range(1) names
// (PNG_FILTER_* bits; PNG_ALL_FILTERS lets libpng choose per row).
void BM_PngLevel(benchmark::State& state) {
  const zvhost::HostImage& im = photo(true);
  const std::string path = scratchPath(".png");
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      state.SkipWithError("libpng failed");
      break;
    }
    png_init_io(png, f);
    png_set_compression_level(png, int(state.range(0)));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, int(state.range(1)));
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) png_write_row(png, im.row(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
  }
  state.counters["MB"] = double(fileSize(path)) / 1e6;
  std::remove(path.c_str());
}
BENCHMARK(BM_PngLevel)
    ->ArgsProduct({{1, 2, 3, 6}, {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH, PNG_ALL_FILTERS}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

ZV_BENCHMARK_MAIN();
