// Candidate evaluators of the deinterlacer: each fills a block-sized value plane (one or
// three planes) with one proposal for the missing lines of a field, an error plane by
// which a candidate set sorts it and a second error plane the set keeps beside it.
// Directional candidates average two field samples along a direction; motion candidates
// copy a neighbouring field at a displaced position. Weights are in 64ths (64 = 1.0).
// Planes are caller-owned; block positions must leave a whole block inside each image
// (checked by debug assertions only: these run per block in the hot path). err has
// exactly the block size; with planes of the block size nothing allocates.
#pragma once

#include "imgbuf/img_buf_p3.h"

using VideoField = ImgBufP3<unsigned char>;

// The rows of a three-plane evaluator's block wanted after its error smoothing: err, err2
// and value are written from row `first` on, `count` rows (all to the block's end when
// negative). The rows above and below are evaluated only as far as the smoothing reads
// them; err2's row pairs read the fields below the block.
struct KeptRows {
  int first = 0;
  int count = -1;
  ImgSize size(const ImgSize& block) const {
    return ImgSize(block.width, count < 0 ? block.height - first : count);
  }
};

// err2 = |G - curBlur P1|, err = |G - curBlur P2|, err2 = mean of the two, err's interior
// = its 3 x 3 mean; then err += |cur P1 - cur P2| (kept in err2); both x w / 64 unless
// w is 64, both + off; value = mean(cur P1, cur P2). G = guide at (gx, gy).
void evalDirCandidate(const ImgBuf<unsigned char, 1>& cur, const ImgBuf<unsigned char, 1>& curBlur,
                      const ImgBuf<unsigned char, 1>& guide, const ImgSize* block, unsigned char w, unsigned char off,
                      int gx, int gy, int x1, int y1, int x2, int y2, ImgBuf<unsigned char, 1>& err,
                      ImgBuf<unsigned char, 1>& err2, ImgBuf<unsigned char, 1>& value);
void evalDirCandidate(const ImgBuf<short, 1>& cur, const ImgBuf<short, 1>& curBlur, const ImgBuf<short, 1>& guide,
                      const ImgSize* block, short w, short off, int gx, int gy, int x1, int y1, int x2, int y2,
                      ImgBuf<short, 1>& err, ImgBuf<short, 1>& err2, ImgBuf<short, 1>& value);
// Three planes: the guide term is smoothed by a Gaussian of sigma (only when sigma, as a
// double, exceeds 0.8) instead of the box mean, and a chroma term (cw > 8, scaled by
// cw / 64) enters err2 only.
void evalDirCandidate(const VideoField& cur, const ImgBuf<unsigned char, 1>& curBlur,
                      const ImgBuf<unsigned char, 1>& guide, const ImgSize* block, float sigma, unsigned char cw,
                      unsigned char w, unsigned char off, int gx, int gy, int x1, int y1, int x2, int y2,
                      ImgBuf<unsigned char, 1>& err, ImgBuf<unsigned char, 1>& err2, VideoField& value,
                      ImgBuf<unsigned char, 1>& work, const KeptRows& kept = KeptRows{});
// The same with fixed separable Gaussians instead (a 3-tap column pass over rows 1..h-2,
// then a 5-tap row pass over columns 2..w-3 of those rows); the float is not read.
void evalDirCandidateSep(const VideoField& cur, const ImgBuf<unsigned char, 1>& curBlur,
                         const ImgBuf<unsigned char, 1>& guide, const ImgSize* block, float unused, unsigned char cw,
                         unsigned char w, unsigned char off, int gx, int gy, int x1, int y1, int x2, int y2,
                         ImgBuf<unsigned char, 1>& err, ImgBuf<unsigned char, 1>& err2, VideoField& value,
                         ImgBuf<unsigned char, 1>& work);

