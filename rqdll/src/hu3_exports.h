// Earlier noise reduction exports of the adjustment engine. Nothing here throws.
#pragma once

#include "zvutils/export.h"
#include "zvutils/host_formats.h"

struct Hu3Handle;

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
