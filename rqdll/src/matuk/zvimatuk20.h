// The C interface of the masking engine library (libzvimatuk20), as its programs include
// it: the mask editing, display and matting exports, the per-frame and frame-sequence
// drivers of the video kernels and the video engines' handle interface, beside the engine
// base's exports it carries (set-up, auto-level previews, plane converters). Programs take
// their pointer types from these declarations.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "rqdll/src/base/autolevel_exports.h"
#include "rqdll/src/base/setup_exports.h"
#include "rqdll/src/matuk/matuk_records.h"
#include "rqlib/src/frames/rez_callbacks.h"
#include "zvutils/export.h"
#include "zvutils/plane_converter_exports.h"

// ---- mask editing and display -----------------------------------------------------------
// Trimap values and classes, the changed rectangle of a fill, the display types, the
// matting work orders, and the exports with their exact argument types. The editing and
// display exports answer 0 for unusable arguments (a null plane, a negative size, a row
// step shorter than a row) and write nothing then; an engine failure inside (no memory for
// a work plane, a damaged guard row) is answered as its code minus 1000 (-898, -888, -887,
// -897), any other failure as -1000. Nothing throws.

// The work orders' progress callback is the host records' ProgressFn; its answer is ignored
// here.


// A brush stroke from (x1, y1) to (x2, y2) with a round brush of `radius` (0: single
// pixels, negative: nothing), value 0 for class 0, 255 for class 1, 127 for any other.
// Returns 1.
ZV_EXPORT int zvDrawLine8u(uint8_t* mask, int step, int width, int height, int x1, int y1, int x2,
                           int y2, int radius, uint8_t trimapClass) noexcept;

// Fills the region of the seed's class (4-connected for connectivity 0, else 8) with
// `trimapClass` and writes the changed rectangle into `changed` (may be null). 1 done or
// nothing to do, -3 seed outside the plane, -1 no scratch memory (nothing written).
ZV_EXPORT int zvFloodFillAlpha(uint8_t* mask, int step, int width, int height, int seedX, int seedY,
                               uint8_t keepLevel, uint8_t cutLevel, uint8_t trimapClass,
                               int connectivity, MaskRect* changed) noexcept;

// Stretches computed alpha so that cutLevel maps to 0 and keepLevel to about 255; with
// keepSettled, values that were exactly 0 or 255 stay and all others stay within 1..254.
// Returns 1 (also, unchanged, for keepLevel <= cutLevel).
ZV_EXPORT int zvScaleAlpha(uint8_t* alpha, int step, int width, int height, uint8_t keepLevel,
                           uint8_t cutLevel, int keepSettled) noexcept;

// The box, 12 pixels beyond the open pixels, in the order x, w, y, h, and the KEEP and
// CUT counts inside it (when both count pointers are given); a box under 24 rows is
// written as zeros with counts -1. 16-bit samples (host range) compare with levels x 128.
// A null box pointer: nothing written. `reserved` is ignored. Returns 1.
ZV_EXPORT int zvMaskBBox(int sixteenBit, const void* data, int step, int width, int height, int* x, int* w,
                         int* y, int* h, int* keepCount, int* cutCount, int reserved, int keepLevel,
                         int cutLevel) noexcept;

// Renders a MaskDisplayType view of the mask into the B, G, R, A display rows, which hold
// the picture on entry. `background` is R, G, B (types 3 and 4). Other types, and types
// 3 to 5 with keepLevel <= cutLevel, leave the display as it is. Returns 1; an engine code
// e thrown inside (a work plane or a primitive that failed) gives e - 1000, the display as
// it was.
ZV_EXPORT int zvShowImageAlpha(uint8_t* display, int displayStep, int width, int height,
                               const uint8_t* mask, int maskStep, uint8_t keepLevel,
                               uint8_t cutLevel, int displayType, const uint8_t* background) noexcept;

// ---- matting of the mask ---------------------------------------------------------------
// Unlike the editing exports above, these answer -1000 for unusable arguments (a null
// pointer, a negative size, a row step shorter than a row), before anything is written.
// Their calls are serialised: they share one progress state.



// Solves the soft alpha of every pixel of the region that is neither 0 nor 255 and
// writes it (1..254) into the mask; 0 and 255 never change, nor does the margin band.
// highQuality != 0 re-solves the finest levels in overlapping tiles. 0 done (also with
// fewer than 3 pixels to solve: nothing written), 1 nothing computed, the mask unchanged
// (an empty region, fewer than 4 KEEP or 4 CUT pixels around the open ones, or marks that
// reach less than half the open pixels of the level solved: too few, or too far apart),
// code - 1000 for an engine failure (a system no solver could solve among them) and -1000
// for any other; after a failure the mask is as it was on entry.
ZV_EXPORT int zvKeepCutToAlpha(KeepCutParams* params, int highQuality) noexcept;

