// The noise-reduction program's binding to its engine library: the library, the five
// exports it resolves in the program's order, and their signatures.
#pragma once

#include "ui/zv_improc.h"
#include "zvutils/host_formats.h"
#include "zvutils/progress.h"

namespace hushel {

using ZvHushelHu4Fn = int (*)(ProgressInfo* progress, PSImage* image, const float noise[6], float lumaSmooth,
                              float deblur, int medianMode, float chromaAmount, float grain, int qualityMode);
using ZvHu4NoiseEstFn = int (*)(PSImage* image, float out[6]);
using ZvRGBAutoLevelFn = int (*)(unsigned char* rgb, int rowBytes, int width, int height, int mode, int target);
using ZvRGB2YCbCrAutoLevelFn = int (*)(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                                       int level);

// "zvihushel41": zvHushelHu4, zvHu4NoiseEst, zvRGBAutoLevel, zvRGB2YCbCrAutoLevel,
// PSImageICC2QImage.
ZvEngineSpec noiseEngineSpec();

}  // namespace hushel
