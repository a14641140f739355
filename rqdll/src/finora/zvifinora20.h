// The C interface of the detail engine library (libzvifinora20), beside the engine base's
// exports it carries (display conversion, set-up, auto-level previews, plane converters):
// decompose an image once, render any rectangle of it with the user's settings, release
// the engine. One call of the three runs at a time: a call from another thread waits for
// the running one; a call made from inside a running one (its progress callback) is busy
// and returns at once as listed.
// Only engines this library handed out and has not freed are used; any other pointer
// (null, freed, foreign) is refused with -3 and never read.
#pragma once

#include "rqdll/src/base/autolevel_exports.h"
#include "rqdll/src/base/display_exports.h"
#include "rqdll/src/base/setup_exports.h"
#include "zvenhlib/detail/finora_records.h"
#include "zvutils/export.h"
#include "zvutils/plane_converter_exports.h"

// Decomposes the image (pixel type 1 or 3) into a new engine. status: 1 done (engine
// returned); on failure null with status -1 (engine object not allocated), -2 (cancelled
// by the progress callback, no tile, or unusable arguments: null records, non-finite
// settings, a blockSize outside 32..65536, rows shorter than a row, 16-bit rows on an odd
// address or stride), e - 1000
// for an engine error e (-900 host buffer, -898 image allocation, -896 guard byte, -880
// solver arrays) or -1000 for any other failure. Busy (re-entry): null, status untouched.
ZV_EXPORT FinoraEngine* zvFinoraCreate(const EngineCallbacks* callbacks, const PSImage* image,
                                       int reserved, const float lambda[3], const float alpha[3],
                                       int blockSize, const float overlap[3], int* status) noexcept;

// Renders the rectangle into destination's rows (pixel type 1 or 3, width x height of the
// rectangle clipped to the image). deblurRadius is clamped to [0.5, 2], deblurIterations
// to [0, 20]; a decimation below 1 counts as 1. 1 done; -1 the rectangle has no pixel in
// the image; -2 unusable arguments (also a destination type other than 1 and 3, and
// settings other than the radius and iterations beyond -1000..1000 or not finite; a NaN
// radius counts as the largest); -3 not a live engine of this library; -1000 any failure
// inside. Busy (re-entry from a callback only): 1 without rendering.
ZV_EXPORT int zvFinoraProc(FinoraEngine* engine, const EngineCallbacks* callbacks,
                           const PSImage* destination, const ProcRect* rect, const float details[3],
                           const float boosts[3], float brightness, float contrast,
                           float protectShadow, float protectHighlight, const float colorToTone[3],
                           float saturation, float saturationBoost, float hue, float deblurRadius,
                           int deblurIterations) noexcept;

// Releases the engine and its planes: 1; -3 for a pointer that is not a live engine of
// this library (null, already freed, foreign), nothing touched; -896 when a guard byte
// behind a plane was overwritten (everything is released all the same). Busy (re-entry
// from a callback only): 1, nothing freed.
ZV_EXPORT int zvFinoraFree(FinoraEngine* engine) noexcept;
