// Throughput of the hot filter primitives on a 4096 x 4096 plane (single thread):
// 3x3/5x5 medians (8u, 16s), the fixed 5x5 Gaussian and a 7-tap separable float
// filter. When built with OpenCV, the equivalent OpenCV call runs on the same data
// (one thread; the 5x5 Gaussian also beside GaussianBlur) and the ratio ours / OpenCV of
// the times is printed at the end.
#include "ipp_filters.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/peer_ratio_reporter.h"
#include "zvutils/guarded_main.h"
#include "zvutils/ipp_status.h"

#ifdef ZV_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kSide = 4096;
// The frame must be at least as wide as the furthest reach of a mask. The largest here, the 11x11
// median, reads 5 samples beyond the ROI; a mask side above 17 would need a wider frame.
constexpr int kFrame = 8;

// A kSide x kSide ROI inside a plane with a kFrame-sample random frame.
template <class T>
struct BenchPlane {
  // Counted in samples, 4112 per row; step() gives the same distance in bytes.
  int pitch = kSide + 2 * kFrame;
  std::vector<T> data;
  BenchPlane() : data(size_t(pitch) * (kSide + 2 * kFrame)) {
    // The fixed seed gives every plane of one type the same content on every run, so timings of
    // data-dependent filters stay comparable.
    std::mt19937 rng(7);
    for (auto& v : data) {
      // Floats are drawn from 0 to 1. For integers the mask keeps 16s samples non-negative, while
      // the cast to 8u keeps only the low byte: 0x1234 becomes 0x34, so all 256 levels occur.
      if constexpr (std::is_floating_point_v<T>)
        v = T(std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
      else
        v = T(rng() & 0x7fff);
    }
  }
  // Skips 8 full rows and 8 samples, 32,904 samples in all, so filters can read at negative
  // offsets from this pointer and stay inside data.
  T* roi() { return data.data() + size_t(kFrame) * pitch + kFrame; }
  int step() const { return pitch * int(sizeof(T)); }
};

// One plane per sample type, built on first use and shared by our benchmarks and the OpenCV ones.
// The filters must only read it, or later benchmarks would run on different data.
template <class T>
BenchPlane<T>& sourcePlane() {
  static BenchPlane<T> plane;
  return plane;
}
// Kept apart from the source because the filters run out of place. What an earlier benchmark left
// here does not matter, since it is only written to.
template <class T>
BenchPlane<T>& destPlane() {
  static BenchPlane<T> plane;
  return plane;
}

constexpr IppiSize kRoi{kSide, kSide};

// Counts source bytes only, not the bytes written: 16,777,216 per pass for 8u and 67,108,864 for
// float. The leading int64_t keeps the whole product in 64 bits.
template <class T>
void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * int64_t(sizeof(T)));
}

// The benchmark argument is the mask side m, and m / 2 puts the anchor at the centre: m = 5 gives
// anchor 2, so the filter reaches 2 samples each way. The branch on sizeof(T) is settled at
// compile time, so T must be Ipp8u or Ipp16s.
template <class T>
void BM_Median(benchmark::State& state) {
  auto& s = sourcePlane<T>();
  auto& d = destPlane<T>();
  const int m = int(state.range(0));
  for (auto _ : state) {
    IppStatus st;
    if constexpr (sizeof(T) == 1)
      st = ippiFilterMedian_8u_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, {m, m}, {m / 2, m / 2});
    else
      st = ippiFilterMedian_16s_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, {m, m}, {m / 2, m / 2});
    // Uses the status, so the compiler has to keep the call that produced it.
    benchmark::DoNotOptimize(st);
  }
  setBytes<T>(state);
}

template <class T>
void BM_MedianCross(benchmark::State& state) {
  auto& s = sourcePlane<T>();
  auto& d = destPlane<T>();
  // Argument 3 selects the 3x3 cross and any other value the 5x5 one, so only 3 and 5 are
  // meaningful when registering.
  const IppiMaskSize mask = state.range(0) == 3 ? ippMskSize3x3 : ippMskSize5x5;
  for (auto _ : state) {
    IppStatus st;
    if constexpr (sizeof(T) == 1)
      st = ippiFilterMedianCross_8u_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, mask);
    else
      st = ippiFilterMedianCross_16s_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, mask);
    benchmark::DoNotOptimize(st);
  }
  setBytes<T>(state);
}

