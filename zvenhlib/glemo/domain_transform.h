// Edge-aware recursive smoothing of float planes. Neighbours are linked by a distance
// 1 + sum over the guide's planes of sigmaSpace / sigmaRange[c] x |difference|, and each
// plane runs through first-order recursions along rows, columns and both diagonals whose
// feedback exp(-sqrt(2) x distance / sigma) falls across edges of the guide and stays high
// over its flat parts. The diagonals round off the axis-aligned streaks and boxes that rows
// and columns alone leave in textured areas; three iterations with shrinking sigmas (their
// squares sum to sigmaSpace^2 / 2 per direction) take out the rest. A ramp stays a ramp:
// the filter is linear where the guide's slope is constant, so gradients never break into
// steps.
#pragma once

#include "zvutils/img.h"

namespace zv::glemo {

inline constexpr int kTransformIterations = 3;

// The spatial sigma of iteration i (0-based) of n for an overall sigma.
float iterationSigma(float sigmaSpace, int iteration, int iterations);

// The links between neighbours of a guide: horizontal[y][x] joins (x - 1, y) and (x, y),
// vertical[y][x] joins (x, y - 1), diagonal[y][x] joins (x - 1, y - 1) and antiDiagonal[y][x]
// joins (x + 1, y - 1) with (x, y) (entries without such a neighbour are unused).
struct TransformDistances {
  GIMG<float> horizontal, vertical, diagonal, antiDiagonal;
  TransformDistances(int w, int h) : horizontal(w, h), vertical(w, h), diagonal(w, h), antiDiagonal(w, h) {}
};

// Adds sigmaSpace / sigmaRange x |difference| of one guide plane to the distances, which
// start at the neighbours' spacing, 1 or sqrt(2) (resetDistances).
void resetDistances(TransformDistances& d);
void addGuideDistances(TransformDistances& d, const GIMG<float>& guide, float sigmaSpace, float sigmaRange);

// Smooths the planes in place along the distances (all planes the distances' size).
void transformSmooth(GIMG<float>* const planes[], int count, const TransformDistances& d, float sigmaSpace);

}  // namespace zv::glemo
