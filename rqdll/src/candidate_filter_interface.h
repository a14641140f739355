// The frame-sequence exports of the multi-frame candidate filter in the masking library:
// 2n + 1 caller frames (the centre at index n) of which the centre is filtered with the
// help of its neighbours (motion search range 4). Results: 1 done; 0 for arguments the
// drivers cannot use (nothing written), and 0 when memory runs out (nothing crosses the
// interface as an exception; the centre or output is written only after the filter ran).
//
// The filter's settings in their order: sigma (width of the error-to-weight table; below
// 0.50001 the centre is only converted there and back), amount (luma unsharp amount of
// the frames), ownWeight (the centre's weight as a fraction of 255), chroma (chroma share
// of the candidate errors), keep (two ints: spatial and temporal candidates kept per
// pixel, each >= 1, together <= 12), balance (0 spatial .. 1 temporal), errSigma (two
// floats: Gaussian widths of the spatial and temporal ranking errors; whole-frame form
// only), showWeights (non-zero: Y, Cb, Cr in the R, G, B places, the weight map in Cr).
#pragma once

#include "zvutils/export.h"

// Packed 8-bit RGB frames (row step 3 x width bytes), n 0..4; the centre frame is
// rewritten in place.
ZV_EXPORT int filterFramesRGB(unsigned char** frames, int n, int width, int height, float sigma, float amount,
                              float ownWeight, float chroma, const int* keep, float balance, const float* errSigma,
                              int showWeights) noexcept;
// The block (x, y, bw, bh) of count (3, 5, 7, 9) ARGB frames (row steps in steps[], bytes)
// filtered into the same block of `output`, clipped to the frame, alpha bytes untouched.
// type 0: 8-bit ARGB; 1 and 2: 1 with nothing read or written; others 0. The block must
// start inside the frame.
ZV_EXPORT int filterFramesARGBBlock(int type, unsigned char** frames, const int* steps, int width, int height,
                                    int count, int x, int y, int bw, int bh, unsigned char* output, int outputStep,
                                    float sigma, float amount, float ownWeight, float chroma, const int* keep,
                                    float balance, int showWeights) noexcept;
// Packed signed 16-bit RGB frames of 0..32767 (row step 3 x width samples), n 0..3. There
// is no 16-bit filter: the centre is written back through its Y, U, V images (as Y, U, V
// with showWeights). The seven settings in the 8-bit form's places are not used.
ZV_EXPORT int filterFramesRGB16(short** frames, int n, int width, int height, float unused1, float unused2,
                                float unused3, float unused4, const int* unused5, float unused6,
                                const float* unused7, int showWeights) noexcept;
