// Colour transforms of interleaved images and host buffers that are not methods of a
// plane record: interleaved RGB to YUV planes, 16-bit YUV rows back to RGB in place, and
// the in-place YCbCr transforms of four-sample 16-bit host pixels (sample 0 is not
// colour and keeps its value; full scale 32768). Single precision in a fixed operation
// order, as the plane-record transforms in img_buf_p3.h.
#pragma once

#include "img_buf_p3.h"

// Y = 0.299 R + 0.587 G + 0.114 B, U = -0.147 R - 0.289 G + 0.436 B,
// V = 0.615 R - 0.515 G - 0.100 B over rect: into the float planes of dst (dst keeps its
// size); 0 and nothing written when rect leaves src or dst, else 1.
int rgbToYuvPlanes(const ImgBuf<float, 3>& src, ImgBufP3<float>& dst, const ImgRect& rect);
// 16-bit: dst brought to src's size (target rule), rect's pixels rounded and saturated to
// -32768..32767, the rest of dst as it was; 0 and nothing touched when rect leaves src.
int rgbToYuvPlanes(const ImgBuf<unsigned short, 3>& src, ImgBufP3<short>& dst, const ImgRect& rect);

// Rows of three signed 16-bit samples (Y, U, V) become R, G, B in place, rounded and
// saturated to -32768..32767 (no clip at 32767). 0 and nothing touched for a null
// pointer, a negative size or a step shorter than a row, else 1.
int yuvToRgb16InPlace(short* rows, int step, int width, int height);

// Samples 1, 2, 3 of four-sample 16-bit pixels: RGB <-> YCbCr with lo = 0, hi = 32768,
// results clipped above at 32768 and rounded to 0..65535. Same argument checks as above.
int argb16RgbToYCbCrInPlace(unsigned short* pixels, int step, ImgSize size);
int argb16YCbCrToRgbInPlace(unsigned short* pixels, int step, ImgSize size);
// The second host pixel type carries no colour to convert: these return 1 untouched.
int argbType2RgbToYCbCrInPlace(unsigned short* pixels, int step, ImgSize size);
int argbType2YCbCrToRgbInPlace(unsigned short* pixels, int step, ImgSize size);
