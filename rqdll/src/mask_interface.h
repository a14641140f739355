// The mask editing and display interface of the masking engine library, as the masking
// program includes it: trimap values and classes, the changed rectangle of a fill, the
// display types, the matting work orders, and the exports with their exact argument
// types. The editing and display exports answer 0 for unusable arguments (a null plane,
// a negative size, a row step shorter than a row) and write nothing then; an engine
// failure inside (no memory for a work plane, a damaged guard row) is answered as its
// code minus 1000 (-898, -888, -887, -897), any other failure as -1000. Nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zvutils/export.h"

extern "C" {
// Progress callback (the same type as the host records' one): the answer is ignored here.
typedef int (*ProgressFn)(int done, int total, void* user);
}

// Mask bytes: computed alpha lies between CUT and KEEP.
enum TrimapValue : std::uint8_t { TRIMAP_CUT = 0, TRIMAP_COMPUTE = 127, TRIMAP_KEEP = 255 };

// Classes a caller paints or fills with. A mask value v is KEEP when v >= keepLevel, CUT
// when v <= cutLevel, else COMPUTE (open).
enum TrimapClass : std::uint8_t { TRIMAP_CLASS_CUT = 0, TRIMAP_CLASS_KEEP = 1, TRIMAP_CLASS_COMPUTE = 2 };

// Bounding rectangle of the pixels a fill changed (all 0 when none).
struct MaskRect {
  std::int32_t x, y, width, height;
};

enum MaskDisplayType : int {
  SHOW_TRIMAP_OVERLAY = 1,  // picture darkened to 7/8, tinted red / green / blue by class
  SHOW_TRIMAP = 2,          // the bare trimap colours
  SHOW_KEEP = 3,            // picture weighted by the stretched alpha over the background
  SHOW_CUT = 4,             // picture weighted by the inverse alpha over the background
  SHOW_MASK = 5,            // stretched alpha as grey
};

// A brush stroke from (x1, y1) to (x2, y2) with a round brush of `radius` (0: single
// pixels, negative: nothing), value 0 for class 0, 255 for class 1, 127 for any other.
// Returns 1.
ZV_EXPORT int zvDrawLine8u(std::uint8_t* mask, int step, int width, int height, int x1, int y1, int x2,
                           int y2, int radius, std::uint8_t trimapClass) noexcept;

// Fills the region of the seed's class (4-connected for connectivity 0, else 8) with
// `trimapClass` and writes the changed rectangle into `changed` (may be null). 1 done or
// nothing to do, -3 seed outside the plane, -1 no scratch memory (nothing written).
ZV_EXPORT int zvFloodFillAlpha(std::uint8_t* mask, int step, int width, int height, int seedX, int seedY,
                               std::uint8_t keepLevel, std::uint8_t cutLevel, std::uint8_t trimapClass,
                               int connectivity, MaskRect* changed) noexcept;

// Stretches computed alpha so that cutLevel maps to 0 and keepLevel to about 255; with
// keepSettled, values that were exactly 0 or 255 stay and all others stay within 1..254.
// Returns 1 (also, unchanged, for keepLevel <= cutLevel).
ZV_EXPORT int zvScaleAlpha(std::uint8_t* alpha, int step, int width, int height, std::uint8_t keepLevel,
                           std::uint8_t cutLevel, int keepSettled) noexcept;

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
ZV_EXPORT int zvShowImageAlpha(std::uint8_t* display, int displayStep, int width, int height,
                               const std::uint8_t* mask, int maskStep, std::uint8_t keepLevel,
                               std::uint8_t cutLevel, int displayType, const std::uint8_t* background) noexcept;

// ---- matting of the mask ---------------------------------------------------------------
// Unlike the editing exports above, these answer -1000 for unusable arguments (a null
// pointer, a negative size, a row step shorter than a row), before anything is written.
// Their calls are serialised: they share one progress state.

