// Sharpening drivers: the exact round trips of each layout with every enhancer step off
// (the 8-bit interleaved form's 18 values one lower), the chroma shift's limit, the
// epsilon floor on flat areas, frames too small for the enhancer, samples outside the
// worked channels, the 16-bit full-scale clamp, and refused arguments.
#include "drivers/sharpen_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tests/rqlib/src/drivers/caller_layouts.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"

namespace {

class SharpenArgbYCbCr : public zvtest::VideoRevisionTest {};
class SharpenDrivers : public zvtest::VideoRevisionTest {};
class SharpenInterleavedYCbCr8u : public zvtest::VideoRevisionTest {};
class SharpenRgb : public zvtest::VideoRevisionTest {};

using drivers::SharpenSettings;
using drivers_test::CallerFrame;
using drivers_test::Layout;
using drivers_test::layoutNamed;
using drivers_test::neutralSettings;
using drivers_test::strongSettings;

TEST_F(SharpenInterleavedYCbCr8u, NeutralSettingsLowerExactlyEighteenValues) {
  // Every byte value in each of Y, Cb and Cr; the fourth byte of a pixel is not worked.
  const int w = 16, h = 16;
  std::vector<unsigned char> frame(std::size_t(w) * h * 4);
  for (std::size_t k = 0; k < frame.size(); ++k)
    frame[k] = (k % 4 == 3) ? 0xA5 : (unsigned char)((k / 4 + k % 4 * 85) % 256);
  const std::vector<unsigned char> before = frame;
  ASSERT_EQ(1, drivers::sharpenInterleavedYCbCr8u(frame.data(), 4, 4 * w, w, h, neutralSettings()));
  const std::set<int> lowered{3, 6, 12, 24, 48, 61, 77, 96, 103, 122, 135, 154, 173, 187, 192, 206, 225, 244};
  std::set<int> seen;
  for (std::size_t k = 0; k < frame.size(); ++k) {
    const int v = before[k];
    seen.insert(v);
    const int expected = (k % 4 == 3 || !lowered.count(v)) ? v : v - 1;
    ASSERT_EQ(expected, frame[k]) << "byte " << k << " value " << v;
  }
  EXPECT_EQ(seen.size(), 256u);
}

// Layouts whose neutral round trip is exact: every sample comes back as it was.
class NeutralRoundTrip : public zvtest::VideoRevisionTestWithParam<std::string> {};

TEST_P(NeutralRoundTrip, EverySampleUnchanged) {
  const Layout& l = layoutNamed(GetParam());
  CallerFrame f(l, 23, 17);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> d(0.0, 1.0);
  f.fill([&](int, int, int) { return d(rng); });
  // The extremes of the range too.
  f.set(0, 0, l.first, std::lround(l.fullScale));
  f.set(1, 0, l.first, l.isSigned ? -std::lround(l.fullScale) : 0);
  const auto before = f.bytes;
  ASSERT_EQ(1, f.run(neutralSettings()));
  EXPECT_TRUE(f.bytes == before);
}

INSTANTIATE_TEST_SUITE_P(Layouts, NeutralRoundTrip, ::testing::Values("ycbcr16s", "ycbcr32s", "argb8", "argb16"),
                         zvtest::ParamName());

TEST_F(SharpenInterleavedYCbCr8u, ChromaShiftBeyondSevenActsAsSeven) {
  const Layout& l = layoutNamed("ycbcr8u_pixel4");
  const auto shifted = [&](int sx, int sy) {
    CallerFrame f(l, 40, 32);
    f.fill([](int x, int y, int c) { return c == 0 ? 0.5 : ((x * 7 + y * 3 + c * 11) % 29) / 29.0; });
    SharpenSettings s = neutralSettings();
    s.chromaShiftX = sx;
    s.chromaShiftY = sy;
    EXPECT_EQ(1, f.run(s));
    return f.bytes;
  };
  EXPECT_TRUE(shifted(12, -12) == shifted(7, -7));
  EXPECT_FALSE(shifted(6, -6) == shifted(7, -7));
  EXPECT_FALSE(shifted(0, 0) == shifted(7, -7));
}

// Epsilon 0 would divide 0 by 0 on flat areas: every layout works as with 1e-5.
class EpsilonFloor : public zvtest::VideoRevisionTestWithParam<std::string> {};

TEST_P(EpsilonFloor, ZeroWorksAsTheFloor) {
  const Layout& l = layoutNamed(GetParam());
  const int w = 48, h = 24;
  const auto sharpened = [&](double eps) {
    CallerFrame f(l, w, h);
    f.fill([&](int x, int y, int c) { return drivers_test::edgePattern(x, y, c, w); });
    SharpenSettings s = strongSettings();
    s.epsilon = eps;
    EXPECT_EQ(1, f.run(s));
    return f;
  };
  CallerFrame zero = sharpened(0.0), floor = sharpened(1e-5);
  EXPECT_TRUE(zero.bytes == floor.bytes);
  // The flat left part keeps one luma value; the edge was sharpened (overshoot below 0.3).
  const long flat = zero.get(4, h / 2, l.first);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2 - 8; ++x) ASSERT_EQ(flat, zero.get(x, y, l.first)) << x << "," << y;
  long lowest = flat;
  for (int x = w / 2 - 4; x < w / 2; ++x) lowest = std::min(lowest, zero.get(x, h / 2, l.first));
  EXPECT_LT(lowest, flat);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EpsilonFloor,
                         ::testing::Values("ycbcr8u_pixel4", "ycbcr16s", "ycbcr32s", "argb8", "argb16", "luma8_kind4",
                                           "luma16_kind3"),
                         zvtest::ParamName());

