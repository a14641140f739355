// Block traffic between frame planes and the tiles the video algorithms work on:
// reading a block (or one field of an interlaced frame) with its outside part filled by
// edge replication, merging four half-size phase planes into one plane of twice the
// size, and writing current and missing lines back into alternate frame rows.
// Phases are named row parity first: p01 holds P(2x + 1, 2y), p10 holds P(2x, 2y + 1).
// Every operation exists for 8-bit (unsigned char) and 16-bit (short) planes.
#pragma once

#include "img_buf.h"

// Where a block of bw x bh whose top-left lies at (x, y) meets a W x H frame: the inside
// part, insideWidth x insideHeight pixels from frame pixel (x0, y0), lands at (left, top)
// of the block; the left, right, top and bottom margins are filled by replication.
struct BlockGeometry {
  int x0 = 0;
  int y0 = 0;
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int insideWidth = 0;
  int insideHeight = 0;

  // False when the block misses the frame (nothing to copy, nothing to replicate).
  bool overlaps() const { return insideWidth > 0 && insideHeight > 0; }
};

// How a block that overhangs the frame's bottom is read: down to the last row, or
// stopping one row above it (at least one row is read either way).
enum class BlockBottom { LastRow, AboveLastRow };

// The one block geometry of every block reader. A block that misses the frame (or has
// no area) gives a geometry whose overlaps() is false.
BlockGeometry blockGeometry(int x, int y, int bw, int bh, int frameWidth, int frameHeight, BlockBottom bottomRule);

// Where a block of bw columns and bh field lines meets one field of a W x H frame, line i
// of the block standing for frame row y + o + 2i (y may be negative: half the rows above
// the frame, rounded toward zero, are lines of this field): insideHeight field lines from
// frame row y0, two frame rows apart, land at line `top`; columns as in blockGeometry.
// overlaps() is false when the block misses the field or o is negative.
BlockGeometry fieldBlockGeometry(int x, int y, int o, int bw, int bh, int frameWidth, int frameHeight);

// Reads the block of target's size whose top-left lies at (x, y) of src. Columns and
// rows outside src repeat the nearest copied column or row (rows first, so corners take
// the copied region's corner). A block overhanging the bottom stops one row above src's
// last row (at least one row is copied). False, with nothing written, when the block
// misses src entirely.
template <class T>
bool getBlock(const ImgBuf<T, 1>& src, int x, int y, ImgBuf<T, 1>& target);

// Reads field rows y + o, y + o + 2, ... of a W x H frame plane (o: 0 or 1 picks the field,
// 2 is field 0 one field row lower) into target, columns from x, filling the outside by
// replication like getBlock; target's height counts field rows. False, with nothing
// written, when the block misses the frame or o is negative.
template <class T>
bool getFieldBlock(const T* src, int srcStep, int frameWidth, int frameHeight, int x, int y, int o,
                   ImgBuf<T, 1>& target);

// Writes w columns of current lines (from cur) to frame rows y + p, y + p + 2, ... and of
// missing lines (from miss) to rows y + p + 1, y + p + 3, ..., both read from (px, py),
// starting at column x of the output. The current lines stop at frame row H - 3 and the
// missing lines at H - 2; the caller fills the bottom rows. Reads stay inside cur and miss.
// False, with nothing written, for a negative position or a null output.
template <class T>
bool writeFieldPair(const ImgBuf<T, 1>& cur, const ImgBuf<T, 1>& miss, int px, int py, T* out, int outStep,
                    int frameHeight, int x, int y, int w, int h, int p);

// target(2j + c, 2i + r) = phase rc (j, i) over phase 00's size. 0, with nothing written,
// when target is smaller than twice that size or another phase is smaller than phase 00.
template <class T>
int mergePolyphase(const ImgBuf<T, 1>& p00, const ImgBuf<T, 1>& p01, const ImgBuf<T, 1>& p10,
                   const ImgBuf<T, 1>& p11, ImgBuf<T, 1>& target);

// The block of w x h phase samples from (px, py) of each phase, merged at phase position
// (x, y) of target; positions outside target, and phase samples outside any phase, are
// skipped. 0, with nothing written, when x < 0, y < 0, 2x >= target width or
// 2y >= target height.
template <class T>
int mergePolyphaseBlock(const ImgBuf<T, 1>& p00, const ImgBuf<T, 1>& p01, const ImgBuf<T, 1>& p10,
                        const ImgBuf<T, 1>& p11, int px, int py, ImgBuf<T, 1>& target, int x, int y, int w,
                        int h);
