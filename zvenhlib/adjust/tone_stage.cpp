// Lightness chain: split, regional exposure, brightness curve, detail boost.
#include "zvenhlib/adjust/tone_stage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_filters.h"
#include "zvenhlib/adjust/base_detail.h"
#include "zvenhlib/adjust/curve_lookup.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvenhlib/grid/region_hist_grid.h"
#include "zvutils/ipp_status.h"

namespace {

// Bands of the median pass: each reads two rows beyond either end, so they are kept long.
constexpr int kMedianBands = 64;

// One row of the part the 5 x 5 median leaves unfiltered: the whole row, or only its
// two columns at either end when the median filters the row's inside.
void copyMedianFrame(const short* a, short* b, int w, bool inside) {
  if (!inside) {
    std::copy(a, a + w, b);
    return;
  }
  b[0] = a[0];
  b[1] = a[1];
  b[w - 2] = a[w - 2];
  b[w - 1] = a[w - 1];
}

}  // namespace

ToneStage::ToneStage() = default;
ToneStage::~ToneStage() = default;
ToneStage::ToneStage(const ToneStage&) = default;
ToneStage& ToneStage::operator=(const ToneStage&) = default;

bool ToneStage::brightnessRuns() const { return std::fabs(brightness) > 1e-4f; }

float ToneStage::brightnessGamma(float b) { return b > 0.0f ? (4.5f - b) / 4.5f : 1.0f - b; }

bool ToneStage::needsDetail() const {
  return baseFirst || (detailThreshold > 1e-4f && (std::fabs(detailStrength - 1.0f) > 1e-5f ||
                                                   std::fabs(invDetailBoost - 1.0f) > 1e-4f));
}

int ToneStage::process(GIMG<float>& p) {
  const int w = p.roiWidth, h = p.roiHeight;
  const bool detailOn = needsDetail();
  // The detail rows' largest magnitudes are taken as the split makes each row; they give
  // the boost's curve its top.
  std::unique_ptr<GIMG<float>> d;
  std::vector<float> rowTops;
  const auto magnitudeRow = [&](int y) { rowTops[std::size_t(y)] = zv::adjust::detailRowTop(*d, y); };
  if (detailOn) {
    d = zv::adjust::makeDetailPlane(w, h);
    rowTops.assign(std::size_t(h > 0 ? h : 0), 0.0f);
    if (baseFirst) split(p, *d, magnitudeRow);
  }
  if (exposureRuns()) {
    RegionHistGrid& grid = exposureGrid_.get();
    if (grid.setup(w, h, 0.0f, 1.0f, exposureRegion, 0.01f, shadow, 1.0f - highlight, contrast,
                   0.4f, 0) == 0)
      grid.apply(p, exposureAmount, 0.0f, clipFactor);
  }
  const bool brightnessOn = brightnessRuns();
  if (detailOn) {
    if (!baseFirst) split(p, *d, magnitudeRow);
    if (brightnessOn) applyBrightness(p);
    zv::adjust::addBentDetail(p, *d, zv::adjust::topOfRows(rowTops), invDetailBoost, detailStrength);
  } else if (brightnessOn) {
    applyBrightness(p);
  }
  return 0;
}

void ToneStage::splitBaseDetail(GIMG<float>& p, GIMG<float>& d) { split(p, d, {}); }

void ToneStage::split(GIMG<float>& p, GIMG<float>& d, const std::function<void(int)>& detailRowDone) {
  const int w = p.roiWidth, h = p.roiHeight;
  if (!medianPrefilter) {
    zv::adjust::copyPlane(p, d);
    zv::adjust::splitWithGrid(p, p, d, detailRadius, detailThreshold, detailRowDone, &smoothing_.get());
    return;
  }
  // Cross median of a 16-bit copy scaled by 32767; the 2-pixel frame keeps the unfiltered
  // values. One pass of bands: each band scales and converts its rows with two more on
  // either side into a copy of its own, copies its rows into the detail plane, filters
  // them and converts them back into the median plane, which the smoothing then reads.
  GIMG<float> median(w, h);
  const bool filtered = w > 4 && h > 4;
  zv::adjust::forRowBands(h, std::size_t(w) * 32, [&](int y0, int rows) {
    const int a0 = std::max(0, y0 - 2), a1 = std::min(h, y0 + rows + 2);
    const int step16 = int(std::size_t(w) * sizeof(short));
    std::vector<short> a(std::size_t(a1 - a0) * std::size_t(w)), b(std::size_t(rows) * std::size_t(w));
    std::vector<float> scaled(static_cast<std::size_t>(w));
    const int rowStep = int(scaled.size() * sizeof(float));
    const auto aRow = [&](int y) { return a.data() + std::size_t(y - a0) * std::size_t(w); };
    const auto bRow = [&](int y) { return b.data() + std::size_t(y - y0) * std::size_t(w); };
    for (int y = a0; y < a1; ++y) {
      zv::checkIpp(ippiMulC_32f_C1R(p.row(y), p.step, 32767.0f, scaled.data(), rowStep, {w, 1}));
      zv::checkIpp(ippiConvert_32f16s_C1R(scaled.data(), rowStep, aRow(y), step16, {w, 1}, ippRndNear));
    }
    zv::checkIpp(ippiCopy_32f_C1R(p.row(y0), p.step, d.row(y0), d.step, {w, rows}));
    for (int y = y0; y < y0 + rows; ++y) copyMedianFrame(aRow(y), bRow(y), w, filtered && y >= 2 && y < h - 2);
    const int m0 = std::max(y0, 2), m1 = std::min(y0 + rows, h - 2);
    if (filtered && m1 > m0)
      zv::checkIpp(ippiFilterMedianCross_16s_C1R(aRow(m0) + 2, step16, bRow(m0) + 2, step16, {w - 4, m1 - m0}, ippMskSize5x5));
    for (int y = y0; y < y0 + rows; ++y) {
      zv::checkIpp(ippiConvert_16s32f_C1R(bRow(y), step16, median.row(y), median.step, {w, 1}));
      zv::checkIpp(ippiMulC_32f_C1IR(3.05185094e-05f, median.row(y), median.step, {w, 1}));
    }
  }, kMedianBands);
  zv::adjust::splitWithGrid(median, p, d, detailRadius, detailThreshold, detailRowDone, &smoothing_.get());
}

void ToneStage::applyBrightness(GIMG<float>& p) {
  zv::adjust::applyPowerCurve(p, 1.001f, brightnessGamma(brightness));
}