// Frames too small for the enhancer come back untouched (the 8-bit round trip's loss
// included); the padded layouts always give the enhancer room.
struct SmallFrameRow {
  std::string label;
  std::string layout;
  int width, height;
  double guideSigma;
  bool unchanged;
};

class SmallFrames : public zvtest::VideoRevisionTestWithParam<SmallFrameRow> {};

TEST_P(SmallFrames, UnchangedWhenTheEnhancerHasNoRoom) {
  const SmallFrameRow& r = GetParam();
  const Layout& l = layoutNamed(r.layout);
  CallerFrame f(l, r.width, r.height);
  f.fill([&](int x, int y, int c) { return drivers_test::edgePattern(x, y, c, r.width); });
  const auto before = f.bytes;
  SharpenSettings s = strongSettings();
  s.guideSigmaX = s.guideSigmaY = r.guideSigma;
  ASSERT_EQ(1, f.run(s));
  EXPECT_EQ(r.unchanged, f.bytes == before);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SmallFrames,
    ::testing::Values(SmallFrameRow{"ycbcr8u_6x9", "ycbcr8u_pixel4", 6, 9, 0.0, true},
                      SmallFrameRow{"ycbcr8u_9x6", "ycbcr8u_pixel4", 9, 6, 0.0, true},
                      SmallFrameRow{"ycbcr8u_7x7", "ycbcr8u_pixel4", 7, 7, 0.0, false},
                      SmallFrameRow{"ycbcr16s_6x6", "ycbcr16s", 6, 6, 0.0, true},
                      SmallFrameRow{"rgb8_4x20", "rgb8", 4, 20, 0.0, true},
                      SmallFrameRow{"rgb16_20x3", "rgb16", 20, 3, 0.0, true},
                      SmallFrameRow{"guide_radius6_12wide", "ycbcr8u_pixel4", 12, 20, 6.0, true},
                      SmallFrameRow{"guide_radius6_13wide", "ycbcr8u_pixel4", 13, 20, 6.0, false},
                      SmallFrameRow{"argb8_2x2_padded", "argb8", 2, 2, 6.0, false},
                      SmallFrameRow{"luma8_1x1_padded", "luma8_kind1", 1, 1, 0.0, true}),
    zvtest::ParamName());

// Samples outside the worked channels keep their values; worked ones change.
class OtherSamples : public zvtest::VideoRevisionTestWithParam<std::string> {};

