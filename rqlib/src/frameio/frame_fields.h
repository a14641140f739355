// Fields of interlaced caller frames as the deinterlacing drivers read and write them: the
// field with start row s holds frame rows s, s + 2, s + 4, ... (its line i is row s + 2i).
// Whole fields of packed 8-bit RGB frames (rows of 3 x width bytes) become YCbCr images
// and pairs of field images go back into alternate rows; blocks of one field of an ARGB
// frame become a luma plane or YCbCr planes (alpha, byte 0, never read), and blocks of
// field-image pairs go back into alternate rows of an ARGB frame (alpha never written).
#pragma once

#include "imgbuf/img_buf_p3.h"

// The field of start row startRow into field's planes as Y, Cb, Cr (studio range), over
// field's size; field lines the frame does not have repeat the last line the frame has
// (columns likewise), never what work held before. work is brought to field's size. 1 when
// done; 0, nothing written, for a null frame, a width below 1 or too wide for an int row
// pair, a start row outside 0 .. height - 1 or an empty field.
int rgbFieldToYCbCr(const unsigned char* frame, int width, int height, int startRow, ImgBufP3<unsigned char>& field,
                    ImgBufP3<unsigned char>& work);

// first into frame rows startRow + 2i and second into rows startRow + 2i + 1, for every line
// i of the images while the row lies in the frame; converted to RGB when convert is set,
// else the planes' values as they are. Columns beyond the images keep their pixels. 1 when
// done; 0, nothing written, for a null frame, a width below 1 or too wide, a start row
// outside 0 .. height - 1 or an empty image.
int writeFieldPairRGB(const ImgBufP3<unsigned char>& first, const ImgBufP3<unsigned char>& second,
                      unsigned char* frame, int width, int height, int startRow, bool convert,
                      ImgBufP3<unsigned char>& work);

// The block of the target's size whose column 0 is frame column bx and whose line i is
// frame row by + startRow + 2i (bx, by may be negative; fieldBlockGeometry of
// imgbuf/img_buf_blocks.h), parts outside the frame or the field filled by replication:
// as studio-range luma (0.257 R + 0.504 G + 0.098 B rounded, plus 16, saturated), or as
// Y, Cb, Cr through work. 1 when done; 0, nothing written, for a null frame, a row step
// below 4 x width or whose double does not fit an int, an empty target, a negative start
// row or a block that misses the field.
int argbFieldBlockToY(const unsigned char* frame, int step, int width, int height, int bx, int by, int startRow,
                      ImgBuf<unsigned char, 1>& luma);
int argbFieldBlockToYCbCr(const unsigned char* frame, int step, int width, int height, int bx, int by, int startRow,
                          ImgBufP3<unsigned char>& target, ImgBufP3<unsigned char>& work);

// How many lines of each image of a pair go back into a frame for a block of bh rows from
// row y: `first` lines into rows y + startRow + 2i, `second` into rows y + startRow + 2i + 1,
// and `secondAbove` (0 or 1) whether the second image's line above the block fills row 0.
// Each image gives bh / 2 lines; a block that reaches the frame's last row gives every line
// whose row lies in the frame (up to bh / 2 + 1), and a block at row 0 whose first field
// starts at row 1 fills row 0 from the second image's line above the block, so that blocks
// tiling a frame leave no row unwritten.
struct FieldPairLines {
  int first = 0;
  int second = 0;
  int secondAbove = 0;
};
FieldPairLines fieldPairLines(int height, int y, int bh, int startRow);

// The bw x (lines) blocks at (px, py) of first and second into byte 1 .. 3 of the output
// pixels from column x of rows y + startRow + 2i and y + startRow + 2i + 1 (the line
// counts of fieldPairLines), converted to RGB when convert is set, else as they are; work is
// brought to the images' size. Nothing outside the output frame or the images is touched.
// 1 when done; 0, nothing written, for a null output, a row step below 4 x width or whose
// double does not fit an int, (x, y) outside the frame, a negative start row, px or py
// outside the images, or images of different sizes.
int writeFieldPairARGBBlock(const ImgBufP3<unsigned char>& first, const ImgBufP3<unsigned char>& second, int px,
                            int py, unsigned char* output, int outputStep, int width, int height, int x, int y,
                            int bw, int bh, int startRow, bool convert, ImgBufP3<unsigned char>& work);
