// Whole-plane filters of the engine base on float images: separable Gaussian smoothing
// in place, a five-tap filter across a stack of images, and the morphological toggle
// that moves every pixel to the nearer of its local maximum and minimum.
// Each works on the image's region (data, roiWidth x roiHeight, step).
#pragma once

#include "zvutils/img.h"

// Separable Gaussian smoothing in place. Vertical taps 2 trunc(trunc(4 sigmaY)/2) + 3,
// horizontal taps trunc(4 sigmaX) | 1, both clamped to 5..17; a sigma counts when it is
// above 0.4 (compared in single or double precision as the installed base revision
// says). The top and bottom l rows are filtered only horizontally, the left and right
// l' columns only vertically. Returns max(l, l') (half the tap counts, 0 for a skipped
// direction). A direction whose plane is no longer than its kernel is copied unfiltered.
// Throws ERR_IMAGE_ALLOC (102) when the work plane cannot be had.
int gaussSmooth(IMG<float, 1>& image, float sigmaX, float sigmaY);
inline int gaussBlur(IMG<float, 1>& image, float sigmaX, float sigmaY) {
  return gaussSmooth(image, sigmaX, sigmaY);
}

// Five-tap filter across a stack of equally sized images, in place: for 2 <= i <= count-3
// image i becomes w0 in[i-2] + w1 in[i-1] + w2 in[i] + w3 in[i+1] + w4 in[i+2] (in[] the
// values before the call); the first two and last two images stay. Returns 0.
// Throws 102 when a work image cannot be had, std::invalid_argument for a missing image
// or one of another size.
int filterStack5(IMG<float, 1>* const images[], int count, const float weights[5]);
int filterStack5(IMG<float, 3>* const images[], int count, const float weights[5]);
int filterStack5(GIMG<float>* const images[], int count, const float weights[5]);
int filterStack5(IMG3<float>* const images[], int count, const float weights[5]);
template <class Image>
inline int seqFilter5(Image* const images[], int count, const float weights[5]) {
  return filterStack5(images, count, weights);
}

// Toggle contrast: U = radius-fold 3x3 dilation, L = radius-fold 3x3 erosion (each pass on
// the interior, then the one-pixel frame replicated from its inner neighbours); every
// pixel p becomes L where U - p > p - L, else U (ties go to the maximum). The radius is
// clamped to 32; radius <= 0 and images smaller than 3 x 3 are left unchanged. Returns 1.
// Throws 102 when a work image cannot be had.
int toggleContrast(IMG<float, 1>& image, int radius);
inline int toggleFilter(IMG<float, 1>& image, int radius) { return toggleContrast(image, radius); }
inline int toggleSharpen(IMG<float, 1>& image, int radius) { return toggleContrast(image, radius); }
