// The auto-level previews of the engine base that both revisions carry: every engine
// library but the edge-smoothing one. The noise-reduction library adds two views of its
// own (rqdll/src/hushel/zvihushel41.h). Nothing here throws.
#pragma once

#include "zvutils/export.h"

// In-place previews of interleaved 8-bit RGB images: 1 done (also nothing to do: a width
// or height of 0); 0, the image untouched, for a null image, a negative width or height,
// a row stride that is not positive or shorter than a row, a target that is not finite,
// a mode outside 0..4 or a failed primitive.
ZV_EXPORT int zvPreviewAutoLevel(unsigned char* rgb, int rowBytes, int width, int height,
                                 float target) noexcept;
ZV_EXPORT int zvRGB2YCbCrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                                   int level) noexcept;
