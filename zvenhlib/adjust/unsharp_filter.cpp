// Separable 7-tap unsharp step: rows then columns of a Gaussian with replicated edges,
// then blur + amount * (plane - blur), in bands of rows that keep their row-filtered
// rows in cache.
#include "zvenhlib/adjust/unsharp_filter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_filters.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

// Rows the 7-tap filter reaches beyond either side of a row.
constexpr int kReach = 3;
// Bands of the pass: each filters the rows beyond its ends again, so they are kept long.
constexpr int kUnsharpBands = 64;

// A thread's rows: the padded source row, the band's row-filtered rows and the blur of
// one row, made once per thread and pass.
struct UnsharpWork {
  std::vector<float> padded, blur;
  std::unique_ptr<GIMG<float>> rows;

  void ensure(int w, int bandRows) {
    if (rows) return;
    padded.resize(std::size_t(w) + 2 * kReach);
    blur.resize(std::size_t(w));
    rows = std::make_unique<GIMG<float>>(w, bandRows + 2 * kReach);
  }
  // Row y of the plane (clamped to its rows) filtered along the row into out; the row's
  // ends repeat its first and last sample.
  void filterRow(const GIMG<float>& plane, int y, const float* k, float* out) {
    const int w = plane.roiWidth;
    const float* src = plane.row(std::clamp(y, 0, plane.roiHeight - 1));
    const int paddedStep = int(padded.size() * sizeof(float));
    std::copy(src, src + w, padded.data() + kReach);
    replicateBorder32f(padded.data(), paddedStep, w + 2 * kReach, 1, 0, 0, kReach, kReach);
    zv::checkIpp(ippiFilterRow_32f_C1R(padded.data() + kReach, paddedStep, out, int(std::size_t(w) * sizeof(float)), {w, 1}, k, 7,
                                       kReach));
  }
};

}  // namespace

void UnsharpFilter::kernel(float sigma, float k[7]) {
  const float denom = 2.0f * sigma * sigma + 1e-8f;
  float sum = 0.0f;
  for (int i = -3; i <= 3; ++i) {
    k[i + 3] = std::exp(-float(i * i) / denom);
    sum += k[i + 3];
  }
  for (int i = 0; i < 7; ++i) k[i] /= sum;
}

int UnsharpFilter::apply(GIMG<float>& plane) const { return apply(plane, false); }

int UnsharpFilter::apply(GIMG<float>& plane, bool clampToUnit) const {
  if (!(std::fabs(double(amount) - 1.0) > 0.001 && sigma > 0.4f)) return 0;
  const int w = plane.roiWidth, h = plane.roiHeight;
  if (w <= 0 || h <= 0) return 0;
  float k[7];
  kernel(sigma, k);
  // One pass of bands, so that the row-filtered rows are read back from cache instead of
  // from a whole plane of them: a band filters along the rows the rows it covers into
  // a buffer of its thread (three rows more at either end), then down the columns, and
  // combines. Rows above and below the plane repeat its first and last one. The three
  // rows beyond a band's ends belong to its neighbours, which may already have
  // overwritten them: they are filtered from the untouched plane beforehand.
  const int bands = std::max(1, std::min(zv::adjust::rowBandCount(h, std::size_t(w) * 8, kUnsharpBands), h / kReach));
  // A plane of one band stays on the calling thread.
  const auto forBands = [&](int begin, int end, auto&& body) {
    if (bands > 1) {
      zv::parallelForDynamicWith<UnsharpWork>(begin, end, body);
      return;
    }
    UnsharpWork work;
    for (int b = begin; b < end; ++b) body(b, work);
  };
  const auto bandStart = [&](int b) { return int(static_cast<long long>(h) * b / bands); };
  const int bandRows = (h + bands - 1) / bands;
  const int filteredStep = int(std::size_t(w) * sizeof(float));
  std::unique_ptr<GIMG<float>> edges;  // per inner band start y0: rows y0 - 3 .. y0 + 2
  if (bands > 1) edges = std::make_unique<GIMG<float>>(w, 2 * kReach * (bands - 1));
  const auto edgeRow = [&](int b, int i) { return edges->row(2 * kReach * (b - 1) + i); };
  forBands(1, bands, [&](int b, UnsharpWork& work) {
    work.ensure(w, bandRows);
    for (int i = 0; i < 2 * kReach; ++i) work.filterRow(plane, bandStart(b) - kReach + i, k, edgeRow(b, i));
  });
  const float gain = amount;
  forBands(0, bands, [&](int b, UnsharpWork& work) {
    work.ensure(w, bandRows);
    const int y0 = bandStart(b), y1 = bandStart(b + 1), rows = y1 - y0;
    // Filtered row i holds plane row y0 - 3 + i.
    const auto filtered = [&](int i) { return work.rows->row(i); };
    for (int i = kReach; i < rows + kReach; ++i) work.filterRow(plane, y0 - kReach + i, k, filtered(i));
    for (int i = 0; i < kReach; ++i) {
      const float* above = y0 == 0 ? filtered(kReach) : edgeRow(b, i);
      const float* below = y1 == h ? filtered(rows + kReach - 1) : edgeRow(b + 1, kReach + i);
      std::copy(above, above + w, filtered(i));
      std::copy(below, below + w, filtered(rows + kReach + i));
    }
    float* blur = work.blur.data();
    for (int y = y0; y < y1; ++y) {
      zv::checkIpp(ippiFilterColumn_32f_C1R(filtered(y - y0 + kReach), work.rows->step, blur, filteredStep, {w, 1}, k, 7, 3));
      float* p = plane.row(y);
      for (int x = 0; x < w; ++x) p[x] = blur[x] + (p[x] - blur[x]) * gain;
      if (clampToUnit) zv::checkIpp(ippiThreshold_LTValGTVal_32f_C1IR(p, plane.step, {w, 1}, 0.0f, 0.0f, 1.0f, 1.0f));
    }
  });
  return 0;
}
