// The noise-reduction program's binding to its engine library: the library, the five
// exports it resolves in the program's order, and their pointer types
// (taken from the engine's header, so a changed export fails the build).
#pragma once

#include "rqdll/src/hushel/zvihushel41.h"
#include "ui/zv_improc.h"

namespace hushel {

using ZvHushelHu4Fn = decltype(&zvHushelHu4);
using ZvHu4NoiseEstFn = decltype(&zvHu4NoiseEst);
using ZvRGBAutoLevelFn = decltype(&zvRGBAutoLevel);
using ZvRGB2YCbCrAutoLevelFn = decltype(&zvRGB2YCbCrAutoLevel);

// The program keeps the six noise figures as floats; the engine takes and gives them as
// its estimate record, in the same order.
inline Hu4NoiseEstimate engineNoise(const float levels[6]) {
  return {levels[0], levels[1], levels[2], levels[3], levels[4], levels[5]};
}
inline void copyEngineNoise(const Hu4NoiseEstimate& noise, float levels[6]) {
  const float figures[6] = {noise.sigmaY,     noise.sigmaU,     noise.sigmaV,
                            noise.sigmaBlack, noise.sigmaWhite, noise.tableBlend};
  for (int i = 0; i < 6; ++i) levels[i] = figures[i];
}

// "zvihushel41": zvHushelHu4, zvHu4NoiseEst, zvRGBAutoLevel, zvRGB2YCbCrAutoLevel,
// PSImageICC2QImage.
ZvEngineSpec noiseEngineSpec();

}  // namespace hushel
