// Noise level of a plane (values 0..1) inside an intensity band, measured where the
// image is flat: the pixels are ranked by the gradient of a 3 x 3 median-filtered copy,
// the flattest share is kept, and a 3 x 3 second difference is averaged over those whose
// value lies in the band.
#pragma once

#include <vector>

#include "zvutils/img.h"

class NoiseBandEstimator {
public:
  NoiseBandEstimator(float fraction, float bandLow, float bandHigh);

  // The noise level of one plane in the band (0 when no pixel qualifies).
  float estimate(const GIMG<float>& plane);
  // The levels of three planes of one size, the pixels selected on plane 0. Returns 1.
  int estimate3(const GIMG<float>* const planes[3], float out[3]);

  float fraction;  // share of the flattest pixels that may be used
  float bandLow, bandHigh;
  float kernel[9];               // 1 -2 1 / -2 4 -2 / 1 -2 1
  std::vector<int> histogram;    // 258: gradient histogram, made cumulative
  std::vector<int> levels;       // 258: levels of the histogram call
  float meanLevel;               // mean of sqrt(value) over the pixels used
  float sampleCount;             // number of pixels used by the last estimate

private:
  void measure(const GIMG<float>* const planes[], int count, float out[]);
};
