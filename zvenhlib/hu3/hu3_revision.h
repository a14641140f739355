// The few settings in which the two engine libraries that carry the multi-scale denoiser
// differ: the noise bounds of its configuration table, how the detail control sets the
// exclusion radius of the full-resolution passes, and the result a tile reports when its
// handle cannot be used.
#pragma once

struct Hu3Revision {
  // Relative noise bounds of the configuration table (30/255, 40/255, 45/255 in the
  // adjustment engine; the same rounded to six digits in the noise-reduction engine).
  float configBounds[3];
  // Exclusion radius of the fine and extra passes: clamp(int(scale x detail + 0.5), 1, 3).
  float fineExclusionScale;
  // What a tile reports when its handle is unusable (no pipeline, or not a live handle).
  int badHandleResult;
};

// The adjustment engine library (zvibrivo40).
inline constexpr Hu3Revision kHu3RevisionAdjust = {
    {30.0f / 255.0f, 40.0f / 255.0f, 45.0f / 255.0f}, 2.0f, -2};
// The noise-reduction engine library.
inline constexpr Hu3Revision kHu3RevisionHushel4 = {{0.117647f, 0.156863f, 0.176471f}, 1.0f, -3};
