// Edge enhancer: constructor rules, when each stage runs, the luma formula on flat and
// edged planes, the chroma correction against a plain per-pixel search (radii, border
// band, flat-luma undo, no change with both radii 0), the chroma shift and the skipped
// correction after resampling; quality: edge width and overshoot on a blurred step.
#include "imgbuf/enh_edge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "filter_test_util.h"
#include "tests/support/param_names.h"
#include "platform/omp/thread_count_scope.h"

namespace {

using Plane = EnhEdge::Plane;

Plane makePlane(int w, int h, const std::function<float(int, int)>& f) {
  Plane p;
  p.alloc(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = f(x, y);
  return p;
}

Plane randomPlane(int w, int h, unsigned seed) {
  imgbuf_test::Lcg g(seed);
  return makePlane(w, h, [&](int, int) { return float(g.next(0, 1000)) / 1000.0f; });
}

Plane copyOf(const Plane& p) {
  Plane c;
  p.copyTo(c);
  return c;
}

bool samePlane(const Plane& a, const Plane& b) {
  if (a.size != b.size) return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.row(y), b.row(y), sizeof(float) * std::size_t(a.width())) != 0) return false;
  return true;
}

// An enhancer with every chroma step off.
struct LumaOnly : EnhEdge {
  LumaOnly(float sigma, float offsetValue, float gainValue) : EnhEdge(sigma, sigma, 0.01f, 1.0, 1.0) {
    offset = offsetValue;
    gain = gainValue;
  }
};

TEST(EnhEdge, ConstructorDefaultsAndEpsFloor) {
  struct EpsCase {
    float in, stored;
  };
  for (EpsCase c : {EpsCase{0.0f, 1e-5f}, EpsCase{1e-7f, 1e-5f}, EpsCase{-1.0f, 1e-5f}, EpsCase{NAN, 1e-5f},
                    EpsCase{0.01f, 0.01f}}) {
    const EnhEdge e(1.5f, 1.2f, c.in, 1.0, 2.0);
    EXPECT_EQ(e.eps, c.stored) << c.in;
    EXPECT_EQ(e.gain, 0.0f);
    EXPECT_EQ(e.limit, 1000.0f);
    EXPECT_EQ(e.offset, 1.0f);
    EXPECT_EQ(e.sigmaY, 1.2f);
    EXPECT_EQ(e.scaleY, 2.0);
    EXPECT_EQ(e.workWidth, 0);
    EXPECT_TRUE(e.base.empty() && e.detail.empty() && e.weight.empty());
  }
}

struct LumaStageCase {
  const char* name;
  float sigma, offset, gain;
  bool runs;
};

class EnhEdgeLumaStage : public ::testing::TestWithParam<LumaStageCase> {};

TEST_P(EnhEdgeLumaStage, RunsOnlyForGainsAboveOneOrSigmasAbove045) {
  const LumaStageCase c = GetParam();
  LumaOnly e(c.sigma, c.offset, c.gain);
  Plane y = randomPlane(20, 17, 3), c1 = randomPlane(20, 17, 4), c2 = randomPlane(20, 17, 5);
  const Plane y0 = copyOf(y), c10 = copyOf(c1), c20 = copyOf(c2);
  EXPECT_EQ(e.process(y, c1, c2), 1);
  EXPECT_EQ(e.workWidth, c.runs ? 20 : 0);  // set by the luma stage only
  if (!c.runs) {
    EXPECT_TRUE(samePlane(y, y0));
  }
  EXPECT_TRUE(samePlane(c1, c10));
  EXPECT_TRUE(samePlane(c2, c20));
}

INSTANTIATE_TEST_SUITE_P(Cases, EnhEdgeLumaStage,
                         ::testing::Values(LumaStageCase{"plain_sigma_045", 0.45f, 1.0f, 0.0f, false},
                                           LumaStageCase{"gain_exactly_one", 0.3f, 1.0f, 1.0f, false},
                                           LumaStageCase{"sigma_046", 0.46f, 1.0f, 0.0f, true},
                                           LumaStageCase{"offset_above_one", 0.3f, 1.01f, 0.0f, true},
                                           LumaStageCase{"gain_above_one", 0.3f, 1.0f, 1.01f, true}),
                         zvtest::ParamName());

