// Shift-averaged JPEG re-compression: the image is placed at offsets relative to the
// 8 x 8 block grid, each shifted copy makes a JPEG round trip, and the decoded copies are
// shifted back and averaged. Block artefacts fall at different places in each copy and
// average out, while image content survives every round trip.
#pragma once

#include "zvenhlib/jpeg/padded_round_trip.h"

// Result for arguments that describe no image.
inline constexpr int kJpegShiftInvalid = -3;

// JPEG quality of the pre-pass for a filter strength: trunc(100 - 85 x strength) taken as
// a signed number and limited to 1..99 (strong settings give the lowest quality).
int jpegQualityFromStrength(double strength);

// Filters the first three samples of each pixel in place (8-bit, or 16-bit in 0..32768
// read as min(s >> 7, 255) and written back x 128, limited to 32767). rowStride and
// pixelStep count samples. colourCode: bits 0..3 the subsampling code, bits 4..7 zero for
// YCbCr coding, else RGB. quality is limited to 1..100.
// Returns the number of offsets averaged: offsets whose round trip failed are left out of
// the average; when none succeeds the image is left unchanged and 0 is returned. A step
// below 1 gives 0 without work; kJpegShiftInvalid for a null buffer, a size outside
// 1..65492, a pixel step below 3, a row stride shorter than a row or 16-bit samples at an
// odd address.
// Throws ERR_REJPEG (401) when a stream buffer cannot be had and MemoryException when a
// shifted image cannot; the image is then unchanged. threads <= 0 uses the default.
int jpegShiftAverage(int is16bit, void* pixels, int pixelStep, int rowStride, int width, int height,
                     int quality, int colourCode, int shiftStep, int threads = 0);
