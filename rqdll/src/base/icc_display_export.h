// The colour-managed display conversion that every user-interface program resolves from
// its engine library (all but the masking library carry it). Nothing here throws.
#pragma once

#include "zvutils/export.h"
#include "zvutils/host_records.h"

// Host image into B, G, R, A display rows, colour-managed from the pair's source to its
// destination profile (no profiles: the unmanaged rows): 1 done, -3 nothing written (no
// three colour channels, or no image described). When the transform cannot be set up the
// unmanaged rows are written and the result is the revision's (-2 first revision, 0
// second); -500 when the colour step raised an exception. The image record is not changed.
ZV_EXPORT int PSImageICC2QImage(const IccProfilePair* icc, const PSImage* img, unsigned char* dst,
                                int dstRowBytes, int dstWidth, int dstHeight, float scale) noexcept;
