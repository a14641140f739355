// What the edge-smoothing engine is for, on small synthetic pictures through the loaded
// export: soft gradients stay free of steps, a noisy step comes out cleaner and no softer,
// a blurred step is steepened without halos, an aliased edge and aliased line art get
// smoother, thin lines and letters stay while grain goes, a thin coloured line keeps its hue,
// and each slider moves its effect one way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/rqdll/src/glemo/glemo_call.h"
#include "tests/support/host_photo.h"
#include "tests/support/jpeg_samples.h"
#include "tests/support/param_names.h"
#include "zvutils/img_filters.h"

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

// ---- thin structure stays while grain goes ----------------------------------------------------

// Dark lines 1, 2 and 3 pixels wide (60 levels below their surroundings), at shallow and
// steep slopes, and the letters "FIN 42" in 2-pixel strokes, over a soft grey gradient with
// Gaussian grain of sigma `grainSigma` (6 by default): lettering, fins and spokes as a
// photograph shows them.
struct LineChart {
  static constexpr int kWidth = 320, kHeight = 200;
  static constexpr double kContrast = 60.0;
  HostPicture noisy{PS_RGB8, kWidth, kHeight};
  std::vector<double> background = std::vector<double>(kWidth * kHeight);
  std::vector<int> feature = std::vector<int>(kWidth * kHeight, -1);  // which line or letter, -1 none
  int features = 0;

  explicit LineChart(double grainSigma = 6.0) {
    // Lines: from (x0, y0) to (x1, y1), every pixel within half the width of the segment.
    struct Line {
      double x0, y0, x1, y1, width;
    };
    const Line lines[] = {{10, 20, 310, 35, 1}, {10, 50, 310, 65, 2}, {10, 80, 310, 95, 3},
                          {40, 110, 60, 190, 1}, {80, 110, 100, 190, 2}, {120, 110, 140, 190, 3}};
    for (const Line& l : lines) {
      const double dx = l.x1 - l.x0, dy = l.y1 - l.y0, length = std::hypot(dx, dy);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const double t = ((x + 0.5 - l.x0) * dx + (y + 0.5 - l.y0) * dy) / (length * length);
          const double d = std::fabs((x + 0.5 - l.x0) * dy - (y + 0.5 - l.y0) * dx) / length;
          if (t >= 0 && t <= 1 && d <= 0.5 * l.width) feature[y * kWidth + x] = features;
        }
      ++features;
    }
    // 5 x 7 glyphs, each cell a 2 x 2 block.
    const char* glyphs[][7] = {{"11111", "10000", "10000", "11110", "10000", "10000", "10000"},
                               {"01110", "00100", "00100", "00100", "00100", "00100", "01110"},
                               {"10001", "11001", "10101", "10011", "10001", "10001", "10001"},
                               {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
                               {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}};
    for (int g = 0; g < 5; ++g) {
      const int left = 170 + 26 * g + (g >= 3 ? 12 : 0), top = 140;
      for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c)
          if (glyphs[g][r][c] == '1')
            for (int j = 0; j < 2; ++j)
              for (int i = 0; i < 2; ++i) feature[(top + 2 * r + j) * kWidth + left + 2 * c + i] = features;
      ++features;
    }
    std::mt19937 rng(5);
    std::normal_distribution<double> grain(0.0, 1.0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double b = 80.0 + 100.0 * x / (kWidth - 1);
        background[y * kWidth + x] = b;
        const double v = feature[y * kWidth + x] >= 0 ? b - kContrast : b;
        for (int c = 0; c < 3; ++c) noisy.set(x, y, c, to8(v + grainSigma * grain(rng)));
      }
  }

  // Per line or letter, the share of its darkening that is left: the projection of
  // (luma - background) onto the drawn darkening over the feature and two pixels round it,
  // so a line smeared into its surroundings counts as lost. The smallest share is returned.
  double weakestKept(const HostPicture& p) const {
    std::vector<double> dot(features, 0.0), norm(features, 0.0);
    for (int y = 2; y < kHeight - 2; ++y)
      for (int x = 2; x < kWidth - 2; ++x)
        for (int f = 0; f < features; ++f) {
          bool near = false;
          for (int j = -2; j <= 2 && !near; ++j)
            for (int i = -2; i <= 2 && !near; ++i) near = feature[(y + j) * kWidth + x + i] == f;
          if (!near) continue;
          const double drawn = feature[y * kWidth + x] == f ? -kContrast : 0.0;
          dot[f] += (luma(p, x, y) - background[y * kWidth + x]) * drawn;
          norm[f] += drawn * drawn;
        }
    double weakest = 1e9;
    for (int f = 0; f < features; ++f) weakest = std::min(weakest, dot[f] / norm[f]);
    return weakest;
  }

  // RMS of luma - background over the pixels at least `away` from every feature and 8 from
  // the picture's sides.
  double flatNoise(const HostPicture& p, int away = 4) const {
    double sum = 0;
    int n = 0;
    for (int y = 8; y < kHeight - 8; ++y)
      for (int x = 8; x < kWidth - 8; ++x) {
        bool near = false;
        for (int j = -away; j <= away && !near; ++j)
          for (int i = -away; i <= away && !near; ++i) near = feature[(y + j) * kWidth + x + i] >= 0;
        if (near) continue;
        const double d = luma(p, x, y) - background[y * kWidth + x];
        sum += d * d;
        ++n;
      }
    return std::sqrt(sum / n);
  }
};

