// The C interface of the noise-reduction engine library (libzvihushel41): the noise
// estimate and the noise reduction, beside the engine base's exports it carries (display
// conversion, set-up, auto-level previews with two views of its own, plane converters).
// Programs take their pointer types from these declarations. Nothing here throws.
#pragma once

#include "rqdll/src/base/autolevel_exports.h"
#include "rqdll/src/base/display_exports.h"
#include "rqdll/src/base/setup_exports.h"
#include "zvutils/plane_converter_exports.h"
#include "zvenhlib/hu4/hu4_noise_record.h"
#include "zvutils/export.h"
#include "zvutils/host_records.h"

// Measures the noise of a host image (types 1 and 3) and writes the six floats of out:
// 1 written; 0 with the defaults {1e-5 x 5, 0.3} in out (when given) for an image
// smaller than 148 x 148, a type other than 1 and 3, a missing pointer, a non-positive
// size or unusable rows; an engine code e thrown inside gives e - 1000, any other
// exception -1000, out keeping the defaults. The image's rows are only read.
ZV_EXPORT int zvHu4NoiseEst(PSImage* image, Hu4NoiseEstimate* out) noexcept;

// Denoises a host image (types 1 and 3) in place with the noise figures of `noise` (see
// zvenhlib/hu4/hushel_hu4.h for the stages and the progress budget): 1 finished; a call from
// another thread waits for the running one, and a call from inside it (its progress
// callback) answers 1 at once with nothing touched; 0 cancelled by the progress callback
// (or the deblur tiler refused); e - 1000 for an engine code e thrown inside, -1000 for any
// other failure (both after a last report of 100000); -3, with nothing touched, for a missing
// pointer, a type other than 1 and 3, a non-positive size, unusable rows, a noise figure
// outside 0..10 (tableBlend: not finite), a grain outside -1..1 or another setting that is
// not finite. At most 4 threads work for the call.
ZV_EXPORT int zvHushelHu4(ProgressInfo* progress, PSImage* image, const Hu4NoiseEstimate* noise, float lumaSmooth,
                          float deblur, int medianMode, float chromaAmount, float grain, int qualityMode) noexcept;

// Two more auto-level views of interleaved 8-bit RGB images, in place: the modes of
// zvRGB2YCbCrAutoLevel on G and the halved colour differences Db = 128 + (B - G) / 2,
// Dr = 128 + (R - G) / 2 (1 shows G, 3 Db, 4 Dr as grey); and channel views (mode 0 none,
// 1 R, 2 G, 3 B into all three channels), brightened towards target when it is above 1.
// 1 done; 0, the image untouched, for what zvRGB2YCbCrAutoLevel refuses (channel views: a
// mode outside 0..3).
ZV_EXPORT int zvRGB2GDbDrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                                   int level) noexcept;
ZV_EXPORT int zvRGBAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                             int target) noexcept;
