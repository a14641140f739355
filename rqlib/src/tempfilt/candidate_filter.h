// Multi-frame candidate filter: one 8-bit YCbCr frame of 2n + 1 (n <= 4, the centre at
// index n) made anew at its own size. Inside margins of n * range + 8 samples every pixel
// becomes an error-weighted blend of the centre's own value and its best spatial
// candidates (16 symmetric pairs of centre samples around the pixel) and best temporal
// candidates (pairs from frames n - k and n + k along the global motion, offsets graded by
// frame distance and motion). Chroma enters the candidate errors when the chroma share is
// above 8 / 64 and always follows in the blend. The same-size relative of the 2x cores.
#pragma once

#include "imgbuf/img_buf_p3.h"

// The settings after the frames, n and the output.
struct CandidateFilterSettings {
  float sigma = 0.0f;      // width of the error-to-weight table; below 0.50001 the output is a copy
  float amount = 1.0f;     // luma unsharp amount of every frame (above 1.05 sharpens)
  float ownWeight = 0.0f;  // the centre's own weight as a fraction of 255 (floored at 1e-6)
  float chroma = 0.0f;     // chroma share of the errors: cw = low byte of trunc(64 chroma)
  int keep[2] = {1, 1};    // spatial and temporal entries per pixel (each >= 1, together <= 12)
  float balance = 0.5f;    // 0 spatial only .. 1 temporal only
  // The blurred form's Gaussian widths for the spatial [0] and temporal [1] ranking errors
  // (0.8 or less leaves them unsmoothed).
  float errSigma[2] = {0.0f, 0.0f};
  int range[2] = {4, 4};  // motion search range rx, ry (>= 0)
  int showWeights = 0;    // the blend's weight map into the Cr plane of the inner region
};

// Both keeps in range, both search ranges >= 0 and every float setting finite: settings the
// filter can use. Callers that must not write on a refusal check this first.
bool candidateFilterSettingsUsable(const CandidateFilterSettings& s);

// The temporal offsets of frame distance k (1..4) for the motion vector (vx, vy): the same
// set serves both axes. -3..3 at k = 1, -2..2 at k = 2; at k = 3 -2..2 for no motion and
// -1..1 otherwise; at k = 4 -1..1 for no or small motion (both components at most 1 as
// signed numbers, so every negative component counts as small) and none otherwise.
// Returns the count written to offsets.
int candidateFilterOffsets(int k, int vx, int vy, int (&offsets)[7]);

// Results: 1 filtered (or a copy of the centre when sigma < 0.50001, frames untouched);
// 0, the output a copy of the unsharpened centre and the frames untouched, when the inner
// region is below 2 x 2, a keep is out of range, n is above 4, a frame differs from the
// centre's size, a range is negative, or a float setting is not a finite number; 0 with
// the output untouched for no frames or a negative n.
// Filtering leaves the frames' luma sharpened (when amount > 1.05). Outside the inner
// region the output holds the (sharpened) centre. Work images: MemoryException.
int candidateFilterP3Blur(ImgBufP3<unsigned char>* frames, int n, ImgBufP3<unsigned char>& out,
                          const CandidateFilterSettings& s);
// The same with the ranking errors smoothed by the 5 x 5 mean (errSigma unused).
int candidateFilterP3(ImgBufP3<unsigned char>* frames, int n, ImgBufP3<unsigned char>& out,
                      const CandidateFilterSettings& s);
