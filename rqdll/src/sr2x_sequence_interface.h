// The seven-frame 2x driver exports of the masking library: the centre of seven caller
// frames (index 3) doubled by a multi-frame 2x algorithm into a frame of twice the width
// and height. Results: 1 run; 0 for arguments the driver cannot use (nothing written), and
// 0 when memory runs out (nothing crosses the interface as an exception).
#pragma once

#include "zvutils/export.h"

// Packed 8-bit RGB frames (row step 3 x width) into packed RGB of 2 width x 2 height;
// centre must be 3. The seven-frame algorithm's settings: sigma[4], ownWeight[4],
// candidates kept (1..8), weight display (the output then holds Y, Cb, Cr).
ZV_EXPORT int sr2xFramesRGB(const unsigned char* const* frames, int centre, int width, int height,
                            unsigned char* output, const float* sigma, const float* ownWeight, int listSize,
                            int showWeights) noexcept;
// The same through the three-plane core with blurred ranking (its settings in order).
ZV_EXPORT int sr2xBlurFramesRGB(const unsigned char* const* frames, int centre, int width, int height,
                                unsigned char* output, const float* sigma, float amount, const float* ownWeight,
                                const float* chromaWeight, const int* listSizes, const float* balance,
                                const float* spatialSigma, const float* temporalSigma, int showWeights) noexcept;
// One block (x, y, bw x bh, clipped to the frame) of seven four-byte ARGB frames (steps:
// their row steps) through the three-plane core into its pixels of the double-size ARGB
// output; count must be 7; alpha is never written.
ZV_EXPORT int sr2xFramesARGBBlock(const unsigned char* const* frames, const int* steps, int width, int height,
                                  int count, int x, int y, int bw, int bh, unsigned char* output, int outputStep,
                                  const float* sigma, float amount, const float* ownWeight,
                                  const float* chromaWeight, const int* listSizes, const float* balance,
                                  int showWeights) noexcept;
// The same block through the luma core with chroma by sample means and sharpening by
// amount; only the centre frame is required (a missing one sets balance to zeros).
ZV_EXPORT int sr2xLumaFramesARGBBlock(const unsigned char* const* frames, const int* steps, int width, int height,
                                      int count, int x, int y, int bw, int bh, unsigned char* output,
                                      int outputStep, const float* sigma, float amount, const float* ownWeight,
                                      const int* keep, float* balance, int showWeights) noexcept;
