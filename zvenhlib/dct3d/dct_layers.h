// The four layers of the 3-D DCT noise reduction, run coarsest first on the Laplacian
// pyramids of a Denoise3DCT record: each cuts one pyramid level into overlapping tiles,
// matches the 8x8 blocks of every tile on kd-trees, filters each group of matched blocks in
// the 3-D DCT domain and writes the filtered level back.
//   dnBaseLayer  level 3 (the residual) of every plane, matched on plane 0's level itself;
//   dnLayer2     band 2 of every plane, matched on the guide (plane 0 rebuilt at that level
//                from the denoised coarser part and the still noisy band), then every
//                pyramid collapses one level;
//   dnLayer1G    band 1 of plane 0 only, on its guide; plane 0 collapses;
//   dnLayer0G    band 0 of plane 0, on its guide; plane 0 is rebuilt in place and, when
//                lumaSmooth is above 0.0001, smoothed over its own value range.
// The four are one routine driven by a row of kLayerMembers. Each returns 0 when its level
// is done and -1 when the progress callback cancels (the level is then left unfiltered and
// uncollapsed). Errors are thrown: ZvBase::ZVRC 4 for planes the layers cannot take, 7 for a
// refused tiler or (dnLayer0G) a pyramid not at exactly one level, 102 / 1 / 108 for memory.
#pragma once

#include "zvenhlib/dct3d/denoise3dct.h"

namespace dct3d {

inline constexpr int kLayerBlock = 128, kLayerOverlap = 8, kLayerBorder = 2;
inline constexpr int kLayerMaxPlanes = 3;
inline constexpr float kMatchDcScale = 0.5f;
inline constexpr float kLumaSmoothMin = 0.0001f;

// How one layer differs from the others.
struct LayerMember {
  const char* name;
  int fixedLevel;         // the level filtered, or -1 for plane 0's level count - 1
  bool allPlanes;         // filters planes 0..planeCount-1, else plane 0 only
  bool guided;            // matches on the guide, else on plane 0's level itself
  float stepShare;        // progress step int(stageEnd * stepShare / tiles), per tile or
  bool stepPerIteration;  // per iteration of two tiles (added even for a lone tile)
  float endShare;         // int(stageEnd * endShare) once at the end (0: no update)
  bool collapses;         // the filtered planes' pyramids collapse one level
  bool smoothsLuma;       // bilateral smoothing of the finished plane 0
  bool noLevelsDone;      // plane 0 without levels: return 0 at once
  bool needsOneLevel;     // plane 0's pyramid must hold exactly one level
};

inline constexpr LayerMember kBaseLayer{"base", 3, true, false, 1.0f, false, 0.0f,
                                        false, false, false, false};
inline constexpr LayerMember kLayer2{"layer2", -1, true, true, 1.0f, false, 0.0f,
                                     true, false, true, false};
inline constexpr LayerMember kLayer1G{"layer1G", -1, false, true, 2.0f, true, 0.0f,
                                      true, false, true, false};
inline constexpr LayerMember kLayer0G{"layer0G", 0, false, true, 1.88f, true, 0.1f,
                                      true, true, false, true};

int runLayer(Denoise3DCT& d, const LayerMember& member);

}  // namespace dct3d

int dnBaseLayer(Denoise3DCT& d);
int dnLayer2(Denoise3DCT& d);
int dnLayer1G(Denoise3DCT& d);
int dnLayer0G(Denoise3DCT& d);
