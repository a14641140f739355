// Threshold tables of the layered 3-D DCT denoiser. Row 0 of every table and the (7, 7)
// corner of the level-0 tables are fixed data. Row 0 of set 0 is, at every level, the noise
// that white noise of the plane leaves in that coefficient of the level's 8x8 blocks (the
// standard deviation of DCT coefficient (0, c) of the level's pyramid band, in units of the
// plane's noise), so that the export's threshold 2.5 K times the entry is 2.5 times the
// coefficient's own noise; the sets beyond 0 lower it, more at high frequencies, to keep
// detail. The other entries follow the same design: entry (r, c) of set s at level L is
//   gain[L] x noise(L, r, c) x q(s, L, rho),
// with noise(L, r, c) the measured coefficient noise (kBandNoise) and q set s's row 0 over set
// 0's row 0 at the distance rho = (r^p + c^p)^(1/p) of the entry from the origin (1 for set 0),
// interpolated linearly in log space between row 0's columns; beyond rho 7, q goes log-linearly
// to the fixed corner's ratio at level 0 and continues row 0's last log step (never rising) at
// the coarser levels. Every table is symmetric because noise(L, r, c) is and rho is.
// Tuned on chelsea with Gaussian noise of sigma 10 and 25 (the sum of the two RGB PSNRs of the
// export at the driver's defaults, its noise from its own estimate; astronaut held out):
// gain = 1.3, 0.8, 0.5, 0.5 for levels 0..3 and p = 14. The coarse levels barely matter
// (their bands hold well under a hundredth of the noise's energy): gains from 0.05 to 1 there
// move the sum by less than 0.1 dB, and 0.5 comes within 0.03 dB of the best (0.2, 0.4), about
// the spread between runs, while still filtering the coarse bands.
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

// Noise of each table position of each level, in units of the plane's noise: the standard
// deviation of coefficient (r, c) of the orthonormal 8x8 DCT of a block of level L (bands 0..2,
// residual 3) of the three-level pyramid of white noise, measured on 2048 x 2048 planes (2, 4,
// 8 and 8 of them for levels 0..3; every second block position at levels 0 and 1, every one
// below), the two orders of (r, c) averaged. Its row 0 is set 0's row 0 to within 2 %.
constexpr float kBandNoise[kTableLevels][kTableEntries] = {
    {
     0.3817f, 0.5182f, 0.6556f, 0.8161f, 0.9286f, 0.9819f, 0.9962f, 1.0002f, 
     0.5182f, 0.6284f, 0.7373f, 0.8599f, 0.9450f, 0.9847f, 0.9969f, 1.0005f, 
     0.6556f, 0.7373f, 0.8178f, 0.9040f, 0.9612f, 0.9893f, 0.9972f, 0.9997f, 
     0.8161f, 0.8599f, 0.9040f, 0.9499f, 0.9801f, 0.9945f, 0.9986f, 1.0002f, 
     0.9286f, 0.9450f, 0.9612f, 0.9801f, 0.9940f, 0.9983f, 0.9992f, 0.9989f, 
     0.9819f, 0.9847f, 0.9893f, 0.9945f, 0.9983f, 1.0002f, 0.9996f, 0.9998f, 
     0.9962f, 0.9969f, 0.9972f, 0.9986f, 0.9992f, 0.9996f, 0.9999f, 1.0006f, 
     1.0002f, 1.0005f, 0.9997f, 1.0002f, 0.9989f, 0.9998f, 1.0006f, 1.0006f,
    },
    {
     0.1394f, 0.1961f, 0.2566f, 0.3078f, 0.3198f, 0.2945f, 0.2541f, 0.2196f, 
     0.1961f, 0.2381f, 0.2800f, 0.3119f, 0.3123f, 0.2830f, 0.2433f, 0.2097f, 
     0.2566f, 0.2800f, 0.3029f, 0.3153f, 0.3038f, 0.2708f, 0.2319f, 0.1997f, 
     0.3078f, 0.3119f, 0.3153f, 0.3083f, 0.2855f, 0.2508f, 0.2134f, 0.1839f, 
     0.3198f, 0.3123f, 0.3038f, 0.2855f, 0.2582f, 0.2235f, 0.1898f, 0.1636f, 
     0.2945f, 0.2830f, 0.2708f, 0.2508f, 0.2235f, 0.1932f, 0.1635f, 0.1409f, 
     0.2541f, 0.2433f, 0.2319f, 0.2134f, 0.1898f, 0.1635f, 0.1382f, 0.1189f, 
     0.2196f, 0.2097f, 0.1997f, 0.1839f, 0.1636f, 0.1409f, 0.1189f, 0.1021f,
    },
    {
     0.0653f, 0.0926f, 0.1216f, 0.1443f, 0.1459f, 0.1295f, 0.1059f, 0.0857f, 
     0.0926f, 0.1124f, 0.1321f, 0.1452f, 0.1414f, 0.1235f, 0.1003f, 0.0811f, 
     0.1216f, 0.1321f, 0.1422f, 0.1454f, 0.1359f, 0.1168f, 0.0945f, 0.0761f, 
     0.1443f, 0.1452f, 0.1454f, 0.1394f, 0.1253f, 0.1057f, 0.0851f, 0.0686f, 
     0.1459f, 0.1414f, 0.1359f, 0.1253f, 0.1099f, 0.0916f, 0.0735f, 0.0592f, 
     0.1295f, 0.1235f, 0.1168f, 0.1057f, 0.0916f, 0.0760f, 0.0608f, 0.0489f, 
     0.1059f, 0.1003f, 0.0945f, 0.0851f, 0.0735f, 0.0608f, 0.0486f, 0.0391f, 
     0.0857f, 0.0811f, 0.0761f, 0.0686f, 0.0592f, 0.0489f, 0.0391f, 0.0314f,
    },
    {
     0.1166f, 0.1099f, 0.1031f, 0.0925f, 0.0789f, 0.0643f, 0.0510f, 0.0403f, 
     0.1099f, 0.1036f, 0.0973f, 0.0872f, 0.0743f, 0.0608f, 0.0481f, 0.0379f, 
     0.1031f, 0.0973f, 0.0913f, 0.0817f, 0.0696f, 0.0569f, 0.0450f, 0.0356f, 
     0.0925f, 0.0872f, 0.0817f, 0.0733f, 0.0628f, 0.0513f, 0.0405f, 0.0320f, 
     0.0789f, 0.0743f, 0.0696f, 0.0628f, 0.0539f, 0.0440f, 0.0345f, 0.0275f, 
     0.0643f, 0.0608f, 0.0569f, 0.0513f, 0.0440f, 0.0360f, 0.0284f, 0.0224f, 
     0.0510f, 0.0481f, 0.0450f, 0.0405f, 0.0345f, 0.0284f, 0.0223f, 0.0176f, 
     0.0403f, 0.0379f, 0.0356f, 0.0320f, 0.0275f, 0.0224f, 0.0176f, 0.0139f,
    },
};

