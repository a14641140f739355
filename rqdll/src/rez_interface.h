// Handle interface of the video engines in the masking engine library: a caller creates an
// engine (2x super-resolution, deinterlacing, or deinterlacing followed by 2x),
// lets it pull source frames through its callback by time, asks for output frames at given
// times as four-channel pixels, changes settings, and frees the handle. Codes: 0, or the
// frame engine's codes 2048..2062 (2050: out of memory; 2057: not a live handle of the
// call's kind).
#pragma once

#include "rqlib/src/frames/rez_settings.h"
#include "zvutils/export.h"

struct RezHandle;

// pixelType 1: 8-bit frames, 2: 16-bit (colour 0..32767). Null for another pixel type, a
// period below 1, a size below 1 x 1 or no memory.
ZV_EXPORT RezHandle* zvRez2XInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period,
                                 int tolerance, int width, int height, int pixelType) noexcept;
// Param: 2055 with the stored settings kept for an errorScale, errorScaleOrig,
// temporalBalance, unsharpAmount or edgeEnhance outside -100..100 (or not a number) and a
// grain outside 0..255; the deinterlace-then-2x Param likewise, and both deinterlacing
// Params for a diSigma, diOwnWeight or diTemporalBalance outside -100..100.
ZV_EXPORT int zvRez2XParam(RezHandle* h, int period, float errorScale, float errorScaleOrig, float temporalBalance,
                           float unsharpAmount, float edgeEnhance, int candidatesKept, int chromaMedianLevel,
                           int chromaMode, int grain) noexcept;
// out: outWidth x outHeight four-channel pixels (bytes, or 16-bit samples for 16-bit handles
// at an even address and step), outStep bytes apart; another size than the 2x frame's is
// resampled. Alpha is left as it was. 2048 with out untouched when the source has no
// picture for the time (its callback answered 9901 for the frame's centre).
ZV_EXPORT int zvRez2XProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth,
                          int outHeight) noexcept;
ZV_EXPORT void zvRez2XClearCache(RezHandle* h) noexcept;

// Deinterlacing: frames of the sources' size, one per field time (a time within the first
// or last quarter of a period is the earlier field of the frame nearest it). Init also
// refuses a frame smaller than 4 x 4. The period comes last in Param (below 1: kept).
ZV_EXPORT RezHandle* zvRezDIInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period,
                                 int tolerance, int width, int height, int pixelType) noexcept;
ZV_EXPORT int zvRezDIParam(RezHandle* h, int fieldOrder, int diListSize, float diSigma, float diOwnWeight,
                           float diTemporalBalance, int period) noexcept;
ZV_EXPORT int zvRezDIProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth,
                          int outHeight) noexcept;
ZV_EXPORT void zvRezDIClearCache(RezHandle* h) noexcept;

// Deinterlacing followed by 2x: 2x frames at every half period. Init refuses a period below
// 2 and a frame smaller than 4 x 4; Param keeps the periods for a period below 2.
ZV_EXPORT RezHandle* zvRezDI2XInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period,
                                   int tolerance, int width, int height, int pixelType) noexcept;
ZV_EXPORT int zvRezDI2XParam(RezHandle* h, int period, int fieldOrder, int diListSize, float diSigma,
                             float diOwnWeight, float diTemporalBalance, float errorScale, float errorScaleOrig,
                             float temporalBalance, float unsharpAmount, float edgeEnhance, int candidatesKept,
                             int chromaMedianLevel, int chromaMode, int grain) noexcept;
ZV_EXPORT int zvRezDI2XProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth,
                            int outHeight) noexcept;
ZV_EXPORT void zvRezDI2XClearCache(RezHandle* h) noexcept;

ZV_EXPORT int ObjGetId(RezHandle* h) noexcept;
ZV_EXPORT int ObjIsValid(RezHandle* h, int id) noexcept;
ZV_EXPORT int ObjFree(RezHandle* h) noexcept;
