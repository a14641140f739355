// Halving of 8-bit planes: `CDnsampleZV2X` takes every second pixel of every second row
// into a destination of half the size, optionally after a 3x3 Gaussian of the interior
// (the one-pixel frame stays unfiltered); `CDnsampleZV2XCombined` also serves any other
// destination size by a cubic resize of the half image. Both read and write through the
// images' regions of interest and leave the source, its region included, as it was.
#pragma once

#include "zvutils/img.h"

// dst(k, j) = S(2k, 2j) for k < min(W / 2, w), j < min(H / 2, h), where W x H and w x h are
// the regions of src and dst and S is src or, with `filter`, its smoothed copy. Other
// destination pixels keep their values. Returns 1; a work image that cannot be had throws
// the image allocation codes (102, or 112 / 113 for guarded images).
int CDnsampleZV2X(const IMG<unsigned char, 1>& src, IMG<unsigned char, 1>& dst, bool filter);

// As CDnsampleZV2X when dst is exactly half of src; otherwise the half image is made in a
// work image and resized into the whole destination region with cubic interpolation, by
// the factors w / (W / 2) across and h / (H / 2) down. Returns 1 (a resize that cannot
// run leaves the destination as it was).
int CDnsampleZV2XCombined(const IMG<unsigned char, 1>& src, IMG<unsigned char, 1>& dst, bool filter);