// Parameters of the rule for the entries off row 0 and column 0 (see the top of the file).
struct InteriorRule {
  double gain[kTableLevels];  // factor of the noise per level
  double norm;                // p of the distance rho
};
constexpr InteriorRule kInteriorRule{{1.3, 0.8, 0.5, 0.5}, 14.0};

// Log-linear between (r0, a) and (r1, b) at rho.
double logLerp(double a, double b, double r0, double r1, double rho) {
  const double t = (rho - r0) / (r1 - r0);
  return std::exp(std::log(a) + t * (std::log(b) - std::log(a)));
}

// Ratio of set s's row 0 to set 0's at rho.
double setRatio(int set, int level, double rho, double cornerRho) {
  const float* row = kRow0[set][level];
  const float* base = kRow0[0][level];
  auto q = [&](int i) { return double(row[i]) / double(base[i]); };
  if (rho <= 7.0) {
    const int i = std::min(int(rho), 6);
    return logLerp(q(i), q(i + 1), i, i + 1, rho);
  }
  if (level == 0)
    return logLerp(q(7), double(kLevel0Corner[set]) / double(kLevel0Corner[0]), 7.0, cornerRho, rho);
  return q(7) * std::pow(std::min(1.0, q(7) / q(6)), rho - 7.0);
}

std::array<float, kTableEntries> buildTable(int set, int level) {
  const InteriorRule& rule = kInteriorRule;
  const float* row0 = kRow0[set][level];
  const double cornerRho = 7.0 * std::pow(2.0, 1.0 / rule.norm);
  std::array<float, kTableEntries> t{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      float v;
      if (r == 0 || c == 0) {
        v = row0[r + c];  // the fixed row and, by symmetry, column
      } else if (level == 0 && r == 7 && c == 7) {
        v = kLevel0Corner[set];
      } else {
        const double rho = std::pow(std::pow(double(r), rule.norm) + std::pow(double(c), rule.norm),
                                    1.0 / rule.norm);
        v = float(rule.gain[level] * kBandNoise[level][8 * r + c] * setRatio(set, level, rho, cornerRho));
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

const float* bandNoiseTable(int level) { return kBandNoise[std::clamp(level, 0, kTableLevels - 1)]; }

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
