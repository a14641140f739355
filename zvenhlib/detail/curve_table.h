// The tone curves of the detail rendering: each curve is sampled at 31 levels over its
// range and the tile is mapped through the cubic look-up table of those points. The
// last level lies one step short of the range's end; samples from there up to the clamp
// are mapped with the curve's own formula, so the curve has no jump there.
#pragma once

#include "zvutils/img.h"

class CurveTable {
public:
  static constexpr int kPoints = 31;

  float levels[32] = {};
  float values[32] = {};
  int count = 32;

  // A detail layer (or the chroma magnitude): amount < -0.99 removes it; otherwise the
  // gain g (amount * scale + 1 for a positive amount, amount + 1 else) and, for a boost
  // beyond +-0.01, the exponent around the knee g * knee. Clamped to [low, high] first.
  void detailCurve(GIMG<float>& layer, float boost, float amount, float knee, float low, float high,
                   float scale);
  // The base: brightness bends it by an exponent, contrast stretches it round the knee
  // contrastScale * contrast; contrast <= -0.99 makes it a flat 0.5. Clamped to [1e-9, 1.1].
  void toneCurve(GIMG<float>& base, float brightness, float contrast, float brightnessScale,
                 float contrastScale);
  // Compresses the luminance above 0.75 (highlight) and below 0.25 (shadow); with either
  // protection in use the result is clamped to [0, 1].
  void protectCurve(GIMG<float>& luminance, float shadow, float highlight);
  // Saturation (a detail curve on the chroma magnitude) and hue (a turn of the chroma
  // angle, wrapped once into range) through the polar form of (c1, c2).
  void saturationHue(GIMG<float>& c1, GIMG<float>& c2, float saturation, float saturationBoost, float hue);

private:
  template <class Curve>
  void fillValues(const Curve& curve);
  // Clamps the image to [low, high], maps it through the table, and maps the samples at
  // or above the last level with the curve itself.
  template <class Curve>
  void apply(GIMG<float>& image, float low, float high, const Curve& curve) const;
};