TEST_P(OtherSamples, OnlyTheWorkedChannelsChange) {
  const Layout& l = layoutNamed(GetParam());
  const int w = 32, h = 20;
  CallerFrame f(l, w, h);
  f.fill([&](int x, int y, int c) { return drivers_test::edgePattern(x, y, c, w); });
  const CallerFrame before = f;
  ASSERT_EQ(1, f.run(strongSettings()));
  bool worked = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < l.pixelSamples; ++k) {
        const bool inside = k >= l.first && k < l.first + l.channels;
        if (!inside) ASSERT_EQ(before.get(x, y, k), f.get(x, y, k)) << x << "," << y << " sample " << k;
        else if (before.get(x, y, k) != f.get(x, y, k)) worked = true;
      }
  // Row padding is never written.
  for (int y = 0; y < h; ++y)
    for (int k = w * l.pixelSamples * l.sampleBytes; k < f.rowStep; ++k)
      ASSERT_EQ(before.bytes[std::size_t(y) * f.rowStep + k], f.bytes[std::size_t(y) * f.rowStep + k]);
  EXPECT_TRUE(worked);
}

INSTANTIATE_TEST_SUITE_P(Layouts, OtherSamples,
                         ::testing::Values("ycbcr8u_pixel4", "argb8", "argb16", "luma8_kind4", "luma16_kind3"),
                         zvtest::ParamName());

TEST_F(SharpenArgbYCbCr, SixteenBitOvershootIsHeldAtFullScale) {
  const Layout& l = layoutNamed("argb16");
  const int w = 32, h = 16;
  CallerFrame f(l, w, h);
  f.fill([&](int x, int, int c) { return c == 0 ? (x < w / 2 ? 0.0 : 1.0) : 0.5; });
  SharpenSettings s = strongSettings();
  s.amount = 4.0;
  ASSERT_EQ(1, f.run(s));
  long highest = 0, atFullScale = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      highest = std::max(highest, f.get(x, y, 1));
      atFullScale += f.get(x, y, 1) == 32768;
    }
  EXPECT_EQ(32768, highest);
  EXPECT_GT(atFullScale, 0);
}

TEST_F(SharpenRgb, SharpensAnEdgeAndKeepsFlatColour) {
  for (const char* name : {"rgb8", "rgb16"}) {
    const Layout& l = layoutNamed(name);
    const int w = 40, h = 20;
    CallerFrame f(l, w, h);
    f.fill([&](int x, int, int c) { return (x < w / 2 ? 0.3 : 0.7) + 0.1 * c; });
    const CallerFrame before = f;
    ASSERT_EQ(1, f.run(strongSettings()));
    // Away from the edge every channel stays within 1 % of full scale.
    for (int c = 0; c < 3; ++c) {
      const long was = before.get(2, h / 2, c);
      EXPECT_NEAR(double(was), double(f.get(2, h / 2, c)), 0.01 * l.fullScale) << name << " channel " << c;
    }
    // Next to the edge the dark side gets darker (overshoot).
    EXPECT_LT(f.get(w / 2 - 1, h / 2, 1), before.get(w / 2 - 1, h / 2, 1)) << name;
  }
}

// Arguments a driver cannot use: 0, the buffer untouched.
struct RefusalRow {
  std::string label;
  std::function<int(std::vector<unsigned char>&)> call;
};

class Refusals : public zvtest::VideoRevisionTestWithParam<RefusalRow> {};

TEST_P(Refusals, ZeroAndTheBufferUntouched) {
  std::vector<unsigned char> buffer(4096);
  for (std::size_t k = 0; k < buffer.size(); ++k) buffer[k] = (unsigned char)(k * 37);
  const auto before = buffer;
  EXPECT_EQ(0, GetParam().call(buffer));
  EXPECT_TRUE(buffer == before);
}

