// LumaNoiseEstimator: the noise level of a luma plane. The image structure is removed
// with a cross-shaped median, the residual magnitudes are median-smoothed once more,
// and the median of what remains over the mid-dark tones (a 110-bin histogram on
// 16-bit values) is scaled to a standard deviation. Two further estimators (smallest
// block mean of residual differences, and a two-mask ratio that also gives a noise
// shape) reuse the same 16-bit work planes.
#pragma once

#include <memory>

#include "zvutils/img.h"

class LumaNoiseEstimator {
public:
  // Work planes A, B, C (16-bit, the plane's size; made on first use, remade when the
  // size changes).
  std::unique_ptr<GIMG<short>> work0, work1, work2;
  float minLevel = 0.0f;     // smallest scaled luma / 32767 of the last estimate
  float meanLevel = 0.0f;    // mean of the median-filtered luma / 32767
  float sigma = 0.0f;        // last estimate
  int maskKind = 5;          // first median's mask: 3 (3 x 3 cross) or 5 (5 x 5 cross); "maskSize"
  float fraction = 0.5f;     // histogram percentile; "percentile"
  float lowFraction = 0.1f;  // dark limit between minimum and mean; "darkFraction"
  float highFactor = 1.0f;   // bright limit as a factor of the mean; "brightFraction"

  // Smallest plane side that is measured: below it the two medians leave (next to) no
  // interior, and such planes get the defined estimate below.
  static constexpr int kMinSide = 8;

  // Histogram estimate of sigma in units of the plane's 0..1 range, or -1 for a mask kind
  // other than 3 or 5. The plane's region is scaled by 32767 during the call and by
  // 1/32767 at its end (also when a work plane cannot be had: 102 is thrown then).
  // A region smaller than kMinSide either way gives sigma 0 with minLevel and meanLevel
  // taken from the unfiltered luma.
  float estimateHistogram(GIMG<float>& luma);
  float estimate(GIMG<float>& luma) { return estimateHistogram(luma); }

  // Smallest mean absolute difference of residuals two pixels apart over 16 x 16 blocks
  // of mid tones, x 1.09 / 32767; 1e-5 when no block qualifies. Mask 5 x 5 always.
  float estimateBlocks(GIMG<float>& luma);

  // out[0] = estimate with the 5 x 5 mask, out[1] = noise shape from the ratio of the
  // 3 x 3 and 5 x 5 estimates (0 .. 1.5); maskKind is left at 5. Returns 1.
  int estimateTwoScale(GIMG<float>& luma, float out[2]);
  int estimateRatio(GIMG<float>& luma, float out[2]) { return estimateTwoScale(luma, out); }

  // Noise shape of an estimate ratio r = s3 / s5: 0 above the first table entry, 1.5 at
  // or below the last, linear in between.
  static float shapeOfRatio(float r);

private:
  void makePlanes(int width, int height);
  // Steps shared by the estimators: A = round(Y), B = median(A) on the interior, C = B,
  // means and minimum, then B = B - A. Y must already be scaled by 32767. Returns the
  // 16-bit minimum of A.
  short residual(GIMG<float>& scaled, int mask);
};

using NoiseEstimator = LumaNoiseEstimator;
