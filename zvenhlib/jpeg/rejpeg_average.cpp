// Shifted re-compression averaging: the dy rows of grid offsets are shared out among
// threads; each thread codes its placements in its own framed image and stream buffer
// and sums the decoded windows in its own integer image. The sums are added in thread
// order at the end, which is exact, so no lock is needed and any thread count gives the
// same result.
#include "zvenhlib/jpeg/rejpeg_average.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/jpeg/padded_round_trip.h"
#include "zvutils/engine_errors.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr float kByteScale = 255.5f;

// 64 placements of at most 255 each stay below 2^16.
using PlacementSum = std::uint16_t;

// One thread's decoded windows summed per sample, and how many were added.
struct ThreadSums {
  std::vector<PlacementSum> sum;
  int count = 0;
  ThreadSums(int width, int height) {
    try {
      sum.assign(std::size_t(width) * std::size_t(height) * 3, 0);
    } catch (const std::bad_alloc&) {
      throw ERR_IMAGE_ALLOC;
    }
  }
};

// sum += the w x h window of the decoded framed image at (left, top).
void addWindow(PlacementSum* sum, int width, int height, const IMG3<unsigned char>& pad, int left, int top) {
  const int n = 3 * width;
  for (int y = 0; y < height; ++y) {
    PlacementSum* s = sum + std::size_t(y) * n;
    const unsigned char* p = pad.row(top + y) + 3 * left;
    for (int i = 0; i < n; ++i) s[i] = PlacementSum(s[i] + p[i]);
  }
}

// The tile as bytes: each plane scaled by 255.5 in place, truncated with saturation,
// into its channel of t.
void buildBytes(GIMG<float>* const planes[3], IMG3<unsigned char>& t) {
  const IppiSize roi{t.width, t.height};
  GIMG<unsigned char> p(t.width, t.height);
  for (int i = 0; i < 3; ++i) {
    GIMG<float>& f = *planes[i];
    // The sizes were checked by the caller, so the primitives cannot refuse them.
    zv::checkIpp(ippiMulC_32f_C1IR(kByteScale, f.data, f.step, roi));
    zv::checkIpp(ippiConvert_32f8u_C1R(f.data, f.step, p.data, p.step, roi, ippRndZero));
    zv::checkIpp(ippiCopy_8u_C1C3R(p.data, p.step, t.data + i, t.step, roi));
  }
}

void divideBack(GIMG<float>* const planes[3], int width, int height) {
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < height; ++y) {
      float* f = planes[i]->row(y);
      for (int x = 0; x < width; ++x) f[x] /= kByteScale;
    }
}

// Channel i of the total sum times factor into plane i.
void writeMean(const PlacementSum* sum, float factor, GIMG<float>* const planes[3], int width, int height) {
  for (int y = 0; y < height; ++y) {
    const PlacementSum* s = sum + std::size_t(y) * 3 * width;
    float* out[3] = {planes[0]->row(y), planes[1]->row(y), planes[2]->row(y)};
    for (int x = 0; x < width; ++x)
      for (int i = 0; i < 3; ++i) out[i][x] = float(s[3 * x + i]) * factor;
  }
}

}  // namespace

int reJpegAverage(const ReJpegParams& params, GIMG<float>& r, GIMG<float>& g, GIMG<float>& b) {
  GIMG<float>* const planes[3] = {&r, &g, &b};
  const int width = r.roiWidth, height = r.roiHeight;
  for (const GIMG<float>* p : planes)
    if (p->roiWidth != width || p->roiHeight != height) return 0;
  if (width <= 0 || height <= 0 || params.shiftStep < 1) return 0;

  IMG3<unsigned char> t(width, height);
  buildBytes(planes, t);

  const int step = params.shiftStep;
  const int rows = (2 * kJpegGridBorder + step - 1) / step;  // dy values
  const JpegCoding coding{params.colourFlag != 0, params.subsampling, int(params.quality)};
  const int padWidth = width + 2 * kJpegGridBorder;
  const int padHeight = height + 2 * kJpegGridBorder;
  const int threads = std::max(1, std::min(omp_get_max_threads(), rows));
  std::vector<std::unique_ptr<ThreadSums>> sums(threads);
  zv::ExceptionCarrier carrier;
#pragma omp parallel num_threads(threads)
  {
    const int k = omp_get_thread_num();
    std::unique_ptr<IMG3<unsigned char>> pad;
    std::unique_ptr<JpegStreamBuffer> stream;
    carrier.run([&] {
      sums[k] = std::make_unique<ThreadSums>(width, height);
      pad = std::make_unique<IMG3<unsigned char>>(padWidth, padHeight);
      stream = std::make_unique<JpegStreamBuffer>(std::size_t(padHeight) * std::size_t(pad->step) + 256);
      if (!stream->data()) throw ERR_RECOMPRESS_BUFFER;
    });
#pragma omp for schedule(static)
    for (int row = 0; row < rows; ++row)
      carrier.run([&] {
        const int dy = -kJpegGridBorder + row * step;
        for (int dx = -kJpegGridBorder; dx < kJpegGridBorder; dx += step) {
          if (!paddedRoundTrip(t.data, t.step, width, height, pad->data, pad->step, {dy, dx}, *stream, coding))
            continue;  // a partly decoded placement stays out of the mean
          addWindow(sums[k]->sum.data(), width, height, *pad, kJpegGridBorder + dx, kJpegGridBorder + dy);
          ++sums[k]->count;
        }
      });
  }
  if (carrier.failed()) {
    divideBack(planes, width, height);
    carrier.rethrow();
  }

  // Threads that got no row hold nothing; the first that did takes the others' sums.
  ThreadSums* total = nullptr;
  for (const auto& s : sums) {
    if (!s || s->count == 0) continue;
    if (!total) {
      total = s.get();
      continue;
    }
    const std::size_t n = total->sum.size();
    PlacementSum* a = total->sum.data();
    const PlacementSum* c = s->sum.data();
    for (std::size_t i = 0; i < n; ++i) a[i] = PlacementSum(a[i] + c[i]);
    total->count += s->count;
  }
  if (!total) {
    divideBack(planes, width, height);
    return 0;
  }
  const float factor = float(1.0 / (double(total->count) * double(kByteScale)));
  writeMean(total->sum.data(), factor, planes, width, height);
  return total->count;
}
