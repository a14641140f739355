// The three smoothings of the luminance behind the detail engine's decomposition, each a
// tiled weighted-least-squares run on a pyramid level brought back to full size by the
// guided upsampler: small scale on level 1 of the luminance, medium scale on level 1 after
// a 3x3 cross median, large scale on level 2 after a cross median and then once more on
// level 1 from the upsampled coarse result. Progress goes into the engine's counters with
// atomic additions and to the caller's callback from OpenMP thread 0 only; a cancel sets
// the engine's `cancelled` flag, and every routine stops at its next tile.
#pragma once

#include "zvenhlib/detail/finora_engine.h"
#include "zvenhlib/detail/scale_pyramid.h"

namespace zv::detail {

// One smoothing pass over a pyramid level.
struct SmoothingPass {
  float lambda;
  float alpha;
  int iterations;
  int blockSize;
  float overlap;
  float rampShape;
  int step;  // progress added per tile (plus 1); -1: the pass's budget / its tile count
};

// One tiled weighted-least-squares run writing `level`: with one input it is right-hand
// side, initial guess and guide at once; with two, inputs[0] is the initial guess and
// inputs[1] the right-hand side and guide. The result is clamped below at 0. False (the
// level left as it was) when the tiler cannot be set up; nothing is written when the
// engine is cancelled meanwhile. Its tiles are solved on several threads at once (inside
// the scale sections, the section's share of the threads), each worker with a solver of
// its own, and written back in walk order: the level does not depend on the thread count.
// Throws 100, 102, 120.
bool smoothingPass(FinoraEngine& engine, PlaneU16* const* inputs, int inputCount, PlaneU16& level,
                   const SmoothingPass& pass, int budget);

// Samples read as unsigned above 32767 become 32767.
void limitTo32767(PlaneU16& level);
// b = 3x3 cross median of a one sample in from every edge; b's frame takes a's samples.
void crossMedian(const PlaneU16& a, PlaneU16& b);

// The three scale routines: each writes its smoothing of the bordered luminance `y` into the
// bordered plane `out`. False when a pass could not be set up.
bool smoothSmallScale(FinoraEngine& e, PlaneU16& y, PlaneU16& out, const FinoraScaleSettings& s, int budget);
bool smoothMediumScale(FinoraEngine& e, PlaneU16& y, PlaneU16& out, const FinoraScaleSettings& s, int budget);
bool smoothLargeScale(FinoraEngine& e, PlaneU16& y, PlaneU16& out, const FinoraScaleSettings& s, int budget);

// The smoothing strengths: lambda / 3.5 formed in double and rounded to float, lambda / 12
// in float.
inline float levelOneLambda(float lambda) { return float(double(lambda) / 3.5); }
inline float levelTwoLambda(float lambda) { return lambda / 12.0f; }

}  // namespace zv::detail
