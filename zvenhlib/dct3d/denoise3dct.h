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

  // Driver (denoise3dct_driver.cpp). Builds a three-level pyramid over the plane (borrowed: it
  // is rewritten in place and must outlive the record): 0; 4, with the plane ignored, for a
  // missing plane or one under 256 samples in either direction. Plane 0 is the luma, planes
  // 1 and 2 the chroma. A fourth plane throws ZvBase::ZVRC 4 (the layers hold three).
  int addPlane(GIMG<short>* plane);
  // Progress +1, then the four layers and the chroma layer, coarsest first, each with its
  // share of the budget stageEnd / 39 (1, 4, 12, 18, 4 shares) in progress->stageEnd. 0 done
  // (every plane holds its result in its own buffer), -1 cancelled. ZvBase::ZVRC 4 without
  // planes; the stages' errors pass.
  int run();
  // The last stage: the chroma planes' bands 0 and 1 denoised together by the wavelet chroma
  // denoiser under the finished luma (800-pixel tiles), the pyramids collapsed and, when
  // chromaSmooth is above 0.0001, each chroma plane smoothed by the bilateral grid. 1 done,
  // 0 skipped (fewer than three planes), -1 cancelled. Throws ZvBase::ZVRC 7 for a refused
  // tiler, 115 / 116 when the wavelet denoiser cannot be set up / fails.
  int chromaLayer();
  // Wavelet smoothing (two levels, denoise(lo, hi)) of a whole plane in place, tile by tile
  // (400 pixels), with progress int(stageEnd 0.47 / tiles) per tile. 1 done, 0 cancelled (the
  // plane untouched). No stage calls it. Throws ZvBase::ZVRC 7 / 115 as chromaLayer.
  int smoothPlaneWavelet(GIMG<short>* plane, float lo, float hi);

private:
  float tableStorage_[kLevels][dct3d::kTableEntries] = {};
};
