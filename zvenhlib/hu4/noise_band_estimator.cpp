// Band noise estimate: second differences |k * P| and a 3 x 3 median Md on the interior,
// the Sobel gradient |Sh(Md)| + |Sv(Md)| quantised as min(255, trunc(76.5 g)), the
// flattest `fraction` of the pixels by its cumulative histogram, and the mean second
// difference (divided by 4.76) over those of them in the intensity band.
// The filters run over bands of rows in parallel; the sums are kept per band and added
// in band order, so the result does not depend on the thread count.
#include "zvenhlib/hu4/noise_band_estimator.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_filter_2d.h"
#include "platform/ipp/ipp_median.h"
#include "platform/ipp/ipp_stats.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr int kBandRows = 32;
constexpr int kMaxPlanes = 3;

int bandCount(int rows) { return (rows + kBandRows - 1) / kBandRows; }

// body(first, end) for the bands of rows [0, rows), in parallel.
template <class Body>
void forRowBands(int rows, Body&& body) {
  zv::parallelFor(0, bandCount(rows), [&](int b) { body(b * kBandRows, std::min(rows, (b + 1) * kBandRows)); });
}

struct BandSums {
  double se[kMaxPlanes] = {};
  double sr = 0;
  long n = 0;
};

}  // namespace

NoiseBandEstimator::NoiseBandEstimator(float fraction, float bandLow, float bandHigh)
    : fraction(fraction),
      bandLow(bandLow),
      bandHigh(bandHigh),
      kernel{1, -2, 1, -2, 4, -2, 1, -2, 1},
      histogram(258),
      levels(258),
      meanLevel((std::sqrt(bandLow) + std::sqrt(bandHigh)) / 2),
      sampleCount(0) {}

float NoiseBandEstimator::estimate(const GIMG<float>& plane) {
  const GIMG<float>* planes[1] = {&plane};
  float out = 0;
  measure(planes, 1, &out);
  return out;
}

int NoiseBandEstimator::estimate3(const GIMG<float>* const planes[3], float out[3]) {
  measure(planes, 3, out);
  return 1;
}

void NoiseBandEstimator::measure(const GIMG<float>* const planes[], int count, float out[]) {
  const GIMG<float>& p0 = *planes[0];
  const int w = p0.roiWidth, h = p0.roiHeight;
  std::fill(out, out + count, 0.0f);
  meanLevel = 0;
  sampleCount = 0;
  if (w < 5 || h < 5) return;  // no pixel has a defined gradient

  // Interior images, origin at plane pixel (1, 1): second differences and the median.
  const int iw = w - 2, ih = h - 2;
  std::unique_ptr<GIMG<float>> second[kMaxPlanes];
  for (int k = 0; k < count; ++k) second[k] = std::make_unique<GIMG<float>>(iw, ih);
  GIMG<float> median(iw, ih);
  // The primitives below get sizes and pointers checked here; should one fail all the same,
  // the band loop carries its error out.
  forRowBands(ih, [&](int y0, int y1) {
    const IppiSize rows{iw, y1 - y0};
    for (int k = 0; k < count; ++k) {
      const GIMG<float>& p = *planes[k];
      zv::checkIpp(ippiFilter_32f_C1R(p.row(1 + y0) + 1, p.step, second[k]->row(y0), second[k]->step, rows, kernel, {3, 3},
                                      {1, 1}));
    }
    zv::checkIpp(ippiFilterMedian_32f_C1R(p0.row(1 + y0) + 1, p0.step, median.row(y0), median.step, rows, {3, 3}, {1, 1}));
  });

  // Gradient pixels, origin at plane pixel (2, 2): quantised Sobel magnitude of the median.
  const int gw = w - 4, gh = h - 4;
  GIMG<float> horiz(gw, gh), vert(gw, gh);
  GIMG<unsigned char> q(gw, gh);
  forRowBands(gh, [&](int y0, int y1) {
    const IppiSize rows{gw, y1 - y0};
    zv::checkIpp(ippiFilterSobelHoriz_32f_C1R(median.row(1 + y0) + 1, median.step, horiz.row(y0), horiz.step, rows));
    zv::checkIpp(ippiFilterSobelVert_32f_C1R(median.row(1 + y0) + 1, median.step, vert.row(y0), vert.step, rows));
    for (int y = y0; y < y1; ++y) {
      float* g = horiz.row(y);
      const float* v = vert.row(y);
      for (int x = 0; x < gw; ++x) g[x] = (std::fabs(g[x]) + std::fabs(v[x])) * 76.5f;
    }
    zv::checkIpp(ippiConvert_32f8u_C1R(horiz.row(y0), horiz.step, q.row(y0), q.step, rows, ippRndZero));
  });

  // Cumulative histogram and the flatness limit T.
  zv::checkIpp(q.status = ippiHistogramEven_8u_C1R(q.data, q.step, q.roiSize(), histogram.data(), levels.data(), 257, 0, 256));
  for (int i = 1; i < 256; ++i) histogram[i] += histogram[i - 1];
  const int t = static_cast<int>(float(histogram[255]) * fraction);
  int limit = 256;
  for (int i = 1; i < 256; ++i)
    if (histogram[i] >= t) {
      limit = i;
      break;
    }

  // Sums over the flat pixels in the band, per band of rows, added in order.
  std::vector<BandSums> sums(bandCount(gh));
  forRowBands(gh, [&](int y0, int y1) {
    BandSums& s = sums[y0 / kBandRows];
    for (int y = y0; y < y1; ++y) {
      const unsigned char* qr = q.row(y);
      const float* pr = p0.row(y + 2) + 2;
      for (int x = 0; x < gw; ++x) {
        const float v = pr[x];
        if (qr[x] > limit || v < bandLow || v > bandHigh) continue;
        ++s.n;
        s.sr += std::sqrt(v);
        for (int k = 0; k < count; ++k) s.se[k] += std::fabs(second[k]->row(y + 1)[x + 1]);
      }
    }
  });
  BandSums total;
  for (const BandSums& s : sums) {
    total.n += s.n;
    total.sr += s.sr;
    for (int k = 0; k < count; ++k) total.se[k] += s.se[k];
  }
  sampleCount = float(total.n);
  const double n = double(total.n) + 1e-6;
  meanLevel = float(total.sr / n);
  for (int k = 0; k < count; ++k) out[k] = float(total.se[k] / n / 4.76);
}
