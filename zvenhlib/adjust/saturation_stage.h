// SaturationStage: the saturation chain of the adjustment core: regional
// equalisation of the saturation, then (mode 0) a gain and a power curve; modes 1 and 2
// shape it with a five-point curve (mode 2 in a log2(1 + S) domain) and can keep an
// edge-preserving detail layer aside. The stage keeps its grids from one plane to the next.
#pragma once

#include <vector>

#include "zvenhlib/adjust/kept_work.h"
#include "zvutils/img.h"

class RegionHistGrid;
namespace zv::adjust {
struct SmoothingGrids;
}

class SaturationStage {
public:
  SaturationStage();
  ~SaturationStage();
  SaturationStage(const SaturationStage&);  // the copy keeps no grids
  SaturationStage& operator=(const SaturationStage&);

  std::vector<float> curveValues, curveLevels;  // 256 entries each
  int curvePoints = 4;                          // 5 once a curve is built
  float adaptiveSaturation = 0.0f;  // 0..1 strength of the regional equalisation
  float historyWeight = 0.05f;      // history weight handed to the regional grid
  int saturationRegion = 50;        // its cell size in tile pixels
  float splitThreshold = 0.0f;      // bin width of the detail split (modes 1, 2)
  int splitRadius = 16;             // its cell size
  int stageMode = 1;                // 0: gain and power curve; 1, 2: five-point curve
  float gain = 1.0f;
  float curveOffset = 0.0f;
  float highKnee = 0.0f;
  float lowKnee = 0.0f;
  float detailGain = 1.0f;
  float invSaturationBoost = 1.0f;  // exponent of the saturation power curve

  // The chain on the saturation plane, in place; 0.
  int process(GIMG<float>& saturation);
  // False when process would leave every plane as it is with these settings.
  bool changesPlane() const;
  // Whether the regional equalisation runs; in mode 0 the gain and the power curve.
  bool regionalRuns() const { return adaptiveSaturation > 0.01f && saturationRegion > 3; }
  bool gainRuns() const;
  bool boostRuns() const;
  // Modes 1 and 2: the five-point curve and the detail layer would give the plane back.
  bool curveIsIdentity() const;
  // As ToneStage::splitBaseDetail without the median prefilter.
  void splitBaseDetail(GIMG<float>& plane, GIMG<float>& detail);
  // Fills the five-point curve (levels and values) from gain, offset and knees.
  void buildCurve(float topPull, float bottomPull);

private:
  zv::adjust::KeptWork<RegionHistGrid> regionGrid_;
  zv::adjust::KeptWork<zv::adjust::SmoothingGrids> smoothing_;
};
