// The symmetric sample pairs of each 2x phase: pair k of phase (a, b) takes the source
// samples at (x + g[k], y + c[k]) and (x + a - g[k], y + b - c[k]), whose midpoint is the
// phase position (x + a / 2, y + b / 2). 16, 15, 15 and 18 pairs for the phases (0, 0),
// (1, 0), (0, 1), (1, 1); the single-frame refinement and the multi-frame cores share them.
#pragma once

namespace sr_pairs {
inline constexpr int kG00[16] = {0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
inline constexpr int kC00[16] = {-1, -3, -2, -1, 0, 1, 2, 3, -3, -1, 1, 3, -2, -1, 1, 2};
inline constexpr int kG10[15] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 4};
inline constexpr int kC10[15] = {-3, -2, -1, 0, 1, 2, 3, -3, -1, 1, 3, -1, 1, -1, 1};
inline constexpr int kG01[15] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3};
inline constexpr int kC01[15] = {0, -3, -2, -1, 0, 1, 2, 3, 4, -1, 0, 1, 2, 0, 1};
inline constexpr int kG11[18] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4};
inline constexpr int kC11[18] = {-3, -2, -1, 0, 1, 2, 3, 4, -2, 0, 1, 3, -1, 0, 1, 2, 0, 1};
}  // namespace sr_pairs

struct PhasePairs {
  int count;
  const int* g;  // column offsets of the first samples
  const int* c;  // row offsets of the first samples
};

// The pairs of phase (a, b), a and b each 0 or 1.
inline PhasePairs phasePairs(int a, int b) {
  using namespace sr_pairs;
  if (a == 0) return b == 0 ? PhasePairs{16, kG00, kC00} : PhasePairs{15, kG01, kC01};
  return b == 0 ? PhasePairs{15, kG10, kC10} : PhasePairs{18, kG11, kC11};
}
