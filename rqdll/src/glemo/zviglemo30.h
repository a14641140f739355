// The C interface of the edge-smoothing engine library (libzviglemo30): the smoothing run,
// beside the colour-managed display conversion of the engine base it carries. Programs
// take their pointer types from these declarations. Nothing here throws.
#pragma once

#include "rqdll/src/base/icc_display_export.h"
#include "zvutils/export.h"
#include "zvutils/host_records.h"

// The arguments, in order, and what the engine makes of them (settings out of their range
// are held at its ends):
//   job             source and destination rows (same size and type; the destination may
//                   hold a copy of the source), decimation of the picture (spatial
//                   settings are full-size pixels), allocation, progress and user;
//   mode            1 (the only mode);
//   passes          cleaning passes, 0..64 (0: no cleaning). Each pass smooths surfaces
//                   edge-aware over the radius and then along the edges, so more passes
//                   give flatter surfaces and smoother outlines;
//   thresholds[3]   contrast per plane Y, C1, C2 (0..1 of the full range) that still
//                   counts as an edge: weaker features are smoothed away, stronger ones
//                   stop the smoothing;
//   radius          spatial reach of the cleaning in pixels, 0..200;
//   weights[3]      share of the cleaned plane per plane, 0..1;
//   edgeRadius      scale in pixels of the edge directions and of the sharpness, 0..16;
//   edgeSharpness   1 keeps edges, 0 softens them, up to 16 steepens them (never past
//                   the values beside them: no halos);
//   accent          extra smoothing along edges, 0..16: one more pixel along each edge
//                   per step and pass; high values give a flowing, curly look;
//   edgeEps         edges weaker than this (0..1) are not followed along;
//   texture         share of the original fine texture put back, 0..1;
//   textureExponent boost of the texture: |t| / 0.05 raised to it, 0.25..4;
//   textureSize     Gaussian sigma separating texture from structure, 0..64.
// No cleaning, sharpness 1, accent 0 and no texture leave the picture as it is.
// Results: 1 done, 0 cancelled, -1 for a job that describes no RGB image (null pointers,
// sizes of 0 or less, types other than 1 and 3, short strides, odd 16-bit rows) or
// settings that are not finite, before anything is written or called; an engine code e
// thrown inside gives e - 1000, any other exception -1000.
ZV_EXPORT int zvGlemoRGB2(PSJob* job, int mode, int passes, const float* thresholds, float radius,
                          const float* weights, float edgeRadius, float edgeSharpness, int accent, float edgeEps,
                          float texture, float textureExponent, float textureSize) noexcept;
