// Frame high-pass and gradient activity of the temporal filter: every frame of a window
// replaced by itself minus its Gaussian low-pass (the reference frame last, so the work
// image ends holding the reference's low-pass), and the activity of a block of plane 0
// as the rounded mean of its horizontal and vertical neighbour differences.
#pragma once

#include "imgbuf/img_buf_p3.h"

// 16-bit: frame = saturated(frame - low-pass). 8-bit: frame = saturated((frame - low-pass)
// / 2 rounded half to even + 127). Frames k = 0..2n in order with k = n last; work takes
// each frame's size (the temporaries follow the frames, not work's size at entry). The
// low-pass is ImgBufP3::gaussSmooth with sigma in both directions on the three planes.
// MemoryException before any frame changes. Returns 1.
int highPassFrames(ImgBufP3<short>* frames, int n, ImgBufP3<short>& work, float sigma);
int highPassFrames(ImgBufP3<unsigned char>* frames, int n, ImgBufP3<unsigned char>& work, float sigma);

// The 8-bit step on one plane: frame = saturated((frame - low) / 2 + 127) through the
// 16-bit planes lowWide and frameWide (at least the frame's size).
void halvedHighPass(ImgPlane<const unsigned char> low, ImgPlane<unsigned char> frame, ImgBuf<short, 1>& lowWide,
                    ImgBuf<short, 1>& frameWide);

// out (its own size is the block's) at (x, y) of plane 0: mean(mean(|A - left|,
// |A - right|), mean(|A - up|, |A - down|)), means rounded half to even. The block needs
// one sample of margin inside the plane (debug assertion). The 8-bit form takes two work
// planes of at least the block's size; the 16-bit form allocates its own (saturated
// differences and absolute values). Return 1.
int gradientActivity(const ImgBufP3<unsigned char>& frame, int x, int y, ImgBuf<unsigned char, 1>& out,
                     ImgBuf<unsigned char, 1>& work1, ImgBuf<unsigned char, 1>& work2);
int gradientActivity(const ImgBufP3<short>& frame, int x, int y, ImgBuf<short, 1>& out);
