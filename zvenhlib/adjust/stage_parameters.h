// Mapping of the adjustment arguments of one run onto an HlsCore for a tile at a given
// preview decimation: spatial sizes shrink with the decimation, the sharpen blur
// follows the sharpen gain, and the exposure strength and clip factor are shaped from
// the adaptive exposure slider.
#pragma once

#include "zvenhlib/adjust/hls_core.h"

struct StageArguments {
  float adaptiveExposure = 0.0f;     // 0..1
  float exposureRegionScale = 0.0f;  // full-resolution pixels
  float contrast = 0.0f;             // -4..4
  float brightness = 0.0f;           // -4..4
  float highlight = 0.0f;            // 0..0.2
  float shadow = 0.0f;               // 0..0.2
  float detailThreshold = 0.0f;      // 0.02..0.25
  float detailRadius = 0.0f;         // full-resolution pixels
  float invDetailBoost = 1.0f;
  float detailStrength = 1.0f;
  float sharpen = 1.0f;              // 0..4
  float adaptiveSaturation = 0.0f;   // 0..1
  float saturationRegionScale = 0.0f;
  float saturation = 1.0f;           // gain
  float invSaturationBoost = 1.0f;
  float hue = 0.0f;                  // turns
};

namespace zv::adjust {

// Sets every field of core that a run sets, for tiles decimated by `decimation`
// (values below 1 count as 1).
void setStageParameters(HlsCore& core, int decimation, int mode, const StageArguments& a);

// 0.2 + 0.5 t (sharpen when above 1, else (2 - sharpen)^2), t = 1 / decimation.
float sharpenSigmaFor(float sharpen, int decimation);
// trunc(t * scale), at least 6.
int regionSizeFor(float scale, int decimation);
// 1 - exp(a^2 / -0.05) and 0.2 (4 a^4 + a), each clamped to 0..1.
float exposureAmountFor(float adaptiveExposure);
float exposureClipFactorFor(float adaptiveExposure);

}  // namespace zv::adjust
