// A picture doubled in both directions is held as four polyphase images of the source
// size: phase (a, b) at (x, y) estimates the source at (x + a / 2, y + b / 2). These are
// the spatial estimates of one phase from one source: the fixed integer kernels of 7 or 6
// taps per direction that the 2x algorithms start from, rounded averages of two or four
// neighbours, and a bilinear doubling of a block written as one double-size plane.
#pragma once

#include "imgbuf/img_buf_p3.h"

// dst = phase (a, b) of src by the kernel of that phase (7 - a columns, 7 - b rows,
// divisor 1024, 1028 for (1, 1)), rounded to nearest with ties to even and saturated,
// over x = 3..w-4, y = 3..h-4; dst's three outer samples keep their values. A source
// narrower or lower than 7 is copied into dst instead (a defined estimate). Returns 1;
// 0 when a or b is not 0 or 1 or dst is smaller than src (nothing written).
int interpolatePhase(const ImgBuf<unsigned char, 1>& src, ImgBuf<unsigned char, 1>& dst, int a, int b);
int interpolatePhase(const ImgBuf<short, 1>& src, ImgBuf<short, 1>& dst, int a, int b);
int interpolatePhase(const ImgBufP3<unsigned char>& src, ImgBufP3<unsigned char>& dst, int a, int b);
int interpolatePhase(const ImgBufP3<short>& src, ImgBufP3<short>& dst, int a, int b);

// Phase (0, 0): dst becomes a copy of src (re-sized). (1, 0), (0, 1): rounded half-sums
// (ties to even) of the sample and its right or lower neighbour; (1, 1): the half-sum of
// the half-sums of the sample's row pair and of the row below. Over x < w - 1, y < h - 1;
// dst's last row and column keep their values (a source narrower or lower than 2 is
// copied instead). Returns 1; 0 when a or b is not 0 or 1, or dst (phases other than
// (0, 0)) is smaller than src. (1, 1) allocates a work plane (MemoryException).
int interpolatePhaseBilinear(const ImgBuf<unsigned char, 1>& src, ImgBuf<unsigned char, 1>& dst, int a, int b);
int interpolatePhaseBilinear(const ImgBuf<short, 1>& src, ImgBuf<short, 1>& dst, int a, int b);
int interpolatePhaseBilinear(const ImgBufP3<unsigned char>& src, ImgBufP3<unsigned char>& dst, int a, int b);
int interpolatePhaseBilinear(const ImgBufP3<short>& src, ImgBufP3<short>& dst, int a, int b);

// The width x height block at (x, y) of src doubled into dst's top-left: mode 1 doubles
// the rows (row 2j the block row, row 2j + 1 its half-sum with the row below; width x
// 2 height), mode 2 rows and columns (2 width x 2 height: sample, right half-sum, lower
// half-sum, and the half-sum of the two row pairs' half-sums). Reads one column right of
// and one row below the block. Returns 1; 0 for another mode, a block (with that margin)
// outside src, or a dst too small (nothing written). Work planes: MemoryException.
int upsample2xBilinear(const ImgBuf<unsigned char, 1>& src, int width, int height, int x, int y,
                       ImgBuf<unsigned char, 1>& dst, int mode);
int upsample2xBilinear(const ImgBuf<short, 1>& src, int width, int height, int x, int y, ImgBuf<short, 1>& dst,
                       int mode);
