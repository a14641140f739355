// What the edge-smoothing engine is for, on small synthetic pictures through the loaded
// export: soft gradients stay free of steps, a noisy step comes out cleaner and no softer,
// a blurred step is steepened without halos, an aliased edge and aliased line art get
// smoother, a thin coloured line keeps its hue, and each slider moves its effect one way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "tests/rqdll/src/glemo_call.h"
#include "tests/support/param_names.h"

namespace {

using zvtest::glemo::GlemoFn;
using zvtest::glemo::Settings;

class GlemoQuality : public ::testing::Test {
protected:
  static void SetUpTestSuite() { library_.load(ZV_ENGINE_LIBRARY); }
  static void TearDownTestSuite() { library_.close(); }

  static HostPicture smoothed(const HostPicture& src, const Settings& s) {
    HostPicture dst = src;
    auto smooth = library_.symbol<GlemoFn>("zvGlemoRGB2");
    EXPECT_NE(smooth, nullptr);
    if (!smooth) return dst;
    PSJob job = zvtest::glemo::jobFor(src, dst);
    EXPECT_EQ(zvtest::glemo::call(smooth, job, s), 1);
    return dst;
  }

  static inline zvtest::LoadedLibrary library_;
};

unsigned to8(double v) { return unsigned(std::clamp(std::lround(v), 0L, 255L)); }

double luma(const HostPicture& p, int x, int y) {
  return 0.299 * p.sample(x, y, 0) + 0.587 * p.sample(x, y, 1) + 0.114 * p.sample(x, y, 2);
}

// ---- pictures ---------------------------------------------------------------------------------

// A soft horizontal ramp (70 to 180 over the width, under half a level a pixel) with a
// little noise, as a wall or a sky photographs.
HostPicture softGradient() {
  HostPicture p(PS_RGB8, 320, 96);
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 2.0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double v = 70.0 + 110.0 * x / (p.width - 1);
      p.set(x, y, 0, to8(v + noise(rng)));
      p.set(x, y, 1, to8(0.9 * v + 10 + noise(rng)));
      p.set(x, y, 2, to8(0.8 * v + 20 + noise(rng)));
    }
  return p;
}

// Share of the half-plane above y = slope x + offset inside pixel (x, y), 8 x 8 samples.
double coverage(int x, int y, double slope, double offset) {
  int inside = 0;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i)
      if (y + (j + 0.5) / 8 < slope * (x + (i + 0.5) / 8) + offset) ++inside;
  return inside / 64.0;
}

// An edge between dark (40) and light (210) grey at a shallow slope, drawn without
// anti-aliasing (each pixel by its centre) and as it should look (by its coverage).
struct SlopedEdge {
  HostPicture aliased{PS_RGB8, 160, 120}, ideal{PS_RGB8, 160, 120};
  static constexpr double kSlope = 0.3, kOffset = 35.0;
  SlopedEdge() {
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        const bool above = y + 0.5 < kSlope * (x + 0.5) + kOffset;
        const double a = coverage(x, y, kSlope, kOffset);
        for (int c = 0; c < 3; ++c) {
          aliased.set(x, y, c, above ? 40 : 210);
          ideal.set(x, y, c, to8(40.0 * a + 210.0 * (1 - a)));
        }
      }
  }
  // RMS difference to the ideal edge within 4 rows of it, away from the picture's sides.
  double errorOf(const HostPicture& p) const {
    double sum = 0;
    int n = 0;
    for (int x = 16; x < 144; ++x)
      for (int y = 0; y < 120; ++y) {
        if (std::fabs(y + 0.5 - (kSlope * (x + 0.5) + kOffset)) > 4.0) continue;
        const double d = luma(p, x, y) - luma(ideal, x, y);
        sum += d * d;
        ++n;
      }
    return std::sqrt(sum / n);
  }
};

