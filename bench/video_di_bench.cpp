// Run time of the deinterlace core on one 204 x 140 field block (a 140 x 76 block region
// and its 32-sample margin): nine fields of a pan over the mirrored astronaut, one sample
// a field to the right and down, in 8-bit and 16-bit luma (x 128) and in three 8-bit
// planes; both candidate kinds, four entries a pixel. Microseconds per block.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "di/deinterlace_core.h"
#include "di/nine_field_deinterlace.h"

namespace {

constexpr int kW = 204, kH = 140;

const std::vector<std::uint8_t>& photo() {
  static const std::vector<std::uint8_t> px = zvbench::mirroredPhoto<std::uint8_t>(2 * kW, 4 * kH);
  return px;
}
std::uint8_t rgb(int x, int y, int c) { return photo()[(std::size_t(y) * 2 * kW + x) * 3 + c]; }

// Field at time t (-4 .. 4): rows of parity t of the photograph moved by t samples.
template <class Field>
Field field(int t) {
  Field f;
  f.resize(ImgSize(kW, kH));
  const int parity = t & 1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int sx = 100 + x + t, sy = 100 + 2 * y + parity + t;
      const double r = rgb(sx, sy, 0), g = rgb(sx, sy, 1), b = rgb(sx, sy, 2);
      const int luma = int(0.299 * r + 0.587 * g + 0.114 * b + 0.5);
      if constexpr (std::is_same_v<Field, ImgBufP3<unsigned char>>) {
        f.at(0, x, y) = std::uint8_t(luma);
        f.at(1, x, y) = std::uint8_t(128 + (b - luma) * 0.564);
        f.at(2, x, y) = std::uint8_t(128 + (r - luma) * 0.713);
      } else if constexpr (std::is_same_v<Field, ImgBuf<short, 1>>) {
        f.at(x, y) = short(luma * 128);
      } else {
        f.at(x, y) = std::uint8_t(luma);
      }
    }
  return f;
}

template <class Field>
void BM_DeinterlaceCore(benchmark::State& state) {
  Field fields[9];
  FieldBlock<Field> block{};
  for (int j = 0; j <= 4; ++j) {
    fields[j] = field<Field>(-j);
    if (j > 0) fields[4 + j] = field<Field>(j);
  }
  for (int i = 0; i < 9; ++i) block.f[i] = &fields[i];
  DeinterlaceSettings s;
  s.sigma = std::is_same_v<Field, ImgBuf<short, 1>> ? 1280.f : 10.f;
  s.ownWeight = 0.2f;
  s.listSize = 4;
  s.balance = 0.5f;
  s.chromaWeight = 0.5f;
  s.dirErrorSigma = 1.f;
  s.motionErrorSigma = 1.f;
  Field current, missing;
  for (auto _ : state) {
    if constexpr (std::is_same_v<Field, ImgBufP3<unsigned char>>)
      deinterlaceCoreP3(block, current, missing, s);
    else
      deinterlaceCore(block, current, missing, s);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_TEMPLATE(BM_DeinterlaceCore, ImgBuf<unsigned char, 1>)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DeinterlaceCore, ImgBuf<short, 1>)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DeinterlaceCore, ImgBufP3<unsigned char>)->Unit(benchmark::kMicrosecond);

// The nine-field routine on one 720 x 288 field of a pan (one pixel a field to the right) of a
// mirrored photograph, both stages blended: microseconds per field.
constexpr int kFieldW = 720, kFieldH = 288;

void BM_NineFieldDeinterlace(benchmark::State& state) {
  const int bigW = kFieldW + 16, bigH = 2 * kFieldH + 2;
  const std::vector<std::uint8_t> rgb = zvbench::mirroredPhoto<std::uint8_t>(bigW, bigH);
  ImgBufP3<unsigned char> fields[9], current, missing(kFieldW, kFieldH);
  for (int t = 0; t < 9; ++t) {  // field t - 4: alternate rows, the scene one pixel further right
    fields[t].alloc(kFieldW, kFieldH);
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < kFieldH; ++y)
        for (int x = 0; x < kFieldW; ++x)
          fields[t].at(k, x, y) = rgb[(std::size_t(2 * y + t % 2) * bigW + x + 8 - (t - 4)) * 3 + k];
  }
  const auto& f = fields;
  for (auto _ : state) {
    sr_DI9YFieldYCbCr(f[4], f[3], f[2], f[1], f[0], f[5], f[6], f[7], f[8], current, missing, 0, 20.f, 20.f, 1.0f,
                      0.05f, 4);
    benchmark::DoNotOptimize(missing.plane[0]);
  }
}
BENCHMARK(BM_NineFieldDeinterlace)->Unit(benchmark::kMicrosecond);

}  // namespace

ZV_BENCHMARK_MAIN();
