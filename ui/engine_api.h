// The C interface of an engine library as the user-interface programs bind it at run
// time: the profile pair of the colour-managed display conversion and the signatures
// of the exports resolved by name.
#pragma once

#include "zvutils/display_conversion.h"  // IccProfilePair
#include "zvutils/host_formats.h"

extern "C" {
// Host pixels to 32-bit display rows (B, G, R, 255), resampled by scale.
typedef int (*PSImage2QImageFn)(const PSImage* img, unsigned char* dst, int dstRowBytes, int dstWidth,
                                int dstHeight, float scale);
// The same, colour-managed from the document profile to the monitor profile.
typedef int (*PSImageICC2QImageFn)(const IccProfilePair* icc, const PSImage* img, unsigned char* dst,
                                   int dstRowBytes, int dstWidth, int dstHeight, float scale);
// Adjustment run: job, mode, seventeen floats, noise estimate, restore, JPEG strength,
// use-Hushel flag. 1 done, 0 cancelled, negative on failure.
typedef int (*ZvBrivoRgb4Fn)(PSJob* job, int mode, float adaptiveExposure, float exposureRegion,
                             float contrast, float brightness, float highlight, float shadow,
                             float detailThreshold, float detailRadius, float inverseDetailBoost,
                             float detailStrength, float sharpen, float adaptiveSaturation,
                             float saturationRegion, float saturation, float inverseSaturationBoost,
                             float hue, float noiseStrength, const float* noiseEstimate,
                             float restore, float jpegStrength, int useHushel);
// Noise estimate of an image: 1 with out[0..5] written.
typedef int (*ZvHushelEstNoiseFn)(const void* pixels, int type, int rowBytes, int width, int height,
                                  float* out);
}

// Export names every program resolves.
inline constexpr const char* kDisplayConversionExport = "PSImageICC2QImage";