// A red line two pixels thick at a slope on mid grey, aliased.
struct ThinLine {
  HostPicture picture{PS_RGB8, 160, 100};
  std::vector<std::pair<int, int>> linePixels;
  ThinLine() {
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 160; ++x) {
        const double d = std::fabs(y + 0.5 - (0.35 * (x + 0.5) + 20.0)) / std::sqrt(1 + 0.35 * 0.35);
        const bool on = d <= 1.0;
        picture.set(x, y, 0, on ? 200 : 128);
        picture.set(x, y, 1, on ? 40 : 128);
        picture.set(x, y, 2, on ? 40 : 128);
        if (d <= 0.5 && x >= 16 && x < 144) linePixels.emplace_back(x, y);
      }
  }
};

// Hue (degrees) and chroma (max - min) of the mean colour over some pixels.
struct HueChroma {
  double hue, chroma;
};
HueChroma meanHueChroma(const HostPicture& p, const std::vector<std::pair<int, int>>& at) {
  double rgb[3] = {0, 0, 0};
  for (auto [x, y] : at)
    for (int c = 0; c < 3; ++c) rgb[c] += p.sample(x, y, c) / double(at.size());
  const double a = rgb[0] - 0.5 * (rgb[1] + rgb[2]), b = std::sqrt(3.0) / 2 * (rgb[1] - rgb[2]);
  return {std::atan2(b, a) * 180.0 / M_PI, *std::max_element(rgb, rgb + 3) - *std::min_element(rgb, rgb + 3)};
}

// A vertical step (60 | 190 at x = 48) with Gaussian noise, or blurred without noise.
HostPicture step(double noiseSigma, double blurSigma) {
  HostPicture p(PS_RGB8, 96, 64);
  std::mt19937 rng(11);
  std::normal_distribution<double> noise(0.0, 1.0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double t = blurSigma > 0 ? 0.5 * std::erfc(-(x + 0.5 - 48.0) / (blurSigma * std::sqrt(2.0)))
                                     : (x >= 48 ? 1.0 : 0.0);
      for (int c = 0; c < 3; ++c) p.set(x, y, c, to8(60.0 + 130.0 * t + noiseSigma * noise(rng)));
    }
  return p;
}

// How far the luma wanders within each flat side of the step (RMS about the side's own
// mean), away from the step: what "flatter" means to the eye.
double flatNoise(const HostPicture& p) {
  double spread = 0;
  for (const auto& [x0, x1] : {std::pair{8, 39}, std::pair{58, p.width - 8}}) {
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int y = 8; y < p.height - 8; ++y)
      for (int x = x0; x < x1; ++x) {
        const double v = luma(p, x, y);
        sum += v;
        sum2 += v * v;
        ++n;
      }
    const double mean = sum / n;
    spread += 0.5 * std::max(0.0, sum2 / n - mean * mean);
  }
  return std::sqrt(spread);
}

// 10 - 90 % width of the step on the mean luma profile of the inner rows.
double stepWidth(const HostPicture& p) {
  std::vector<double> profile(p.width, 0.0);
  for (int y = 8; y < p.height - 8; ++y)
    for (int x = 0; x < p.width; ++x) profile[x] += luma(p, x, y) / (p.height - 16);
  auto crossing = [&](double level) {
    for (int x = 30; x < 66; ++x)
      if (profile[x] < level && profile[x + 1] >= level) return x + (level - profile[x]) / (profile[x + 1] - profile[x]);
    return 0.0;
  };
  return crossing(60.0 + 0.9 * 130.0) - crossing(60.0 + 0.1 * 130.0);
}

// ---- gradients stay gradients -----------------------------------------------------------------

struct GradientCase {
  const char* name;
  std::function<void(Settings&)> set;
};

class GlemoGradient : public GlemoQuality, public ::testing::WithParamInterface<GradientCase> {};

