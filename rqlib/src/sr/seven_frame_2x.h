// Multi-frame 2x super-resolution of one 8-bit YCbCr frame from the frames around it in
// time: the four polyphase images of the doubled centre frame start as its kernel
// interpolations and are refined, 22 columns and 18 rows in from the edges, by blending
// per sample the best few candidates taken from motion-compensated pairs of frames placed
// symmetrically before and after the centre (luma ranks, all three planes blend).
#pragma once

#include "imgbuf/img_buf_p3.h"

// frames: 2n + 1 frames of the centre frame's size, centre at index n (3 <= n <= 5; the
// caller's usual n is 3). Outputs: phases (0, 0), (1, 0), (0, 1), (1, 1), made the centre
// frame's size. sigma[p]: width of phase p's error-to-weight table, the phase refined when
// it is above 0.51 (all four below 0.51: the interpolations only, nothing allocated);
// ownWeight[p]: weight of the phase's own estimate as a fraction of 255 (floored at 1e-6);
// listSize: candidates kept per sample (1..8); showWeights: the Cr planes of all four
// outputs show half the weight sum of phase (1, 1) inside the refined region (0 where
// that phase is not refined).
// Returns 1; 0 when the frame is narrower than 46 or lower than 38, listSize is out of
// range, n is outside 3..5 or a frame's size differs from the centre's: every output is
// then a copy of the centre frame (no centre frame at all, n < 0 or null frames: 0,
// nothing written). Frames are only read. Allocations: MemoryException, with everything
// this call allocated released.
int sr_2X_7YFrameYCbCr(const ImgBufP3<unsigned char>* frames, int n, ImgBufP3<unsigned char>& out00,
                       ImgBufP3<unsigned char>& out10, ImgBufP3<unsigned char>& out01,
                       ImgBufP3<unsigned char>& out11, const float sigma[4], const float ownWeight[4], int listSize,
                       int showWeights);

// The structure map's threshold of a phase refined with sigma: the integer part of
// sigma + 0.4 in single precision, saturated at 255.
unsigned char sevenFrameStructureThreshold(float sigma);
