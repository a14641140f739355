// Throughput of the core primitives on 4096x4096 images, in bytes per second (bytes
// read plus bytes written). A conversion or an addition should run near memory
// bandwidth; a rate far below it means the row loop stopped vectorising.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/guarded_benchmark_main.h"
#include "platform/ipp/ipp_core.h"

namespace {

constexpr int kSide = 4096;
constexpr IppiSize kRoi{kSide, kSide};

struct IppFree {
  void operator()(void* p) const { ippiFree(p); }
};
template <class T>
using Buffer = std::unique_ptr<T, IppFree>;

struct Plane8u {
  int step = 0;  // declared first: the allocation below writes it
  Buffer<Ipp8u> data;
  Plane8u() : data(ippiMalloc_8u_C1(kSide, kSide, &step)) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) data.get()[static_cast<std::size_t>(y) * step + x] = static_cast<Ipp8u>(x * 7 + y);
  }
};
struct Plane32f {
  int step = 0;
  Buffer<Ipp32f> data;
  Plane32f() : data(ippiMalloc_32f_C1(kSide, kSide, &step)) {
    for (int y = 0; y < kSide; ++y) {
      Ipp32f* r = reinterpret_cast<Ipp32f*>(reinterpret_cast<char*>(data.get()) + static_cast<std::size_t>(y) * step);
      for (int x = 0; x < kSide; ++x) r[x] = static_cast<Ipp32f>((x * 13 + y * 7) % 300) - 20.5f;
    }
  }
};

constexpr std::int64_t kPixels = std::int64_t(kSide) * kSide;

void BM_Convert_8u32f(benchmark::State& state) {
  Plane8u src;
  Plane32f dst;
  for (auto _ : state) {
    ippiConvert_8u32f_C1R(src.data.get(), src.step, dst.data.get(), dst.step, kRoi);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * (1 + 4));
}
BENCHMARK(BM_Convert_8u32f)->Unit(benchmark::kMillisecond);

void BM_Convert_32f8u_Near(benchmark::State& state) {
  Plane32f src;
  Plane8u dst;
  for (auto _ : state) {
    ippiConvert_32f8u_C1R(src.data.get(), src.step, dst.data.get(), dst.step, kRoi, ippRndNear);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * (4 + 1));
}
BENCHMARK(BM_Convert_32f8u_Near)->Unit(benchmark::kMillisecond);

void BM_Add_32f_C1R(benchmark::State& state) {
  Plane32f a, b, dst;
  for (auto _ : state) {
    ippiAdd_32f_C1R(a.data.get(), a.step, b.data.get(), b.step, dst.data.get(), dst.step, kRoi);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 12);
}
BENCHMARK(BM_Add_32f_C1R)->Unit(benchmark::kMillisecond);

void BM_MulC_32f_C1IR(benchmark::State& state) {
  Plane32f p;
  for (auto _ : state) {
    ippiMulC_32f_C1IR(1.0001f, p.data.get(), p.step, kRoi);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 8);
}
BENCHMARK(BM_MulC_32f_C1IR)->Unit(benchmark::kMillisecond);

void BM_MulC_8u_C1IRSfs(benchmark::State& state) {
  Plane8u p;
  for (auto _ : state) {
    ippiMulC_8u_C1IRSfs(3, p.data.get(), p.step, kRoi, 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 2);
}
BENCHMARK(BM_MulC_8u_C1IRSfs)->Unit(benchmark::kMillisecond);

void BM_Copy_32f_C1R(benchmark::State& state) {
  Plane32f src, dst;
  for (auto _ : state) {
    ippiCopy_32f_C1R(src.data.get(), src.step, dst.data.get(), dst.step, kRoi);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 8);
}
BENCHMARK(BM_Copy_32f_C1R)->Unit(benchmark::kMillisecond);

void BM_Copy_8u_C1R(benchmark::State& state) {
  Plane8u src, dst;
  for (auto _ : state) {
    ippiCopy_8u_C1R(src.data.get(), src.step, dst.data.get(), dst.step, kRoi);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 2);
}
BENCHMARK(BM_Copy_8u_C1R)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_MAIN()