// Whole-image matting: the alpha of the trimap, solved at full, half or a reduced size as
// the free memory allows (`workload` weighs in), written over the trimap. The matting
// solver reads the trimap between solverLow and solverHigh; the result is stretched
// between stretchLow and stretchHigh. 0 and 255 are left only where the trimap had them.
// 1 done (also for an empty image); 0 nothing computed, the trimap unchanged: fewer than 4
// pixels marked KEEP or fewer than 4 CUT, or marks that reach less than half the open
// pixels at the size solved (as the solver reads the levels; the rules of
// zvKeepCutToAlpha); code - 1000 / -1000 on failure, the trimap restored.
ZV_EXPORT int zvMaskAlpha(MaskAlphaParams* params, int reserved, float workload, int solverHigh, int solverLow,
                          int stretchHigh, int stretchLow) noexcept;

// Smooths a plane in place: mode 0 a 3x3 cross median then the 5x5 Gaussian (three outer
// rows and columns kept), mode 1 a 5x5 cross median then the Gaussian (four kept), other
// modes nothing. 1 done, -1000 unusable arguments, code - 1000 on an engine failure.
ZV_EXPORT int zvfilterIm8u(uint8_t* data, int step, int width, int height, int mode) noexcept;

// ---- per-frame drivers ------------------------------------------------------------------
// The per-frame driver exports: edge-enhancing sharpening of a caller's frame in its own
// layout, single-frame 2x in place and the one-channel upsampler. Results: 1 done; 0 for
// arguments the driver cannot use (the frame untouched), and 0 when memory runs out
// (nothing crosses the interface as an exception).
//
// The sharpeners after their layout arguments take twelve settings: amount (gain of the
// luma high-pass), epsilon (raised to at least 1e-5), sigmaX, sigmaY, edgeGain,
// chromaBlurSigmaX, chromaBlurSigmaY, chromaShiftX, chromaShiftY (held to -7..7),
// guideSigmaX, guideSigmaY, guideWeight; a setting that is not finite, or an amount or
// edgeGain outside -100..100, is refused (0). Frames too small for the enhancer (below 7 x 7,
// or for the chroma correction's radii) come back unchanged with 1.

#define ZV_SHARPEN_SETTINGS                                                                                  \
  double amount, double epsilon, double sigmaX, double sigmaY, double edgeGain, double chromaBlurSigmaX,   \
      double chromaBlurSigmaY, int chromaShiftX, int chromaShiftY, double guideSigmaX, double guideSigmaY, \
      double guideWeight

// Y, Cb, Cr bytes at the start of each pixel (pixelStep >= 3 bytes apart).
ZV_EXPORT int sharpenInterleavedYCbCr8u(unsigned char* buffer, int pixelStep, int rowStep, int width, int height,
                                        ZV_SHARPEN_SETTINGS) noexcept;
// Packed signed 16-bit Y, Cb, Cr (65536 = 1.0); rowStep in bytes.
ZV_EXPORT int sharpenInterleavedYCbCr16s(short* buffer, int rowStep, int width, int height,
                                         ZV_SHARPEN_SETTINGS) noexcept;
// Packed signed 32-bit Y, Cb, Cr (65536 = 1.0); rowStep in bytes.
ZV_EXPORT int sharpenInterleavedYCbCr32s(int* buffer, int rowStep, int width, int height,
                                         ZV_SHARPEN_SETTINGS) noexcept;
// Four-sample pixels, samples 1..3 Y, Cb, Cr; sampleType 0 bytes, 1 unsigned 16-bit
// (0..32768); sample 0 untouched.
ZV_EXPORT int sharpenArgbYCbCr(int sampleType, void* buffer, int rowStep, int width, int height,
                               ZV_SHARPEN_SETTINGS) noexcept;
// Packed R, G, B: sampleType 0 bytes, otherwise unsigned 16-bit (0..32767). `unused` has
// no effect.
ZV_EXPORT int sharpenRgb(int sampleType, void* buffer, int rowStep, int width, int height, ZV_SHARPEN_SETTINGS,
                         int unused) noexcept;