// Flat patches with stair-stepped boundaries would show as jumps between neighbouring
// columns of the mean profile and as spikes in the histogram. The measures stay 40 columns
// inside the picture's sides, where any smoothing bends a ramp towards its end values.
TEST_P(GlemoGradient, StaysFreeOfSteps) {
  const HostPicture in = softGradient();
  Settings s;
  GetParam().set(s);
  const HostPicture out = smoothed(in, s);
  std::vector<double> profile(in.width, 0.0);
  std::vector<int> before(256, 0), after(256, 0);
  constexpr int kInside = 40;
  for (int y = 4; y < in.height - 4; ++y)
    for (int x = kInside; x < in.width - kInside; ++x) {
      profile[x] += luma(out, x, y) / (in.height - 8);
      ++before[in.sample(x, y, 1)];
      ++after[out.sample(x, y, 1)];
    }
  double worstJump = 0, worstDrop = 0;
  for (int x = kInside + 1; x < in.width - kInside; ++x) {
    worstJump = std::max(worstJump, profile[x] - profile[x - 1]);
    worstDrop = std::max(worstDrop, profile[x - 1] - profile[x]);
  }
  const int spikeBefore = *std::max_element(before.begin(), before.end());
  const int spikeAfter = *std::max_element(after.begin(), after.end());
  std::printf("[ measured ] %s: largest column step %.2f levels, drop %.2f; histogram peak %d -> %d\n",
              GetParam().name, worstJump, worstDrop, spikeBefore, spikeAfter);
  EXPECT_LT(worstJump, 1.2) << "the ramp rises 0.35 levels a column";
  EXPECT_LT(worstDrop, 0.5);
  EXPECT_LT(spikeAfter, 3 * spikeBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, GlemoGradient,
    ::testing::Values(GradientCase{"demonstration", [](Settings&) {}},
                      GradientCase{"eightPasses", [](Settings& s) { s.passes = 8; }},
                      GradientCase{"strongest",
                                   [](Settings& s) {
                                     s.passes = 8;
                                     s.radius = 25;
                                     for (float& t : s.thresholds) t = 0.15f;
                                   }},
                      GradientCase{"smallRadiusLowThreshold",
                                   [](Settings& s) {
                                     s.passes = 8;
                                     s.radius = 4;
                                     for (float& t : s.thresholds) t = 0.1f * 0.1f;
                                   }},
                      GradientCase{"accentAndSharpness",
                                   [](Settings& s) {
                                     s.accent = 5;
                                     s.edgeSharpness = 2.0f;
                                   }}),
    zvtest::ParamName());

// ---- edges ------------------------------------------------------------------------------------

TEST_F(GlemoQuality, NoisyStepComesOutCleanerAndNoSofter) {
  const HostPicture clean = step(0.0, 0.0), noisy = step(8.0, 0.0);
  const HostPicture out = smoothed(noisy, Settings{});
  std::printf("[ measured ] flat noise %.2f -> %.2f; step width %.2f (clean %.2f, noisy %.2f)\n", flatNoise(noisy),
              flatNoise(out), stepWidth(out), stepWidth(clean), stepWidth(noisy));
  EXPECT_LT(flatNoise(out), flatNoise(noisy) / 4);
  EXPECT_LE(stepWidth(out), stepWidth(noisy) + 0.1);
}

TEST_F(GlemoQuality, SharpnessSteepensABlurredStepWithoutHalos) {
  const HostPicture blurred = step(0.0, 1.5);
  Settings s;
  s.passes = 0;
  s.edgeSharpness = 3.0f;
  const HostPicture out = smoothed(blurred, s);
  EXPECT_LT(stepWidth(out), 0.8 * stepWidth(blurred));
  unsigned lo = 255, hi = 0;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      lo = std::min(lo, out.sample(x, y, 1));
      hi = std::max(hi, out.sample(x, y, 1));
    }
  EXPECT_GE(lo, 59u) << "no dark rim below the dark side";
  EXPECT_LE(hi, 191u) << "no bright rim above the light side";
}

struct AliasCase {
  const char* name;
  int passes, accent;
  double shareFloor;  // error after / error before, at most
};

class GlemoAliasedEdge : public GlemoQuality, public ::testing::WithParamInterface<AliasCase> {};

TEST_P(GlemoAliasedEdge, ComesCloserToTheAntiAliasedEdge) {
  const SlopedEdge e;
  Settings s;
  s.passes = GetParam().passes;
  s.accent = GetParam().accent;
  const HostPicture out = smoothed(e.aliased, s);
  const double before = e.errorOf(e.aliased), after = e.errorOf(out);
  std::printf("[ measured ] %s: error to the anti-aliased edge %.2f -> %.2f\n", GetParam().name, before, after);
  EXPECT_LT(after, GetParam().shareFloor * before);
}

