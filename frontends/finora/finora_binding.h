// The detail program's binding to its engine library: the library, the exports it
// resolves in the program's order, and their signatures.
#pragma once

#include "ui/zv_improc.h"
#include "zvenhlib/detail/finora_engine.h"

namespace finora {

using ZvFinoraCreateFn = FinoraEngine* (*)(const EngineCallbacks* callbacks, const PSImage* image, int reserved,
                                           const float lambda[3], const float alpha[3], int blockSize,
                                           const float overlap[3], int* status);
using ZvFinoraProcFn = int (*)(FinoraEngine* engine, const EngineCallbacks* callbacks, const PSImage* destination,
                               const ProcRect* rect, const float details[3], const float boosts[3], float brightness,
                               float contrast, float protectShadow, float protectHighlight,
                               const float colorToTone[3], float saturation, float saturationBoost, float hue,
                               float deblurRadius, int deblurIterations);
using ZvFinoraFreeFn = int (*)(FinoraEngine* engine);

// "zvifinora20": zvFinoraCreate, zvFinoraProc, zvFinoraFree, PSImageICC2QImage.
ZvEngineSpec detailEngineSpec();

}  // namespace finora
