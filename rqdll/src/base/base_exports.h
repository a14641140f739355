// The C interface that the engine libraries offer from their engine base: display
// conversion, set-up and the auto-level previews, with the plane converters
// (zvutils/plane_converter_exports.h). Each library exports the part its export list names; the base
// revision it installs at load decides the revision-dependent steps. Nothing here throws.
#pragma once

#include "zvutils/export.h"
#include "zvutils/host_records.h"
#include "zvutils/plane_converter_exports.h"

// Host image into B, G, R, A display rows: 1 done, -3 nothing written (no three colour
// channels, or no image described), -1001 an exception occurred.
ZV_EXPORT int PSImage2QImage(const PSImage* img, unsigned char* dst, int dstRowBytes, int dstWidth,
                             int dstHeight, float scale) noexcept;
// As PSImage2QImage, colour-managed from the pair's source to its destination profile:
// when the transform cannot be set up the unmanaged rows are written and the result is the
// revision's (-2 first revision, 0 second); -500 when the colour step raised an exception.
// The image record is not changed.
ZV_EXPORT int PSImageICC2QImage(const IccProfilePair* icc, const PSImage* img, unsigned char* dst,
                                int dstRowBytes, int dstWidth, int dstHeight, float scale) noexcept;

// Trace set-up: 0 (a negative mask returns 0 at once).
ZV_EXPORT int zvSetupLib(int mask, const char* folder) noexcept;
ZV_EXPORT int setDebugTrace(int mask, const char* folder) noexcept;

// In-place previews of interleaved 8-bit RGB images: 1 done (also nothing to do: a width
// or height of 0); 0, the image untouched, for a null image, a negative width or height,
// a row stride that is not positive or shorter than a row, a
// target that is not finite, a mode outside 0..4 or a failed primitive.
ZV_EXPORT int zvPreviewAutoLevel(unsigned char* rgb, int rowBytes, int width, int height,
                                 float target) noexcept;
ZV_EXPORT int zvRGB2YCbCrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                                   int level) noexcept;
ZV_EXPORT int zvRGB2GDbDrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                                   int level) noexcept;
ZV_EXPORT int zvRGBAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                             int target) noexcept;
