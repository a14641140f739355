// Display conversion: host images (PSImage) into rows of 32-bit display pixels, byte
// order B, G, R, A with A = 255, optionally resampled by a scale factor and optionally
// colour-managed from the image's profile to the display's profile. Two orders of the
// colour step exist; the library's BaseRevision picks one per call:
//   HostRowsThenDisplay:    copy the host rows, colour-convert the copy, display it;
//   DisplayThenDisplayRows: display the host rows, colour-convert the display rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zvutils/host_formats.h"

namespace zv {

inline constexpr int kDisplayDone = 1;
// Nothing written: the pixel type has no three colour channels, or the arguments describe
// no image (null pointers, sizes of 0 or less, strides that psRowsUsable refuses, a
// scale that is not finite, or not positive when resampling).
inline constexpr int kDisplayRefused = -3;
inline constexpr int kDisplayIccSetupFailed = -2;    // first-order result; see BaseRevision
inline constexpr int kDisplayIccException = -500;
inline constexpr int kDisplayException = -1001;

// Resampling happens only outside 0.99..1.01 (the float widened to double).
inline bool displayResamples(float scale) {
  return double(scale) > 1.01 || double(scale) < 0.99;
}

// The area of the destination a display conversion wrote.
struct DisplayArea {
  int result = kDisplayRefused;
  int width = 0;
  int height = 0;
};

// The shared converter (throws on allocation failure). Without resampling it writes the
// top-left min(dstWidth, image width) x min(dstHeight, image height) pixels; with it,
// dstWidth x dstHeight pixels of the image resized by `scale` (linear interpolation).
// The written width never exceeds dstRowBytes / 4. Types 5 and 6 are read with their
// four-sample step, colour in samples 1..3.
DisplayArea convertToDisplay(const PSImage& img, unsigned char* dst, int dstRowBytes, int dstWidth,
                             int dstHeight, float scale);

// Body of PSImage2QImage: 1, -3, or -1001 when an exception occurred.
int psImageToDisplay(const PSImage* img, unsigned char* dst, int dstRowBytes, int dstWidth,
                     int dstHeight, float scale) noexcept;

// Body of PSImageICC2QImage with the library's colour-step order.
int psImageIccToDisplay(const IccProfilePair* icc, const PSImage* img, unsigned char* dst,
                        int dstRowBytes, int dstWidth, int dstHeight, float scale) noexcept;

// The two orders. Both leave the caller's image untouched, both write the unmanaged
// conversion when the colour transform cannot be set up and then return
// BaseRevision::iccSetupFailureResult; an exception of the colour step gives -500.
int iccDisplayHostRowsFirst(const IccProfilePair* icc, const PSImage* img, unsigned char* dst,
                            int dstRowBytes, int dstWidth, int dstHeight, float scale,
                            int setupFailureResult) noexcept;
int iccDisplayRowsAfter(const IccProfilePair* icc, const PSImage* img, unsigned char* dst,
                        int dstRowBytes, int dstWidth, int dstHeight, float scale,
                        int setupFailureResult) noexcept;

}  // namespace zv
