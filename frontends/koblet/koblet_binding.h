// The JPEG-artefact program's binding to its engine library: the library, the exports it
// resolves in the program's order and the filter's pointer type
// (taken from the engine's header, so a changed export fails the build).
#pragma once

#include "rqdll/src/koblet/zvikoblet40.h"
#include "ui/zv_improc.h"

namespace koblet {

using ZvEnhJpegRGBFn = decltype(&zvEnhJpegRGB);

// "zvikoblet40": zvEnhJpegRGB, PSImageICC2QImage.
ZvEngineSpec jpegArtefactEngineSpec();

}  // namespace koblet