struct StrengthCase {
  const char* name;
  int passes;
};

class GlemoThinStructure : public GlemoQuality, public ::testing::WithParamInterface<StrengthCase> {};

// At the program's default threshold every strength from 1 to 4 takes the grain out of the
// flat areas and leaves most of each line's and letter's contrast where it was drawn.
TEST_P(GlemoThinStructure, KeepsThinLinesAndLettersWhileTheGrainGoes) {
  static const LineChart chart;
  Settings s;
  s.passes = GetParam().passes;
  const HostPicture out = smoothed(chart.noisy, s);
  const double keptBefore = chart.weakestKept(chart.noisy), kept = chart.weakestKept(out);
  const double flatBefore = chart.flatNoise(chart.noisy), flat = chart.flatNoise(out);
  std::printf("[ measured ] weakest line kept %.2f -> %.2f, flat noise %.2f -> %.2f\n", keptBefore, kept, flatBefore,
              flat);
  // Measured at one to four passes: kept 0.88 .. 0.83, flat noise 4.0 -> 0.47 .. 0.32
  // (before the guide kept what sticks out of its blur: kept 0.39 .. 0.17).
  EXPECT_GT(kept, 0.7);
  EXPECT_LT(flat, flatBefore / 4);
}

// The chart without grain, coded as a JPEG of quality 50: ringing round the lines and
// letters and blocks on the gradient go, the lines stay. The ringing counts from 2 pixels
// off every feature.
TEST_P(GlemoThinStructure, KeepsThinLinesAndLettersWhileCompressionNoiseGoes) {
  static const LineChart chart(0.0);
  static const HostPicture compressed = [] {
    zvtest::JpegSample sample;
    sample.width = LineChart::kWidth;
    sample.height = LineChart::kHeight;
    sample.quality = 50;
    std::vector<std::uint8_t> pixels(std::size_t(sample.width) * sample.height * 3);
    for (int y = 0; y < sample.height; ++y)
      for (int x = 0; x < sample.width; ++x)
        for (int c = 0; c < 3; ++c)
          pixels[(std::size_t(y) * sample.width + x) * 3 + c] = std::uint8_t(chart.noisy.sample(x, y, c));
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("glemo_chart_" + std::to_string(::getpid()) + ".jpg")).string();
    HostPicture p(PS_RGB8, sample.width, sample.height);
    zvhost::HostImage decoded;
    std::string error;
    const bool read = zvtest::writeJpegSample(file, sample, pixels) && zvhost::readImage(file, &decoded, &error);
    std::filesystem::remove(file);
    if (!read) return HostPicture(PS_RGB8, 0, 0);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        for (int c = 0; c < 3; ++c) p.set(x, y, c, decoded.sample(x, y, c));
    return p;
  }();
  ASSERT_EQ(compressed.width, LineChart::kWidth);
  Settings s;
  s.passes = GetParam().passes;
  const HostPicture out = smoothed(compressed, s);
  const double keptBefore = chart.weakestKept(compressed), kept = chart.weakestKept(out);
  const double flatBefore = chart.flatNoise(compressed, 2), flat = chart.flatNoise(out, 2);
  std::printf("[ measured ] weakest line kept %.2f -> %.2f, compression noise %.2f -> %.2f\n", keptBefore, kept,
              flatBefore, flat);
  // Measured at one to four passes: kept 0.91 -> 0.78 .. 0.66, compression noise 1.77 ->
  // 0.50 .. 0.69 (before the guide kept what sticks out of its blur: kept 0.34 .. 0.14).
  EXPECT_GT(kept, 0.6);
  EXPECT_LT(flat, flatBefore / 2);
}