// One luma channel: kind 1 a plane, 3 or 4 sample 0 of three- or four-sample pixels;
// sampleType 0 bytes, 1 unsigned 16-bit (0..32768).
ZV_EXPORT int sharpenLumaChannel(int sampleType, void* buffer, int kind, int rowStep, int width, int height,
                                 double amount, double epsilon, double sigmaX, double sigmaY,
                                 double edgeGain) noexcept;

// Packed RGB frames whose top-left width / 2 x height / 2 pixels are enlarged into the
// whole frame (8-bit, or signed 16-bit of 0..32767). sigmas and ownWeights: four values,
// one a phase; sharpened when amount > 1.01; showWeights without sharpening leaves the
// upscaler's colour planes in the frame.
ZV_EXPORT int upscale2xInPlaceRGB(unsigned char* frame, int width, int height, const float* sigmas,
                                  const float* ownWeights, float amount, float sharpenSigma, float edgeGain,
                                  int clampTwice, int showWeights) noexcept;
ZV_EXPORT int upscale2xInPlaceRGB16(short* frame, int width, int height, const float* sigmas,
                                    const float* ownWeights, float amount, float sharpenSigma, float edgeGain,
                                    int clampTwice, int showWeights) noexcept;
// One channel of interleaved bytes doubled: (xFactor, yFactor) (1, 2) rows only, (2, 2)
// rows and columns; 0 for any other pair. The destination uses the source's pixel step.
ZV_EXPORT int upsample2xChannel(const unsigned char* source, int pixelStep, int rowStep, int width, int height,
                                unsigned char* destination, int destinationRowStep, int xFactor,
                                int yFactor) noexcept;

// ---- multi-frame candidate filter -------------------------------------------------------
// The frame-sequence exports of the multi-frame candidate filter: 2n + 1 caller frames (the
// centre at index n) of which the centre is filtered with the help of its neighbours
// (motion search range 4). Results: 1 done; 0 for arguments the drivers cannot use (nothing
// written), and 0 when memory runs out (nothing crosses the interface as an exception; the
// centre or output is written only after the filter ran).
//
// The filter's settings in their order: sigma (width of the error-to-weight table; below
// 0.50001 the centre is only converted there and back), amount (luma unsharp amount of
// the frames), ownWeight (the centre's weight as a fraction of 255), chroma (chroma share
// of the candidate errors), keep (two ints: spatial and temporal candidates kept per
// pixel, each >= 1, together <= 12), balance (0 spatial .. 1 temporal), errSigma (two
// floats: Gaussian widths of the spatial and temporal ranking errors; whole-frame form
// only), showWeights (non-zero: Y, Cb, Cr in the R, G, B places, the weight map in Cr).

// Packed 8-bit RGB frames (row step 3 x width bytes), n 0..4; the centre frame is
// rewritten in place.
ZV_EXPORT int filterFramesRGB(unsigned char** frames, int n, int width, int height, float sigma, float amount,
                              float ownWeight, float chroma, const int* keep, float balance, const float* errSigma,
                              int showWeights) noexcept;
// The block (x, y, bw, bh) of count (3, 5, 7, 9) ARGB frames (row steps in steps[], bytes)
// filtered into the same block of `output`, clipped to the frame, alpha bytes untouched.
// type 0: 8-bit ARGB; 1 and 2: 1 with nothing read or written; others 0. The block must
// start inside the frame.
ZV_EXPORT int filterFramesARGBBlock(int type, unsigned char** frames, const int* steps, int width, int height,
                                    int count, int x, int y, int bw, int bh, unsigned char* output, int outputStep,
                                    float sigma, float amount, float ownWeight, float chroma, const int* keep,
                                    float balance, int showWeights) noexcept;
// Packed signed 16-bit RGB frames of 0..32767 (row step 3 x width samples), n 0..3. There
// is no 16-bit filter: the centre is written back through its Y, U, V images (as Y, U, V
// with showWeights). The seven settings in the 8-bit form's places are not used.
ZV_EXPORT int filterFramesRGB16(short** frames, int n, int width, int height, float unused1, float unused2,
                                float unused3, float unused4, const int* unused5, float unused6,
                                const float* unused7, int showWeights) noexcept;

// ---- seven-frame 2x drivers -------------------------------------------------------------
// The seven-frame 2x driver exports: the centre of seven caller frames (index 3) doubled by
// a multi-frame 2x algorithm into a frame of twice the width and height. Results: 1 run; 0
// for arguments the driver cannot use (nothing written), and 0 when memory runs out
// (nothing crosses the interface as an exception).

