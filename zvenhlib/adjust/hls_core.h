// HlsCore: the adjustment core for one interleaved float RGB tile (samples 0..1).
// The tile goes to hue, lightness and saturation; the lightness passes the optional
// unsharp step and the tone stage, the saturation the saturation stage, the hue a
// rotation; then all three are clamped to 0..1 and the tile goes back to RGB in place.
#pragma once

#include "zvenhlib/adjust/saturation_stage.h"
#include "zvenhlib/adjust/tone_stage.h"
#include "zvutils/img.h"

class HlsCore {
public:
  HlsCore();

  int mode = 0;                // non-zero: split base and detail before the exposure
  float sharpenAmount = 1.0f;  // unsharp gain, 1 leaves the lightness alone
  float sharpenSigma = 0.85f;  // unsharp blur in tile pixels
  float hue = 0.0f;            // hue rotation in turns
  ToneStage tone;
  SaturationStage saturation;

  // The whole chain on the tile's region, in place; 0. Images that cannot be had throw
  // ERR_IMAGE_ALLOC, grid buffers ERR_BAND_ALLOC.
  int process(IMG3<float>& tile);

  // The stages alone, on a tile already turned into hue, lightness and saturation planes
  // of one size (zv::adjust::rgbRowToHls), in place; 0. The clamp and the way back to RGB
  // are zv::adjust::hlsRowToRgb. A core may run any number of tiles one after the other.
  int processPlanes(GIMG<float>& h, GIMG<float>& l, GIMG<float>& s);

  // False when no stage would change any channel with these settings: a tile then only
  // goes to HLS, through the clamp and back (zv::adjust::hlsRoundTripRow).
  bool changesChannels() const;
  // Whether the unsharp step runs on the lightness.
  bool sharpens() const;
};

namespace zv::adjust {

// H += hue; for hue > 0 samples above 1 lose 1, otherwise samples below 0 gain 1 (the
// tests are strict: exactly 1.0 stays). Nothing for |hue| <= 1e-7.
void rotateHue(GIMG<float>& h, float hue);

}  // namespace zv::adjust
