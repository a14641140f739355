// The fine colour noise a result holds against the clean photograph: the colour
// differences' error (BT.601 Cb, Cr of the result less the clean photograph's) less its
// Gaussian blur of sigma 2, RMS in levels over the smoothest 40 % of the clean photograph
// (lowest blurred luma high-pass: where colour noise shows and no edge is). Pictures are
// any RGB image with width, height and sample(x, y, c) of 8 bits (a host image, a test
// picture).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zvtest {

// BT.601 luma of one pixel.
template <class Picture>
double lumaOf(const Picture& p, int x, int y) {
  return 0.299 * p.sample(x, y, 0) + 0.587 * p.sample(x, y, 1) + 0.114 * p.sample(x, y, 2);
}

// Colour difference (BT.601 Cb, Cr) of one pixel.
template <class Picture>
void chromaOf(const Picture& p, int x, int y, double* cb, double* cr) {
  const double r = p.sample(x, y, 0), b = p.sample(x, y, 2);
  const double luma = lumaOf(p, x, y);
  *cb = 0.564 * (b - luma);
  *cr = 0.713 * (r - luma);
}

// A plane of doubles, row after row.
struct DoublePlane {
  int width = 0, height = 0;
  std::vector<double> v;
  DoublePlane(int w, int h) : width(w), height(h), v(std::size_t(w) * h, 0.0) {}
  double& at(int x, int y) { return v[std::size_t(y) * width + x]; }
  double at(int x, int y) const { return v[std::size_t(y) * width + x]; }
};

// Separable Gaussian blur (radius 3 sigma, edges replicated).
inline DoublePlane blurred(const DoublePlane& p, double sigma) {
  const int r = int(std::ceil(3 * sigma));
  std::vector<double> k(std::size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[std::size_t(i + r)] = std::exp(-0.5 * i * i / (sigma * sigma));
  for (double& w : k) w /= sum;
  DoublePlane across(p.width, p.height), out(p.width, p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      double a = 0;
      for (int i = -r; i <= r; ++i) a += k[std::size_t(i + r)] * p.at(std::clamp(x + i, 0, p.width - 1), y);
      across.at(x, y) = a;
    }
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      double a = 0;
      for (int i = -r; i <= r; ++i) a += k[std::size_t(i + r)] * across.at(x, std::clamp(y + i, 0, p.height - 1));
      out.at(x, y) = a;
    }
  return out;
}

template <class Picture>
class FineColourNoise {
public:
  explicit FineColourNoise(const Picture& clean) : clean_(clean), smooth_(clean.width, clean.height) {
    DoublePlane luma(clean.width, clean.height);
    for (int y = 0; y < clean.height; ++y)
      for (int x = 0; x < clean.width; ++x) luma.at(x, y) = lumaOf(clean, x, y);
    // Local activity: the blurred magnitude of the luma's high-pass.
    const DoublePlane low = blurred(luma, 2.0);
    DoublePlane activity(clean.width, clean.height);
    for (std::size_t i = 0; i < luma.v.size(); ++i) activity.v[i] = std::abs(luma.v[i] - low.v[i]);
    activity = blurred(activity, 2.0);
    std::vector<double> sorted = activity.v;
    const std::size_t cut = sorted.size() * 2 / 5;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(cut), sorted.end());
    for (std::size_t i = 0; i < activity.v.size(); ++i) smooth_.v[i] = activity.v[i] < sorted[cut] ? 1.0 : 0.0;
  }

  // In levels; the result must have the clean photograph's size.
  template <class Result>
  double of(const Result& result) const {
    double sum = 0, count = 0;
    for (int c = 0; c < 2; ++c) {
      DoublePlane error(clean_.width, clean_.height);
      for (int y = 0; y < clean_.height; ++y)
        for (int x = 0; x < clean_.width; ++x) {
          double cb1, cr1, cb2, cr2;
          chromaOf(result, x, y, &cb1, &cr1);
          chromaOf(clean_, x, y, &cb2, &cr2);
          error.at(x, y) = c == 0 ? cb1 - cb2 : cr1 - cr2;
        }
      const DoublePlane low = blurred(error, 2.0);
      for (std::size_t i = 0; i < error.v.size(); ++i) {
        const double d = error.v[i] - low.v[i];
        sum += smooth_.v[i] * d * d;
        count += smooth_.v[i];
      }
    }
    return std::sqrt(sum / count);
  }

private:
  const Picture& clean_;
  DoublePlane smooth_;
};

}  // namespace zvtest
