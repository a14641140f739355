// The noise estimate of a host image: the luma noise of a central crop of at most
// 2048 x 2048 pixels, measured once before processing and handed back as six floats
// that the noise reduction later starts from.
#pragma once

#include <cstddef>

// {mean luma level, luma noise 1.4 sigma, 0, mean luma level, 0.35 x luma noise, 0}.
struct Hu3NoiseEstimate {
  float meanLevel;
  float lumaNoise;
  float reserved0;
  float meanLevelAgain;
  float chromaNoise;
  float reserved1;
};
static_assert(sizeof(Hu3NoiseEstimate) == 24);

// The measured region of one image side: at most 2048 long, centred on an even start
// for long sides, else the side rounded down to a multiple of 4 from 0.
struct NoiseCropSide {
  int start;
  int length;
};
NoiseCropSide noiseCropSide(int length);

struct NoiseCrop {
  int x, y, width, height;
};
NoiseCrop noiseCrop(int width, int height);

// Result of estimateHu3Noise besides 1 (estimate written).
inline constexpr int kNoiseEstimateRefused = -2;

// Fills out[0..5] and returns 1, or returns -2 (out untouched) for a null buffer, a
// non-positive size, a row stride psRowsUsable refuses or a pixel type without three
// colour channels (types 1, 3, 5 and 6 are measured). A crop below 8 pixels either way
// is widened to the whole image; an image that small gets its mean level and noise 0.
// Throws 102 when a work plane cannot be had.
int estimateHu3Noise(const void* pixels, int type, int rowBytes, int width, int height, float* out);
