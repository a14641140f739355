// The handle interface of the multi-scale denoiser as the noise-reduction library carries
// it: the estimate, the handle functions, one tile in memory and a host job tile by tile,
// under this library's settings (its configuration bounds, its fine-pass exclusion and -3
// for any handle that cannot be used). Internal: the library exports none of them and
// integers thrown inside pass through to the caller.
#pragma once

#include "zvenhlib/hu3/hu3_handle.h"
#include "zvutils/host_formats.h"
#include "zvutils/img.h"

namespace zv::hushel4 {

// out = {mean level, 1.4 sigma, 0, mean level, 0.35 x 1.4 sigma, 0} of the central crop
// (at most 2048 a side): 1; -2, out untouched, when the pixels cannot be read as three
// planes.
int zvHushelEstNoise(const void* pixels, int type, int rowBytes, int width, int height, float out[6]);

// 1 when *handle holds a driver for mode and params afterwards (one within 1e-6 kept, any
// other replaced); -3 for a pointer that is not a live handle (untouched) and when
// hasDriver is false (the handle without driver is left in *handle).
int hu3GetHandle(int mode, const float params[6], bool hasDriver, Hu3Handle** handle);

// 1, also for null; -3 for a pointer that is not a live handle (neither read nor freed).
int zvHushelFree(Hu3Handle* handle);

// Denoises R, G, B (0..1) in place: colour twist, chroma median (medianSize > 0), the
// driver (strength above 1e-4), grain (above 0.01), twist back. 1, or -3 when the handle
// cannot be used (the planes are then in the luma/chroma form). A null handle slot keeps
// the driver for this call only.
int hu3ProcBlock(GIMG<float>* r, GIMG<float>* g, GIMG<float>* b, const float params[6], float strength,
                 float lumaGrid, float nlScale, float lumaDeblur, int medianSize, float chromaShrink,
                 float chromaGrid, float chromaKeepA, float chromaKeepB, float grain, float nlWeight,
                 Hu3Handle** handle, int mode);

// Denoises a host job tile by tile (512 x 512, overlap 0.08203125; mode 1): 1 done, 0
// cancelled by the progress callback, -1 when the job, a setting or the tiling is refused,
// -3 when a tile failed (a handle that cannot be used included).
int zvHushelHu3(const PSJob* job, const float params[6], float strength, float lumaGrid, float nlScale,
                float lumaDeblur, int medianSize, float chromaShrink, float chromaGrid, float chromaKeepA,
                float chromaKeepB, float grain, float nlWeight, Hu3Handle** handle);

}  // namespace zv::hushel4
