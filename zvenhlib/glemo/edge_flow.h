// Smoothing along edges: the luma's structure tensor (gradients of the luma through a
// Gaussian of gradientScale, their products averaged over a Gaussian of tensorScale) gives each pixel the direction of its edge and how clearly
// there is one (coherence x strength / (strength + edgeFloor^2)); every plane is then
// averaged along that direction with a Gaussian of `length` pixels, and mixed in by the
// clarity. Straight edges keep their profile (they are constant along themselves), while
// the stairs of an aliased edge or the grain along an outline are averaged away, so
// outlines come out smooth and anti-aliased; chroma follows the luma's directions.
#pragma once

#include "zvutils/img.h"

namespace zv::glemo {

struct EdgeDirection {
  float tx, ty;   // unit tangent
  float clarity;  // 0 (no edge) .. 1 (one clear, strong edge)
};

// The tangent and clarity of averaged tensor entries (j11 = gx^2, j12 = gx gy, j22 = gy^2).
EdgeDirection edgeDirection(float j11, float j12, float j22, float edgeFloor);

// Planes[0] is the luma; all three are smoothed in place. A length below 0.3 pixels does
// nothing.
void smoothAlongEdges(GIMG<float>* const planes[3], float length, float gradientScale, float tensorScale,
                      float edgeFloor);

}  // namespace zv::glemo
