// Noise estimators on a luma plane through 16-bit medians and a range histogram.
#include "zvenhlib/hu3/luma_noise_estimator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_median.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr float kScale = 32767.0f;
constexpr int kBins = 110;
constexpr int kInset = 2;

short* at(GIMG<short>& p, int x, int y) { return p.row(y) + x; }

// Scales the plane's region by 32767 now and back by 1/32767 when it goes out of scope,
// so that the caller's plane is restored on every path.
class ScaledPlane {
public:
  explicit ScaledPlane(GIMG<float>& p) : p_(p) { zv::checkIpp(ippiMulC_32f_C1IR(kScale, p_.data, p_.step, p_.roiSize())); }
  // The same call on the same region already succeeded in the constructor, and a
  // destructor must not throw.
  ~ScaledPlane() { (void)ippiMulC_32f_C1IR(1.0f / kScale, p_.data, p_.step, p_.roiSize()); }
  ScaledPlane(const ScaledPlane&) = delete;
  ScaledPlane& operator=(const ScaledPlane&) = delete;

private:
  GIMG<float>& p_;
};

short clampToShort(long long v) {
  return short(std::clamp<long long>(v, std::numeric_limits<short>::min(), std::numeric_limits<short>::max()));
}

}  // namespace

void LumaNoiseEstimator::makePlanes(int width, int height) {
  for (auto* plane : {&work0, &work1, &work2})
    if (!*plane || (*plane)->width != width || (*plane)->height != height) {
      plane->reset();
      *plane = std::make_unique<GIMG<short>>(width, height);
    }
}

short LumaNoiseEstimator::residual(GIMG<float>& y, int mask) {
  const IppiSize size = y.roiSize();
  makePlanes(size.width, size.height);
  GIMG<short>& a = *work0;
  GIMG<short>& b = *work1;
  GIMG<short>& c = *work2;
  zv::checkIpp(ippiConvert_32f16s_C1R(y.data, y.step, a.data, a.step, size, ippRndNear));
  short m = 0;
  zv::checkIpp(ippiMin_16s_C1R(a.data, a.step, size, &m));
  minLevel = float(m) / kScale;

  zv::checkIpp(ippiCopy_16s_C1R(a.data, a.step, b.data, b.step, size));
  const IppiSize inner{size.width - 2 * kInset, size.height - 2 * kInset};
  zv::checkIpp(ippiFilterMedianCross_16s_C1R(at(a, kInset, kInset), a.step, at(b, kInset, kInset), b.step, inner,
                                             mask == 3 ? ippMskSize3x3 : ippMskSize5x5));
  zv::checkIpp(ippiCopy_16s_C1R(b.data, b.step, c.data, c.step, size));
  double mean = 0.0;
  zv::checkIpp(ippiMean_16s_C1R(c.data, c.step, size, &mean));
  meanLevel = float(mean / double(kScale));
  // B = B - A, saturating (operands in the primitives' reversed order).
  zv::checkIpp(ippiSub_16s_C1IRSfs(a.data, a.step, b.data, b.step, size, 0));
  return m;
}

float LumaNoiseEstimator::estimateHistogram(GIMG<float>& y) {
  if (maskKind != 3 && maskKind != 5) return -1.0f;
  const IppiSize size = y.roiSize();
  if (size.width < kMinSide || size.height < kMinSide) {
    // Too small for the medians: the level from the luma itself, no measurable noise.
    double mean = 0.0;
    float lo = 0.0f;
    if (size.width > 0 && size.height > 0) {
      zv::checkIpp(ippiMean_32f_C1R(y.data, y.step, size, &mean));
      zv::checkIpp(ippiMin_32f_C1R(y.data, y.step, size, &lo));
    }
    minLevel = lo;
    meanLevel = float(mean);
    sigma = 0.0f;
    return sigma;
  }

  ScaledPlane scaled(y);
  const short minimum = residual(y, maskKind);
  GIMG<short>& a = *work0;
  GIMG<short>& b = *work1;
  GIMG<short>& c = *work2;
  zv::checkIpp(ippiAbs_16s_C1IR(b.data, b.step, size));

  // A = 5 x 5 cross median of the residual magnitudes; its frame keeps the scaled luma.
  const IppiSize inner{size.width - 2 * kInset, size.height - 2 * kInset};
  zv::checkIpp(ippiFilterMedianCross_16s_C1R(at(b, kInset, kInset), b.step, at(a, kInset, kInset), a.step, inner,
                                             ippMskSize5x5));

  double meanA = 0.0;
  zv::checkIpp(ippiMean_16s_C1R(a.data, a.step, size, &meanA));
  const float range = std::min(2.0f * float(meanA), kScale);
  const int binWidth = std::max(1, int(range / float(kBins)));

  // Tones outside [t1, t2] of the smoothed luma go to bin 0; the others move up by one so
  // that a zero residual still counts.
  const float m = float(minimum);
  const long long t1 = (long long)((meanLevel * kScale - m) * lowFraction + m);
  const long long t2 = (long long)(highFactor * meanLevel * kScale);
  zv::checkIpp(ippiAddC_16s_C1IRSfs(1, a.data, a.step, size, 0));
  GIMG<unsigned char> mask(size.width, size.height);
  zv::checkIpp(ippiCompareC_16s_C1R(c.data, c.step, clampToShort(t1), mask.data, mask.step, size, ippCmpLess));
  zv::checkIpp(ippiSet_16s_C1MR(0, a.data, a.step, size, mask.data, mask.step));
  zv::checkIpp(ippiCompareC_16s_C1R(c.data, c.step, clampToShort(t2), mask.data, mask.step, size, ippCmpGreater));
  zv::checkIpp(ippiSet_16s_C1MR(0, a.data, a.step, size, mask.data, mask.step));

  Ipp32s levels[kBins + 1];
  levels[0] = 0;
  for (int k = 1; k < kBins; ++k) levels[k] = 1 + (k - 1) * binWidth;
  levels[kBins] = 32767;
  Ipp32s hist[kBins] = {};
  zv::checkIpp(ippiHistogramRange_16s_C1R(a.data, a.step, size, hist, levels, kBins + 1));

  long long total = 0;
  for (int k = 1; k < kBins; ++k) total += hist[k];
  const double limit = double(fraction) * double(total);
  int k = 1;
  long long running = 0;
  for (; k < kBins; ++k) {
    running += hist[k];
    if (double(running) > limit) break;
  }
  sigma = (float(levels[k]) + 0.5f * float(binWidth) - 1.0f) / kScale * 1.54f;
  return sigma;
}

