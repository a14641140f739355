// Interleaved host RGB rows <-> three padded 16-bit planes (R, G, B) on the engine's 15-bit
// scale: an 8-bit sample v is v * 128, a 16-bit host sample (0..32768) keeps its value up
// to 32767. The image sits in the middle of the planes (the planes may be larger); a host
// image larger than the planes is cut to their size from its top-left corner. The plain
// YUV conversions share the centring.
#pragma once

#include <algorithm>

#include "zvutils/img.h"

namespace zv {

// The part of a width x height host image that planes of planeW x planeH hold: its size
// and its offset in the planes.
struct CentredRegion {
  int width, height;
  int offX, offY;
  bool empty() const { return width <= 0 || height <= 0; }
};

inline CentredRegion centredRegion(int planeW, int planeH, int width, int height) {
  const int w = std::min(width, planeW), h = std::min(height, planeH);
  return {w, h, (planeW - w) / 2, (planeH - h) / 2};
}

// Row y of a plane's ROI at column x.
inline short* planeAt(GIMG<short>& plane, int x, int y) { return plane.row(y) + x; }

}  // namespace zv

// Host rows into the planes' centred region; plane pixels outside it are not written.
// is16bit = 0: 8-bit samples (v << 7); any other value: unsigned 16-bit samples, min(v, 32767).
// Returns 1.
int zvRGBPSToP3(int is16bit, const unsigned char* src, int rowBytes, int width, int height,
                GIMG<short>* const planes[3]);
// The planes' centred region into host rows: 8-bit max(s, 0) >> 7, 16-bit max(s, 0); host
// pixels outside the region are not written. Returns 1.
int zvRGBP3ToPS(GIMG<short>* const planes[3], int is16bit, unsigned char* dst, int rowBytes, int width,
                int height);
