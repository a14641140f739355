// The JPEG-artefact program's binding to its engine library: the library, the exports it
// resolves in the program's order and the filter's signature.
#pragma once

#include "ui/zv_improc.h"
#include "zvutils/host_formats.h"

namespace koblet {

using ZvEnhJpegRGBFn = int (*)(PSJob* job, float strength, int subsampling, float lumaShrink, float lumaScale,
                               float edgeGain1, float radius, float edgeGain2, float guideShrink, float chroma1Shrink,
                               float chroma2Shrink, float chromaScale, float chromaRadius, float chromaThreshold,
                               float saturation, float grain);

// "zvikoblet40": zvEnhJpegRGB, PSImageICC2QImage.
ZvEngineSpec jpegArtefactEngineSpec();

}  // namespace koblet
