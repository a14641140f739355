// The quantiser steps of a decoded plane, from its blocks' DCT coefficients.
#include "zvenhlib/jpeg/decoded_quantiser.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ipp/ipp_dct.h"
#include "zvutils/ipp_status.h"

namespace zv::jpeg {

namespace {

constexpr int kBlock = 8;
constexpr int kMinValues = 12;
// Where the values lie uniformly between lattice points this is 0.29; a coding's own
// values lie within a tenth of their step of it (the decoded samples' rounding).
constexpr double kLatticeRms = 0.12;
constexpr double kKeptFromStep = 0.6;
constexpr double kClusterWidth = 0.2;
constexpr int kMaxMultiple = 4;
// Steps below this many units are not told from the samples' rounding.
constexpr double kMinStep = 2.5;

// One block's coefficients, out[v * 8 + u] (the JPEG normalisation), in units.
void blockDct(const GIMG<float>& plane, int x0, int y0, double unit, float* out) {
  for (int y = 0; y < kBlock; ++y) std::copy_n(plane.row(y0 + y) + x0, kBlock, out + y * kBlock);
  zv::checkIpp(ippiDCT8x8Fwd_32f_C1I(out));
  for (int k = 0; k < kBlock * kBlock; ++k) out[k] = float(out[k] / unit);
}

int bandOf(int u, int v) {
  const int m = std::max(u, v);
  return m >= 4 ? 0 : (m >= 2 ? 1 : (m == 1 ? 2 : -1));
}

// How well `values` (magnitudes) sit on multiples of `step`: the rms of their distance to
// the nearest multiple, over the step, of those from 0.6 steps on (smaller ones are the
// decoded samples' rounding around a zero); -1 under kMinValues of them.
double latticeMisfit(const std::vector<double>& values, double step) {
  double off2 = 0.0;
  int n = 0;
  for (double v : values) {
    const double r = v / step;
    if (r < kKeptFromStep) continue;
    off2 += (r - std::round(r)) * (r - std::round(r));
    ++n;
  }
  return n < kMinValues ? -1.0 : std::sqrt(off2 / n);
}

// The mean of the values within kClusterWidth steps of the multiples of `step`, each over
// its multiple: the step they give.
double refinedStep(const std::vector<double>& values, double step) {
  double sum = 0.0;
  int n = 0;
  for (double v : values) {
    const double m = std::round(v / step);
    if (m >= 1.0 && std::abs(v / step - m) <= kClusterWidth) {
      sum += v / m;
      ++n;
    }
  }
  return n > 0 ? sum / n : step;
}

// The step of one position's values (magnitudes above one unit), or -1 where they do not
// sit on a lattice. A lattice of step q also fits q / 2, q / 3, ...: the largest that fits
// is the step, taken from the median of the values over 1 to 4.
double latticeStep(std::vector<double>& values) {
  if (int(values.size()) < kMinValues) return -1.0;
  std::vector<double> sorted = values;
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  for (int m = 1; m <= kMaxMultiple; ++m) {
    const double step = refinedStep(values, median / m);
    if (step < kMinStep) break;
    const double misfit = latticeMisfit(values, step);
    if (misfit >= 0.0 && misfit <= kLatticeRms) return step;
  }
  return -1.0;
}

}  // namespace

DecodedQuantiser decodedQuantiser(const GIMG<float>& plane, int gridX, int gridY, double unit) {
  DecodedQuantiser q;
  if (!(unit > 0.0) || gridX < 0 || gridY < 0) return q;
  std::vector<double> kept[kBlock * kBlock];
  float c[kBlock * kBlock];
  for (int y0 = gridY; y0 + kBlock <= plane.height; y0 += kBlock)
    for (int x0 = gridX; x0 + kBlock <= plane.width; x0 += kBlock) {
      blockDct(plane, x0, y0, unit, c);
      for (int k = 1; k < kBlock * kBlock; ++k)
        if (std::abs(c[k]) > 1.0) kept[k].push_back(std::abs(c[k]));
    }
  double sum[kQuantiserBands] = {0.0, 0.0, 0.0};
  int count[kQuantiserBands] = {0, 0, 0};
  for (int k = 1; k < kBlock * kBlock; ++k) {
    const int band = bandOf(k % kBlock, k / kBlock);
    const double step = latticeStep(kept[k]);
    if (band < 0 || step < 0.0) continue;
    sum[band] += step * step * unit * unit;
    ++count[band];
  }
  for (int b = 0; b < kQuantiserBands; ++b)
    if (count[b] > 0) q.meanSquareStep[b] = sum[b] / count[b];
  return q;
}

}  // namespace zv::jpeg
