// The edge-smoothing program's binding to its engine library: the library, the exports it
// resolves in the program's order, their pointer types (taken from
// the engine's header, so a changed export fails the build) and the job callbacks.
#pragma once

#include <cstddef>

#include "rqdll/src/glemo/zviglemo30.h"
#include "ui/zv_improc.h"

namespace glemo {

using ZvGlemoRGB2Fn = decltype(&zvGlemoRGB2);

// "zviglemo30": zvGlemoRGB2, PSImageICC2QImage.
ZvEngineSpec edgeSmoothingEngineSpec();

// The job's free callback: traces the block's address, then frees it (null is ignored).
void glemoMemFreeProc(void* block, void* user);

}  // namespace glemo
