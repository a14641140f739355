// Candidate evaluators of the 2x super-resolution: each proposes the samples of one
// output phase as the rounded mean of a pair (two samples of one source along a
// direction, or one sample of each of two frames) with an error against the reference R
// (the first estimate) at X: mean(mean(|R X - P1|, |R X - P2|), |P1 - P2|), scaled by
// w / 64 only when w > 64, cross-median filtered (err2 keeps that) and then smoothed by a
// 5 x 5 box mean of the interior (a Gaussian of sigma in the Blur forms, only when sigma
// as a double exceeds 0.8). The block is err's size; planes are caller-owned, positions
// the caller's to keep inside the images (debug assertions only). Work and err2 planes of
// err's size are never re-allocated.
#pragma once

#include "imgbuf/img_buf_p3.h"

void evalDirCandidate2x(const ImgBuf<unsigned char, 1>& r, const ImgBuf<unsigned char, 1>& s, unsigned char w, int cx,
                        int cy, int x1, int y1, int x2, int y2, ImgBuf<unsigned char, 1>& err,
                        ImgBuf<unsigned char, 1>& value, ImgBuf<unsigned char, 1>& err2,
                        ImgBuf<unsigned char, 1>& work);
void evalDirCandidate2x(const ImgBuf<short, 1>& r, const ImgBuf<short, 1>& s, short w, int cx, int cy, int x1, int y1,
                        int x2, int y2, ImgBuf<short, 1>& err, ImgBuf<short, 1>& value, ImgBuf<short, 1>& err2,
                        ImgBuf<short, 1>& work);
void evalTempCandidate2x(const ImgBuf<unsigned char, 1>& r, const ImgBuf<unsigned char, 1>& s1,
                         const ImgBuf<unsigned char, 1>& s2, unsigned char w, int cx, int cy, int x1, int y1, int x2,
                         int y2, ImgBuf<unsigned char, 1>& err, ImgBuf<unsigned char, 1>& value,
                         ImgBuf<unsigned char, 1>& err2, ImgBuf<unsigned char, 1>& work);
void evalTempCandidate2x(const ImgBuf<short, 1>& r, const ImgBuf<short, 1>& s1, const ImgBuf<short, 1>& s2, short w,
                         int cx, int cy, int x1, int y1, int x2, int y2, ImgBuf<short, 1>& err,
                         ImgBuf<short, 1>& value, ImgBuf<short, 1>& err2, ImgBuf<short, 1>& work);

// Three planes (luma decides): a chroma term mean over planes 1 and 2 of
// mean(|Rk X - Sk P1|, |Rk X - Sk P2|), scaled by cw / 64, enters err before the
// weight when cw > 8; every plane of value is its pair's rounded mean.
void evalDirCandidate2x(const ImgBufP3<unsigned char>& r, const ImgBufP3<unsigned char>& s, unsigned char cw,
                        unsigned char w, int cx, int cy, int x1, int y1, int x2, int y2,
                        ImgBuf<unsigned char, 1>& err, ImgBufP3<unsigned char>& value,
                        ImgBuf<unsigned char, 1>& err2, ImgBuf<unsigned char, 1>& work);
void evalDirCandidate2xBlur(const ImgBufP3<unsigned char>& r, const ImgBufP3<unsigned char>& s, float sigma,
                            unsigned char cw, unsigned char w, int cx, int cy, int x1, int y1, int x2, int y2,
                            ImgBuf<unsigned char, 1>& err, ImgBufP3<unsigned char>& value,
                            ImgBuf<unsigned char, 1>& err2, ImgBuf<unsigned char, 1>& work);
void evalTempCandidate2x(const ImgBufP3<unsigned char>& r, const ImgBufP3<unsigned char>& s1,
                         const ImgBufP3<unsigned char>& s2, unsigned char cw, unsigned char w, int cx, int cy, int x1,
                         int y1, int x2, int y2, ImgBuf<unsigned char, 1>& err, ImgBufP3<unsigned char>& value,
                         ImgBuf<unsigned char, 1>& err2, ImgBuf<unsigned char, 1>& work);
