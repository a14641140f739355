// Ranges spanned by neighbouring samples of a three-plane 8-bit frame and a clamp into
// them: per position the lowest- and highest-luma sample among two (horizontal or vertical)
// or four (2 x 2) neighbours, widened by a margin, and the replacement of target samples
// whose luma leaves that range. Whole samples (all three planes) are chosen by luma; the
// region is the size of the low image, at (x, y) of the source or target.
#pragma once

#include "imgbuf/img_buf_p3.h"

// Of the samples (x, y) and (x + 1, y) (V: (x, y + 1)): high = the one of greater luma,
// low = the one of smaller luma, the first on equal luma for both; then on all three
// planes high += margin (saturating at 255) and low -= margin (clamped at 0). low, high
// and mask (8-bit scratch) must be at least the region's size; margin is held to 0..255.
void neighbourRangeH(const ImgBufP3<unsigned char>& source, int x, int y, int margin, ImgBufP3<unsigned char>& low,
                     ImgBufP3<unsigned char>& high, ImgBuf<unsigned char, 1>& mask);
void neighbourRangeV(const ImgBufP3<unsigned char>& source, int x, int y, int margin, ImgBufP3<unsigned char>& low,
                     ImgBufP3<unsigned char>& high, ImgBuf<unsigned char, 1>& mask);
// The same over the 2 x 2 samples (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1): high
// the first of greatest luma, low the first of smallest.
void neighbourRange2x2(const ImgBufP3<unsigned char>& source, int x, int y, int margin,
                       ImgBufP3<unsigned char>& low, ImgBufP3<unsigned char>& high, ImgBuf<unsigned char, 1>& mask);

// Where the target's luma at (x, y) + position exceeds high's luma, and then where it lies
// below low's, the target's three samples take the fallback's at the same position.
void replaceOutOfRange(const ImgBufP3<unsigned char>& fallback, ImgBufP3<unsigned char>& target, int x, int y,
                       const ImgBufP3<unsigned char>& low, const ImgBufP3<unsigned char>& high,
                       ImgBuf<unsigned char, 1>& mask);
