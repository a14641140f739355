// Edge-aware recursive smoothing of float planes. Neighbours are linked by a distance
// 1 + sum over the guide's planes of sigmaSpace / sigmaRange[c] x |difference|, and each
// plane runs through first-order recursions along rows, columns and both diagonals whose
// feedback exp(-sqrt(2) x distance / sigma) falls across edges of the guide and stays high
// over its flat parts. The diagonals round off the axis-aligned streaks and boxes that rows
// and columns alone leave in textured areas. Each direction gets half the variance
// (sigma = sigmaSpace / sqrt(2)). One sweep of each direction a call: iterations with
// shrinking sigmas would take out the rest of the streaks, but the cleaning repeats the
// whole filter pass after pass, which does that already, and one sweep measured the same on
// photographs at a third of the time. A ramp stays a ramp:
// the filter is linear where the guide's slope is constant, so gradients never break into
// steps.
#pragma once

#include "zvutils/img.h"

namespace zv::glemo {

// The links between neighbours of a guide: horizontal[y][x] joins (x - 1, y) and (x, y),
// vertical[y][x] joins (x, y - 1), diagonal[y][x] joins (x - 1, y - 1) and antiDiagonal[y][x]
// joins (x + 1, y - 1) with (x, y) (entries without such a neighbour are unused). They hold
// distances while the guide is read, then the links' feedback.
struct TransformLinks {
  GIMG<float> horizontal, vertical, diagonal, antiDiagonal;
  TransformLinks(int w, int h) : horizontal(w, h), vertical(w, h), diagonal(w, h), antiDiagonal(w, h) {}
};

// Distances start at the neighbours' spacing, 1 or sqrt(2) (resetLinks); each guide plane
// adds sigmaSpace / sigmaRange x |difference|; then they become the feedback for
// sigmaSpace (0 everywhere when sigmaSpace is not above 0).
void resetLinks(TransformLinks& d);
void addGuideDistances(TransformLinks& d, const GIMG<float>& guide, float sigmaSpace, float sigmaRange);
void distancesToFeedback(TransformLinks& d, float sigmaSpace);

// Smooths up to three planes in place along the links' feedback (all of the links' size).
void transformSmooth(GIMG<float>* const planes[], int count, const TransformLinks& feedback);

}  // namespace zv::glemo
