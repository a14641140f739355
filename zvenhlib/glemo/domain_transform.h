// Edge-aware recursive smoothing of float planes. Neighbours are linked by a distance
// 1 + sum over the guide's planes of sigmaSpace / sigmaRange[c] x |difference|, and each
// plane runs through first-order recursions along rows and then columns whose feedback
// exp(-sqrt(2) x distance / sigma) falls across edges of the guide and stays high over
// its flat parts. Three iterations with shrinking sigmas (their squares sum to
// sigmaSpace^2) take out the streaks one pair of directions would leave. A ramp stays a
// ramp: the filter is linear where the guide's slope is constant, so gradients never
// break into steps.
#pragma once

#include "zvutils/img.h"

namespace zv::glemo {

inline constexpr int kTransformIterations = 3;

// The spatial sigma of iteration i (0-based) of n for an overall sigma.
float iterationSigma(float sigmaSpace, int iteration, int iterations);

// The links between neighbours of a guide: horizontal[y][x] joins x - 1 and x,
// vertical[y][x] joins y - 1 and y (entries of column 0 and row 0 are unused).
struct TransformDistances {
  GIMG<float> horizontal, vertical;
  TransformDistances(int w, int h) : horizontal(w, h), vertical(w, h) {}
};

// Adds sigmaSpace / sigmaRange x |difference| of one guide plane to the distances, which
// start at 1 (resetDistances).
void resetDistances(TransformDistances& d);
void addGuideDistances(TransformDistances& d, const GIMG<float>& guide, float sigmaSpace, float sigmaRange);

// Smooths the planes in place along the distances (all planes the distances' size).
void transformSmooth(GIMG<float>* const planes[], int count, const TransformDistances& d, float sigmaSpace);

}  // namespace zv::glemo
