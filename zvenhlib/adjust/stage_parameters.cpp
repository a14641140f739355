// Per-run settings of the adjustment core, scaled for the preview decimation.
#include "zvenhlib/adjust/stage_parameters.h"

#include <algorithm>
#include <cmath>

namespace zv::adjust {

namespace {
// Translates one run's arguments into the fields of an HlsCore. setStageParameters copies most
// values straight across, while region sizes and the sharpen blur are scaled by the inverse
// decimation and the exposure slider feeds two clamped curves.
float clamp01(float v) { return v > 1.0f ? 1.0f : (v >= 0.0f ? v : 0.0f); }
float inverseDecimation(int decimation) { return 1.0f / float(decimation < 1 ? 1 : decimation); }
}  // namespace

float sharpenSigmaFor(float sharpen, int decimation) {
  const float t = inverseDecimation(decimation);
  // Both branches give 1 at sharpen 1, so sigma has no jump there; sharpen 0 gives 4, hence sigma
  // 2.2 undecimated.
  const float shape = sharpen > 1.0f ? sharpen : (2.0f - sharpen) * (2.0f - sharpen);
  return 0.2f + 0.5f * t * shape;
}

int regionSizeFor(float scale, int decimation) {
  const float v = inverseDecimation(decimation) * scale;
  // The floor of 6 stays above the size limit of 3 in regionalRuns and exposureRuns: scale 50 at
  // decimation 16 gives 3.1, hence 6.
  if (!(v >= 6.0f)) return 6;  // also NaN
  return v < 1e9f ? int(v) : 1000000000;
}

float exposureAmountFor(float a) { return clamp01(1.0f - std::exp(a * a / -0.05f)); }

// Reaches 0.2 * 5 = 1 at a = 1, while a = 0.5 gives only 0.15.
float exposureClipFactorFor(float a) { return clamp01(0.2f * (4.0f * a * a * a * a + a)); }

void setStageParameters(HlsCore& core, int decimation, int mode, const StageArguments& a) {
  core.mode = mode;
  core.sharpenAmount = a.sharpen;
  core.sharpenSigma = sharpenSigmaFor(a.sharpen, decimation);
  core.hue = a.hue;

  ToneStage& t = core.tone;
  t.exposureAmount = exposureAmountFor(a.adaptiveExposure);
  t.clipFactor = exposureClipFactorFor(a.adaptiveExposure);
  t.exposureRegion = regionSizeFor(a.exposureRegionScale, decimation);
  t.contrast = a.contrast;
  t.brightness = a.brightness;
  t.highlight = a.highlight;
  t.shadow = a.shadow;
  t.detailThreshold = a.detailThreshold;
  t.detailRadius = regionSizeFor(a.detailRadius, decimation);
  t.detailStrength = a.detailStrength;
  t.invDetailBoost = a.invDetailBoost;

  SaturationStage& s = core.saturation;
  s.adaptiveSaturation = a.adaptiveSaturation;
  s.saturationRegion = regionSizeFor(a.saturationRegionScale, decimation);
  s.gain = a.saturation;
  s.invSaturationBoost = a.invSaturationBoost;
  s.splitThreshold = 0.0f;
  s.splitRadius = 10;
  // In mode 0 process returns before the split and the five-point curve, so the constants around
  // this line stay unread.
  s.stageMode = 0;
  s.curveOffset = 0.0f;
  s.highKnee = 0.1f;
  s.lowKnee = 0.1f;
  s.detailGain = 0.0f;
}

}  // namespace zv::adjust
