// The float settings an export receives are checked before any work or callback: a value
// that is not finite is refused, and so is a value outside the range a stage takes as
// given; settings whose stages clamp what they derive from them need only be finite.
#pragma once

#include <cmath>
#include <initializer_list>

namespace zv {

// Gains and amounts of sharpening and edge settings far beyond any use (callers stay
// within a few units): larger ones only drive whole tiles or frames to black and white.
inline constexpr float kGainLimit = 100.0f;

// lo <= v <= hi; false for NaN.
inline bool settingInRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Every value within lo..hi (false for NaN).
inline bool allInRange(std::initializer_list<float> values, float lo, float hi) {
  for (float v : values)
    if (!settingInRange(v, lo, hi)) return false;
  return true;
}

inline bool allFinite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace zv
