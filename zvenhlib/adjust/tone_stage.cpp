// Lightness chain: split, regional exposure, brightness curve, detail boost.
#include "zvenhlib/adjust/tone_stage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_filters.h"
#include "zvenhlib/adjust/base_detail.h"
#include "zvenhlib/adjust/curve_lookup.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvenhlib/grid/region_hist_grid.h"

namespace {

// Rows [y0, y0 + rows) of the part of a that the 5 x 5 median leaves unfiltered (the
// 2-pixel frame; everything when the plane is too small for the median) into b.
void copyMedianFrame(const GIMG<short>& a, GIMG<short>& b, int y0, int rows) {
  const int w = a.roiWidth, h = a.roiHeight;
  const bool filtered = w > 4 && h > 4;
  for (int y = y0; y < y0 + rows; ++y) {
    const short* s = a.row(y);
    short* t = b.row(y);
    if (!filtered || y < 2 || y >= h - 2) {
      std::copy(s, s + w, t);
    } else {
      t[0] = s[0];
      t[1] = s[1];
      t[w - 2] = s[w - 2];
      t[w - 1] = s[w - 1];
    }
  }
}

}  // namespace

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
    RegionHistGrid& grid = exposureGrid_.get();
    if (grid.setup(w, h, 0.0f, 1.0f, exposureRegion, 0.01f, shadow, 1.0f - highlight, contrast,
                   0.4f, 0) == 0)
      grid.apply(p, exposureAmount, 0.0f, clipFactor);
  }
  const bool brightnessOn = std::fabs(brightness) > 1e-4f;
  if (detailOn) {
    if (!baseFirst) splitBaseDetail(p, *d);
    if (brightnessOn) applyBrightness(p);
    zv::adjust::addBoostedDetail(p, *d, invDetailBoost, detailStrength);
  } else if (brightnessOn) {
    applyBrightness(p);
  }
  return 0;
}

void ToneStage::splitBaseDetail(GIMG<float>& p, GIMG<float>& d) {
  const int w = p.roiWidth, h = p.roiHeight;
  if (medianPrefilter) {
    // Cross median on a 16-bit copy; the 2-pixel frame keeps the unfiltered values. The
    // detail plane takes its copy of the plane in the same pass, and only the frame is
    // copied into B: the median writes everything inside it.
    GIMG<short> a(w, h), b(w, h);
    const std::size_t rowWork = std::size_t(w) * 4;
    // The scaled plane is only converted (the base overwrites it), so it is scaled row by
    // row into a scratch row.
    zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
      std::vector<float> scaled(static_cast<std::size_t>(w));
      const int rowStep = int(scaled.size() * sizeof(float));
      ippiCopy_32f_C1R(p.row(y0), p.step, d.row(y0), d.step, {w, rows});
      for (int y = y0; y < y0 + rows; ++y) {
        ippiMulC_32f_C1R(p.row(y), p.step, 32767.0f, scaled.data(), rowStep, {w, 1});
        ippiConvert_32f16s_C1R(scaled.data(), rowStep, a.row(y), a.step, {w, 1}, ippRndNear);
      }
      copyMedianFrame(a, b, y0, rows);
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
  zv::adjust::splitWithGrid(p, d, detailRadius, detailThreshold, medianPrefilter, &smoothing_.get());
}

void ToneStage::applyBrightness(GIMG<float>& p) {
  zv::adjust::applyPowerCurve(p, 1.001f, brightnessGamma(brightness));
}
