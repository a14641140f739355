// Throughput of the core primitives on 4096x4096 images, in bytes per second (bytes
// read plus bytes written). A conversion or an addition should run near memory
// bandwidth; a rate far below it means the row loop stopped vectorising. When built
// with OpenCV, the copies and the 8u -> 32f conversion also run as OpenCV calls on the
// same planes (one thread), and the ratio ours / OpenCV of the times ends the output.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/peer_ratio_reporter.h"
#include "platform/ipp/ipp_core.h"
#include "zvutils/guarded_main.h"
#include "zvutils/ipp_status.h"

#ifdef ZV_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

// At this side an 8u plane holds 16 MiB and a 32f plane 64 MiB, before any row padding.
constexpr int kSide = 4096;
constexpr IppiSize kRoi{kSide, kSide};

// Memory from ippiMalloc has to go back through ippiFree, not delete or free, so every Buffer
// carries this deleter.
struct IppFree {
  void operator()(void* p) const { ippiFree(p); }
};
template <class T>
using Buffer = std::unique_ptr<T, IppFree>;

// A row may be longer than kSide bytes, because ippiMalloc pads rows for alignment. Pixels are
// therefore addressed through step, never through kSide.
struct Plane8u {
  int step = 0;  // declared first: the allocation below writes it
  Buffer<Ipp8u> data;
  Plane8u() : data(ippiMalloc_8u_C1(kSide, kSide, &step)) {
    // Filling the plane here also touches its memory before any timing starts. The cast keeps the
    // low 8 bits: x = 40, y = 10 gives 290, stored as 34.
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) data.get()[static_cast<std::size_t>(y) * step + x] = static_cast<Ipp8u>(x * 7 + y);
  }
};
struct Plane32f {
  int step = 0;
  Buffer<Ipp32f> data;
  Plane32f() : data(ippiMalloc_32f_C1(kSide, kSide, &step)) {
    for (int y = 0; y < kSide; ++y) {
      // step counts bytes, not floats, so the row offset is added to a char pointer before casting
      // back.
      Ipp32f* r = reinterpret_cast<Ipp32f*>(reinterpret_cast<char*>(data.get()) + static_cast<std::size_t>(y) * step);
      // Values run from -20.5 to 278.5, so a conversion to 8u meets both ends of the saturation
      // range. Each one is also an exact half, which makes every in-range pixel a rounding tie.
      for (int x = 0; x < kSide; ++x) r[x] = static_cast<Ipp32f>((x * 13 + y * 7) % 300) - 20.5f;
    }
  }
};

// 64 bits wide for the byte totals: an addition moves 201,326,592 bytes per pass, which passes the
// 32-bit signed limit at the 11th.
constexpr std::int64_t kPixels = std::int64_t(kSide) * kSide;

// The planes the copies and the conversion read and write, shared by our rows and
// OpenCV's so that both run on the same buffers.
template <class Plane, int kIndex>
Plane& sharedPlane() {
  // Built on the first call and then reused for the rest of the run. Each pair of Plane and kIndex
  // has its own object, so index 0 and index 1 of one type never alias.
  static Plane plane;
  return plane;
}

void BM_Convert_8u32f(benchmark::State& state) {
  Plane8u& src = sharedPlane<Plane8u, 0>();
  Plane32f& dst = sharedPlane<Plane32f, 1>();
  for (auto _ : state) {
    zv::checkIpp(ippiConvert_8u32f_C1R(src.data.get(), src.step, dst.data.get(), dst.step, kRoi));
    // Makes the compiler treat the written plane as observed, so that the stores cannot be
    // dropped.
    benchmark::ClobberMemory();
  }
  // One byte read and four written per pixel, 83,886,080 bytes per pass.
  state.SetBytesProcessed(state.iterations() * kPixels * (1 + 4));
}
BENCHMARK(BM_Convert_8u32f)->Name("Convert_8u32f/zv")->Unit(benchmark::kMillisecond);

void BM_Convert_32f8u_Near(benchmark::State& state) {
  // Local planes are enough here, as no OpenCV benchmark has to run on the same buffers. They are
  // filled before the timed loop.
  Plane32f src;
  Plane8u dst;
  for (auto _ : state) {
    zv::checkIpp(ippiConvert_32f8u_C1R(src.data.get(), src.step, dst.data.get(), dst.step, kRoi, ippRndNear));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * (4 + 1));
}
BENCHMARK(BM_Convert_32f8u_Near)->Unit(benchmark::kMillisecond);