// Where the 3 x 3 range is 0 the weight is 0, so the output is G + offset x (A - G): A
// itself for offset 1, whatever the adaptive gain.
TEST(EnhEdge, FlatRegionComesBackUnchanged) {
  LumaOnly e(1.5f, 1.0f, 8.0f);
  Plane y = makePlane(40, 30, [](int x, int) { return x < 20 ? 0.3f : 0.7f; });
  const Plane y0 = copyOf(y);
  Plane c1 = makePlane(40, 30, [](int, int) { return 0.5f; }), c2 = copyOf(c1);
  e.process(y, c1, c2);
  for (int r = 0; r < 30; ++r)
    for (int x = 0; x < 40; ++x) {
      if (std::abs(x - 19.5) < 7) continue;  // near the edge the range is not 0
      ASSERT_NEAR(y.at(x, r), y0.at(x, r), 1e-6f) << x << " " << r;
      ASSERT_EQ(e.weight.at(x, r), 0.0f);
    }
}

// The luma formula with the planes the enhancer keeps: out = G + D (offset + min(gain R, limit)),
// R = min(max - A, A - min) / (Rg + eps); recombine redoes the last step with new gains.
TEST(EnhEdge, LumaIsBasePlusScaledDetailAndRecombineFollowsTheGains) {
  LumaOnly e(1.2f, 1.3f, 2.0f);
  const Plane a = randomPlane(23, 19, 11);
  Plane out;
  e.enhanceLuma(a, out);
  ASSERT_EQ(out.width(), 23);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 23; ++x) {
      ASSERT_NEAR(e.detail.at(x, y), a.at(x, y) - e.base.at(x, y), 1e-6f);
      ASSERT_GE(e.weight.at(x, y), 0.0f);
      const float expected = e.base.at(x, y) + e.detail.at(x, y) * (1.3f + 2.0f * e.weight.at(x, y));
      ASSERT_NEAR(out.at(x, y), expected, 1e-5f);
    }
  // G's 3-pixel frame is A; R is 0 on the 1-pixel frame (the extremes are A there).
  for (int x = 0; x < 23; ++x) {
    EXPECT_EQ(e.base.at(x, 1), a.at(x, 1));
    EXPECT_EQ(e.weight.at(x, 0), 0.0f);
  }
  e.gain = 40.0f;
  e.limit = 0.5f;
  Plane capped;
  e.recombine(capped);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 23; ++x) {
      const float t = std::min(40.0f * e.weight.at(x, y), 0.5f);
      ASSERT_NEAR(capped.at(x, y), e.base.at(x, y) + e.detail.at(x, y) * (1.3f + t), 1e-5f);
    }
}

// An enhancer keeps its work planes between calls: run after other planes (larger, of
// another content, then of the same size) it gives what a fresh one gives, so no stale
// sample of an earlier call reaches a result.
TEST(EnhEdge, EarlierCallsLeaveNoTrace) {
  const Plane earlier[] = {randomPlane(41, 37, 5), randomPlane(30, 25, 6), randomPlane(30, 25, 7)};
  const Plane a = randomPlane(30, 25, 8);
  LumaOnly fresh(1.2f, 1.3f, 2.0f);
  Plane want;
  fresh.enhanceLuma(a, want);
  LumaOnly reused(1.2f, 1.3f, 2.0f);
  Plane out;
  for (const Plane& p : earlier) reused.enhanceLuma(p, out);
  reused.enhanceLuma(a, out);
  EXPECT_TRUE(samePlane(out, want));
  EXPECT_TRUE(samePlane(reused.weight, fresh.weight));
}

struct RadiusCase {
  float sigma;
  int radius;
};

void PrintTo(const RadiusCase& c, std::ostream* os) { *os << "sigma " << c.sigma; }

class EnhEdgeCorrectionRadius : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(EnhEdgeCorrectionRadius, TruncatedAndCapped) {
  EXPECT_EQ(EnhEdge::correctionRadius(GetParam().sigma), GetParam().radius);
}

