// ToneStage: the lightness chain of the adjustment core: optional base/detail split,
// regional exposure (regional histogram equalisation), brightness gamma curve and the
// detail boost that adds the (bent, scaled) detail back onto the base. The stage keeps
// its grids from one plane to the next.
#pragma once

#include <functional>

#include "zvenhlib/adjust/kept_work.h"
#include "zvutils/img.h"

class RegionHistGrid;
namespace zv::adjust {
struct SmoothingGrids;
}

class ToneStage {
public:
  ToneStage();
  ~ToneStage();
  ToneStage(const ToneStage&);             // the copy keeps no grids
  ToneStage& operator=(const ToneStage&);
  bool medianPrefilter = true;   // cross median before the edge-preserving smoothing
  bool baseFirst = false;        // split before the regional exposure (set by the core)
  float exposureAmount = 0.0f;   // 0..1 strength of the regional equalisation
  float clipFactor = 0.05f;      // its clip limit factor, 1 = no clipping
  int exposureRegion = 50;       // its cell size in tile pixels
  float contrast = 1.0f;
  float brightness = 1.0f;
  float highlight = 0.95f;
  float shadow = 0.05f;
  float detailThreshold = 0.0f;  // bin width of the edge-preserving smoothing
  int detailRadius = 16;         // its cell size in tile pixels
  float detailStrength = 1.0f;
  float invDetailBoost = 1.0f;   // exponent of the detail power curve

  // The whole chain on the lightness plane, in place; 0.
  int process(GIMG<float>& lightness);
  // Afterwards plane holds the smooth base and detail the original minus the base.
  void splitBaseDetail(GIMG<float>& plane, GIMG<float>& detail);
  // The brightness gamma curve, in place.
  void applyBrightness(GIMG<float>& plane);

  // (4.5 - b) / 4.5 for b > 0, else 1 - b.
  static float brightnessGamma(float b);
  // Whether the detail layer is split off at all for these settings.
  bool needsDetail() const;
  // Whether the regional exposure and the brightness curve run.
  bool exposureRuns() const { return exposureAmount > 0.01f && exposureRegion > 3; }
  bool brightnessRuns() const;
  // False when process would leave the plane as it is with these settings.
  bool changesPlane() const { return needsDetail() || exposureRuns() || brightnessRuns(); }

private:
  // splitBaseDetail, with detailRowDone(row) run on each detail row once it is made.
  void split(GIMG<float>& plane, GIMG<float>& detail, const std::function<void(int)>& detailRowDone);

  zv::adjust::KeptWork<RegionHistGrid> exposureGrid_;
  zv::adjust::KeptWork<zv::adjust::SmoothingGrids> smoothing_;
};