template <class T>
void BM_Gauss5x5(benchmark::State& state) {
  auto& s = sourcePlane<T>();
  auto& d = destPlane<T>();
  for (auto _ : state) {
    IppStatus st;
    // Types are compared here rather than sizes, because three sample types have to be told apart
    // and the last branch takes float.
    if constexpr (std::is_same_v<T, Ipp8u>)
      st = ippiFilterGauss_8u_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, ippMskSize5x5);
    else if constexpr (std::is_same_v<T, Ipp16s>)
      st = ippiFilterGauss_16s_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, ippMskSize5x5);
    else
      st = ippiFilterGauss_32f_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, ippMskSize5x5);
    benchmark::DoNotOptimize(st);
  }
  setBytes<T>(state);
}

// The taps sum to 1, so flat areas keep their level, and they are symmetric, so flipping the
// kernel changes nothing. The OpenCV version wraps this same array.
const float kTaps7[7] = {0.03f, 0.11f, 0.22f, 0.28f, 0.22f, 0.11f, 0.03f};

// Column pass then row pass, as the engines' separable smoothing does.
void BM_Separable7_32f(benchmark::State& state) {
  auto& s = sourcePlane<float>();
  auto& d = destPlane<float>();
  // Static, so that the repeated calls the benchmark library makes to settle the iteration count
  // do not allocate it again. The column pass writes only the ROI; the 3 samples the row pass
  // reads on either side come from the frame values set at construction.
  static BenchPlane<float> work;
  for (auto _ : state) {
    // The row pass consumes this result, so the two calls cannot be swapped without also swapping
    // their buffers.
    zv::checkIpp(ippiFilterColumn_32f_C1R(s.roi(), s.step(), work.roi(), work.step(), kRoi, kTaps7, 7, 3));
    benchmark::DoNotOptimize(
        ippiFilterRow_32f_C1R(work.roi(), work.step(), d.roi(), d.step(), kRoi, kTaps7, 7, 3));
  }
  setBytes<float>(state);
}

// 7x7 integer kernel with divisor 1028 (the polyphase interpolation filters' case).
template <class T>
void BM_Filter7x7(benchmark::State& state) {
  auto& s = sourcePlane<T>();
  auto& d = destPlane<T>();
  Ipp32s k[49];
  // Yields weights from 1 to 40 with no zeros, starting 1, 38, 35, so no tap can be skipped. They
  // sum to 1041, which with the divisor 1028 gives a gain of about 1.013.
  for (int i = 0; i < 49; ++i) k[i] = 1 + (i * 37) % 40;
  for (auto _ : state) {
    IppStatus st;
    if constexpr (sizeof(T) == 1)
      st = ippiFilter_8u_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, k, {7, 7}, {3, 3}, 1028);
    else
      st = ippiFilter_16s_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, k, {7, 7}, {3, 3}, 1028);
    benchmark::DoNotOptimize(st);
  }
  setBytes<T>(state);
}

// 9-tap integer kernel (sum 1280) column then row pass, as the 8- and 16-bit
// Gaussian smoothing of the image buffer library does.
template <class T>
void BM_Separable9Int(benchmark::State& state) {
  auto& s = sourcePlane<T>();
  auto& d = destPlane<T>();
  static BenchPlane<T> work;
  // Each pass divides by the sum 1280, so a flat area of 100 stays 100 after both. The outer taps
  // are zero, but the kernel is still passed as 9 taps with anchor 4.
  const Ipp32s k[9] = {0, 5, 69, 310, 512, 310, 69, 5, 0};
  for (auto _ : state) {
    if constexpr (sizeof(T) == 1) {
      zv::checkIpp(ippiFilterColumn_8u_C1R(s.roi(), s.step(), work.roi(), work.step(), kRoi, k, 9, 4, 1280));
      benchmark::DoNotOptimize(ippiFilterRow_8u_C1R(work.roi(), work.step(), d.roi(), d.step(),
                                                    kRoi, k, 9, 4, 1280));
    } else {
      zv::checkIpp(ippiFilterColumn_16s_C1R(s.roi(), s.step(), work.roi(), work.step(), kRoi, k, 9, 4, 1280));
      benchmark::DoNotOptimize(ippiFilterRow_16s_C1R(work.roi(), work.step(), d.roi(), d.step(),
                                                     kRoi, k, 9, 4, 1280));
    }
  }
  setBytes<T>(state);
}