INSTANTIATE_TEST_SUITE_P(Sigmas, EnhEdgeCorrectionRadius,
                         ::testing::Values(RadiusCase{0.5f, 0}, RadiusCase{0.59f, 0}, RadiusCase{0.6f, 1},
                                           RadiusCase{5.0f, 5}, RadiusCase{5.6f, 6}, RadiusCase{9.0f, 6},
                                           RadiusCase{-3.0f, 0}),
                         zvtest::ParamName());

// The correction written as plain per-pixel loops.
void referenceCorrection(const EnhEdge::Correction& p, const Plane& y, const Plane& c1, const Plane& c2, Plane& o1,
                         Plane& o2) {
  c1.copyTo(o1);
  c2.copyTo(o2);
  Plane b = copyOf(y);
  b.gaussSmooth(p.corrSigmaX, p.corrSigmaY);
  const int rx = EnhEdge::correctionRadius(p.corrSigmaX), ry = EnhEdge::correctionRadius(p.corrSigmaY);
  if (rx + ry == 0) return;
  for (int r = ry; r < y.height() - ry; ++r)
    for (int x = rx; x < y.width() - rx; ++x) {
      float best = 1e9f;
      for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx) {
          const float wd = float(1.0 + 0.3 * (std::abs(dx) + std::abs(dy)) / double(rx + ry));
          const float u = std::fabs(b.at(x + dx, r + dy) - y.at(x, r)) * wd;
          if (u < best) {
            best = u;
            o1.at(x, r) = c1.at(x + dx, r + dy);
            o2.at(x, r) = c2.at(x + dx, r + dy);
          }
        }
      if (std::fabs(b.at(x, r) - y.at(x, r)) < p.corrThreshold) {
        o1.at(x, r) = c1.at(x, r);
        o2.at(x, r) = c2.at(x, r);
      }
    }
}

struct CorrectionCase {
  const char* name;
  float sigmaX, sigmaY, threshold;
  int threads;
};

class EnhEdgeCorrection : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(EnhEdgeCorrection, MatchesThePlainSearchAndKeepsTheBorderBand) {
  const CorrectionCase c = GetParam();
  zv::ThreadCountScope threads(c.threads);
  const int w = 41, h = 37;
  // Luma with edges in both directions, so that neighbours match unevenly.
  const Plane y =
      makePlane(w, h, [](int x, int r) { return ((x / 5 + r / 4) % 3) * 0.3f + 0.01f * ((x * 7 + r) % 5); });
  const Plane c1 = randomPlane(w, h, 21), c2 = randomPlane(w, h, 22);
  Plane o1, o2, r1, r2;
  EnhEdge e(1.5f, 1.5f, 0.01f, 1.0, 1.0);
  const EnhEdge::Correction p{c.sigmaX, c.sigmaY, c.threshold};
  EXPECT_EQ(e.correctChroma(p, y, c1, c2, o1, o2), 1);
  referenceCorrection(p, y, c1, c2, r1, r2);
  EXPECT_TRUE(samePlane(o1, r1));
  EXPECT_TRUE(samePlane(o2, r2));
  const int rx = EnhEdge::correctionRadius(c.sigmaX), ry = EnhEdge::correctionRadius(c.sigmaY);
  int changed = 0;
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      const bool band = x < rx || x >= w - rx || r < ry || r >= h - ry;
      if (band) {
        ASSERT_EQ(o1.at(x, r), c1.at(x, r)) << x << " " << r;
        ASSERT_EQ(o2.at(x, r), c2.at(x, r)) << x << " " << r;
      }
      changed += o1.at(x, r) != c1.at(x, r);
    }
  if (rx + ry > 0 && c.threshold < 1.0f) {
    EXPECT_GT(changed, 0);
  }
  if (c.threshold >= 1.0f) {
    EXPECT_EQ(changed, 0);  // every pixel's high-pass is below it
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnhEdgeCorrection,
                         ::testing::Values(CorrectionCase{"radii_1_1", 1.0f, 1.0f, 0.0f, 1},
                                           CorrectionCase{"radii_2_1_threshold", 1.8f, 0.9f, 0.02f, 4},
                                           CorrectionCase{"radii_5_5", 5.0f, 5.0f, 0.0f, 8},
                                           CorrectionCase{"radii_6_0", 7.0f, 0.45f, 0.01f, 2},
                                           CorrectionCase{"radii_0_0", 0.5f, 0.5f, 0.0f, 1},
                                           CorrectionCase{"threshold_above_all", 2.0f, 2.0f, 5.0f, 1}),
                         zvtest::ParamName());

