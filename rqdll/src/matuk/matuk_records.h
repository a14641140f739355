// The values and records of the masking engine library's mask editing, display and
// matting exports: trimap values and classes, the changed rectangle of a fill, the display
// types and the matting work orders (plain C).
#pragma once

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#include "zvutils/export.h"
#include "zvutils/host_records.h"

#ifdef __cplusplus
extern "C" {
#endif

// Mask bytes: computed alpha lies between CUT and KEEP.
enum TrimapValue ZV_ENUM_BASE(uint8_t) { TRIMAP_CUT = 0, TRIMAP_COMPUTE = 127, TRIMAP_KEEP = 255 };

// Classes a caller paints or fills with. A mask value v is KEEP when v >= keepLevel, CUT
// when v <= cutLevel, else COMPUTE (open).
enum TrimapClass ZV_ENUM_BASE(uint8_t) { TRIMAP_CLASS_CUT = 0, TRIMAP_CLASS_KEEP = 1, TRIMAP_CLASS_COMPUTE = 2 };

// Bounding rectangle of the pixels a fill changed (all 0 when none).
typedef struct MaskRect {
  int32_t x, y, width, height;
} MaskRect;

enum MaskDisplayType ZV_ENUM_BASE(int) {
  SHOW_TRIMAP_OVERLAY = 1,  // picture darkened to 7/8, tinted red / green / blue by class
  SHOW_TRIMAP = 2,          // the bare trimap colours
  SHOW_KEEP = 3,            // picture weighted by the stretched alpha over the background
  SHOW_CUT = 4,             // picture weighted by the inverse alpha over the background
  SHOW_MASK = 5,            // stretched alpha as grey
};


// The work order of zvKeepCutToAlpha. The caller owns both buffers.
typedef struct KeepCutParams {
  uint8_t* image;          // B, G, R, A bytes (A never read)
  int32_t imageStep;
  int32_t padding0;
  uint8_t* mask;           // trimap / alpha, edited in place
  int32_t maskStep;
  int32_t width, height;   // of the image and the mask
  int32_t roiX, roiY, roiWidth, roiHeight;  // clipped to the image
  int32_t margin;          // fixed context band around the region (0 or 4)
  ProgressFn progress;          // no reports when it or progressData is null
  void* progressData;
} KeepCutParams;
static_assert(sizeof(KeepCutParams) == 72, "KeepCutParams layout");
static_assert(offsetof(KeepCutParams, imageStep) == 8 && offsetof(KeepCutParams, mask) == 16 &&
              offsetof(KeepCutParams, maskStep) == 24 && offsetof(KeepCutParams, width) == 28 &&
              offsetof(KeepCutParams, height) == 32 && offsetof(KeepCutParams, roiX) == 36 &&
              offsetof(KeepCutParams, roiY) == 40 && offsetof(KeepCutParams, roiWidth) == 44 &&
              offsetof(KeepCutParams, roiHeight) == 48 && offsetof(KeepCutParams, margin) == 52 &&
              offsetof(KeepCutParams, progress) == 56 && offsetof(KeepCutParams, progressData) == 64,
              "KeepCutParams layout");

// The work order of zvMaskAlpha.
typedef struct MaskAlphaParams {
  uint8_t reserved0[8];
  uint8_t** planes;        // three colour planes (R, G, B), width x height each
  int32_t planeStep;       // shared by the three planes
  int32_t padding0;
  uint8_t* trimap;         // trimap on entry, alpha on return
  int32_t trimapStep;
  int32_t width, height;
  uint8_t reserved1[20];
  ProgressFn progress;          // no reports when it or progressData is null
  void* progressData;
} MaskAlphaParams;
static_assert(sizeof(MaskAlphaParams) == 80, "MaskAlphaParams layout");
static_assert(offsetof(MaskAlphaParams, planes) == 8 && offsetof(MaskAlphaParams, planeStep) == 16 &&
              offsetof(MaskAlphaParams, trimap) == 24 && offsetof(MaskAlphaParams, trimapStep) == 32 &&
              offsetof(MaskAlphaParams, width) == 36 && offsetof(MaskAlphaParams, height) == 40 &&
              offsetof(MaskAlphaParams, progress) == 64 && offsetof(MaskAlphaParams, progressData) == 72,
              "MaskAlphaParams layout");

#ifdef __cplusplus
}  // extern "C"
#endif
