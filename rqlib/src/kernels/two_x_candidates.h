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