void BM_Add_32f_C1R(benchmark::State& state) {
  Plane32f a, b, dst;
  for (auto _ : state) {
    zv::checkIpp(ippiAdd_32f_C1R(a.data.get(), a.step, b.data.get(), b.step, dst.data.get(), dst.step, kRoi));
    benchmark::ClobberMemory();
  }
  // Two floats read and one written per pixel.
  state.SetBytesProcessed(state.iterations() * kPixels * 12);
}
BENCHMARK(BM_Add_32f_C1R)->Unit(benchmark::kMillisecond);

void BM_MulC_32f_C1IR(benchmark::State& state) {
  Plane32f p;
  for (auto _ : state) {
    // The plane is scaled in place, so the factor compounds over the passes. Being close to 1, it
    // grows the data only by about 2.7 times in 10,000 passes, which keeps the values finite.
    zv::checkIpp(ippiMulC_32f_C1IR(1.0001f, p.data.get(), p.step, kRoi));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 8);
}
BENCHMARK(BM_MulC_32f_C1IR)->Unit(benchmark::kMillisecond);

void BM_MulC_8u_C1IRSfs(benchmark::State& state) {
  Plane8u p;
  for (auto _ : state) {
    // Scale factor 2 divides the product by 4, so one pass turns 200 into 150. Even 255 ends near
    // 191, so the result never saturates.
    zv::checkIpp(ippiMulC_8u_C1IRSfs(3, p.data.get(), p.step, kRoi, 2));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 2);
}
BENCHMARK(BM_MulC_8u_C1IRSfs)->Unit(benchmark::kMillisecond);

void BM_Copy_32f_C1R(benchmark::State& state) {
  // Index 1 is also the destination of the 8u to 32f conversion. Sharing it is harmless because
  // each pass overwrites the whole ROI and index 0 is only read.
  Plane32f& src = sharedPlane<Plane32f, 0>();
  Plane32f& dst = sharedPlane<Plane32f, 1>();
  for (auto _ : state) {
    zv::checkIpp(ippiCopy_32f_C1R(src.data.get(), src.step, dst.data.get(), dst.step, kRoi));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 8);
}
BENCHMARK(BM_Copy_32f_C1R)->Name("Copy_32f/zv")->Unit(benchmark::kMillisecond);

void BM_Copy_8u_C1R(benchmark::State& state) {
  Plane8u& src = sharedPlane<Plane8u, 0>();
  Plane8u& dst = sharedPlane<Plane8u, 1>();
  for (auto _ : state) {
    zv::checkIpp(ippiCopy_8u_C1R(src.data.get(), src.step, dst.data.get(), dst.step, kRoi));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 2);
}
BENCHMARK(BM_Copy_8u_C1R)->Name("Copy_8u/zv")->Unit(benchmark::kMillisecond);

#ifdef ZV_BENCH_WITH_OPENCV
// The Mat is only a header over the plane's memory: it copies nothing and frees nothing, so the
// plane must outlive it. Passing step lets OpenCV skip the row padding.
cv::Mat wrap(Plane8u& p) { return cv::Mat(kSide, kSide, CV_8U, p.data.get(), std::size_t(p.step)); }
cv::Mat wrap(Plane32f& p) { return cv::Mat(kSide, kSide, CV_32F, p.data.get(), std::size_t(p.step)); }

void CV_Convert_8u32f(benchmark::State& state) {
  Plane8u& src = sharedPlane<Plane8u, 0>();
  Plane32f& dst = sharedPlane<Plane32f, 1>();
  // d already has the size and type of the result, so convertTo writes into the shared plane
  // instead of allocating a new one.
  cv::Mat s = wrap(src), d = wrap(dst);
  for (auto _ : state) {
    s.convertTo(d, CV_32F);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * (1 + 4));
}
BENCHMARK(CV_Convert_8u32f)->Name("Convert_8u32f/cv")->Unit(benchmark::kMillisecond);

template <class Plane>
void CV_Copy(benchmark::State& state) {
  Plane& src = sharedPlane<Plane, 0>();
  Plane& dst = sharedPlane<Plane, 1>();
  cv::Mat s = wrap(src), d = wrap(dst);
  for (auto _ : state) {
    s.copyTo(d);
    benchmark::ClobberMemory();
  }
  // elemSize() is 4 for the float plane and 1 for the 8u plane, giving 8 and 2 bytes per pixel,
  // the same counts as in our copies.
  state.SetBytesProcessed(state.iterations() * kPixels * 2 * std::int64_t(s.elemSize()));
}
BENCHMARK(CV_Copy<Plane32f>)->Name("Copy_32f/cv")->Unit(benchmark::kMillisecond);
BENCHMARK(CV_Copy<Plane8u>)->Name("Copy_8u/cv")->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvbench_ipp_core", [&] { return zvbench::runWithPeerRatios(argc, argv); });
}
