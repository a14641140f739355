// Saturation chain: regional equalisation, gain and power curve (mode 0), or the
// five-point curve with an optional detail layer (modes 1 and 2).
#include "zvenhlib/adjust/saturation_stage.h"

#include <algorithm>
#include <cmath>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/adjust/base_detail.h"
#include "zvenhlib/adjust/curve_lookup.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvenhlib/grid/grid_core.h"
#include "zvenhlib/grid/region_hist_grid.h"
#include "zvutils/ipp_status.h"

// Reshapes a saturation plane in place. process lets the kept regional grid equalise it when that
// is on, then branches on stageMode: mode 0 applies the gain and a power curve, the other modes a
// five-point table, optionally with a detail plane split off before and added back after.
// buildCurve fills the table members the lookup reads, so it runs first.
SaturationStage::SaturationStage() : curveValues(256, 0.0f), curveLevels(256, 0.0f) {}
SaturationStage::~SaturationStage() = default;
SaturationStage::SaturationStage(const SaturationStage&) = default;
SaturationStage& SaturationStage::operator=(const SaturationStage&) = default;

bool SaturationStage::gainRuns() const { return stageMode == 0 && std::fabs(gain - 1.0f) > 1e-4f; }
bool SaturationStage::boostRuns() const { return std::fabs(invSaturationBoost - 1.0f) > 1e-4f; }

bool SaturationStage::curveIsIdentity() const {
  return std::fabs(gain - 1.0f) <= 1e-5f && std::fabs(curveOffset) <= 1e-5f && std::fabs(detailGain - 1.0f) <= 1e-5f &&
         !boostRuns();
}

bool SaturationStage::changesPlane() const {
  if (regionalRuns()) return true;
  return stageMode == 0 ? gainRuns() || boostRuns() : !curveIsIdentity();
}

int SaturationStage::process(GIMG<float>& s) {
  const int w = s.roiWidth, h = s.roiHeight;
  const IppiSize size = s.roiSize();
  const bool gainOn = gainRuns();
  bool gainDone = false;
  if (regionalRuns()) {
    RegionHistGrid& grid = regionGrid_.get();
    // The gain of mode 0 goes onto each row as soon as the grid has mapped it.
    const auto gainRow = [&](int y) { zv::checkIpp(ippiMulC_32f_C1IR(gain, s.row(y), s.step, {w, 1})); };
    if (grid.setup(w, h, 0.0f, 1.0f, saturationRegion, 0.01f, 0.0f, 1.0f, 0.0f, 0.5f, 0) == 0)
      gainDone = grid.apply(s, adaptiveSaturation, historyWeight, 1.0f,
                            gainOn ? zv::grid::RowDone(gainRow) : zv::grid::RowDone()) == 0 && gainOn;
  }
  if (stageMode == 0) {
    // Still pending when the grid is off or returned non-zero; after a successful apply the rows
    // already carry the gain, and multiplying again would square it.
    if (gainOn && !gainDone)
      zv::adjust::forRowBands(h, std::size_t(w), [&](int y0, int rows) {
        zv::checkIpp(ippiMulC_32f_C1IR(gain, s.row(y0), s.step, {w, rows}));
      });
    // The top is taken after the gain: one raised from 0.8 to 1.2 by a gain of 1.5 is capped at 1.
    if (boostRuns()) {
      // A grey tile gives top 0: no table, the plane stays.
      zv::adjust::applyPowerCurve(s, std::min(1.0f, zv::adjust::planeTop(s)), invSaturationBoost);
    }
    return 0;
  }
  if (curveIsIdentity()) return 0;
  if (stageMode == 2) {
    // log2(1 + S)
    zv::checkIpp(ippiAddC_32f_C1IR(1.0f, s.data, s.step, size));
    zv::checkIpp(ippiLn_32f_C1IR(s.data, s.step, size));
    // The factor is 1 / ln 2: S = 1 gives ln 2 * 1.4427 = 1, so 0..1 still spans the curve levels.
    zv::checkIpp(ippiMulC_32f_C1IR(1.44269502f, s.data, s.step, size));
  }
  auto d = zv::adjust::makeDetailPlane(w, h);
  const bool split = splitThreshold > 1e-4f;
  if (split) splitBaseDetail(s, *d);
  buildCurve(0.25f, 0.25f);
  zv::checkIpp(s.status = ippiLUT_32f_C1IR(s.data, s.step, size, curveValues.data(), curveLevels.data(), curvePoints));
  if (split) {
    if (std::fabs(invSaturationBoost - 1.0f) > 0.001f)
      zv::adjust::boostDetail(*d, invSaturationBoost, 1.0f);
    zv::checkIpp(ippiMulC_32f_C1IR(detailGain, d->data, d->step, size));
    zv::checkIpp(ippiAdd_32f_C1IR(d->data, d->step, s.data, s.step, size));
  }
  // The detail was split off in the log domain, so it has to be added back before this conversion.
  if (stageMode == 2) {
    // 2^S - 1
    zv::checkIpp(ippiMulC_32f_C1IR(0.693147182f, s.data, s.step, size));
    zv::checkIpp(ippiExp_32f_C1IR(s.data, s.step, size));
    zv::checkIpp(ippiSubC_32f_C1IR(1.0f, s.data, s.step, size));
  }
  return 0;
}

void SaturationStage::splitBaseDetail(GIMG<float>& s, GIMG<float>& d) {
  zv::adjust::copyPlane(s, d);
  zv::adjust::splitWithGrid(s, s, d, splitRadius, splitThreshold, {}, &smoothing_.get());
}

void SaturationStage::buildCurve(float topPull, float bottomPull) {
  const float c = curveOffset, g = gain, lo = lowKnee, hi = highKnee;
  float* L = curveLevels.data();
  float* V = curveValues.data();
  L[0] = 0.0f;
  L[2] = 0.5f;
  L[4] = 1.0f;
  V[2] = 0.5f + c;
  // From gain 1 up the knees fix output values and the levels are solved for: g = 2, c = 0 and
  // knees 0.1 put values 0.1 and 0.9 at levels 0.3 and 0.7.
  if (g >= 1.0f) {
    V[0] = bottomPull * lo;
    L[1] = (lo - 0.5f - c) / g + 0.5f;
    V[1] = lo;
    L[3] = (1.0f - hi - 0.5f - c) / g + 0.5f;
    V[3] = 1.0f - hi;
    V[4] = 1.0f - topPull * hi;
  } else {
    // Below 1 the knees fix the levels, so nothing is divided by a small gain: g = 0.5, c = 0 and
    // knees 0.1 map 0.1 to 0.3 and 0.9 to 0.7.
    V[0] = 0.0f;
    L[1] = lo;
    V[1] = (lo - 0.5f) * g + 0.5f + c;
    L[3] = 1.0f - hi;
    V[3] = (1.0f - hi - 0.5f) * g + 0.5f + c;
    V[4] = 1.0f;
  }
  curvePoints = 5;
}