INSTANTIATE_TEST_SUITE_P(Strengths, GlemoThinStructure,
                         ::testing::Values(StrengthCase{"strength1", 1}, StrengthCase{"strength2", 2},
                                           StrengthCase{"strength3", 3}, StrengthCase{"strength4", 4}),
                         zvtest::ParamName());

// The same on photographs: a crop with grain of sigma 6 added. Structure is the clean luma's
// difference to its Gaussian of sigma 2 where that is above 12 levels (outlines, hair,
// lettering). The grain left is measured apart from what the smoothing simplifies on
// purpose: as the RMS difference of the results for two independent grains, over root 2.
struct PhotoStructureCase {
  const char* name;
  const char* file;
  int x, y;
  double keptFloor;    // share of the structure's energy left at 4 passes, at least
  double grainFactor;  // grain before / grain left, at least
};

class GlemoPhotoStructure : public GlemoQuality, public ::testing::WithParamInterface<PhotoStructureCase> {};

TEST_P(GlemoPhotoStructure, KeepsTheStructureWhileTheGrainGoes) {
  const PhotoStructureCase& c = GetParam();
  const HostPicture clean = loadHostPhoto(c.file, PS_RGB8, c.x, c.y, 192, 192);
  ASSERT_GT(clean.width, 0) << c.file;
  auto withGrain = [&clean](unsigned seed) {
    HostPicture p = clean;
    std::mt19937 rng(seed);
    std::normal_distribution<double> grain(0.0, 6.0);
    for (int y = 0; y < clean.height; ++y)
      for (int x = 0; x < clean.width; ++x)
        for (int k = 0; k < 3; ++k) p.set(x, y, k, to8(clean.sample(x, y, k) + grain(rng)));
    return p;
  };
  const HostPicture noisy = withGrain(17), otherNoisy = withGrain(18);
  const int w = clean.width, h = clean.height;
  IMG<float, 1> base(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) base.row(y)[x] = float(luma(clean, x, y));
  gaussSmooth(base, 2.0f, 2.0f);
  for (int passes : {1, 4}) {
    Settings s;
    s.passes = passes;
    const HostPicture out = smoothed(noisy, s), otherOut = smoothed(otherNoisy, s);
    double dot = 0, norm = 0, left = 0, before = 0;
    int n = 0;
    for (int y = 8; y < h - 8; ++y)
      for (int x = 8; x < w - 8; ++x) {
        const double structure = luma(clean, x, y) - base.row(y)[x];
        if (std::fabs(structure) > 12.0) {
          dot += (luma(out, x, y) - base.row(y)[x]) * structure;
          norm += structure * structure;
        }
        left += std::pow(luma(out, x, y) - luma(otherOut, x, y), 2);
        before += std::pow(luma(noisy, x, y) - luma(otherNoisy, x, y), 2);
        ++n;
      }
    ASSERT_GT(norm, 0.0);
    const double kept = dot / norm;
    left = std::sqrt(left / (2 * n));
    before = std::sqrt(before / (2 * n));
    std::printf("[ measured ] %s, %d passes: structure kept %.2f, grain %.2f -> %.2f\n", c.name, passes, kept, before,
                left);
    EXPECT_GT(kept, c.keptFloor) << passes << " passes";
    EXPECT_GT(before / left, c.grainFactor) << passes << " passes";
  }
}

INSTANTIATE_TEST_SUITE_P(Photographs, GlemoPhotoStructure,
                         // measured at 1 and 4 passes: astronaut kept 0.86, 0.73, grain 3.9 -> 1.3, 1.0;
                         // chelsea (fur) 0.65, 0.36, grain 4.0 -> 1.9, 1.3 (before the guide kept what
                         // sticks out of its blur: 0.78, 0.59 and 0.44, 0.18)
                         ::testing::Values(PhotoStructureCase{"astronaut", "astronaut.png", 160, 60, 0.66, 2.8},
                                           PhotoStructureCase{"chelsea", "chelsea.png", 100, 30, 0.3, 1.9}),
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
