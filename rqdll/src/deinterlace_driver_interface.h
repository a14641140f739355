// The deinterlacing driver exports of the masking library: the middle one of five
// interlaced frames (frames[0..4] in time order) deinterlaced without state between calls.
// centreEven non-zero: the middle frame's even field is completed (its odd rows rebuilt),
// else its odd field (rows 2, 4, ... rebuilt); topFieldFirst non-zero: each frame's even
// field is the earlier one. Results: 1 done; 0 for arguments the driver cannot use
// (nothing written), and 0 when memory runs out (nothing crosses the interface as an
// exception).
#pragma once

#include "zvutils/export.h"

// Packed 8-bit RGB frames (rows 3 x width bytes); frames[2] is rewritten. mode 0 leaves
// RGB, 1 Y, Cb, Cr with the weight display in Cr, other values Y, Cb, Cr. Note the sigmas'
// order: the missing lines' sigma first.
ZV_EXPORT int deinterlaceFramesRGB(unsigned char* const* frames, int width, int height, int centreEven,
                                   int topFieldFirst, int mode, float missingSigma, float currentSigma,
                                   int listSize) noexcept;
// The same through the three-plane core: errorSigmas (two values, directional then motion;
// may be null) smooth the rank errors; showWeights non-zero leaves Y, Cb, Cr with the
// weight map in Cr, else RGB.
ZV_EXPORT int deinterlaceCoreFramesRGB(unsigned char* const* frames, int width, int height, int centreEven,
                                       int topFieldFirst, float sigma, float ownWeight, float chromaWeight,
                                       int listSize, float balance, const float* errorSigmas,
                                       int showWeights) noexcept;
// The block (x, y, bw, bh) of five ARGB frames (row steps in bytes; alpha never read)
// deinterlaced into the same block of the output frame (alpha never written); `ignored`
// is not read. y must be even and the block's corner inside the frame, bw and bh at least 2.
ZV_EXPORT int deinterlaceFramesARGBBlock(const unsigned char* const* frames, const int* steps, int ignored,
                                         unsigned char* output, int outputStep, int width, int height, int x, int y,
                                         int bw, int bh, int centreEven, int topFieldFirst, float sigma,
                                         float ownWeight, int listSize, float balance, int showWeights) noexcept;