void evalTempCandidate2xBlur(const ImgBufP3<unsigned char>& r, const ImgBufP3<unsigned char>& s1,
                             const ImgBufP3<unsigned char>& s2, float sigma, unsigned char cw, unsigned char w, int cx,
                             int cy, int x1, int y1, int x2, int y2, ImgBuf<unsigned char, 1>& err,
                             ImgBufP3<unsigned char>& value, ImgBuf<unsigned char, 1>& err2,
                             ImgBuf<unsigned char, 1>& work);

// Forms without a caller in the frame engine (all three-plane 8-bit; the block is
// *block where one is passed, else err's size).
// No reference: err = |S0 P1 - S0 P2| plus the chroma pair term (cw > 8), x w / 64 for
// any w but 64, the cross median (err2 keeps it), then the Gaussian only when sigma
// exceeds 0.8 in single precision (a float 0.8 does not smooth here).
void evalPairCandidate2xBlur(const ImgBufP3<unsigned char>& s, const ImgSize* block, float sigma, unsigned char cw,
                             unsigned char w, int x1, int y1, int x2, int y2, ImgBuf<unsigned char, 1>& err,
                             ImgBuf<unsigned char, 1>& err2, ImgBufP3<unsigned char>& value,
                             ImgBuf<unsigned char, 1>& work);
// err = the largest of |S1 P1 - S2 P2| and the consistency term mean(|F Q1 - G Q2|,
// |F Q3 - H Q4|) (luma planes) at the sample and one row below; then chroma, weight above
// 64, median (err2) and Gaussian. Value: the pair's mean.
void evalTempCandidate2xMax(const ImgBufP3<unsigned char>& f, const ImgSize* block, float sigma, unsigned char cw,
                            unsigned char w, const ImgBufP3<unsigned char>& s1, int x1, int y1,
                            const ImgBufP3<unsigned char>& s2, int x2, int y2, int q1x, int q1y,
                            const ImgBufP3<unsigned char>& g, int q2x, int q2y, int q3x, int q3y,
                            const ImgBufP3<unsigned char>& h, int q4x, int q4y, ImgBuf<unsigned char, 1>& err,
                            ImgBuf<unsigned char, 1>& err2, ImgBufP3<unsigned char>& value,
                            ImgBuf<unsigned char, 1>& work);
// err = |R X - S P1| + |R X - S P2| (saturated sums, chroma alike), weight above 64,
// Gaussian (err2 as scratch), no median; err2 = |S P1 - S P2| of luma; both + off; the
// values are the pair's means taken from V.
void evalDirCandidate2xSum(const ImgBufP3<unsigned char>& r, const ImgBufP3<unsigned char>& s,
                           const ImgBufP3<unsigned char>& v, float sigma, unsigned char cw, unsigned char w,
                           unsigned char off, int cx, int cy, int x1, int y1, int x2, int y2,
                           ImgBuf<unsigned char, 1>& err, ImgBufP3<unsigned char>& value,
                           ImgBuf<unsigned char, 1>& err2);
// The temporal sum form: S1 at P1, S2 at P2, values from V1 at P1 and V2 at P2, no offset.
void evalTempCandidate2xSum(const ImgBufP3<unsigned char>& r, const ImgBufP3<unsigned char>& s1,
                            const ImgBufP3<unsigned char>& s2, const ImgBufP3<unsigned char>& v1,
                            const ImgBufP3<unsigned char>& v2, float sigma, unsigned char cw, unsigned char w, int cx,
                            int cy, int x1, int y1, int x2, int y2, ImgBuf<unsigned char, 1>& err,
                            ImgBufP3<unsigned char>& value, ImgBuf<unsigned char, 1>& err2);
// Reference distances only (no pair term): err = mean(|R X - S2 P2|, |R X - S1 P1|) plus
// chroma, cross median, Gaussian, and the weight (above 64) last. No second error.
void evalTempCandidate2xCentre(const ImgBufP3<unsigned char>& r, const ImgSize* block, float sigma, unsigned char cw,
                               unsigned char w, int cx, int cy, const ImgBufP3<unsigned char>& s1, int x1, int y1,
                               const ImgBufP3<unsigned char>& s2, int x2, int y2, ImgBuf<unsigned char, 1>& err,
                               ImgBufP3<unsigned char>& value, ImgBuf<unsigned char, 1>& work);
