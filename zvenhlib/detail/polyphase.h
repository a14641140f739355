// Polyphase sampling of 16-bit planes, the step between a fine plane and the coarse plane
// of half its size that the pyramid's reduction and the guided upsampler both take.
#pragma once

#include "zvutils/img.h"

using PlaneU16 = GIMG<unsigned short>;

// dst(r, c) = src(2r + offsetY, 2c + offsetX) over min(dst, floor(src / 2)).
void decimate2x(const PlaneU16& src, int offsetX, int offsetY, PlaneU16& dst);
// dst(2r + offsetY, 2c + offsetX) = src(r, c) over min(src, floor(dst / 2)).
void scatter2x(const PlaneU16& src, PlaneU16& dst, int offsetX, int offsetY);
