// Four-channel output of a frame: its Y, Cb, Cr planes written into the caller's ARGB
// buffer (8-bit: bytes; 16-bit: signed samples, colour 0..32767), converted to RGB when
// asked, resampled when the buffer's size differs from the frame's (area averaging when
// both factors are below 0.49, else Lanczos), with optional film grain seeded by the
// frame's time. Alpha is never read or written.
#pragma once

#include "frames/frame_planes.h"
#include "imgbuf/img_buf_p3.h"

// Writes `frame` into out (rowStep bytes, width x height pixels). grain: standard
// deviation of the noise (0: none; clamped to 255, or to 32767 for 16-bit frames).
// 0 when done (an empty output writes nothing); REZ_OUT_OF_RANGE, nothing written, when
// the frame has fewer than 3 planes, out is null, a size is negative or the step is
// shorter than a row. The 16-bit frame's planes are never changed. MemoryException when a
// work image cannot be allocated.
int convertARGB(const CFrameP<unsigned char>& frame, unsigned char* out, int rowStep, int width, int height,
                bool convert, int grain);
int convertARGB(const CFrameP<short>& frame, short* out, int rowStep, int width, int height, bool convert, int grain);

// The bw x bh block at (srcX, srcY) of the three planes into out from pixel (dstX, dstY),
// clipped to the buffer and the planes: 0, nothing written, when (dstX, dstY) lies
// outside the buffer or the planes differ in size; else 1. The 16-bit form converts
// through float (studio-range matrix scaled to 0..32767, truncated toward zero,
// saturated).
int writePlanesARGB(const ImgBuf<unsigned char, 1>& y, const ImgBuf<unsigned char, 1>& cb,
                    const ImgBuf<unsigned char, 1>& cr, int srcX, int srcY, unsigned char* out, int rowStep,
                    int outWidth, int outHeight, int dstX, int dstY, int bw, int bh, bool convert,
                    ImgBufP3<unsigned char>& work);
int writePlanesARGB16(const ImgBuf<short, 1>& y, const ImgBuf<short, 1>& cb, const ImgBuf<short, 1>& cr, int srcX,
                      int srcY, short* out, int rowStep, int outWidth, int outHeight, int dstX, int dstY, int bw,
                      int bh, bool convert, ImgBufP3<short>& work);
