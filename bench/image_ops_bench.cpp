// Throughput of the further image operations of the engine base on large planes, of the
// host conversions on a 24-megapixel image (bytes per second of host pixels): the planar
// block reader and writer (16-bit), the plain YUV and the planar conversions into padded
// 16-bit planes (8- and 16-bit), and of the multi-plane tiler's tile reads and saves
// (pixels per second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "zvutils/block_proc_pmpnt.h"
#include "bench/guarded_benchmark_main.h"
#include "zvutils/drawing.h"
#include "zvutils/host_formats.h"
#include "zvutils/img_filters.h"
#include "zvutils/planar_conversions.h"
#include "zvutils/separable_border_filter.h"
#include "zvutils/yuv_conversions.h"

namespace {

// Fills the image with a fixed pattern of 101 levels from 0 to 1, so a run's input does not depend
// on a random generator. At x = 20, y = 0 the value is 140 % 101 = 39, stored as 0.39.
void fillRamp(IMG<float, 1>& img) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) img.row(y)[x] = float((x * 7 + y * 13) % 101) / 100.0f;
}

void BM_FilterSepBorder32f(benchmark::State& state) {
  // The mode goes straight to the filter as its border argument; DenseRange(0, 3) includes both
  // ends, so modes 0, 1, 2 and 3 are timed.
  const int n = 2048, mode = int(state.range(0));
  GIMG<float> src(n, n), dst(n, n);
  fillRamp(src);
  // The seven taps add up to 1, so filtering keeps the 0 to 1 level of the ramp. The same taps
  // serve both directions, a separable 7 x 7 kernel.
  const float k[7] = {0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f};
  for (auto _ : state) {
    benchmark::DoNotOptimize(filterSepBorder32f(src.data, src.step, dst.data, dst.step, {n, n}, k, 7,
                                                k, 7, mode, 0.0f));
    // Makes the compiler assume dst is read, so the filter's writes count as used.
    benchmark::ClobberMemory();
  }
  // iterations() is 64-bit and leads the product, so the count is not formed in int. One pass is
  // 2048 x 2048 = 4194304 pixels.
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_FilterSepBorder32f)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_GaussSmooth(benchmark::State& state) {
  const int n = 2048;
  GIMG<float> img(n, n);
  // Drawn once: unlike BM_ToggleContrast, nothing refills the image between passes.
  fillRamp(img);
  const float sigma = float(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(gaussSmooth(img, sigma, sigma));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_GaussSmooth)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ToggleContrast(benchmark::State& state) {
  const int n = 1024;
  GIMG<float> img(n, n);
  for (auto _ : state) {
    // The ramp is redrawn off the clock before each pass, so every timed call starts from the same
    // pixels whatever the previous call left in the image.
    state.PauseTiming();
    fillRamp(img);
    state.ResumeTiming();
    benchmark::DoNotOptimize(toggleContrast(img, int(state.range(0))));
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_ToggleContrast)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_DrawThickLine(benchmark::State& state) {
  const int n = 2048;
  std::vector<unsigned char> plane(std::size_t(n) * n);
  for (auto _ : state) {
    // The end points lie 100 columns outside the plane on either side, (-100, 5) and (2148, 2043),
    // so the cost of clipping is part of the figure. The plane is not cleared between passes,
    // since drawing 255 over 255 is the same work.
    benchmark::DoNotOptimize(
        drawThickLine8u(plane.data(), n, n, n, -100, 5, n + 100, n - 5, int(state.range(0)), 255));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawThickLine)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

// ---- host conversions on a 24-megapixel 16-bit RGB image, in blocks of 1024 x 1024 ----

constexpr int kHostW = 6000, kHostH = 4000, kBlock = 1024;

// The shared 16-bit source: three 2-byte samples a pixel without row padding, so 36000 bytes a row
// and 144 MB in all.
struct Host16 {
  int rowBytes = kHostW * 6;
  std::vector<unsigned short> samples;
  Host16() : samples(std::size_t(kHostW) * 3 * kHostH) {
    // A multiplicative hash spreads the index over 0..32768 inclusive, hence the modulus 32769.
    // With a 64-bit size_t, i = 1 gives 20251, and i = 2 gives 40503 before the modulus and 7734
    // after it.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i * 2654435761u >> 17) % 32769;
  }
  void* data() { return samples.data(); }
};

// Built on the first call and kept until the program ends, so later benchmarks share it. They must
// write their results elsewhere, or the input of the next one would change.
Host16& host16() {
  static Host16 host;
  return host;
}

// One block's three float planes. The pointer array refers to this object's own members, so a copy
// would still point at the planes of the object it was copied from; keep it in place.
struct BlockPlanes {
  GIMG<float> r{kBlock, kBlock}, g{kBlock, kBlock}, b{kBlock, kBlock};
  GIMG<float>* planes[3] = {&r, &g, &b};
};

// Every block of the image, the last ones clipped at the edges.
template <class Fn>
void forEachBlock(Fn&& fn) {
  // Visits 6 x 4 = 24 corners. The last column starts at 5120 and has 880 pixels left, the last
  // row at 3072 with 928 left; fn gets only the corner and has to see to the clipping itself.
  for (int y = 0; y < kHostH; y += kBlock)
    for (int x = 0; x < kHostW; x += kBlock) fn(x, y);
}

void BM_PsReadBlockPlanes16(benchmark::State& state) {
  Host16& host = host16();
  BlockPlanes blk;
  for (auto _ : state) {
    forEachBlock([&](int x, int y) {
      benchmark::DoNotOptimize(psReadBlockPlanes(PS_RGB16, host.data(), host.rowBytes, kHostW, kHostH,
                                                 x, y, blk.planes));
    });
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(host.rowBytes) * kHostH);
}
BENCHMARK(BM_PsReadBlockPlanes16)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing scales the planes in place, so each block is read again (untimed) first.
void BM_P3ToPs16(benchmark::State& state) {
  Host16& host = host16();
  // A separate output keeps the shared source unchanged for the reads of later passes.
  std::vector<unsigned short> out(host.samples.size());
  BlockPlanes blk;
  for (auto _ : state) {
    forEachBlock([&](int x, int y) {
      state.PauseTiming();
      psReadBlockPlanes(PS_RGB16, host.data(), host.rowBytes, kHostW, kHostH, x, y, blk.planes);
      // The part of the block inside the image: at x = 5120 the width is min(1024, 880) = 880.
      const int w = std::min(kBlock, kHostW - x), h = std::min(kBlock, kHostH - y);
      // p3ToPs receives no block size, so the region set on the planes has to carry it. With full
      // 1024-pixel planes, an edge block would run past the end of the row or of the image.
      for (GIMG<float>* p : blk.planes) {
        p->roiWidth = w;
        p->roiHeight = h;
      }
      state.ResumeTiming();
      benchmark::DoNotOptimize(p3ToPs(blk.planes, PS_RGB16, psPixelPtr(PS_RGB16, out.data(), host.rowBytes, x, y),
                                      host.rowBytes));
      // Back to full planes before the next block is read into them.
      for (GIMG<float>* p : blk.planes) p->resetROI();
    });
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(host.rowBytes) * kHostH);
}
BENCHMARK(BM_P3ToPs16)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- plain YUV and planar conversions of the 24-megapixel image into padded 16-bit planes ----

struct Host8 {
  // Must stay declared before samples: members are initialised in declaration order, and the
  // constructor sizes samples from rowBytes.
  int rowBytes = kHostW * 3;
  std::vector<unsigned char> samples;
  Host8() : samples(std::size_t(rowBytes) * kHostH) {
    // The cast keeps bits 24 to 31 of the product: i = 1 gives 158, and i = 2 gives 0x13C, cut to
    // 0x3C = 60.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (unsigned char)((i * 2654435761u) >> 24);
  }
};

Host8& host8() {
  static Host8 host;
  return host;
}

// Planes with a 32-pixel margin around the image, as the noise-reduction pipeline pads them.
struct PaddedPlanes {
  GIMG<short> a{kHostW + 64, kHostH + 64}, b{kHostW + 64, kHostH + 64}, c{kHostW + 64, kHostH + 64};
  GIMG<short>* planes[3] = {&a, &b, &c};
  // Touched once, so that the first timed pass does not pay for the pages.
  PaddedPlanes() {
    for (GIMG<short>* p : planes)
      for (int y = 0; y < p->height; ++y) std::fill_n(p->row(y), p->width, short(0));
  }
};

// Only the chosen side of the conditional is evaluated, so asking for one depth does not build the
// other depth's image.
const unsigned char* hostBytes(bool sixteen) {
  return sixteen ? static_cast<const unsigned char*>(host16().data()) : host8().samples.data();
}
int hostRowBytes(bool sixteen) { return sixteen ? host16().rowBytes : host8().rowBytes; }

void BM_RgbToYuvPlain(benchmark::State& state) {
  const bool sixteen = state.range(0) != 0;
  PaddedPlanes p;
  // Fetched before the loop, so building the shared image on its first use is not timed.
  const unsigned char* src = hostBytes(sixteen);
  const int rowBytes = hostRowBytes(sixteen);
  for (auto _ : state) {
    // The pointer type selects the overload, short for 16-bit samples and unsigned char for 8-bit
    // ones; the row step stays in bytes for both.
    if (sixteen)
      zvRGBToYUV(reinterpret_cast<const short*>(src), rowBytes, kHostW, kHostH, p.planes);
    else
      zvRGBToYUV(src, rowBytes, kHostW, kHostH, p.planes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(rowBytes) * kHostH);
}
BENCHMARK(BM_RgbToYuvPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_YuvToRgbPlain(benchmark::State& state) {
  const bool sixteen = state.range(0) != 0;
  PaddedPlanes p;
  const int rowBytes = hostRowBytes(sixteen);
  std::vector<unsigned char> out(std::size_t(rowBytes) * kHostH);
  // An untimed forward conversion fills the planes, so the timed inverse works on converted
  // picture data and not on the zeros PaddedPlanes starts with.
  if (sixteen)
    zvRGBToYUV(reinterpret_cast<const short*>(hostBytes(true)), rowBytes, kHostW, kHostH, p.planes);
  else
    zvRGBToYUV(hostBytes(false), rowBytes, kHostW, kHostH, p.planes);
  for (auto _ : state) {
    if (sixteen)
      zvYUVToRGB(p.planes, reinterpret_cast<short*>(out.data()), rowBytes, kHostW, kHostH);
    else
      zvYUVToRGB(p.planes, out.data(), rowBytes, kHostW, kHostH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(rowBytes) * kHostH);
}
BENCHMARK(BM_YuvToRgbPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RgbPsToP3(benchmark::State& state) {
  const bool sixteen = state.range(0) != 0;
  PaddedPlanes p;
  for (auto _ : state) {
    // Here the depth is a run-time flag beside a byte pointer, not a choice of overload.
    zvRGBPSToP3(sixteen, hostBytes(sixteen), hostRowBytes(sixteen), kHostW, kHostH, p.planes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(hostRowBytes(sixteen)) * kHostH);
}
BENCHMARK(BM_RgbPsToP3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RgbP3ToPs(benchmark::State& state) {
  const bool sixteen = state.range(0) != 0;
  PaddedPlanes p;
  // Fills the planes once, untimed, with the data the timed loop converts back.
  zvRGBPSToP3(sixteen, hostBytes(sixteen), hostRowBytes(sixteen), kHostW, kHostH, p.planes);
  std::vector<unsigned char> out(std::size_t(hostRowBytes(sixteen)) * kHostH);
  for (auto _ : state) {
    zvRGBP3ToPS(p.planes, sixteen, out.data(), hostRowBytes(sixteen), kHostW, kHostH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(hostRowBytes(sixteen)) * kHostH);
}
BENCHMARK(BM_RgbP3ToPs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// ---- multi-plane tiler: three 24-megapixel 16-bit planes read tile by tile and saved back
// unchanged (the deblur pass's tiles: 240, overlap 32, border 12), at 1 and 4 threads. Every
// save holds the base lock, so the gain from threads shows what the lock costs.

struct PlaneSet16 {
  // Six unpadded planes of 48 MB each. The pointer arrays refer to in and out of the same object,
  // so it must not be copied or moved.
  GIMG<short> in[3] = {{kHostW, kHostH}, {kHostW, kHostH}, {kHostW, kHostH}};
  GIMG<short> out[3] = {{kHostW, kHostH}, {kHostW, kHostH}, {kHostW, kHostH}};
  GIMG<short>* inputs[3] = {&in[0], &in[1], &in[2]};
  GIMG<short>* outputs[3] = {&out[0], &out[1], &out[2]};
  PlaneSet16() {
    // Values stay in 0..31999 and so fit a short; the k * 5 offset makes the three planes differ.
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < kHostH; ++y)
        for (int x = 0; x < kHostW; ++x) in[k].row(y)[x] = short((x * 7 + y * 13 + k * 5) % 32000);
  }
};

void BM_BlockProcPmPnTIdentity(benchmark::State& state) {
  // Static, so that the runs at both thread counts share one set and fill it only once.
  static PlaneSet16 planes;
  const int threads = int(state.range(0));
  for (auto _ : state) {
    // A tiler hands out its tiles until none is left, so each pass sets up a new one; that set-up
    // is inside the timed part.
    BlockProcPmPnT tiler;
    tiler.init(3, planes.inputs, 3, planes.outputs, 240, 240, 32, 12);
#pragma omp parallel num_threads(threads)
    {
      // Declared inside the parallel region, so each thread has its own block and its own x and y.
      // The tile size is read after init.
      GIMG<float> block(tiler.tileW, tiler.tileH);
      int x, y;
      // All threads draw from the one tiler until it reports no more tiles, so a thread that
      // finishes early simply takes another tile.
      while (tiler.getABlockLoc(&x, &y))
        for (int k = 0; k < 3; ++k) {
          tiler.getBlock(x, y, k, block);
          tiler.saveOutBlock(x, y, k, block);
        }
    }
    benchmark::ClobberMemory();
  }
  // Counts image positions, 24 million a pass, not the three planes separately.
  state.SetItemsProcessed(state.iterations() * std::int64_t(kHostW) * kHostH);
}
BENCHMARK(BM_BlockProcPmPnTIdentity)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZV_BENCHMARK_MAIN()
