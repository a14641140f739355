// Where the noise-reduction pipeline puts an image in its work planes: each side rounded
// down to 16 plus a margin of 112 (at least 256), the image centred (the colour transform
// places it so and replicates its edges into the margins). The Laplacian pyramid halves
// the planes three times from their first sample, so what a pixel becomes depends on where
// it lies on the planes' grid of 16: the program's 1:1 preview lays its region from here.
#pragma once

#include <algorithm>

inline constexpr int kHu4MinPlaneSide = 256;
inline constexpr int kHu4PlaneMargin = 112;

// Side of the planes for an image side.
inline int hu4PlaneSide(int imageSide) {
  return std::max(kHu4MinPlaneSide, imageSide / 16 * 16 + kHu4PlaneMargin);
}

// The plane sample of an image side's first pixel.
inline int hu4ImageOffset(int imageSide) { return (hu4PlaneSide(imageSide) - imageSide) / 2; }

// The grid the planes' sides and their pyramid keep.
inline constexpr int kHu4PlaneGrid = 16;