// 8u square box means of side range(0) (3 and 5: the video kernels' error smoothing).
void BM_Box8u(benchmark::State& state) {
  auto& s = sourcePlane<Ipp8u>();
  auto& d = destPlane<Ipp8u>();
  // The side sets both the box and its anchor: 5 gives a 5x5 box anchored at 2, 2.
  const int side = int(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(ippiFilterBox_8u_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, {side, side},
                                                  {side / 2, side / 2}));
  setBytes<Ipp8u>(state);
}

void BM_PyrDown_32f(benchmark::State& state) {
  auto& s = sourcePlane<float>();
  auto& d = destPlane<float>();
  int bytes = 0;
  // The work buffer is sized for a row of kSide pixels with one channel and allocated ahead of the
  // loop, so its allocation is not timed.
  zv::checkIpp(ippiPyrDownGetBufSize_Gauss5x5(kSide, ipp32f, 1, &bytes));
  std::vector<Ipp8u> buffer(bytes);
  // kRoi is the source size. The result is half as large each way, 2048 x 2048, and fills only the
  // top left quarter of the destination ROI.
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ippiPyrDown_Gauss5x5_32f_C1R(s.roi(), s.step(), d.roi(), d.step(), kRoi, buffer.data()));
  setBytes<float>(state);
}

BENCHMARK(BM_Median<Ipp8u>)->Name("Median8u/zv")->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median<Ipp16s>)->Name("Median16s/zv")->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
// Sides above 5 get a name of their own, as the OpenCV medians below are registered for 3 and 5
// only.
BENCHMARK(BM_Median<Ipp8u>)->Name("MedianLarge8u/zv")->Arg(7)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median<Ipp16s>)->Name("MedianLarge16s/zv")->Arg(7)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianCross<Ipp8u>)->Name("MedianCross8u/zv")->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianCross<Ipp16s>)->Name("MedianCross16s/zv")->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gauss5x5<Ipp8u>)->Name("Gauss5x5_8u/zv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gauss5x5<Ipp16s>)->Name("Gauss5x5_16s/zv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gauss5x5<float>)->Name("Gauss5x5_32f/zv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Separable7_32f)->Name("Separable7_32f/zv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Separable9Int<Ipp8u>)->Name("Separable9_8u/zv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Separable9Int<Ipp16s>)->Name("Separable9_16s/zv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter7x7<Ipp8u>)->Name("Filter7x7_8u/zv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter7x7<Ipp16s>)->Name("Filter7x7_16s/zv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box8u)->Name("Box8u/zv")->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PyrDown_32f)->Name("PyrDown_32f/zv")->Unit(benchmark::kMillisecond);

#ifdef ZV_BENCH_WITH_OPENCV
// type must be the OpenCV depth that matches T, since it is not derived from T here. The returned
// Mat refers to p's memory without owning it.
template <class T>
cv::Mat wrap(BenchPlane<T>& p, int type) {
  // The ROI with its frame as a sub-matrix, so OpenCV reads the same frame.
  cv::Mat whole(kSide + 2 * kFrame, kSide + 2 * kFrame, type, p.data.data(), size_t(p.step()));
  return whole(cv::Rect(kFrame, kFrame, kSide, kSide));
}

template <class T>
void CV_Median(benchmark::State& state) {
  const int type = sizeof(T) == 1 ? CV_8U : CV_16S;
  // d already has the result's size and type, so OpenCV fills the shared destination rather than
  // allocating one during the timed loop.
  cv::Mat s = wrap(sourcePlane<T>(), type), d = wrap(destPlane<T>(), type);
  for (auto _ : state) cv::medianBlur(s, d, int(state.range(0)));
  setBytes<T>(state);
}