// Motion candidate at block position X = (x, y): err = |guide X - A P1| plus
// |curBlur X - B P2|, interior 5 x 5 mean; err2 = the mean of two vertically adjacent
// |curBlur X - B P2| and |A P1 - D P3|; both x w / 64 unless w is 64; value = V P1.
// The unnamed images are not read (callers pass the unsmoothed fields).
void evalMotionCandidate(const ImgBuf<unsigned char, 1>& unusedCur, const ImgBuf<unsigned char, 1>& curBlur,
                         const ImgBuf<unsigned char, 1>& guide, int x, int y, const ImgSize* block, unsigned char w,
                         const ImgBuf<unsigned char, 1>& v, const ImgBuf<unsigned char, 1>& a, int x1, int y1,
                         const ImgBuf<unsigned char, 1>& unusedB, const ImgBuf<unsigned char, 1>& b, int x2, int y2,
                         const ImgBuf<unsigned char, 1>& unusedD, const ImgBuf<unsigned char, 1>& d, int x3, int y3,
                         ImgBuf<unsigned char, 1>& err, ImgBuf<unsigned char, 1>& err2,
                         ImgBuf<unsigned char, 1>& value, ImgBuf<unsigned char, 1>& work);
void evalMotionCandidate(const ImgBuf<short, 1>& unusedCur, const ImgBuf<short, 1>& curBlur,
                         const ImgBuf<short, 1>& guide, int x, int y, const ImgSize* block, short w,
                         const ImgBuf<short, 1>& v, const ImgBuf<short, 1>& a, int x1, int y1,
                         const ImgBuf<short, 1>& unusedB, const ImgBuf<short, 1>& b, int x2, int y2,
                         const ImgBuf<short, 1>& unusedD, const ImgBuf<short, 1>& d, int x3, int y3,
                         ImgBuf<short, 1>& err, ImgBuf<short, 1>& err2, ImgBuf<short, 1>& value,
                         ImgBuf<short, 1>& work);
// Three planes: Gaussian of sigma (above 0.8 as a double) instead of the box mean, a
// chroma term |cur X - Bc P2| of planes 1 and 2 (cw > 8) into err2, and the weight
// applied to both errors only when w > 64.
void evalMotionCandidate(const VideoField& cur, const ImgBuf<unsigned char, 1>& curBlur,
                         const ImgBuf<unsigned char, 1>& guide, int x, int y, const ImgSize* block, float sigma,
                         unsigned char cw, unsigned char w, const VideoField& v, const ImgBuf<unsigned char, 1>& a,
                         int x1, int y1, const VideoField& bc, const ImgBuf<unsigned char, 1>& b, int x2, int y2,
                         const VideoField& unusedD, const ImgBuf<unsigned char, 1>& d, int x3, int y3,
                         ImgBuf<unsigned char, 1>& err, ImgBuf<unsigned char, 1>& err2, VideoField& value,
                         ImgBuf<unsigned char, 1>& work, const KeptRows& kept = KeptRows{});
// The same with fixed separable Gaussians instead (a 5-tap column pass over rows 2..h-3,
// then a 9-tap row pass over columns 4..w-5 of those rows); the float is not read.
void evalMotionCandidateSep(const VideoField& cur, const ImgBuf<unsigned char, 1>& curBlur,
                            const ImgBuf<unsigned char, 1>& guide, int x, int y, const ImgSize* block, float unused,
                            unsigned char cw, unsigned char w, const VideoField& v, const ImgBuf<unsigned char, 1>& a,
                            int x1, int y1, const VideoField& bc, const ImgBuf<unsigned char, 1>& b, int x2, int y2,
                            const VideoField& unusedD, const ImgBuf<unsigned char, 1>& d, int x3, int y3,
                            ImgBuf<unsigned char, 1>& err, ImgBuf<unsigned char, 1>& err2, VideoField& value,
                            ImgBuf<unsigned char, 1>& work);

// Safety pass over out (its size is the block): where out's luma leaves
// [min(Y, Y below) - t, max(Y, Y below) + t] (Y = src plane 0 at (x, y) and the row
// below, bounds saturated) all three planes take fallback's samples at (x, y).
// lo, hi and mask are 8-bit scratch planes of the block size.
void fallbackOutsidePairRange(unsigned char t, const VideoField& src, const VideoField& fallback, int x, int y,
                              VideoField& out, ImgBuf<unsigned char, 1>& lo, ImgBuf<unsigned char, 1>& hi,
                              ImgBuf<unsigned char, 1>& mask);
