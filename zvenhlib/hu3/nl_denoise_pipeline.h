// NlDenoisePipeline: non-local-means filtering of one plane, either directly (scale 1,
// multi-channel patch-group filter) or on its scale x scale polyphase components, which
// are matched on their average and interleaved again afterwards (collaborative filter).
// The noise level comes from the caller or from the luma estimator (on the averaged
// phases when the plane is split).
#pragma once

#include <memory>

#include "zvenhlib/nl/nl_im_denoise.h"
#include "zvenhlib/nl/nl_im_dn_cn.h"
#include "zvutils/img.h"

class NlDenoisePipeline {
public:
  std::unique_ptr<CNLImDenoise> denoiser;  // scale 1
  std::unique_ptr<CNLImDnCn> nl;           // scales 2..4
  float weightA = 1.2f;  // threshold scale ("strength")
  float weightB = 1.5f;  // estimate scale ("second")
  float weightC = 3.0f;  // ramp factor ("third")
  int scale = 2;         // phases per direction ("phases")
  int tileSize = 32;     // smallest plane side; the filter window is tileSize / scale ("size")
  bool fast = false;     // smaller groups and larger steps ("smallBlocks")

  static constexpr int kRefused = 4;

  // Replaces the filter object for scale (1..4), tile size and speed: 0, or kRefused for a
  // scale outside 1..4 or a tile size below 1 (nothing changed). The filter constructors
  // may throw (plans that cannot be made).
  int configure(int scale, int tileSize, bool fast);
  int configureFilter(int phases, int size, bool smallBlocks) { return configure(phases, size, smallBlocks); }

  // out[0] = noise level, out[1] = noise shape of the plane (scale 1) or of its averaged
  // phases: 1; 0 when the scale is outside 1..4 or the plane is smaller than tileSize.
  int estimate(GIMG<float>& plane, float out[2]);
  int estimateNoise(GIMG<float>& plane, float out[2]) { return estimate(plane, out); }

  // Filters the plane in place: 0; kRefused when the scale, the plane size or the filter's
  // set-up do not fit (plane unchanged). When noise[0] < 0.0001 the noise is estimated
  // first and written to noise[0..1].
  int run(GIMG<float>& plane, float noise[2], float weightA, float weightC, float weightB);
  int filterPlane(GIMG<float>& plane, float noise[2], float a, float c, float b) { return run(plane, noise, a, c, b); }

private:
  bool fits(const GIMG<float>& plane) const;
};

using PolyphaseNLFilter = NlDenoisePipeline;
