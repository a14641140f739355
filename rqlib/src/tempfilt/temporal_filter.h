// Temporal filter over 2n + 1 frames (three-plane YCbCr, 8- or 16-bit). Every frame is
// split into a Gaussian low-pass (sigma 5) and a high-pass image; the centre frame's
// high-pass sample becomes a weighted mean of its own value (weight strength x full scale)
// and of the `keep` best-matching high-pass samples of the neighbours, taken at offsets of
// up to 2 around one motion vector per neighbour (found within 4 samples). A candidate's
// error is its Y difference plus the rounded mean of its Cb and Cr differences, less the
// local activity of the centre's high-pass (x 48 / 64), smoothed by a Gaussian of sigma 3;
// its weight falls with the error as exp(-(e / (sigma / 2))^2) (8-bit) or a 13-level linear
// table of the same shape over e / sigma (16-bit). The centre's low-pass is then added back.
//
// Frames are w x h with an 8-sample border around the W x H interior (W = w - 16,
// H = h - 16); the border must hold valid samples (edge replication, say): candidates
// reach 6 samples into it. All frames share the centre's size (not checked).
//
// The call is destructive: once it has passed its checks and the trivial-sigma copy,
// every frame (the centre included) holds its high-pass image on return, and out's
// 8-sample border holds the centre's high-pass samples (its interior the result). Callers
// that need their frames pass copies.
//
// Results: 1 when the call ran (filtered, or out a copy of the centre when sigma is below
// 0.50001, 16-bit 64.00128); 0, out a copy of the centre and the frames untouched, when
// W or H is below 2, keep is outside 1..12, n above 4, or sigma or strength is not a
// finite number (strength also when negative); 0 with out untouched for a negative n. Pixels whose kept weights and own weight are all 0 keep the centre's
// own sample. With showWeights the Cr plane of out's interior holds the weight map
// 0.2 x (own + sum of weights), rounded and saturated. Work images: MemoryException.
#pragma once

#include "imgbuf/img_buf_p3.h"

int sr_filt_NFrameYCbCr(ImgBufP3<unsigned char>* frames, int n, ImgBufP3<unsigned char>& out, float sigma,
                        float strength, int keep, int showWeights);
int sr_filt_NFrameYCbCr_16s(ImgBufP3<short>* frames, int n, ImgBufP3<short>& out, float sigma, float strength,
                            int keep, int showWeights);

// The 16-bit weight of an error e for sigma: the 13-level linear table (levels
// trunc(min(32767, f sigma)) for f = 0, 0.15, 0.25, 0.5, 1, 1.25, 1.5, 1.75, 2, 2.25, 3, 5
// and 32767; values 32767 ... 0), 0 for the never-written error 32767.
short temporalWeight16(short e, float sigma);
