// The display conversions of the engine base, the unmanaged one beside the colour-managed
// one: carried by the adjustment, noise-reduction, detail and JPEG-artefact libraries.
// Nothing here throws.
#pragma once

#include "rqdll/src/base/icc_display_export.h"
#include "zvutils/export.h"
#include "zvutils/host_records.h"

// Host image into B, G, R, A display rows: 1 done, -3 nothing written (no three colour
// channels, or no image described), -1001 an exception occurred.
ZV_EXPORT int PSImage2QImage(const PSImage* img, unsigned char* dst, int dstRowBytes, int dstWidth,
                             int dstHeight, float scale) noexcept;