// Packed 8-bit RGB frames (row step 3 x width) into packed RGB of 2 width x 2 height;
// centre must be 3. The seven-frame algorithm's settings: sigma[4], ownWeight[4],
// candidates kept (1..8), weight display (the output then holds Y, Cb, Cr).
ZV_EXPORT int sr2xFramesRGB(const unsigned char* const* frames, int centre, int width, int height,
                            unsigned char* output, const float* sigma, const float* ownWeight, int listSize,
                            int showWeights) noexcept;
// The same through the three-plane core with blurred ranking (its settings in order).
ZV_EXPORT int sr2xBlurFramesRGB(const unsigned char* const* frames, int centre, int width, int height,
                                unsigned char* output, const float* sigma, float amount, const float* ownWeight,
                                const float* chromaWeight, const int* listSizes, const float* balance,
                                const float* spatialSigma, const float* temporalSigma, int showWeights) noexcept;
// One block (x, y, bw x bh, clipped to the frame) of seven four-byte ARGB frames (steps:
// their row steps) through the three-plane core into its pixels of the double-size ARGB
// output; count must be 7; alpha is never written.
ZV_EXPORT int sr2xFramesARGBBlock(const unsigned char* const* frames, const int* steps, int width, int height,
                                  int count, int x, int y, int bw, int bh, unsigned char* output, int outputStep,
                                  const float* sigma, float amount, const float* ownWeight,
                                  const float* chromaWeight, const int* listSizes, const float* balance,
                                  int showWeights) noexcept;
// The same block through the luma core with chroma by sample means and sharpening by
// amount; only the centre frame is required (a missing one sets balance to zeros).
ZV_EXPORT int sr2xLumaFramesARGBBlock(const unsigned char* const* frames, const int* steps, int width, int height,
                                      int count, int x, int y, int bw, int bh, unsigned char* output,
                                      int outputStep, const float* sigma, float amount, const float* ownWeight,
                                      const int* keep, float* balance, int showWeights) noexcept;

// ---- deinterlacing drivers --------------------------------------------------------------
// The deinterlacing driver exports: the middle one of five interlaced frames (frames[0..4]
// in time order) deinterlaced without state between calls. centreEven non-zero: the middle
// frame's even field is completed (its odd rows rebuilt), else its odd field (rows 2, 4,
// ... rebuilt); topFieldFirst non-zero: each frame's even field is the earlier one.
// Results: 1 done; 0 for arguments the driver cannot use (nothing written), and 0 when
// memory runs out (nothing crosses the interface as an exception).

// Packed 8-bit RGB frames (rows 3 x width bytes); frames[2] is rewritten. mode 0 leaves
// RGB, 1 Y, Cb, Cr with the weight display in Cr, other values Y, Cb, Cr. Note the sigmas'
// order: the missing lines' sigma first.
ZV_EXPORT int deinterlaceFramesRGB(unsigned char* const* frames, int width, int height, int centreEven,
                                   int topFieldFirst, int mode, float missingSigma, float currentSigma,
                                   int listSize) noexcept;
// The same through the three-plane core: errorSigmas (two values, directional then motion;
// may be null) smooth the rank errors; showWeights non-zero leaves Y, Cb, Cr with the
// weight map in Cr, else RGB.
ZV_EXPORT int deinterlaceCoreFramesRGB(unsigned char* const* frames, int width, int height, int centreEven,
                                       int topFieldFirst, float sigma, float ownWeight, float chromaWeight,
                                       int listSize, float balance, const float* errorSigmas,
                                       int showWeights) noexcept;
// The block (x, y, bw, bh) of five ARGB frames (row steps in bytes; alpha never read)
// deinterlaced into the same block of the output frame (alpha never written); `ignored`
// is not read. y must be even and the block's corner inside the frame, bw and bh at least 2.
ZV_EXPORT int deinterlaceFramesARGBBlock(const unsigned char* const* frames, const int* steps, int ignored,
                                         unsigned char* output, int outputStep, int width, int height, int x, int y,
                                         int bw, int bh, int centreEven, int topFieldFirst, float sigma,
                                         float ownWeight, int listSize, float balance, int showWeights) noexcept;

// ---- video engines' handle interface ----------------------------------------------------
// The handle interface of the video engines: a caller creates an engine (2x super-
// resolution, deinterlacing, or deinterlacing followed by 2x), lets it pull source frames
// through its callback by time, asks for output frames at given times as four-channel
// pixels, changes settings, and frees the handle. Codes: 0, or the frame engine's codes
// 2048..2062 (2050: out of memory; 2057: not a live handle of the call's kind).

typedef struct RezHandle RezHandle;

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
