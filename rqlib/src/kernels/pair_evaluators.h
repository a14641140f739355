// Pair evaluators of the motion-compensated frame algorithms: a candidate block made of
// two displaced source blocks (their rounded mean) and its error plane against the centre
// block; per-pixel insertion of a candidate into entries sorted by error; and clamps of a
// block into the range of two adjacent reference pixels. 8-bit three-plane frames (plane 0
// luma decides), caller-owned block-sized planes; block positions are the caller's to
// keep inside the frames (checked by debug assertions only).
#pragma once

#include "imgbuf/img_buf_p3.h"

using VideoFrame = ImgBufP3<unsigned char>;
using BytePlane = ImgBuf<unsigned char, 1>;

// A displacement in whole pixels.
struct Shift {
  int dx = 0;
  int dy = 0;
};

// error = min(255, |A'0 - M0| + |B'0 - M0|); candidate plane i = mean(A'i, B'i), with A',
// B' the blocks of A and B at (x, y) + their shifts and the block size the error's; one
// pass over the rows (error and candidate must be none of the inputs).
void evalSymPair(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, int x, int y, Shift da, Shift db,
                 BytePlane& error, VideoFrame& candidate);

// second = mean(|A'0 - M0|, |B'0 - M0|) of the matching planes, error = |Q'0 - P'0|,
// candidate plane i = mean(P'i, Q'i). Matching planes: separate luma planes shifted with
// P and Q; P and Q themselves; or separate planes with shifts of their own.
void evalSymPairSplit(const VideoFrame& p, const VideoFrame& q, const BytePlane& m, const BytePlane& a,
                      const BytePlane& b, int x, int y, Shift dp, Shift dq, BytePlane& error, BytePlane& second,
                      VideoFrame& candidate);
void evalSymPairSplit(const VideoFrame& p, const VideoFrame& q, const VideoFrame& m, int x, int y, Shift dp, Shift dq,
                      BytePlane& error, BytePlane& second, VideoFrame& candidate);
void evalSymPairSplit(const VideoFrame& p, const VideoFrame& q, const VideoFrame& m, const BytePlane& a,
                      const BytePlane& b, int x, int y, Shift dp, Shift dq, Shift da, Shift db, BytePlane& error,
                      BytePlane& second, VideoFrame& candidate);

// error = min(255, |B'0 - M0| + |A'0 - M0|) (temp holds the first term), then rows
// 0..h-2 replaced top to bottom by the mean of themselves and the next row (the last row
// keeps its value). Returns 0.
int evalSymPairError(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, int x, int y, Shift da, Shift db,
                     BytePlane& error, BytePlane& temp);

// error = mean(min(255, error + max(0, mean(|A'0 - M0|, |B'0 - M0|) - bias)), |B'0 - A'0|):
// the incoming error accumulates. Candidate as evalSymPair (its planes 0, 1 are scratch
// first).
void evalSymPairBias(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, int x, int y, Shift da, Shift db,
                     BytePlane& error, const BytePlane& bias, VideoFrame& candidate);

// The steps of evalSymPairError (m, a, b at da, db), then error = max(0, error - floor),
// then evalSymPairBias (n, c, d at dc, dd, with bias) into it, in one pass over the rows:
// the same error and candidate. floor and bias are read from their origin over the
// error's size; error and candidate must be none of the inputs.
void evalSymPairErrorBias(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, Shift da, Shift db,
                          const BytePlane& floor, const VideoFrame& n, const VideoFrame& c, const VideoFrame& d,
                          Shift dc, Shift dd, const BytePlane& bias, int x, int y, BytePlane& error,
                          VideoFrame& candidate);

// Inserts (error, candidate) per pixel into n entries kept in ascending order of error:
// worse entries move down one place, the last drops out; an equal error goes behind.
// All planes are the error's size; std::invalid_argument for n above 12.
void insertByError(const BytePlane& error, const VideoFrame& candidate, BytePlane* errors, VideoFrame* candidates,
                   int n, BytePlane& mask);
void insertByError(const ImgBuf<short, 1>& error, const ImgBufP3<short>& candidate, ImgBuf<short, 1>* errors,
                   ImgBufP3<short>* candidates, int n, BytePlane& mask);

// For the width x height region at (x, y): the reference pixels r1 = R(p) and r2 =
// R(p + (1, 0)) (V: (0, 1)); lo has the smaller luma (r1 on ties), hi the other. A target
// pixel whose luma lies below lo's takes all three samples of lo, above hi's those of hi.
void clampToPairH(const VideoFrame& reference, VideoFrame& target, int x, int y, int width, int height);
void clampToPairV(const VideoFrame& reference, VideoFrame& target, int x, int y, int width, int height);
