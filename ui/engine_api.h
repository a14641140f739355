// The C interface of an engine library as the user-interface programs bind it at run
// time: the pointer types of the exports resolved by name (the profile pair of the
// colour-managed display conversion comes with them).
#pragma once

#include "rqdll/src/brivo/zvibrivo40.h"

// Taken from the engine's declarations, so that a changed export fails the build here.
// Host pixels to 32-bit display rows (B, G, R, 255), resampled by scale.
using PSImage2QImageFn = decltype(&PSImage2QImage);
// The same, colour-managed from the document profile to the monitor profile.
using PSImageICC2QImageFn = decltype(&PSImageICC2QImage);
// Adjustment run: job, mode, seventeen floats, noise estimate, restore, JPEG strength,
// use-Hushel flag. 1 done, 0 cancelled, negative on failure.
using ZvBrivoRgb4Fn = decltype(&zvBrivoRgb4);
// The same for the part of the image a view shows, keeping its pre-pass in a handle; and
// the handle's release.
using ZvBrivoRgb4ViewFn = decltype(&zvBrivoRgb4View);
using ZvBrivoPrepassFreeFn = decltype(&zvBrivoPrepassFree);
// Noise estimate of an image: 1 with out[0..5] written.
using ZvHushelEstNoiseFn = decltype(&zvHushelEstNoise);

// Export names every program resolves.
inline constexpr const char* kDisplayConversionExport = "PSImageICC2QImage";
