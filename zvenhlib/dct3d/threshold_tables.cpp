// Threshold tables of the layered 3-D DCT denoiser. Row 0 of every table and the (7, 7)
// corner of the level-0 tables are fixed data; the other entries follow one rule of the
// distance rho = (r^p + c^p)^(1/p) of entry (r, c) from the origin, which makes every table
// symmetric (p = 20: nearly the larger of r and c, so an entry follows the row-0 entry of its
// highest frequency), with a gain g per level:
//   rho <= 7: g times row 0 at rho, interpolated linearly in log space between its columns;
//   rho >  7: log-linear from g times row 0's last entry (rho 7) to the corner (rho 7 2^(1/p)).
// Levels 1..3 have no fixed corner: theirs continues the log slope of row 0's last step
// (never rising). At level 0 the fixed corners fall by four decades from set 0 to set 4, and
// with them the finest level's high-frequency thresholds as the blend point grows.
// Tuned: p = 20, g = 1.4, 0.8, 0.8, 1.0 for levels 0..3 (see kInteriorRule).
#include "zvenhlib/dct3d/threshold_tables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dct3d {

namespace {

constexpr float kRow0[kTableSets][kTableLevels][8] = {
    {{0.3841f, 0.516f, 0.6561f, 0.8171f, 0.9125f, 0.9826f, 0.9849f, 0.9828f},
     {0.1404f, 0.1969f, 0.26f, 0.3096f, 0.3197f, 0.2973f, 0.2563f, 0.2188f},
     {0.06605f, 0.09269f, 0.1216f, 0.1453f, 0.1499f, 0.1309f, 0.1063f, 0.08478f},
     {0.1187f, 0.1126f, 0.1052f, 0.09158f, 0.07965f, 0.06428f, 0.05101f, 0.04055f}},
    {{0.2982f, 0.4143f, 0.5357f, 0.6394f, 0.6825f, 0.6714f, 0.625f, 0.5841f},
     {0.1314f, 0.1863f, 0.2418f, 0.2895f, 0.3003f, 0.2633f, 0.2147f, 0.1764f},
     {0.06377f, 0.09137f, 0.1198f, 0.1416f, 0.1461f, 0.1272f, 0.1018f, 0.08153f},
     {0.1183f, 0.1113f, 0.1048f, 0.09204f, 0.07949f, 0.06404f, 0.04973f, 0.03929f}},
    {{0.1589f, 0.2429f, 0.2996f, 0.2891f, 0.2183f, 0.1389f, 0.07079f, 0.02996f},
     {0.1116f, 0.1619f, 0.213f, 0.2405f, 0.2294f, 0.1741f, 0.1192f, 0.07606f},
     {0.06178f, 0.08889f, 0.1171f, 0.1361f, 0.1367f, 0.1141f, 0.08725f, 0.06439f},
     {0.1152f, 0.1105f, 0.1034f, 0.09148f, 0.07788f, 0.06248f, 0.04873f, 0.03771f}},
    {{0.1076f, 0.1598f, 0.1694f, 0.1247f, 0.06298f, 0.02734f, 0.01595f, 0.007406f},
     {0.08782f, 0.1328f, 0.1712f, 0.1757f, 0.1437f, 0.09838f, 0.05567f, 0.02585f},
     {0.0572f, 0.0836f, 0.109f, 0.1252f, 0.1214f, 0.09739f, 0.06993f, 0.04673f},
     {0.1173f, 0.1097f, 0.1026f, 0.08974f, 0.07445f, 0.06086f, 0.04637f, 0.03533f}},
    {{0.0783f, 0.1055f, 0.09068f, 0.0493f, 0.01679f, 0.009606f, 0.007752f, 0.004601f},
     {0.07199f, 0.1099f, 0.1328f, 0.1243f, 0.08973f, 0.04792f, 0.02306f, 0.008649f},
     {0.05125f, 0.07542f, 0.09864f, 0.112f, 0.1021f, 0.07849f, 0.05198f, 0.03147f},
     {0.1138f, 0.1062f, 0.09965f, 0.0871f, 0.07215f, 0.05634f, 0.04291f, 0.03183f}},
};

constexpr float kLevel0Corner[kTableSets] = {0.9977f, 0.3415f, 0.001116f, 0.000091f, 0.000039f};

// Parameters of the rule for the entries off row 0 and column 0, tuned on a photograph with
// Gaussian noise of sigma 10 and 25 (the sum of the two PSNRs of the export's result, its
// noise taken from its own estimate): the finest level's interior thresholds raised, the next
// two lowered, and a shell shape close to the larger of r and c.
struct InteriorRule {
  double gain[kTableLevels];  // factor of the interior entries per level (a fixed corner excepted)
  double norm;                // p of the distance rho = (r^p + c^p)^(1/p)
};
constexpr InteriorRule kInteriorRule{{1.4, 0.8, 0.8, 1.0}, 20.0};

// Log-linear between (r0, a) and (r1, b) at rho.
double logLerp(double a, double b, double r0, double r1, double rho) {
  const double t = (rho - r0) / (r1 - r0);
  return std::exp(std::log(a) + t * (std::log(b) - std::log(a)));
}

std::array<float, kTableEntries> buildTable(int set, int level) {
  const InteriorRule& rule = kInteriorRule;
  const float* row0 = kRow0[set][level];
  const double g = rule.gain[level];
  const double cornerRho = 7.0 * std::pow(2.0, 1.0 / rule.norm);
  const double last = g * row0[7];
  const double corner =
      level == 0 ? double(kLevel0Corner[set])
                 : last * std::pow(std::min(1.0, double(row0[7]) / double(row0[6])), cornerRho - 7.0);
  std::array<float, kTableEntries> t{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      float v;
      if (r == 0 || c == 0) {
        v = row0[r + c];  // the fixed row and, by symmetry, column
      } else if (r == 7 && c == 7) {
        v = float(corner);
      } else {
        const double rho = std::pow(std::pow(double(r), rule.norm) + std::pow(double(c), rule.norm),
                                    1.0 / rule.norm);
        if (rho <= 7.0) {
          const int i = std::min(int(rho), 6);
          v = float(g * logLerp(row0[i], row0[i + 1], i, i + 1, rho));
        } else {
          v = float(logLerp(last, corner, 7.0, cornerRho, rho));
        }
      }
      t[8 * r + c] = v;
    }
  return t;
}

struct Tables {
  std::array<float, kTableEntries> table[kTableSets][kTableLevels];
  Tables() {
    for (int s = 0; s < kTableSets; ++s)
      for (int l = 0; l < kTableLevels; ++l) table[s][l] = buildTable(s, l);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

const float* thresholdTable(int set, int level) {
  set = std::clamp(set, 0, kTableSets - 1);
  level = std::clamp(level, 0, kTableLevels - 1);
  return tables().table[set][level].data();
}

void blendThresholdTable(float x, int level, float out[kTableEntries]) {
  if (!(x > 0.0f) || x > 2.0f) {
    const float* t = thresholdTable(x > 2.0f ? kTableSets - 1 : 0, level);
    std::copy(t, t + kTableEntries, out);
    return;
  }
  int lower;
  float w;
  if (x <= 0.5f) {
    lower = 0;
    w = 2.0f * x;
  } else if (x <= 1.0f) {
    lower = 1;
    w = (x - 0.5f) * 2.0f;
  } else if (x <= 1.5f) {
    lower = 2;
    w = (x - 1.0f) * 2.0f;
  } else {
    lower = 3;
    w = (x - 1.5f) * 2.0f;
  }
  const float* a = thresholdTable(lower, level);
  const float* b = thresholdTable(lower + 1, level);
  for (int i = 0; i < kTableEntries; ++i) out[i] = (1.0f - w) * a[i] + w * b[i];
}

}  // namespace dct3d
