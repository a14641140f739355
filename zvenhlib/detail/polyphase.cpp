// Polyphase sampling and scattering, one OpenMP loop over the coarse rows each.
#include "zvenhlib/detail/polyphase.h"

#include <algorithm>

#include "zvutils/threading/parallel.h"

void decimate2x(const PlaneU16& src, int ox, int oy, PlaneU16& dst) {
  const int w = std::min(dst.roiWidth, src.roiWidth / 2), h = std::min(dst.roiHeight, src.roiHeight / 2);
  zv::parallelFor(0, h, [&](int r) {
    const unsigned short* s = src.row(2 * r + oy) + ox;
    unsigned short* d = dst.row(r);
    for (int c = 0; c < w; ++c) d[c] = s[2 * c];
  });
}

void scatter2x(const PlaneU16& src, PlaneU16& dst, int ox, int oy) {
  const int w = std::min(src.roiWidth, dst.roiWidth / 2), h = std::min(src.roiHeight, dst.roiHeight / 2);
  zv::parallelFor(0, h, [&](int r) {
    const unsigned short* s = src.row(r);
    unsigned short* d = dst.row(2 * r + oy) + ox;
    for (int c = 0; c < w; ++c) d[2 * c] = s[c];
  });
}