INSTANTIATE_TEST_SUITE_P(Settings, GlemoAliasedEdge,
                         ::testing::Values(AliasCase{"demonstration", 4, 0, 0.75}, AliasCase{"accentOnly", 0, 3, 0.75},
                                           AliasCase{"accentAndPasses", 4, 3, 0.6}),
                         zvtest::ParamName());

TEST_F(GlemoQuality, ThinColouredLineKeepsItsHue) {
  const ThinLine line;
  const HostPicture out = smoothed(line.picture, Settings{});
  const HueChroma before = meanHueChroma(line.picture, line.linePixels);
  const HueChroma after = meanHueChroma(out, line.linePixels);
  std::printf("[ measured ] line hue %.1f -> %.1f degrees, chroma %.1f -> %.1f\n", before.hue, after.hue,
              before.chroma, after.chroma);
  EXPECT_NEAR(after.hue, before.hue, 8.0);
  EXPECT_GT(after.chroma, 0.6 * before.chroma);
}

// ---- each slider one way ----------------------------------------------------------------------

struct MonotoneCase {
  const char* name;
  std::function<HostPicture()> picture;
  std::function<void(Settings&, double)> set;
  std::vector<double> values;
  std::function<double(const HostPicture&)> measure;
  int direction;  // +1: the measure grows with the value, -1: it falls
  double slack;   // a step the wrong way up to this much is not counted
};

// A quarter of a level: flat areas at a fraction of a level of spread differ only in how a
// few samples round.
constexpr double kRoundingSlack = 0.25;

class GlemoSlider : public GlemoQuality, public ::testing::WithParamInterface<MonotoneCase> {};

TEST_P(GlemoSlider, MovesItsEffectOneWay) {
  const MonotoneCase& c = GetParam();
  const HostPicture in = c.picture();
  double last = 0;
  for (std::size_t i = 0; i < c.values.size(); ++i) {
    Settings s;
    c.set(s, c.values[i]);
    const double m = c.measure(smoothed(in, s));
    std::printf("[ measured ] %s %.3g: %.3f\n", c.name, c.values[i], m);
    if (i > 0) {
      EXPECT_GE(c.direction * (m - last), -c.slack) << c.name << " at " << c.values[i];
    }
    last = m;
  }
}

HostPicture noisyStep() { return step(8.0, 0.0); }
HostPicture blurredStep() { return step(0.0, 1.5); }
HostPicture aliasedEdge() { return SlopedEdge().aliased; }
double edgeError(const HostPicture& p) { return SlopedEdge().errorOf(p); }

INSTANTIATE_TEST_SUITE_P(
    Sliders, GlemoSlider,
    ::testing::Values(
        MonotoneCase{"strength", noisyStep, [](Settings& s, double v) { s.passes = int(v); }, {0, 1, 2, 4, 8},
                     flatNoise, -1, kRoundingSlack},
        MonotoneCase{"threshold", noisyStep,
                     [](Settings& s, double v) {
                       for (float& t : s.thresholds) t = float(v);
                     },
                     {0.0, 0.01, 0.03, 0.05, 0.1},
                     flatNoise, -1, kRoundingSlack},
        MonotoneCase{"radius", noisyStep, [](Settings& s, double v) { s.radius = float(v); }, {4, 8, 16, 25},
                     flatNoise, -1, kRoundingSlack},
        MonotoneCase{"sharpness", blurredStep,
                     [](Settings& s, double v) {
                       s.passes = 0;
                       s.edgeSharpness = float(v);
                     },
                     {0.0, 0.5, 1.0, 2.0, 3.0},
                     stepWidth, -1, 0.0},
        MonotoneCase{"accent", aliasedEdge,
                     [](Settings& s, double v) {
                       s.passes = 0;
                       s.accent = int(v);
                     },
                     {0, 1, 2, 4},
                     edgeError, -1, 0.0},
        MonotoneCase{"texture", noisyStep, [](Settings& s, double v) { s.texture = float(v); }, {0.0, 0.25, 0.5, 1.0},
                     flatNoise, +1, 0.0}),
    zvtest::ParamName());

}  // namespace