// Luma 1 at p and 5 two pixels either side smooths (taps 0, .0026, .1655, .6638, ...)
// into equal values near 1 at p - 1 and p + 1, both closer to Y(p) than the smoothed
// Y(p) itself: the tie goes to dx = -1, scanned first (rx 1, ry 0 for sigmas 0.7 and 0).
TEST(EnhEdge, TieGoesToTheOffsetScannedFirst) {
  const int p = 8;
  const Plane y = makePlane(17, 3, [&](int x, int) { return x == p ? 1.0f : std::abs(x - p) == 2 ? 5.0f : 0.0f; });
  const Plane c1 = makePlane(17, 3, [](int x, int) { return float(x); }), c2 = copyOf(c1);
  EnhEdge e(1.5f, 1.5f, 0.01f, 1.0, 1.0);
  Plane o1, o2;
  e.correctChroma({0.7f, 0.0f, 0.0f}, y, c1, c2, o1, o2);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(o1.at(p, r), float(p - 1)) << r;
    EXPECT_EQ(o2.at(p, r), float(p - 1)) << r;
    EXPECT_EQ(o1.at(0, r), 0.0f);
    EXPECT_EQ(o1.at(16, r), 16.0f);
  }
}

// corrSigma 0.5 gives both radii 0: the pixel itself is the only candidate, and the
// chroma comes back bit for bit (no 0 / 0 in the distance weight).
TEST(EnhEdge, BothRadiiZeroLeaveTheChromaUnchanged) {
  EnhEdge e(1.5f, 1.5f, 0.01f, 1.0, 1.0);
  e.corrSigmaX = e.corrSigmaY = 0.5f;
  e.corrThreshold = 0.0f;
  Plane y = randomPlane(16, 16, 1), c1 = randomPlane(16, 16, 2), c2 = randomPlane(16, 16, 3);
  const Plane c10 = copyOf(c1), c20 = copyOf(c2);
  e.process(y, c1, c2);
  EXPECT_TRUE(samePlane(c1, c10));
  EXPECT_TRUE(samePlane(c2, c20));
}

struct ShiftCase {
  const char* name;
  int sx, sy;
  int storedX, storedY;
};

