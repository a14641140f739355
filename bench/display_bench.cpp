// Throughput of the display conversion on a 2000 x 1500 host image: plain and half-scale
// views of 8- and 16-bit sources, and the colour-managed view (sRGB to a wide-gamut
// profile) under both orders of the colour step; and the second revision's managed view of
// a 24-megapixel 16-bit image at scales 1 and 0.25.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "zvutils/base_revision.h"
#include "zvutils/display_conversion.h"

namespace {

// Times conversions of seeded random pixels into a four-byte-per-pixel buffer allocated once per
// run. Images, profiles and buffers are built before the timed loop, so only the conversion call
// is measured. The managed runs also pass an in-memory ICC profile and select a base revision
// first, then put kBaseRev1 back when the loop ends.
constexpr int kWidth = 2000, kHeight = 1500;

// The image holds a raw pointer into bytes, so the Source must outlive each use of image and bytes
// must not be resized after construction. A copied Source would still point at the first one's
// samples.
struct Source {
  std::vector<std::uint8_t> bytes;
  PSImage image;
  explicit Source(int type) {
    const int sampleBytes = psBytesPerSample(type);
    // Rows have no padding: 6000 bytes at 8 bits, 12000 at 16 bits.
    const int rowBytes = kWidth * 3 * sampleBytes;
    bytes.resize(std::size_t(rowBytes) * kHeight);
    std::mt19937 gen(1);
    if (sampleBytes == 1) {
      for (auto& b : bytes) b = std::uint8_t(gen());
    } else {
      auto* s = reinterpret_cast<std::uint16_t*>(bytes.data());
      // The modulus 32769 makes the range 0 to 32768 inclusive, not the full 65535 of the type.
      for (std::size_t i = 0; i < bytes.size() / 2; ++i) s[i] = std::uint16_t(gen() % 32769);
    }
    image = PSImage{type, 0, bytes.data(), rowBytes, kWidth, kHeight, 0};
  }
};

std::vector<unsigned char> wideProfile() {
  cmsCIExyY d65;
  cmsWhitePointFromTemp(&d65, 6504);
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(curve);
  cmsUInt32Number size = 0;
  // With a null buffer the call only reports the size needed; the second call fills the vector
  // allocated from it.
  cmsSaveProfileToMem(p, nullptr, &size);
  std::vector<unsigned char> bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

void BM_Display(benchmark::State& state) {
  Source src(int(state.range(0)));
  const float scale = state.range(1) ? 0.5f : 1.0f;
  const int w = state.range(1) ? kWidth / 2 : kWidth, h = state.range(1) ? kHeight / 2 : kHeight;
  std::vector<unsigned char> dst(std::size_t(w) * 4 * h);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zv::psImageToDisplay(&src.image, dst.data(), w * 4, w, h, scale));
    benchmark::ClobberMemory();
  }
  // Counts source pixels, so the half-scale view still reports 3,000,000 per iteration although it
  // writes only 1000 x 750.
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_Display)->ArgsProduct({{PS_RGB8, PS_RGB16}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_DisplayManaged(benchmark::State& state) {
  Source src(int(state.range(0)));
  zv::installBaseRevision(state.range(1) ? zv::kBaseRev2 : zv::kBaseRev1);
  const std::vector<unsigned char> wide = wideProfile();
  // The pair keeps a bare pointer to the profile bytes, so wide has to live until the loop is
  // done.
  const IccProfilePair icc{nullptr, 0, 0, wide.data(), int(wide.size()), 0};
  std::vector<unsigned char> dst(std::size_t(kWidth) * 4 * kHeight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zv::psImageIccToDisplay(&icc, &src.image, dst.data(), kWidth * 4, kWidth, kHeight, 1.0f));
    benchmark::ClobberMemory();
  }
  // The revision is set outside any object of this run, so it is put back for the benchmarks that
  // follow.
  zv::installBaseRevision(zv::kBaseRev1);
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_DisplayManaged)->ArgsProduct({{PS_RGB8, PS_RGB16}, {0, 1}})->Unit(benchmark::kMillisecond);

// The noise-reduction library's path (second revision: display first, then the display
// rows colour-managed) on a 24-megapixel 16-bit image, at scale 1 and at a quarter.
void BM_DisplayManagedSecondRevision24M(benchmark::State& state) {
  constexpr int w = 6000, h = 4000;
  const int rowBytes = w * 6;
  std::vector<std::uint16_t> samples(std::size_t(w) * 3 * h);
  std::mt19937 gen(2);
  for (auto& v : samples) v = std::uint16_t(gen() % 32769);
  const PSImage img{PS_RGB16, 0, samples.data(), rowBytes, w, h, 0};
  const float scale = state.range(0) ? 0.25f : 1.0f;
  // The quarter scale is exact in binary, giving 1500 x 1000 with no rounding loss.
  const int dw = int(w * scale), dh = int(h * scale);
  const std::vector<unsigned char> wide = wideProfile();
  const IccProfilePair icc{nullptr, 0, 0, wide.data(), int(wide.size()), 0};
  std::vector<unsigned char> dst(std::size_t(dw) * 4 * dh);
  zv::installBaseRevision(zv::kBaseRev2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zv::psImageIccToDisplay(&icc, &img, dst.data(), dw * 4, dw, dh, scale));
    benchmark::ClobberMemory();
  }
  zv::installBaseRevision(zv::kBaseRev1);
  // Source bytes again, 144,000,000 per iteration at either scale.
  state.SetBytesProcessed(state.iterations() * std::int64_t(rowBytes) * h);
}
BENCHMARK(BM_DisplayManagedSecondRevision24M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN()
