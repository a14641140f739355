// The C interface of the adjustment engine library (libzvibrivo40): the adjustment run,
// the noise estimate, the shift-averaged JPEG filter and the earlier noise reduction, beside
// the engine base's exports it carries (display conversion, set-up, auto-level previews,
// plane converters). Programs take their pointer types from these declarations. Nothing
// here throws.
#pragma once

#include "rqdll/src/base/autolevel_exports.h"
#include "rqdll/src/base/display_exports.h"
#include "rqdll/src/base/setup_exports.h"
#include "zvutils/export.h"
#include "zvutils/host_records.h"
#include "zvutils/plane_converter_exports.h"

// ---- adjustment -------------------------------------------------------------------------

// An optional pre-pass (JPEG-artefact and noise reduction) into a host-format buffer, the
// adjustment stages on large overlapping tiles, and a blend that gives back a share of what
// the pre-pass removed. Results: 1 done, 0 cancelled, -1 set-up failed, -2 a tile failed, -3 an unusable job or setting,
// answered before any callback: buffers psRowsUsable refuses, a type other than 1 or 3,
// decimation below 1, a setting that is not finite, or one outside its range (contrast and
// brightness -4..4, highlight and shadow 0..0.2, detail threshold 0.02..0.25, both inverse
// boosts 0.25..4, detail strength, sharpen, saturation and noise strength 0..4, adaptive
// saturation and restore 0..1, hue -0.1..0.1); an engine code e thrown inside gives
// e - 1000, any other exception -1000.
ZV_EXPORT int zvBrivoRgb4(PSJob* job, int mode, float adaptiveExposure, float exposureRegion,
                          float contrast, float brightness, float highlight, float shadow,
                          float detailThreshold, float detailRadius, float inverseDetailBoost,
                          float detailStrength, float sharpen, float adaptiveSaturation,
                          float saturationRegion, float saturation, float inverseSaturationBoost,
                          float hue, float noiseStrength, const float* noiseEstimate, float restore,
                          float jpegStrength, int useHushel) noexcept;

// The adjustment run for the part of an image that a view shows: job->src, job->width and
// job->height describe the whole image, job->dst the view's rows (viewWidth x viewHeight
// pixels of the image's from (viewX, viewY), job->dstRowBytes apart). The view's pixels are
// those zvBrivoRgb4 gives the whole image there; only the tiles that reach them are
// processed. With prepass, *prepass (null on the first call, then the handle written there)
// keeps the pre-pass between calls: a call whose view lies under the kept one, with the
// same pre-pass settings (noise strength and estimate, JPEG strength, use-Hushel flag,
// decimation, image size and type) and the same source pixels under it, takes it instead of
// running it again, and then reports its progress as a run without a pre-pass. A handle
// must not be used by two calls at once (calls with different handles may run side by
// side). Free the handle with zvBrivoPrepassFree. Results as zvBrivoRgb4; -3 also for a view not inside the
// image, a destination that meets the source or a handle that is not a live one; -1 without
// memory for a handle.
typedef struct BrivoPrepass BrivoPrepass;
ZV_EXPORT int zvBrivoRgb4View(PSJob* job, int viewX, int viewY, int viewWidth, int viewHeight, int mode,
                              float adaptiveExposure, float exposureRegion, float contrast, float brightness,
                              float highlight, float shadow, float detailThreshold, float detailRadius,
                              float inverseDetailBoost, float detailStrength, float sharpen,
                              float adaptiveSaturation, float saturationRegion, float saturation,
                              float inverseSaturationBoost, float hue, float noiseStrength,
                              const float* noiseEstimate, float restore, float jpegStrength, int useHushel,
                              BrivoPrepass** prepass) noexcept;

// Frees a handle of zvBrivoRgb4View with what it keeps: 1 (also for null); -3 for a pointer
// that is not a live handle, which is neither read nor freed.
ZV_EXPORT int zvBrivoPrepassFree(BrivoPrepass* prepass) noexcept;

// ---- noise estimate ---------------------------------------------------------------------

// Measures the luma noise of a central crop of a host image (types 1, 3, 5, 6) and
// writes {mean level, 1.4 sigma, 0, mean level, 0.35 x 1.4 sigma, 0}: 1 written; -2 no
// image described or no three colour channels (out untouched); an engine code e thrown
// inside gives e - 1000, any other exception -1000.
ZV_EXPORT int zvHushelEstNoise(const void* pixels, int type, int rowBytes, int width, int height,
                               float* out) noexcept;

// ---- shift-averaged JPEG re-compression -------------------------------------------------

// Filters the first three samples of each pixel in place (is16bit: 16-bit host samples,
// else 8-bit; pixelStep and rowStride in samples). colourCode bits 0..3: subsampling
// (0 none, 1 4:2:2, other both directions); bits 4..7 zero: YCbCr coding, else RGB.
// shiftStep 1, 2, 3, 4, 8 average 64, 16, 9, 4, 1 grid offsets; reserved is not used.
// Returns the number of offsets averaged (failed round trips are left out; 0 leaves the
// image unchanged, as does a step below 1); -3 when no image is described (16-bit samples
// at an odd address included); an engine code
// e thrown inside gives e - 1000 (-599 for a missing stream buffer), any other exception
// -1000, with the image unchanged.
ZV_EXPORT int zvKoblet(int is16bit, void* pixels, int pixelStep, int rowStride, int width, int height,
                       unsigned char quality, int colourCode, int shiftStep, int reserved) noexcept;

// ---- earlier noise reduction ------------------------------------------------------------

typedef struct Hu3Handle Hu3Handle;

// Denoises the job's image tile by tile into its destination (which may be its source).
// *handle keeps the configured pipeline between calls (null on the first call; a null
// slot keeps it for this call only). 1 done; 0 cancelled by the progress callback; -1,
// before any progress call, for no job, a setting that is not finite or outside its range
// (strength 0..8; lumaSmooth, detail, deblur, lumaBias, chromaSmooth and grain 0..4;
// keepFirst, keepSecond and shrinkFloor 0..1), no (or a non-finite) noise estimate for a
// strength above 0.0001, or buffers the tiler refuses (strides not positive or shorter
// than a row, 16-bit rows at an odd address or stride); -2 a tile failed
// (also for a handle that is not a live one); an engine code e thrown inside gives
// e - 1000, any other exception -1000.
ZV_EXPORT int zvHushelHu3(const PSJob* job, const float* noise, float strength, float lumaSmooth,
                          float detail, float deblur, int chromaMedian, float lumaBias,
                          float chromaSmooth, float keepFirst, float keepSecond, float grain,
                          float shrinkFloor, Hu3Handle** handle) noexcept;

// Frees a handle: 1 (also for null); -3 for a pointer that is not a live handle, which is
// neither read nor freed.
ZV_EXPORT int zvHushelFree(Hu3Handle* handle) noexcept;
