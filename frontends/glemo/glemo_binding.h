// The edge-smoothing program's binding to its engine library: the library, the exports it
// resolves in the program's order, their signatures and the job callbacks.
#pragma once

#include <cstddef>

#include "ui/zv_improc.h"
#include "zvutils/host_formats.h"

namespace glemo {

using ZvGlemoRGB2Fn = int (*)(PSJob* job, int mode, int passes, const float* thresholds, float radius,
                              const float* weights, float edgeRadius, float edgeSharpness, int accent, float edgeEps,
                              float texture, float textureExponent, float textureSize);

// "zviglemo30": zvGlemoRGB2, PSImageICC2QImage.
ZvEngineSpec edgeSmoothingEngineSpec();

// The job's free callback: traces the block's address, then frees it (null is ignored).
void glemoMemFreeProc(void* block, void* user);

}  // namespace glemo
