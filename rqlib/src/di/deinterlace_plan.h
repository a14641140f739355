// What the deinterlace core of a field block tries, apart from the pixels: the switches
// and error scales a balance gives, the five directional candidates and the motion
// candidates along a field displacement (whole-row velocities around it, and the sub-row
// velocities that land on whole samples of the same-parity fields). Error scales are in
// 64ths (64 = 1.0); every candidate names its fields by time (-4 .. 4, F0 = 0) and its
// samples by offset from the pixel being made.
#pragma once

#include <vector>

namespace zvdi {

// Depth of the samples: 8-bit scales and allowances are bytes, 16-bit ones 16-bit values.
enum class Depth { Byte, Short };

struct PlanSettings {
  bool directional;  // balance below 0.95 (double precision)
  bool motion;       // balance above 0.05 (double precision)
  int dirBase;       // error scale base of the directional candidates
  int motionBase;    // error scale base of the motion candidates
  int allowance;     // added (saturating) to the directional errors
};

// Balance and sigma as the core reads them: 8-bit: directional base trunc(128 balance)
// above 0.5, else 64; motion base trunc(128 (1 - balance)) at or below 0.5 (single
// precision), else 64; allowance the integer part of sigma. 16-bit: the directional base
// already from 0.5 on. Every value saturates at the depth's largest (255 or 32767) instead
// of wrapping.
PlanSettings planSettings(float sigma, float balance, Depth depth);

// trunc(factor x base + 0.499), saturated at the depth's largest.
int errorScale(double factor, int base, Depth depth);

// Directional candidate: the average of F0 (x + m, row y) and F0 (x - m, row y + 1).
struct DirCandidate {
  int m;
  int scale;
};
// Offsets -2 .. 2, factors 1.1, 1.0, 1.0, 1.0, 1.1 on the base.
std::vector<DirCandidate> directionalCandidates(const PlanSettings& s, Depth depth);

// A sample of field `time` at (x + dx, row y + dy) of the pixel (x, y) being made.
struct FieldSample {
  int time;
  int dx, dy;
};
// Motion candidate: value and first error from A, the check of B against F0, D the
// opposite side of A.
struct MotionCandidate {
  FieldSample a, b, d;
  int scale;
};
// Whole-row candidates for k = -reach .. reach (outer) and i = -2 .. 2, backward then
// forward, then the sub-row ones for i = -3, -1, 1, 3 (outer) and j = 0, 1, backward then
// forward, around the displacement (dx, dy) per field interval. reach is 3 for one plane
// (70 + 16 candidates), 4 for three planes (90 + 16; factor 1.15 at |k| = 4).
std::vector<MotionCandidate> motionCandidates(const PlanSettings& s, int dx, int dy, int reach, Depth depth);

}  // namespace zvdi
