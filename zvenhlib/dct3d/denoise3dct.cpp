// Denoise3DCT record: constructor and setup (see the header).
#include "zvenhlib/dct3d/denoise3dct.h"

#include <algorithm>
#include <cstring>

Denoise3DCT::Denoise3DCT() {
  for (int l = 0; l < kLevels; ++l) levelTables[l] = tableStorage_[l];
}

void Denoise3DCT::setup(bool normalMatching, float tableBlend, const float strengthPerLevel[kLevels],
                        const float sigmaPerPlane[kMaxPlanes], float gainMixing, float lumaSmoothing,
                        float chromaSmoothing) {
  gainMix = gainMixing;
  lumaSmooth = lumaSmoothing;
  lumaSmoothSpacing = std::min(10.0f, 100.0f * lumaSmoothing + 4.0f);
  chromaSmooth = chromaSmoothing;
  chromaSmoothSpacing = std::min(24.0f, 200.0f * chromaSmoothing + 8.0f);
  std::copy(strengthPerLevel, strengthPerLevel + kLevels, levelStrength);
  std::copy(sigmaPerPlane, sigmaPerPlane + kMaxPlanes, planeSigma);

  const int finerTrees[2] = {normalMatching ? 1 : 2, normalMatching ? 2 : 4};
  const int finerChecks[2] = {normalMatching ? 16 : 24, normalMatching ? 24 : 32};
  const int finerStep = normalMatching ? 3 : 2;
  for (int l = 0; l < 2; ++l) {
    trees[l] = finerTrees[l];
    checks[l] = finerChecks[l];
    refStep[l] = finerStep;
  }
  for (int l = 0; l < kLevels; ++l) dct3d::blendThresholdTable(tableBlend, l, tableStorage_[l]);
}