SharpenSettings with(double SharpenSettings::*field, double v) {
  SharpenSettings s = strongSettings();
  s.*field = v;
  return s;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Arguments, Refusals,
    ::testing::Values(
        RefusalRow{"luma_sample_type_2",
                   [](auto& b) { return drivers::sharpenLumaChannel(2, b.data(), 1, 16, 16, 16, strongSettings()); }},
        RefusalRow{"luma_kind_2",
                   [](auto& b) { return drivers::sharpenLumaChannel(0, b.data(), 2, 32, 16, 16, strongSettings()); }},
        RefusalRow{"luma_kind_0",
                   [](auto& b) { return drivers::sharpenLumaChannel(1, b.data(), 0, 32, 16, 16, strongSettings()); }},
        RefusalRow{"argb_sample_type_2",
                   [](auto& b) { return drivers::sharpenArgbYCbCr(2, b.data(), 64, 16, 16, strongSettings()); }},
        RefusalRow{"argb_sample_type_m1",
                   [](auto& b) { return drivers::sharpenArgbYCbCr(-1, b.data(), 64, 16, 16, strongSettings()); }},
        RefusalRow{"ycbcr8u_pixel_step_2",
                   [](auto& b) { return drivers::sharpenInterleavedYCbCr8u(b.data(), 2, 32, 16, 16, strongSettings()); }},
        RefusalRow{"ycbcr8u_short_row",
                   [](auto& b) { return drivers::sharpenInterleavedYCbCr8u(b.data(), 3, 47, 16, 16, strongSettings()); }},
        RefusalRow{"ycbcr8u_null", [](auto&) { return drivers::sharpenInterleavedYCbCr8u(nullptr, 3, 48, 16, 16, strongSettings()); }},
        RefusalRow{"ycbcr8u_negative_height",
                   [](auto& b) { return drivers::sharpenInterleavedYCbCr8u(b.data(), 3, 48, 16, -1, strongSettings()); }},
        RefusalRow{"ycbcr16s_odd_row_step",
                   [](auto& b) {
                     return drivers::sharpenInterleavedYCbCr16s(reinterpret_cast<short*>(b.data()), 97, 16, 16, strongSettings());
                   }},
        RefusalRow{"ycbcr16s_odd_address",
                   [](auto& b) {
                     return drivers::sharpenInterleavedYCbCr16s(reinterpret_cast<short*>(b.data() + 1), 96, 16, 16, strongSettings());
                   }},
        RefusalRow{"ycbcr32s_row_step_not_of_4",
                   [](auto& b) {
                     return drivers::sharpenInterleavedYCbCr32s(reinterpret_cast<int*>(b.data()), 194, 16, 16, strongSettings());
                   }},
        RefusalRow{"rgb16_short_row",
                   [](auto& b) { return drivers::sharpenRgb(1, b.data(), 94, 16, 16, strongSettings()); }},
        RefusalRow{"amount_nan",
                   [](auto& b) { return drivers::sharpenRgb(0, b.data(), 48, 16, 16, with(&SharpenSettings::amount, kNaN)); }},
        RefusalRow{"epsilon_nan",
                   [](auto& b) {
                     return drivers::sharpenInterleavedYCbCr8u(b.data(), 3, 48, 16, 16, with(&SharpenSettings::epsilon, kNaN));
                   }},
        RefusalRow{"sigma_infinite",
                   [](auto& b) {
                     return drivers::sharpenLumaChannel(0, b.data(), 1, 16, 16, 16, with(&SharpenSettings::sigmaX, kInf));
                   }},
        RefusalRow{"guide_beyond_float",
                   [](auto& b) {
                     return drivers::sharpenArgbYCbCr(0, b.data(), 64, 16, 16, with(&SharpenSettings::guideWeight, 1e300));
                   }},
        // Gains far beyond sharpening blackened the luma under 1.
        RefusalRow{"luma_amount_1e30",
                   [](auto& b) {
                     return drivers::sharpenLumaChannel(0, b.data(), 1, 16, 16, 16, with(&SharpenSettings::amount, 1e30));
                   }},
        RefusalRow{"amount_above_100",
                   [](auto& b) { return drivers::sharpenRgb(0, b.data(), 48, 16, 16, with(&SharpenSettings::amount, 100.5)); }},
        RefusalRow{"edge_gain_minus_1e30",
                   [](auto& b) {
                     return drivers::sharpenInterleavedYCbCr8u(b.data(), 3, 48, 16, 16, with(&SharpenSettings::edgeGain, -1e30));
                   }}),
    zvtest::ParamName());

TEST_F(SharpenDrivers, EmptyFramesAreDone) {
  EXPECT_EQ(1, drivers::sharpenInterleavedYCbCr8u(nullptr, 3, 0, 0, 5, strongSettings()));
  EXPECT_EQ(1, drivers::sharpenRgb(0, nullptr, 0, 5, 0, strongSettings()));
  EXPECT_EQ(1, drivers::sharpenLumaChannel(1, nullptr, 4, 0, 0, 0, strongSettings()));
}

}  // namespace