class EnhEdgeChromaShift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(EnhEdgeChromaShift, MovesTheChromaWithEdgesRepeatedAndClampsTo7) {
  const ShiftCase c = GetParam();
  EnhEdge e(0.3f, 0.3f, 0.01f, 1.0, 1.0);
  e.chromaShiftX = c.sx;
  e.chromaShiftY = c.sy;
  Plane y = randomPlane(20, 12, 1);
  const Plane c1 = randomPlane(20, 12, 2), c2 = randomPlane(20, 12, 3);
  Plane m1 = copyOf(c1), m2 = copyOf(c2);
  e.process(y, m1, m2);
  EXPECT_EQ(e.chromaShiftX, c.storedX);
  EXPECT_EQ(e.chromaShiftY, c.storedY);
  for (int r = 0; r < 12; ++r)
    for (int x = 0; x < 20; ++x) {
      const int sx = std::clamp(x - c.storedX, 0, 19), sy = std::clamp(r - c.storedY, 0, 11);
      ASSERT_EQ(m1.at(x, r), c1.at(sx, sy)) << x << " " << r;
      ASSERT_EQ(m2.at(x, r), c2.at(sx, sy)) << x << " " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnhEdgeChromaShift,
                         ::testing::Values(ShiftCase{"right_down", 2, 1, 2, 1}, ShiftCase{"left_up", -3, -2, -3, -2},
                                           ShiftCase{"clamped", 10, -9, 7, -7},
                                           ShiftCase{"wider_than_plane", 25, 0, 7, 0}),
                         zvtest::ParamName());

TEST(EnhEdge, ChromaBlurRunsAboveSigma04) {
  for (float s : {0.4f, 0.41f}) {
    EnhEdge e(0.3f, 0.3f, 0.01f, 1.0, 1.0);
    e.chromaSigmaX = e.chromaSigmaY = s;
    Plane y = randomPlane(20, 20, 1), c1 = randomPlane(20, 20, 2), c2 = randomPlane(20, 20, 3);
    const Plane c10 = copyOf(c1);
    Plane blurred = copyOf(c1);
    blurred.gaussSmooth(s, s);
    e.process(y, c1, c2);
    EXPECT_TRUE(samePlane(c1, s > 0.4f ? blurred : c10)) << s;
  }
}

// A luma stage that resamples leaves a Y of another size: the chroma correction, which
// would compare planes of different sizes, is skipped.
TEST(EnhEdge, ResampledLumaSkipsTheChromaCorrection) {
  EnhEdge e(1.5f, 1.5f, 0.01f, 2.0, 1.5);
  e.offset = 1.5f;
  e.corrSigmaX = e.corrSigmaY = 2.0f;
  Plane y = randomPlane(20, 16, 1), c1 = randomPlane(20, 16, 2), c2 = randomPlane(20, 16, 3);
  const Plane c10 = copyOf(c1), c20 = copyOf(c2);
  e.process(y, c1, c2);
  EXPECT_EQ(y.width(), 40);
  EXPECT_EQ(y.height(), 24);
  EXPECT_EQ(e.workWidth, 40);
  EXPECT_TRUE(samePlane(c1, c10));
  EXPECT_TRUE(samePlane(c2, c20));
}

// Edge profile measures along a row of a vertical step.
struct EdgeProfile {
  double width;      // 10-90 % rise distance in pixels
  double overshoot;  // largest excursion beyond either level, as a share of the step
};

EdgeProfile measureEdge(const Plane& p, int row, float lo, float hi) {
  const double d = hi - lo;
  auto crossing = [&](double level) {
    for (int x = 1; x < p.width(); ++x) {
      const double a = p.at(x - 1, row), b = p.at(x, row);
      if (a < level && b >= level) return x - 1 + (level - a) / (b - a);
    }
    return double(p.width());
  };
  double excursion = 0.0;
  for (int x = 0; x < p.width(); ++x)
    excursion = std::max({excursion, double(p.at(x, row)) - hi, lo - double(p.at(x, row))});
  return {crossing(lo + 0.9 * d) - crossing(lo + 0.1 * d), excursion / d};
}

// A step blurred by a Gaussian of sigma 1.5: the enhancer shortens the rise, and since
// its extra gain is largest mid-transition and vanishes at the extremes it overshoots
// less than a plain unsharp mask with the same largest gain (offset + gain / 2, the
// weight being at most 1/2).
TEST(EnhEdgeQuality, ShorterRiseWithLessOvershootThanUnsharpMask) {
  const float lo = 0.2f, hi = 0.8f;
  const Plane blurred = makePlane(64, 24, [&](int x, int) {
    return lo + (hi - lo) * float(0.5 * std::erfc(-(x - 31.5) / (1.5 * std::sqrt(2.0))));
  });
  const float offset = 1.0f, gain = 3.0f;
  LumaOnly e(1.5f, offset, gain);
  Plane enhanced;
  e.enhanceLuma(blurred, enhanced);
  Plane unsharp = copyOf(blurred);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x) unsharp.at(x, y) = e.base.at(x, y) + e.detail.at(x, y) * (offset + 0.5f * gain);

  const EdgeProfile b = measureEdge(blurred, 12, lo, hi);
  const EdgeProfile en = measureEdge(enhanced, 12, lo, hi);
  const EdgeProfile us = measureEdge(unsharp, 12, lo, hi);
  std::printf("10-90%% width: blurred %.3f, enhanced %.3f, unsharp %.3f; overshoot: enhanced %.4f, unsharp %.4f\n",
              b.width, en.width, us.width, en.overshoot, us.overshoot);
  RecordProperty("width_blurred", std::to_string(b.width));
  RecordProperty("width_enhanced", std::to_string(en.width));
  RecordProperty("overshoot_enhanced", std::to_string(en.overshoot));
  RecordProperty("overshoot_unsharp", std::to_string(us.overshoot));
  EXPECT_LT(en.width, 0.75 * b.width);  // measured 2.80 against 4.06
  EXPECT_GT(us.overshoot, 0.03);         // measured 0.043
  EXPECT_LT(en.overshoot, 0.25 * us.overshoot);  // measured 0
}

}  // namespace
