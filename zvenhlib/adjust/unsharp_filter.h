// UnsharpFilter: 7-tap Gaussian unsharp step on a float plane,
// plane := blur + amount * (plane - blur); amount 0 gives the blur itself.
#pragma once

#include "zvutils/img.h"

struct UnsharpFilter {
  float amount = 1.0f;
  float sigma = 0.5f;

  // Nothing happens unless |amount - 1| > 0.001 and sigma > 0.4. The blur reads a
  // 3-pixel replicated border. Returns 0; images that cannot be had throw 102.
  int apply(GIMG<float>& plane) const;
  // The same, each row then clamped to 0..1 (below 0 to 0, above 1 to 1) while in cache.
  int apply(GIMG<float>& plane, bool clampToUnit) const;

  // The normalised kernel exp(-i^2 / (2 sigma^2 + 1e-8)), i = -3..3.
  static void kernel(float sigma, float k[7]);
};