// The work order of zvKeepCutToAlpha. The caller owns both buffers.
struct KeepCutParams {
  std::uint8_t* image;          // B, G, R, A bytes (A never read)
  std::int32_t imageStep;
  std::int32_t padding0;
  std::uint8_t* mask;           // trimap / alpha, edited in place
  std::int32_t maskStep;
  std::int32_t width, height;   // of the image and the mask
  std::int32_t roiX, roiY, roiWidth, roiHeight;  // clipped to the image
  std::int32_t margin;          // fixed context band around the region (0 or 4)
  ProgressFn progress;          // no reports when it or progressData is null
  void* progressData;
};
static_assert(sizeof(KeepCutParams) == 72);
static_assert(offsetof(KeepCutParams, imageStep) == 8 && offsetof(KeepCutParams, mask) == 16 &&
              offsetof(KeepCutParams, maskStep) == 24 && offsetof(KeepCutParams, width) == 28 &&
              offsetof(KeepCutParams, height) == 32 && offsetof(KeepCutParams, roiX) == 36 &&
              offsetof(KeepCutParams, roiY) == 40 && offsetof(KeepCutParams, roiWidth) == 44 &&
              offsetof(KeepCutParams, roiHeight) == 48 && offsetof(KeepCutParams, margin) == 52 &&
              offsetof(KeepCutParams, progress) == 56 && offsetof(KeepCutParams, progressData) == 64);

// The work order of zvMaskAlpha.
struct MaskAlphaParams {
  std::uint8_t reserved0[8];
  std::uint8_t** planes;        // three colour planes (R, G, B), width x height each
  std::int32_t planeStep;       // shared by the three planes
  std::int32_t padding0;
  std::uint8_t* trimap;         // trimap on entry, alpha on return
  std::int32_t trimapStep;
  std::int32_t width, height;
  std::uint8_t reserved1[20];
  ProgressFn progress;          // no reports when it or progressData is null
  void* progressData;
};
static_assert(sizeof(MaskAlphaParams) == 80);
static_assert(offsetof(MaskAlphaParams, planes) == 8 && offsetof(MaskAlphaParams, planeStep) == 16 &&
              offsetof(MaskAlphaParams, trimap) == 24 && offsetof(MaskAlphaParams, trimapStep) == 32 &&
              offsetof(MaskAlphaParams, width) == 36 && offsetof(MaskAlphaParams, height) == 40 &&
              offsetof(MaskAlphaParams, progress) == 64 && offsetof(MaskAlphaParams, progressData) == 72);

// Solves the soft alpha of every pixel of the region that is neither 0 nor 255 and
// writes it (1..254) into the mask; 0 and 255 never change, nor does the margin band.
// highQuality != 0 re-solves the finest levels in overlapping tiles. 0 done (also with
// fewer than 3 pixels to solve: nothing written), 1 nothing computed (an empty region,
// or fewer than 4 KEEP or 4 CUT pixels around the open ones), code - 1000 for an engine
// failure and -1000 for any other; after a failure the mask is as it was on entry.
ZV_EXPORT int zvKeepCutToAlpha(KeepCutParams* params, int highQuality) noexcept;

// Whole-image matting: the alpha of the trimap, solved at full, half or a reduced size as
// the free memory allows (`workload` weighs in), written over the trimap. The matting
// solver reads the trimap between solverLow and solverHigh; the result is stretched
// between stretchLow and stretchHigh. 0 and 255 are left only where the trimap had them.
// 1 done (also for an empty image), code - 1000 / -1000 on failure, the trimap restored.
ZV_EXPORT int zvMaskAlpha(MaskAlphaParams* params, int reserved, float workload, int solverHigh, int solverLow,
                          int stretchHigh, int stretchLow) noexcept;

// Smooths a plane in place: mode 0 a 3x3 cross median then the 5x5 Gaussian (three outer
// rows and columns kept), mode 1 a 5x5 cross median then the Gaussian (four kept), other
// modes nothing. 1 done, -1000 unusable arguments, code - 1000 on an engine failure.
ZV_EXPORT int zvfilterIm8u(std::uint8_t* data, int step, int width, int height, int mode) noexcept;
