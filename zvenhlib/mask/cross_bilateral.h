// Cross (joint) bilateral filter of 8-bit planes, in this system the alpha after the
// matting solve: each inner pixel becomes the weighted mean of its (2r + 1)^2 window, the
// weights falling with the summed colour difference of the guide planes (range table of
// sigmaRange) and with the distance (spatial Gaussian of sigmaSpace); the pixel itself
// enters with centreWeight of a full neighbour. The r-pixel border is never written.
// Sums are added in a fixed offset order, so the result does not depend on the threads.
#pragma once

// 1 filtered; 0 refused (radius outside 1..3, an inner region of one pixel or less in
// either direction, no or more than 4 planes or guides, a missing plane, a non-finite or
// non-positive sigma), nothing written then. Work images are guarded: 102/112/113 when
// one cannot be had, 103 for a damaged guard row; the planes are unchanged then.
int CBLFRGB(int width, int height, unsigned char* const alphaPlanes[], int alphaStep, int alphaChannels,
            const unsigned char* const guidePlanes[], int guideStep, int guideChannels, int radius, float sigmaRange,
            float sigmaSpace, float centreWeight);
