// Per-row kernels of the cross bilateral filter of the alpha: the summed absolute colour
// difference to a neighbour, the range weight lookup, the spatial scaling of the weight
// (rounded to nearest, ties to even, as the 8-bit scaled primitives) and the float
// accumulation of weighted samples. The OpenMP driver calls them row by row.
#pragma once

#include <cmath>
#include <cstdint>

namespace crossbilateral {

// d = |a - b| over n bytes (first guide plane).
inline void absDiffRow(const unsigned char* a, const unsigned char* b, unsigned char* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]);
}
// d = min(255, d + |a - b|) (further guide planes).
inline void addAbsDiffRow(const unsigned char* a, const unsigned char* b, unsigned char* d, int n) {
  for (int i = 0; i < n; ++i) {
    const int sum = d[i] + (a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]);
    d[i] = static_cast<unsigned char>(sum > 255 ? 255 : sum);
  }
}
// w = roundEven(lut[d] * s / 128), at most 255.
inline void weightRow(const unsigned char* d, const unsigned char lut[256], int spatial, unsigned char* w, int n) {
  for (int i = 0; i < n; ++i) {
    const int v = lut[d[i]] * spatial;
    const int r = (v + 63 + ((v >> 7) & 1)) >> 7;
    w[i] = static_cast<unsigned char>(r > 255 ? 255 : r);
  }
}
// numerator += w * sample (bytes multiplied, summed in float).
inline void accumulateRow(const unsigned char* w, const unsigned char* sample, float* numerator, int n) {
  for (int i = 0; i < n; ++i) numerator[i] += float(int(w[i]) * int(sample[i]));
}
inline void accumulateWeightRow(const unsigned char* w, float* denominator, int n) {
  for (int i = 0; i < n; ++i) denominator[i] += float(w[i]);
}
// plane = round(numerator * (1 / denominator)), ties to even, saturated to 0..255.
inline void normaliseRow(const float* numerator, const float* denominator, unsigned char* plane, int n) {
  for (int i = 0; i < n; ++i) {
    const float v = numerator[i] * (1.0f / denominator[i]);
    const float r = std::nearbyint(v);
    plane[i] = static_cast<unsigned char>(r <= 0.0f ? 0.0f : (r >= 255.0f ? 255.0f : r));
  }
}

// The range weight table: lut[d] = trunc(255 exp(-3 (d / sigmaRange)^2)), in double.
inline unsigned char rangeWeight(int d, float sigmaRange) {
  const double t = double(d) / double(sigmaRange);
  return static_cast<unsigned char>(255.0 * std::exp(-3.0 * t * t));
}
// The spatial weight of an offset: trunc(128 exp(-(dx^2 + dy^2) / (2 sigma^2))), in float.
inline int spatialWeight(int dx, int dy, float sigmaSpace) {
  const float e = std::exp(-float(dx * dx + dy * dy) / (2.0f * sigmaSpace * sigmaSpace));
  return int(128.0f * e);
}

}  // namespace crossbilateral
