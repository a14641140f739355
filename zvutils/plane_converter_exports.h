// The plane converters every engine library exports from its engine base, between 8-bit
// planes and the 15-bit planes of the 16-bit host format (plain C).
#pragma once

#include "zvutils/export.h"

// Both never throw and allocate nothing; they return 0 without writing for null pointers,
// non-positive sizes, row strides shorter than a row or a 16-bit plane at an odd address or
// with an odd stride, else 1.

// dst = src * 128 (255 -> 32640).
ZV_EXPORT int psC1U8toU15(const unsigned char* src, int srcRowBytes, int width, int height,
                          unsigned short* dst, int dstRowBytes) noexcept;
// dst = min(255, round_half_even(max(0, v - 128) / 128)).
ZV_EXPORT int psC1U15toU8(const unsigned short* src, int srcRowBytes, int width, int height,
                          unsigned char* dst, int dstRowBytes) noexcept;
