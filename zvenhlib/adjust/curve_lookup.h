// Nine-point power curves through the linear-interpolation lookup: the brightness
// curve, the detail boost and the saturation boost all bend a plane with
// value(x) ~ (x / top)^exponent * top sampled at nine evenly spaced levels.
#pragma once

#include <vector>

#include "zvutils/img.h"

namespace zv::adjust {

// The nine-point table: levels i * top * 0.125 and values (i * 0.125)^exponent * top,
// i = 0..8. Not usable when top is not positive and finite, the levels are not strictly
// increasing or a value is not finite.
struct PowerCurve {
  float levels[9], values[9];
  bool usable = false;
  PowerCurve(float top, float exponent);
};

// The table applied in place; samples outside [0, top) are left unchanged. A table that
// cannot be used leaves the plane unchanged and returns false.
bool applyPowerCurve(GIMG<float>& plane, float top, float exponent);

// The largest sample of the plane (the top of its curve), over bands of rows on several
// threads; the same value as one pass of the maximum primitive.
float planeTop(const GIMG<float>& plane);

// Detail power curve: T = |D| + 1e-12, the sign D / T kept, T bent by the power curve
// with top = max T, then D = sign * T * strength.
void boostDetail(GIMG<float>& detail, float exponent, float strength);
// The detail boost in two steps, for callers that make the detail row by row: the largest
// T = |D| + 1e-12 of row y as the row is made; then, with top the largest of the rows'
// (topOfRows), plane += (D / T) * T' * strength with T' the power curve of T over top
// (as boostDetail, without planes for T and the signs).
float detailRowTop(const GIMG<float>& detail, int y);
void addBentDetail(GIMG<float>& plane, const GIMG<float>& detail, float top, float exponent, float strength);
// The largest of row (or band) maxima in row order, compared as the maximum primitive
// compares its rows: the maximum of the whole plane.
float topOfRows(const std::vector<float>& tops);

}  // namespace zv::adjust
