// Denoise3DCT: everything the layered 3-D DCT noise reduction of one engine call needs: the
// block-matching settings per pyramid level, threshold factors per level and per plane, the
// four 8x8 base threshold tables, the smoothing settings, the Laplacian pyramid of every plane
// and the progress record. setup() fills it from the export's arguments; the layer driver adds
// the planes and the layers (dct_layers.h) read it.
#pragma once

#include <memory>

#include "zvenhlib/dct3d/threshold_tables.h"
#include "zvenhlib/pyramid/pyramid_lap16s.h"
#include "zvutils/progress.h"

class Denoise3DCT {
public:
  static constexpr int kLevels = 4;     // pyramid levels with settings, 0 finest
  static constexpr int kMaxPlanes = 4;  // plane slots (the layers filter at most 3)

  int trees[kLevels] = {2, 2, 2, 2};       // kd-trees of the block matchers at level L
  int checks[kLevels] = {32, 32, 32, 32};  // leaves examined per search at level L
  int refStep[kLevels] = {3, 3, 3, 3};     // pixels between reference blocks at level L
  float chromaFactor = 0.2f;               // fixed factor of the chroma layer's wavelet call
  float levelStrength[kLevels] = {};       // threshold factor of level L
  float planeSigma[kMaxPlanes] = {};       // threshold factor of plane k
  int planeCount = 0;
  // Pyramid k over plane k (owned; deleting one never frees the plane itself).
  std::unique_ptr<PyramidLap16s> pyramids[kMaxPlanes];
  const float* levelTables[kLevels];       // 8x8 base thresholds of level L (row-major)
  float gainMix = 0.0f;                    // handed to every group filter
  float lumaSmooth = 0.0f;                 // bilateral smoothing of the finished luma
  float lumaSmoothSpacing = 4.0f;
  float chromaSmooth = 0.0f;               // chroma stage's smoothing and wavelet share
  float chromaSmoothSpacing = 4.0f;
  ProgressInfo* progress = nullptr;        // the running export's record (set before run)

  Denoise3DCT();
  ~Denoise3DCT() = default;
  Denoise3DCT(const Denoise3DCT&) = delete;
  Denoise3DCT& operator=(const Denoise3DCT&) = delete;

  // Stores the parameters: spacings min(10, 100 lumaSmooth + 4) and min(24, 200 chromaSmooth
  // + 8); matching at levels 0 and 1 of trees {1, 2} / checks {16, 24} / step {3, 3} for
  // normal matching, else {2, 4} / {24, 32} / {2, 2} (levels 2 and 3 keep 2 / 32 / 3); level
  // tables blended from the five sets at tableBlend. Call before the first plane is added;
  // a second call overwrites every value it sets.
  void setup(bool normalMatching, float tableBlend, const float strengthPerLevel[kLevels],
             const float sigmaPerPlane[kMaxPlanes], float gainMixing, float lumaSmoothing,
             float chromaSmoothing);

private:
  float tableStorage_[kLevels][dct3d::kTableEntries] = {};
};
