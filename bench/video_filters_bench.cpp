// Run time of the video image library's filters on one 3840 x 2160 plane (three for the
// float Gaussian), with OpenCV's nearest equivalents beside them when it is installed:
// the 9-tap integer Gaussian (sigma 1.5), the three-plane float Gaussian (sigma 2, 1 and
// 3 threads), the 5 x 5 median and the 3 x 3 unsharp mask of an 8-bit plane.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <random>

#include "bench/guarded_benchmark_main.h"
#include "zvutils/kernels/gauss_kernels.h"
#include "imgbuf/img_buf_p3.h"
#include "imgbuf/imgbuf_revision.h"

#ifdef ZV_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using U8 = unsigned char;
constexpr int kW = 3840;
constexpr int kH = 2160;

// Sets the thread count for the enclosing scope. previous is initialised before the constructor
// body changes the count, and the destructor gives that value back to OpenMP, so one benchmark's
// setting doesn't leak into the next one's OpenMP loops.
struct Threads {
  explicit Threads(int n) : previous(omp_get_max_threads()) {
    omp_set_num_threads(n);
#ifdef ZV_BENCH_WITH_OPENCV
    cv::setNumThreads(n);
#endif
  }
  ~Threads() { omp_set_num_threads(previous); }
  int previous;
};

// step is in bytes, hence the row address is computed through unsigned char. A fixed seed gives
// the same samples on every run, and the cast to an integer type drops the fraction: 200.7 becomes
// 200.
template <class T>
void fillPlane(T* p, int step, float lo, float hi, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(lo, hi);
  for (int y = 0; y < kH; ++y) {
    T* r = reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(p) + std::ptrdiff_t(y) * step);
    for (int x = 0; x < kW; ++x) r[x] = static_cast<T>(d(rng));
  }
}

// Filled once, on first use, and shared. Benchmarks of the library's own filters work on a copy,
// so the samples stay the same whichever benchmarks run and in whatever order.
ImgBuf<U8, 1>& plane8() {
  static ImgBuf<U8, 1> p = [] {
    ImgBuf<U8, 1> b;
    b.resize(kW, kH);
    fillPlane(b.data, b.step, 0.0f, 255.0f, 1);
    return b;
  }();
  return p;
}

// Counts 3840 * 2160 = 8.2944 megapixels an iteration, also where three planes are filtered.
// Converting to double first keeps the product out of integer arithmetic.
void setRate(benchmark::State& state) {
  state.counters["Mpix/s"] =
      benchmark::Counter(double(state.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
}

void BM_GaussSmooth9(benchmark::State& state) {
  const Threads threads(1);
  setImgBufRevision(kImgBufVideo);
  ImgBuf<U8, 1> p, work;
  plane8().copyTo(p);
  // p and work are reused without a fresh copy, so no copying is timed.
  for (auto _ : state) p.gaussSmooth(1.5f, 1.5f, work);
  setRate(state);
}

// The argument is the thread count. Seeds 2, 3 and 4 match those of the OpenCV three-plane
// benchmark, so both filter identical samples.
void BM_guassFilter(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  setImgBufRevision(kImgBufVideo);
  ImgBufP3<float> src, dst;
  src.resize(kW, kH);
  for (int i = 0; i < 3; ++i) fillPlane(src.plane[i], src.step, 0.0f, 1.0f, 2 + i);
  for (auto _ : state) src.guassFilter(dst, 2.0f);
  setRate(state);
}

void BM_Median(benchmark::State& state) {
  const Threads threads(1);
  ImgBuf<U8, 1> p, work;
  plane8().copyTo(p);
  for (auto _ : state) p.median(3, work);
  setRate(state);
}

void BM_Unsharp(benchmark::State& state) {
  const Threads threads(1);
  setImgBufRevision(kImgBufVideo);
  ImgBuf<U8, 1> p;
  plane8().copyTo(p);
  UnsharpWork<U8> work;
  for (auto _ : state) unsharpMask(work, p, 1.5f, false);
  setRate(state);
}

BENCHMARK(BM_GaussSmooth9)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time matters here: the rate must reflect the elapsed time of all the threads
// together, not the CPU time of one.
BENCHMARK(BM_guassFilter)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Unsharp)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ZV_BENCH_WITH_OPENCV
// The Mat is only a header over p's memory, with no copy, so p must outlive it and be kW x kH.
// Writing to the Mat would change p.
cv::Mat wrap(ImgBuf<U8, 1>& p) { return cv::Mat(kH, kW, CV_8U, p.data, std::size_t(p.step)); }

void BM_OpenCV_GaussianBlur9(benchmark::State& state) {
  const Threads threads(1);
  cv::Mat s = wrap(plane8()), d;
  // The output goes to d, so every iteration reads the same source. The border mode repeats the
  // edge pixels.
  for (auto _ : state) cv::GaussianBlur(s, d, cv::Size(9, 9), 1.5, 1.5, cv::BORDER_REPLICATE);
  setRate(state);
}

void BM_OpenCV_SepFilterThreePlanes(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  cv::Mat planes[3], out[3];
  for (int i = 0; i < 3; ++i) {
    planes[i] = cv::Mat(kH, kW, CV_32F);
    fillPlane(planes[i].ptr<float>(), int(planes[i].step), 0.0f, 1.0f, 2 + i);
  }
  float taps[9];
  gaussKernelFloat(taps, 9, 2.0f);
  // k refers to taps without copying, so taps must stay in scope through the loop. The same nine
  // taps serve as both the row and the column kernel.
  const cv::Mat k(9, 1, CV_32F, taps);
  for (auto _ : state)
    for (int i = 0; i < 3; ++i) cv::sepFilter2D(planes[i], out[i], -1, k, k, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
  setRate(state);
}

void BM_OpenCV_MedianBlur5(benchmark::State& state) {
  const Threads threads(1);
  cv::Mat s = wrap(plane8()), d;
  for (auto _ : state) cv::medianBlur(s, d, 5);
  setRate(state);
}

void BM_OpenCV_Unsharp(benchmark::State& state) {
  const Threads threads(1);
  cv::Mat s = wrap(plane8()), blur, d;
  for (auto _ : state) {
    // Zero sigmas make OpenCV derive them from the kernel size.
    cv::GaussianBlur(s, blur, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    // Equals s + 0.5 * (s - blur): 100 over a blur of 80 gives 110. The weights sum to 1, so flat
    // areas keep their value, and results saturate to 0..255.
    cv::addWeighted(s, 1.5, blur, -0.5, 0, d);
  }
  setRate(state);
}

BENCHMARK(BM_OpenCV_GaussianBlur9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCV_SepFilterThreePlanes)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCV_MedianBlur5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCV_Unsharp)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

ZV_BENCHMARK_MAIN();
