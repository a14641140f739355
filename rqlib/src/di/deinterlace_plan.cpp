// The deinterlace core's candidate plan (see deinterlace_plan.h).
#include "deinterlace_plan.h"

#include <algorithm>
#include <cmath>

namespace zvdi {

namespace {

int largest(Depth depth) { return depth == Depth::Byte ? 255 : 32767; }

// A non-negative real truncated and held to the depth's range.
int saturated(double v, Depth depth) {
  // Written as a negated test so that NaN also gives 0, and the limit is compared before the cast
  // because converting an out-of-range double to int is undefined.
  if (!(v > 0.0)) return 0;
  return v >= double(largest(depth)) ? largest(depth) : int(v);
}

constexpr double kDirFactors[5] = {1.1, 1.0, 1.0, 1.0, 1.1};
// Motion factors by |k| (0 .. 4) and by |i| (0 .. 2); sub-row factors by |i| = 1, 3.
constexpr double kRowFactors[5] = {1.0, 1.0, 1.05, 1.1, 1.15};
constexpr double kColumnFactors[3] = {1.0, 1.0, 1.05};
constexpr double kSubRowFactor1 = 1.0, kSubRowFactor3 = 1.1;

}  // namespace

// An exact half rounds down: factor 1.1 on base 64 is 70.4, plus 0.499 gives 70.
int errorScale(double factor, int base, Depth depth) { return saturated(factor * base + 0.499, depth); }

PlanSettings planSettings(float sigma, float balance, Depth depth) {
  PlanSettings s{};
  // Widening matters at the edges: 0.95f is just under 0.95 and 0.05f just over 0.05, so both
  // values keep both kinds on.
  s.directional = double(balance) < 0.95;
  s.motion = double(balance) > 0.05;
  const bool raiseDir = depth == Depth::Byte ? balance > 0.5f : balance >= 0.5f;
  // Balance 0.75 gives 96 here and leaves motion at 64; 0.25 gives the reverse.
  s.dirBase = raiseDir ? saturated(2.0 * double(balance) * 64.0, depth) : 64;
  s.motionBase = balance <= 0.5f ? saturated(double((1.0f - balance) * 128.0f), depth) : 64;
  s.allowance = saturated(double(sigma), depth);
  return s;
}

std::vector<DirCandidate> directionalCandidates(const PlanSettings& s, Depth depth) {
  std::vector<DirCandidate> out;
  for (int m = -2; m <= 2; ++m) out.push_back(DirCandidate{m, errorScale(kDirFactors[m + 2], s.dirBase, depth)});
  return out;
}

std::vector<MotionCandidate> motionCandidates(const PlanSettings& s, int dx, int dy, int reach, Depth depth) {
  std::vector<MotionCandidate> out;
  for (int k = -reach; k <= reach; ++k)
    for (int i = -2; i <= 2; ++i) {
      // The table has five entries, so reach must not exceed 4.
      const double fk = kRowFactors[std::abs(k)], fi = kColumnFactors[std::abs(i)];
      // Even the centre candidate scales above its base: sqrt(2) x 64 + 0.499 truncates to 91.
      const int scale = errorScale(std::sqrt(fk * fk + fi * fi), s.motionBase, depth);
      // k and i are subtracted here and added below, so both A samples shift by (+k, +i): with dx
      // = 5, k = 1 they sit at columns -4 and 6.
      const int bx = dx - k, by = dy - i;  // backward velocity
      out.push_back(MotionCandidate{{-1, -bx, -by}, {-2, -2 * bx, -2 * by}, {1, bx, by}, scale});
      const int fx = dx + k, fy = dy + i;  // forward velocity
      out.push_back(MotionCandidate{{1, fx, fy}, {2, 2 * fx, 2 * fy}, {-1, -fx, -fy}, scale});
    }
  for (int i : {-3, -1, 1, 3})
    for (int j = 0; j <= 1; ++j) {
      const double fi = std::abs(i) == 1 ? kSubRowFactor1 : kSubRowFactor3;
      const int scale = errorScale(std::sqrt(fi * fi + 1.0), s.motionBase, depth);
      // The missing line lies at y + 1/2, so row j is j - 1/2 away; B doubles that to 2j - 1, a
      // whole row, and D mirrors it at 1 - j.
      out.push_back(MotionCandidate{{-2, i - 2 * dx, -2 * dy + j},
                                    {-4, 2 * i - 4 * dx, -4 * dy + 2 * j - 1},
                                    {2, 2 * dx - i, 2 * dy + 1 - j},
                                    scale});
      out.push_back(MotionCandidate{{2, 2 * dx + i, 2 * dy + j},
                                    {4, 4 * dx + 2 * i, 4 * dy + 2 * j - 1},
                                    {-2, -2 * dx - i, -2 * dy + 1 - j},
                                    scale});
    }
  return out;
}

}  // namespace zvdi