float LumaNoiseEstimator::estimateBlocks(GIMG<float>& y) {
  constexpr float kNone = 1e-5f;
  constexpr int kBlock = 16;
  constexpr int kMargin = 32;
  const IppiSize size = y.roiSize();
  if (size.width < kMinSide || size.height < kMinSide || size.height - kMargin <= 4) {
    sigma = kNone;
    return sigma;
  }
  ScaledPlane scaled(y);
  residual(y, 5);
  GIMG<short>& b = *work1;
  GIMG<short>& c = *work2;
  double u = 0.0;
  zv::checkIpp(ippiMean_16s_C1R(c.data, c.step, size, &u));
  const double lower = std::min(u, std::max(0.2 * u, 327.67));
  const double upper = std::min(1.5 * u, 29490.3);

  double best = -1.0;
  for (int py = 4; py < size.height - kMargin; py += 2) {
    const short* cRow = c.row(py);
    for (int px = 4; px < size.width - kMargin; px += 2) {
      const double level = cRow[px];
      if (level < lower || level > upper) continue;
      long long sum = 0;
      for (int j = 0; j < kBlock; ++j) {
        const short* near = b.row(py + j) + px;
        const short* far = b.row(py + j + 2) + px + 2;
        for (int i = 0; i < kBlock; ++i) sum += std::abs(int(far[i]) - int(near[i]));
      }
      const double mean = double(sum) / double(kBlock * kBlock);
      if (best < 0.0 || mean < best) best = mean;
    }
  }
  sigma = best < 0.0 ? kNone : float(best * 1.09 / double(kScale));
  return sigma;
}

float LumaNoiseEstimator::shapeOfRatio(float r) {
  static constexpr float kRatio[12] = {0.88206f, 0.82103f, 0.72558f, 0.61749f, 0.53407f, 0.47339f,
                                       0.42193f, 0.38045f, 0.34528f, 0.31717f, 0.28241f, 0.25626f};
  if (r > kRatio[0]) return 0.0f;
  // At or below the last entry the shape saturates (the table runs continuously from 0.5
  // at the second entry to 1.5 at the last).
  if (r <= kRatio[11]) return 1.5f;
  int first = 0;
  while (!(r > kRatio[first])) ++first;  // terminates: r > kRatio[11]
  const int k = first - 1;
  if (k <= 0) return 0.5f;
  const float t = (kRatio[k] - r) / (kRatio[k] - kRatio[k + 1]);
  const float pk = 0.4f + 0.1f * float(k);
  const float pk1 = 0.4f + 0.1f * float(k + 1);
  return (1.0f - t) * pk + t * pk1;
}

int LumaNoiseEstimator::estimateTwoScale(GIMG<float>& y, float out[2]) {
  // The 5 x 5 mask is left in place on every path.
  struct MaskFive {
    int& kind;
    ~MaskFive() { kind = 5; }
  } restore{maskKind};
  maskKind = 3;
  const float s3 = estimateHistogram(y);
  maskKind = 5;
  const float s5 = estimateHistogram(y);
  out[0] = s5;
  out[1] = shapeOfRatio(s3 / (s5 + 1e-8f));
  return 1;
}
