// Blocks of ARGB frames to and from float planes, without colour conversion: the colour
// samples keep their integer scale (0..255, or 0..32768 for 16-bit frames whose colour
// runs to 32768). Byte (sample) 0 of a pixel, alpha, is neither read nor written.
#pragma once

#include "imgbuf/img_buf_p3.h"

// The block of dst's size at (x, y) of a W x H frame (rowStep bytes) into dst's planes 0,
// 1, 2 from channels 1, 2, 3; the outside part repeats the frame's edges (the block
// geometry of the frame readers). work is brought to dst's size. 1 when done; 0, nothing
// written, for a null frame, a row step below the frame's row, an empty dst or a block
// that misses the frame. Throws MemoryException when work cannot be allocated.
int argbBlockToFloatPlanes(const unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                           ImgBufP3<float>& dst, ImgBuf<unsigned char, 1>& work);
int argbBlockToFloatPlanes(const unsigned short* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                           ImgBufP3<float>& dst, ImgBuf<short, 1>& work);

// The bw x bh block at (px, py) of the planes into channels 1, 2, 3 of the frame from
// (x, y), clipped to the frame and to the planes, rounded to nearest and saturated: to
// 0..255, or to 0..32768 for 16-bit frames (the planes themselves are not changed). 0,
// nothing written, when (x, y) lies outside the frame, (px, py) outside the planes, or
// the frame is null; else 1. work is brought to the block's size when smaller.
int floatPlanesToArgbBlock(const ImgBufP3<float>& planes, int px, int py, unsigned char* frame, int rowStep,
                           int frameWidth, int frameHeight, int x, int y, int bw, int bh,
                           ImgBuf<unsigned char, 1>& work);
int floatPlanesToArgbBlock(const ImgBufP3<float>& planes, int px, int py, unsigned short* frame, int rowStep,
                           int frameWidth, int frameHeight, int x, int y, int bw, int bh, ImgBuf<short, 1>& work);