template <class T>
void CV_Gauss5x5(benchmark::State& state) {
  const int type = std::is_same_v<T, Ipp8u> ? CV_8U : std::is_same_v<T, Ipp16s> ? CV_16S : CV_32F;
  cv::Mat s = wrap(sourcePlane<T>(), type), d = wrap(destPlane<T>(), type);
  // The weights add up to 571 (30 + 128 + 255 + 128 + 30), so the division below gives a kernel of
  // gain 1, with 127 / 571 or about 0.222 at the centre.
  const float rows[5][5] = {{2, 7, 12, 7, 2}, {7, 31, 52, 31, 7}, {12, 52, 127, 52, 12},
                            {7, 31, 52, 31, 7}, {2, 7, 12, 7, 2}};
  cv::Mat k(5, 5, CV_32F);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) k.at<float>(j, i) = rows[j][i] / 571.0f;
  // Depth -1 keeps the source's sample type, and the anchor (-1, -1) stands for the kernel centre.
  for (auto _ : state) cv::filter2D(s, d, -1, k, cv::Point(-1, -1), 0, cv::BORDER_ISOLATED);
  setBytes<T>(state);
}

// OpenCV's own 5x5 Gaussian (its fixed 1 4 6 4 1 kernel, separable): what a user of
// OpenCV would call for a 5x5 Gaussian, beside the same mask as ours through filter2D.
template <class T>
void CV_GaussianBlur5x5(benchmark::State& state) {
  const int type = std::is_same_v<T, Ipp8u> ? CV_8U : std::is_same_v<T, Ipp16s> ? CV_16S : CV_32F;
  cv::Mat s = wrap(sourcePlane<T>(), type), d = wrap(destPlane<T>(), type);
  for (auto _ : state) cv::GaussianBlur(s, d, cv::Size(5, 5), 0.0, 0.0, cv::BORDER_ISOLATED);
  setBytes<T>(state);
}

void CV_Separable7_32f(benchmark::State& state) {
  cv::Mat s = wrap(sourcePlane<float>(), CV_32F), d = wrap(destPlane<float>(), CV_32F);
  // The Mat constructor takes a non-const pointer, hence the cast; the kernel is only read. The
  // same k serves as row and column kernel.
  cv::Mat k(7, 1, CV_32F, const_cast<float*>(kTaps7));
  for (auto _ : state) cv::sepFilter2D(s, d, -1, k, k, cv::Point(-1, -1), 0, cv::BORDER_ISOLATED);
  setBytes<float>(state);
}

void CV_PyrDown_32f(benchmark::State& state) {
  cv::Mat s = wrap(sourcePlane<float>(), CV_32F);
  // Cut to the 2048 x 2048 output size, so that pyrDown finds a matching destination and writes in
  // place.
  cv::Mat d = wrap(destPlane<float>(), CV_32F)(cv::Rect(0, 0, kSide / 2, kSide / 2));
  for (auto _ : state) cv::pyrDown(s, d, cv::Size(kSide / 2, kSide / 2));
  // Counts the full source plane, as our version does, so the two rates can be compared.
  setBytes<float>(state);
}

BENCHMARK(CV_Median<Ipp8u>)->Name("Median8u/cv")->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(CV_Median<Ipp16s>)->Name("Median16s/cv")->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(CV_Gauss5x5<Ipp8u>)->Name("Gauss5x5_8u/cv")->Unit(benchmark::kMillisecond);
BENCHMARK(CV_Gauss5x5<Ipp16s>)->Name("Gauss5x5_16s/cv")->Unit(benchmark::kMillisecond);
BENCHMARK(CV_Gauss5x5<float>)->Name("Gauss5x5_32f/cv")->Unit(benchmark::kMillisecond);
// Same stem as the filter2D entry; the suffix after @ tells this second OpenCV variant apart.
BENCHMARK(CV_GaussianBlur5x5<Ipp8u>)->Name("Gauss5x5_8u/cv@GaussianBlur")->Unit(benchmark::kMillisecond);
BENCHMARK(CV_GaussianBlur5x5<Ipp16s>)->Name("Gauss5x5_16s/cv@GaussianBlur")->Unit(benchmark::kMillisecond);
BENCHMARK(CV_GaussianBlur5x5<float>)->Name("Gauss5x5_32f/cv@GaussianBlur")->Unit(benchmark::kMillisecond);
BENCHMARK(CV_Separable7_32f)->Name("Separable7_32f/cv")->Unit(benchmark::kMillisecond);
BENCHMARK(CV_PyrDown_32f)->Name("PyrDown_32f/cv")->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvbench_ipp_filters", [&] { return zvbench::runWithPeerRatios(argc, argv); });
}
