// Packed RGB blocks to and from four-channel frames. ARGB pixels carry colour in
// channels 1, 2, 3 (alpha in channel 0); colour-first (RGBX) pixels in channels 0, 1, 2
// (channel 3 neither read nor written). 8-bit forms count row steps in bytes, 16-bit
// forms in 16-bit samples; 16-bit ARGB colour runs 0..32768 (read as unsigned).
#pragma once

// From a W x H frame: the bw x bh block at (x, y) into the packed destination, the
// outside part repeating the frame's edge pixels (left, right, top and bottom alike).
// The clamped 16-bit form writes samples from 32768 up as 32767. 1 when done; 0, nothing
// written, for a null buffer, a step shorter than a row, an empty block or a block that
// misses the frame.
int argbBlockToRgb(unsigned char* dst, int dstStep, int bw, int bh, const unsigned char* frame, int frameStep,
                   int frameWidth, int frameHeight, int x, int y);
int rgbxBlockToRgb(unsigned char* dst, int dstStep, int bw, int bh, const unsigned char* frame, int frameStep,
                   int frameWidth, int frameHeight, int x, int y);
int argb16BlockToRgb16(short* dst, int dstStep, int bw, int bh, const unsigned short* frame, int frameStep,
                       int frameWidth, int frameHeight, int x, int y);
int argb16BlockToRgb16Clamped(short* dst, int dstStep, int bw, int bh, const unsigned short* frame, int frameStep,
                              int frameWidth, int frameHeight, int x, int y);

// Into a W x H frame: frame pixel (x + j, y + i) takes the packed source pixel
// (sx + j, sy + i) of a srcWidth x srcHeight source for i < h, j < w, clipped to both
// buffers. The clamped 16-bit form writes negative samples as 0. 1 when done; 0, nothing
// written, for a null buffer, a step shorter than a row, or a block with no pixel inside
// both buffers.
int rgbToArgbBlock(unsigned char* frame, int frameStep, int frameWidth, int frameHeight, int x, int y, int w, int h,
                   const unsigned char* src, int srcStep, int srcWidth, int srcHeight, int sx, int sy);
int rgbToRgbxBlock(unsigned char* frame, int frameStep, int frameWidth, int frameHeight, int x, int y, int w, int h,
                   const unsigned char* src, int srcStep, int srcWidth, int srcHeight, int sx, int sy);
int rgb16ToArgb16Block(unsigned short* frame, int frameStep, int frameWidth, int frameHeight, int x, int y, int w,
                       int h, const short* src, int srcStep, int srcWidth, int srcHeight, int sx, int sy);
int rgb16ToArgb16BlockClamped(unsigned short* frame, int frameStep, int frameWidth, int frameHeight, int x, int y,
                              int w, int h, const short* src, int srcStep, int srcWidth, int srcHeight, int sx,
                              int sy);

// Exchanges bytes 0 and 2 of every colour-first pixel (rowStep bytes). 1 when done; 0,
// nothing touched, for a null frame, a negative size or a step shorter than a row.
int swapRedBlue(unsigned char* frame, int rowStep, int width, int height);
