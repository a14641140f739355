// Readers from the callers' frames into the planes the video algorithms work on: whole
// packed-RGB frames into YCbCr (8-bit) or YUV (16-bit) planes, and blocks of ARGB frames
// into YCbCr planes or a luma plane. A block may reach past the frame; its outside part
// repeats the frame's edge pixels (one block geometry, imgbuf/img_buf_blocks.h).
// Byte 0 (alpha) of an ARGB pixel is never read.
#pragma once

#include "colour_planes.h"
#include "imgbuf/img_buf_p3.h"

// Packed 8-bit RGB rows (rowStep bytes apart) into dst's planes as Y, Cb, Cr (studio
// range, the platform conversion). Rows from min(rowLimit, dst height) on repeat the last
// row read, columns from min(width, dst width) on the last column read. work is brought
// to dst's size (target rule). Returns the conversion's status, 0 when done; a null
// source, a width or row limit below 1, a row step shorter than the rows read or an
// empty dst gives a negative status and nothing is written.
int rgbRowsToYCbCr(const unsigned char* src, int rowStep, int width, int rowLimit, ImgBufP3<unsigned char>& dst,
                   ImgBufP3<unsigned char>& work);

// Packed signed 16-bit RGB rows (rowStep samples apart) into dst's planes as Y, U, V
// (rgbToYuvPlanes); a negative sample reads as 0, and rows and columns past the limits
// repeat the last ones read as above. 1 when done, 0 (nothing written) for a null source,
// limits below 1, a row step shorter than the rows read or an empty dst. Throws
// MemoryException when the interleaved temporary cannot be allocated.
int rgb16ToYuvPlanes(const short* src, int rowStep, int widthLimit, int rowLimit, ImgBufP3<short>& dst);

// The block of dst's size whose top-left lies at (x, y) of a W x H ARGB frame (rowStep
// bytes) into dst as Y, Cb, Cr; work is brought to dst's size. 1 when done; 0, nothing
// written, for a null frame, a row step below 4 x W, an empty dst or a block that
// misses the frame.
int argbBlockToYCbCr(const unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                     ImgBufP3<unsigned char>& dst, ImgBufP3<unsigned char>& work);
int argbBlockToYCbCr(const unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                     const ColourPlanes<unsigned char>& dst, ImgBufP3<unsigned char>& work);

// The same block into a frame's Y, Cb and Cr planes (of one size and step; 0 otherwise).
// The 16-bit form reads four-sample pixels of signed 16-bit colour (0..32767, rowStep
// bytes) and converts through float (studio-range matrix scaled to 0..32767, results
// truncated toward zero and saturated); work is brought to the planes' size.
int argbToYCbCr(const unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                ImgBuf<unsigned char, 1>& yPlane, ImgBuf<unsigned char, 1>& cbPlane, ImgBuf<unsigned char, 1>& crPlane,
                ImgBufP3<unsigned char>& work);
int argb16ToYCbCr(const short* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                  ImgBuf<short, 1>& yPlane, ImgBuf<short, 1>& cbPlane, ImgBuf<short, 1>& crPlane,
                  ImgBufP3<short>& work);

// The same block as studio-range luma (Y = 0.257 R + 0.504 G + 0.098 B rounded, plus 16,
// saturated). A block overhanging the bottom stops one row above the frame's last row
// (at least one row is read), the rows below repeating the last row read.
int argbBlockToY(const unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                 ImgBuf<unsigned char, 1>& dst);
