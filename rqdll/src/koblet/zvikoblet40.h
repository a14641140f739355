// The C interface of the JPEG-artefact engine library (libzvikoblet40): the two filters,
// beside the engine base's exports it carries (display conversion, set-up, auto-level
// previews, plane converters). The filters' results are the tiler's (zv::koblet in
// jpeg_artefact_exports.h): 1 every tile, 0 cancelled by the progress callback, -1 set-up
// failed, -2 a tile pipeline failed. Programs take their pointer types from these
// declarations. Nothing here throws.
#pragma once

#include "rqdll/src/base/autolevel_exports.h"
#include "rqdll/src/base/display_exports.h"
#include "rqdll/src/base/setup_exports.h"
#include "zvutils/export.h"
#include "zvutils/host_records.h"
#include "zvutils/plane_converter_exports.h"

// Shifted re-compression (strength 0..1, off below 0.01), luma edge enhancement with the
// gains (edgeGain - 1) / radius + 1 (off when both are below 1.009 or radius is not
// positive) and film grain (off below 0.009). Results as above; an engine code e thrown
// inside gives e - 1000, any other exception -1000. A job that describes no RGB image
// (null pointers, sizes of 0 or less, pixel types other than 1 and 3, strides shorter
// than a row, odd 16-bit addresses or strides), a setting that is not finite, or an edge
// gain, saturation or grain outside -100..100 gives -1 before anything is written.
ZV_EXPORT int zvKobletRGB3(PSJob* job, float strength, float edgeGain1, float radius, float edgeGain2,
                           float grain) noexcept;

// Shifted re-compression with the given chroma subsampling (0 none, 1 4:2:2, other
// 4:1:1), wavelet shrinkage of luma and chroma (it only ever lowers the chroma's subbands),
// edge enhancement with its chroma blur and correction, saturation (off within 0.99..1.01)
// and grain. Results as zvKobletRGB3.
ZV_EXPORT int zvEnhJpegRGB(PSJob* job, float strength, int subsampling, float lumaShrink, float lumaScale,
                           float edgeGain1, float radius, float edgeGain2, float guideShrink, float chroma1Shrink,
                           float chroma2Shrink, float chromaScale, float chromaRadius, float chromaThreshold,
                           float saturation, float grain) noexcept;
