// Single-frame 2x in place: the top-left quarter of a packed RGB frame (hw = width / 2
// by hh = height / 2 pixels, the frame's own row step) is enlarged by the single-frame 2x
// upscaler into the whole frame, optionally sharpened by the edge enhancer, and left as
// RGB (or, on request and without sharpening, as the upscaler's Y, Cb, Cr / Y, U, V).
#pragma once

namespace drivers {

// The parameters after the frame. sigmas, ownWeights: four values, one a phase, and
// clampTwice as the single-frame upscaler takes them. Sharpening runs when amount > 1.01
// (in double precision) with sharpenSigma for both directions and edgeGain; the frame is
// then RGB whatever showWeights says. Without sharpening showWeights != 0 leaves the
// frame in the upscaler's colour planes.
struct Upscale2xSettings {
  const float* sigmas = nullptr;
  const float* ownWeights = nullptr;
  float amount = 1.0f;
  float sharpenSigma = 0.0f;
  float edgeGain = 0.0f;
  int clampTwice = 0;
  int showWeights = 0;
};

// A frame of width x height packed 8-bit RGB (row step 3 x width bytes). With an odd
// width or height the last column or row repeats the one before it (the enlargement is
// 2hw x 2hh). A frame without a quarter (hw or hh 0) is left as it is. 1 when done; 0,
// the frame untouched, for a null frame or parameter array, a negative size, a frame
// whose row step does not fit an int, or a parameter that is not a finite number.
// A failed allocation throws MemoryException: before the frame is written, or (for the
// sharpener's planes) with the frame holding the enlargement's colour planes.
int upscale2xInPlaceRGB(unsigned char* frame, int width, int height, const Upscale2xSettings& s);
// The same on packed signed 16-bit RGB of 0..32767 (row step 3 x width samples) through
// Y, U, V planes; results held to 0..32767.
int upscale2xInPlaceRGB16(short* frame, int width, int height, const Upscale2xSettings& s);

}  // namespace drivers
