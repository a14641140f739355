// Writers from planes back into the callers' frames: whole frames as packed RGB rows,
// blocks into ARGB frames, and the four half-size phase images of a 2x result scattered
// into a frame of twice the size; plus the split of a double-size plane into its phases.
// With the convert flag the planes hold Y, Cb, Cr (8-bit, studio range) or Y, U, V
// (16-bit) and are converted to RGB; without it their values are written unchanged.
// Every writer clips to the frame and to the planes: nothing outside either is touched,
// and byte 0 (alpha) of an ARGB pixel is never written.
//
// Phase images come in the order A, B, C, D: phase pixel (j, i) lands at output column
// 2j (A, C) or 2j + 1 (B, D) of output row 2i (A, B) or 2i + 1 (C, D).
#pragma once

#include "colour_planes.h"
#include "imgbuf/img_buf_p3.h"

// Rows below min(planes height, rowLimit) and columns below min(planes width, outWidth)
// into packed RGB rows of 3 x outWidth samples. The 8-bit form converts through work
// (brought to the planes' size); the 16-bit form clamps converted RGB to 0..32767. 1 when
// done; 0, nothing written, for a null output, outWidth or rowLimit below 1 or empty
// planes. The 16-bit form throws MemoryException when its temporary cannot be allocated.
int writeRGB(const ImgBufP3<unsigned char>& planes, unsigned char* out, int outWidth, int rowLimit, bool convert,
             ImgBufP3<unsigned char>& work);
// The same with output rows outStep bytes apart (at least 3 x outWidth, fitting an int; 0
// otherwise).
int writeRGBRows(const ImgBufP3<unsigned char>& planes, unsigned char* out, long long outStep, int outWidth,
                 int rowLimit, bool convert, ImgBufP3<unsigned char>& work);
int writeRGB(const ImgBufP3<short>& planes, short* out, int outWidth, int rowLimit, bool convert);

// The bw x bh block at (px, py) of the planes into the ARGB frame (rowStep bytes,
// W x H) from pixel (x, y), clipped to the frame and to the planes. 0, nothing written,
// when (x, y) lies outside the frame, px or py is negative or outside the planes, or the
// frame is null; else 1. work is brought to the planes' size when converting.
int writeARGBBlock(const ImgBufP3<unsigned char>& planes, int px, int py, unsigned char* frame, int rowStep,
                   int frameWidth, int frameHeight, int x, int y, int bw, int bh, bool convert,
                   ImgBufP3<unsigned char>& work);
int writeARGBBlock(const ColourPlanes<const unsigned char>& planes, int px, int py, unsigned char* frame, int rowStep,
                   int frameWidth, int frameHeight, int x, int y, int bw, int bh, bool convert,
                   ImgBufP3<unsigned char>& work);

// Phases of w x h (phase A's size; B, C and D at least as large) into a 2w x 2h frame of
// packed RGB rows outStep apart (bytes, or samples for 16-bit). Output rows from rowLimit
// on and output columns from outWidth on are not written. 1 when done; 0, nothing
// written, for a null output, a phase smaller than A, outWidth or rowLimit below 1, or an
// output step shorter than 3 x min(outWidth, 2w) samples.
int writePolyphaseRGB(const ImgBufP3<unsigned char>& a, const ImgBufP3<unsigned char>& b,
                      const ImgBufP3<unsigned char>& c, const ImgBufP3<unsigned char>& d, unsigned char* out,
                      int outStep, int outWidth, int rowLimit, bool convert, ImgBufP3<unsigned char>& work);
int writePolyphaseRGB(const ImgBufP3<short>& a, const ImgBufP3<short>& b, const ImgBufP3<short>& c,
                      const ImgBufP3<short>& d, short* out, int outStep, int outWidth, int rowLimit, bool convert);

// The block of bw x bh phase pixels from (px, py) of each phase, written at phase
// position (x, y) of a double-size W x H ARGB frame (frame columns 2x .. 2(x + bw) - 1,
// rows 2y .. 2(y + bh) - 1); output pixels outside the frame and phase pixels outside
// the phases are skipped. 0, nothing written, for a null frame, x < 0, y < 0, 2x >= W,
// 2y >= H, px or py negative, or a phase smaller than A; else 1.
int writePolyphaseARGBBlock(const ImgBufP3<unsigned char>& a, const ImgBufP3<unsigned char>& b,
                            const ImgBufP3<unsigned char>& c, const ImgBufP3<unsigned char>& d, int px, int py,
                            unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y, int bw,
                            int bh, bool convert, ImgBufP3<unsigned char>& work);

// A(j, i) = plane(2j, 2i), B = plane(2j + 1, 2i), C = plane(2j, 2i + 1),
// D = plane(2j + 1, 2i + 1). 0, nothing written, unless the plane is exactly twice A's
// width and height and B, C and D are at least A's size; else 1.
template <class T>
int splitPolyphase(const ImgBuf<T, 1>& plane, ImgBuf<T, 1>& a, ImgBuf<T, 1>& b, ImgBuf<T, 1>& c, ImgBuf<T, 1>& d);
