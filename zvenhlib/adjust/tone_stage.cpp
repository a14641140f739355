// Lightness chain: split, regional exposure, brightness curve, detail boost.
#include "zvenhlib/adjust/tone_stage.h"

#include <cmath>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_filters.h"
#include "zvenhlib/adjust/base_detail.h"
#include "zvenhlib/adjust/curve_lookup.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvenhlib/grid/region_hist_grid.h"

float ToneStage::brightnessGamma(float b) { return b > 0.0f ? (4.5f - b) / 4.5f : 1.0f - b; }

bool ToneStage::needsDetail() const {
  return baseFirst || (detailThreshold > 1e-4f && (std::fabs(detailStrength - 1.0f) > 1e-5f ||
                                                   std::fabs(invDetailBoost - 1.0f) > 1e-4f));
}

int ToneStage::process(GIMG<float>& p) {
  const int w = p.roiWidth, h = p.roiHeight;
  const bool detailOn = needsDetail();
  std::unique_ptr<GIMG<float>> d;
  if (detailOn) {
    d = zv::adjust::makeDetailPlane(w, h);
    if (baseFirst) splitBaseDetail(p, *d);
  }
  if (exposureAmount > 0.01f && exposureRegion > 3) {
    RegionHistGrid grid;
    if (grid.setup(w, h, 0.0f, 1.0f, exposureRegion, 0.01f, shadow, 1.0f - highlight, contrast,
                   0.4f, 0) == 0)
      grid.apply(p, exposureAmount, 0.0f, clipFactor);
  }
  const bool brightnessOn = std::fabs(brightness) > 1e-4f;
  if (detailOn) {
    if (!baseFirst) splitBaseDetail(p, *d);
    if (brightnessOn) applyBrightness(p);
    zv::adjust::boostDetail(*d, invDetailBoost, detailStrength);
    zv::adjust::forRowBands(h, std::size_t(w), [&](int y0, int rows) {
      ippiAdd_32f_C1IR(d->row(y0), d->step, p.row(y0), p.step, {w, rows});
    });
  } else if (brightnessOn) {
    applyBrightness(p);
  }
  return 0;
}

void ToneStage::splitBaseDetail(GIMG<float>& p, GIMG<float>& d) {
  const int w = p.roiWidth, h = p.roiHeight;
  zv::adjust::copyPlane(p, d);
  if (medianPrefilter) {
    // Cross median on a 16-bit copy; the 2-pixel frame keeps the unfiltered values.
    GIMG<short> a(w, h), b(w, h);
    const std::size_t rowWork = std::size_t(w) * 4;
    zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
      const IppiSize band{w, rows};
      ippiMulC_32f_C1IR(32767.0f, p.row(y0), p.step, band);
      ippiConvert_32f16s_C1R(p.row(y0), p.step, a.row(y0), a.step, band, ippRndNear);
      ippiCopy_16s_C1R(a.row(y0), a.step, b.row(y0), b.step, band);
    });
    if (w > 4 && h > 4)
      zv::adjust::forRowBands(h - 4, std::size_t(w) * 32, [&](int y0, int rows) {
        ippiFilterMedianCross_16s_C1R(a.row(y0 + 2) + 2, a.step, b.row(y0 + 2) + 2, b.step,
                                      {w - 4, rows}, ippMskSize5x5);
      });
    zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
      const IppiSize band{w, rows};
      ippiConvert_16s32f_C1R(b.row(y0), b.step, p.row(y0), p.step, band);
      ippiMulC_32f_C1IR(3.05185094e-05f, p.row(y0), p.step, band);
    });
  }
  zv::adjust::smoothBase(p, detailRadius, detailThreshold);
  zv::adjust::subtractBase(p, d);
}

void ToneStage::applyBrightness(GIMG<float>& p) {
  zv::adjust::applyPowerCurve(p, 1.001f, brightnessGamma(brightness));
}
