// Seven-frame 2x drivers: refused calls leave the output as it was, a refusing algorithm
// gives the centre frame doubled pixel by pixel (as RGB, or as YCbCr with the weight
// display), blocks past the frame's edge, the read block's size, alpha never written, the
// luma driver's amount rule, its missing neighbours and its chroma means.
#include "drivers/sr2x_sequence_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frameio/frame_readers.h"
#include "frameio/frame_writers.h"
#include "tests/rqlib/src/drivers/driver_frames.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using zvvideo::RgbFrame;

constexpr std::uint8_t kUntouched = 0xA5;

// Seven frames of a pan over the astronaut (one pixel right and down a frame), as packed
// RGB and as ARGB rows with padding (alpha bytes a pattern of their own).
struct Sequence {
  int width = 0, height = 0, argbStep = 0;
  std::vector<Bytes> rgb, argb;
  std::vector<const unsigned char*> rgbFrames, argbFrames;
  std::vector<int> steps;

  Sequence(int w, int h) : width(w), height(h), argbStep(4 * w + 12) {
    static const RgbFrame photo = drivers_test::photo("astronaut.png", 8);
    for (int k = 0; k < drivers::kSequenceFrames; ++k) {
      Bytes packed(std::size_t(3) * w * h), four(std::size_t(argbStep) * h, 0x3C);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          four[std::size_t(y) * argbStep + 4 * x] = std::uint8_t(x + 7 * y);
          for (int c = 0; c < 3; ++c) {
            const auto v = std::uint8_t(photo.at(100 + x + k, 80 + y + k, c));
            packed[(std::size_t(y) * w + x) * 3 + c] = v;
            four[std::size_t(y) * argbStep + 4 * x + 1 + c] = v;
          }
        }
      rgb.push_back(std::move(packed));
      argb.push_back(std::move(four));
      steps.push_back(argbStep);
    }
    for (int k = 0; k < drivers::kSequenceFrames; ++k) {
      rgbFrames.push_back(rgb[k].data());
      argbFrames.push_back(argb[k].data());
    }
  }
  drivers::ArgbSequence argbSequence() const {
    return drivers::ArgbSequence{argbFrames.data(), steps.data(), width, height, drivers::kSequenceFrames};
  }
};

// Settings arrays of every driver, one value a phase.
struct Settings {
  float sigma[4] = {12, 12, 12, 12};
  float own[4] = {0.2f, 0.2f, 0.2f, 0.2f};
  float chroma[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  int lists[2] = {3, 3};
  float balance[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float spatialSigma[4] = {1.2f, 1.2f, 1.2f, 1.2f};
  float temporalSigma[4] = {1.2f, 1.2f, 1.2f, 1.2f};
  int keep[2] = {2, 4};
  int listSize = 4;
  float amount = 1.0f;
  int showWeights = 0;

  drivers::SevenFrameSettings sevenFrame() const { return {sigma, own, listSize, showWeights}; }
  drivers::CoreP3Settings coreP3() const {
    return {sigma, amount, own, chroma, lists, balance, spatialSigma, temporalSigma, showWeights};
  }
  drivers::LumaCoreSettings luma() { return {sigma, amount, own, keep, balance, showWeights}; }
};

// A double-size ARGB output with padded rows, every byte kUntouched.
struct ArgbOutput {
  int step;
  Bytes bytes;
  explicit ArgbOutput(const Sequence& s) : step(8 * s.width + 20), bytes(std::size_t(step) * 2 * s.height, kUntouched) {}
  drivers::ArgbBlockTarget block(int x, int y, int bw, int bh) { return {x, y, bw, bh, bytes.data(), step}; }
  std::uint8_t at(int x, int y, int k) const { return bytes[std::size_t(y) * step + 4 * x + k]; }
};

// ---- refusals: 0 and the output as it was ----------------------------------------------

struct RefusalCall {
  const Sequence& seq;
  Settings& settings;
  Bytes& output;
  int outputStep;
};

struct RefusalRow {
  std::string label;
  std::function<int(RefusalCall&)> call;
};

class Sr2xRefusals : public zvtest::VideoRevisionTestWithParam<RefusalRow> {};

TEST_P(Sr2xRefusals, ZeroAndTheOutputUntouched) {
  const Sequence seq(64, 48);
  Settings settings;
  Bytes output(std::size_t(8 * seq.width + 20) * 2 * seq.height, kUntouched);
  RefusalCall call{seq, settings, output, 8 * seq.width + 20};
  EXPECT_EQ(0, GetParam().call(call));
  EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](std::uint8_t b) { return b == kUntouched; }));
  EXPECT_EQ(0.5f, settings.balance[0]);
}

int rgbCall(RefusalCall& c, int centre, int width, const unsigned char* const* frames, bool blur) {
  const auto* f = frames != nullptr ? frames : c.seq.rgbFrames.data();
  return blur ? drivers::sr2xBlurFramesRGB(f, centre, width, c.seq.height, c.output.data(), c.settings.coreP3())
              : drivers::sr2xFramesRGB(f, centre, width, c.seq.height, c.output.data(), c.settings.sevenFrame());
}

// The ARGB drivers with one part of the call changed by `change`.
struct ArgbCall {
  drivers::ArgbSequence frames;
  drivers::ArgbBlockTarget block;
};
int argbCall(RefusalCall& c, bool luma, const std::function<void(ArgbCall&)>& change) {
  ArgbCall a{c.seq.argbSequence(), {8, 8, 32, 32, c.output.data(), c.outputStep}};
  change(a);
  return luma ? drivers::sr2xLumaFramesARGBBlock(a.frames, a.block, c.settings.luma())
              : drivers::sr2xFramesARGBBlock(a.frames, a.block, c.settings.coreP3());
}

std::vector<const unsigned char*> withNull(const std::vector<const unsigned char*>& frames, int k) {
  std::vector<const unsigned char*> f = frames;
  f[k] = nullptr;
  return f;
}

std::vector<RefusalRow> refusalRows() {
  std::vector<RefusalRow> rows = {
      {"rgb_centre_2", [](RefusalCall& c) { return rgbCall(c, 2, c.seq.width, nullptr, false); }},
      {"rgb_centre_4", [](RefusalCall& c) { return rgbCall(c, 4, c.seq.width, nullptr, false); }},
      {"blur_centre_2", [](RefusalCall& c) { return rgbCall(c, 2, c.seq.width, nullptr, true); }},
      {"rgb_width_0", [](RefusalCall& c) { return rgbCall(c, 3, 0, nullptr, false); }},
      {"rgb_null_frame_6",
       [](RefusalCall& c) { return rgbCall(c, 3, c.seq.width, withNull(c.seq.rgbFrames, 6).data(), false); }},
      {"blur_null_frame_0",
       [](RefusalCall& c) { return rgbCall(c, 3, c.seq.width, withNull(c.seq.rgbFrames, 0).data(), true); }},
      {"rgb_null_output",
       [](RefusalCall& c) {
         return drivers::sr2xFramesRGB(c.seq.rgbFrames.data(), 3, c.seq.width, c.seq.height, nullptr,
                                       c.settings.sevenFrame());
       }},
      {"rgb_null_sigma",
       [](RefusalCall& c) {
         drivers::SevenFrameSettings s = c.settings.sevenFrame();
         s.sigma = nullptr;
         return drivers::sr2xFramesRGB(c.seq.rgbFrames.data(), 3, c.seq.width, c.seq.height, c.output.data(), s);
       }},
      {"blur_null_temporal_sigma",
       [](RefusalCall& c) {
         drivers::CoreP3Settings s = c.settings.coreP3();
         s.temporalSigma = nullptr;
         return drivers::sr2xBlurFramesRGB(c.seq.rgbFrames.data(), 3, c.seq.width, c.seq.height, c.output.data(), s);
       }},
  };
  // The same block changes for both ARGB drivers.
  const std::vector<std::pair<std::string, std::function<void(ArgbCall&)>>> changes = {
      {"count_6", [](ArgbCall& a) { a.frames.count = 6; }},
      {"count_8", [](ArgbCall& a) { a.frames.count = 8; }},
      {"x_past_frame", [](ArgbCall& a) { a.block.x = a.frames.width; }},
      {"y_negative", [](ArgbCall& a) { a.block.y = -1; }},
      {"bw_0", [](ArgbCall& a) { a.block.width = 0; }},
      {"bh_negative", [](ArgbCall& a) { a.block.height = -5; }},
      {"centre_null", [](ArgbCall& a) {
         static std::vector<const unsigned char*> f;
         f.assign(a.frames.frames, a.frames.frames + 7);
         f[3] = nullptr;
         a.frames.frames = f.data();
       }},
      {"short_frame_step", [](ArgbCall& a) {
         static std::vector<int> steps;
         steps.assign(a.frames.steps, a.frames.steps + 7);
         steps[1] = 4 * a.frames.width - 1;
         a.frames.steps = steps.data();
       }},
      {"short_output_step", [](ArgbCall& a) { a.block.outputStep = 8 * a.frames.width - 4; }},
      {"null_output", [](ArgbCall& a) { a.block.output = nullptr; }},
      {"null_steps", [](ArgbCall& a) { a.frames.steps = nullptr; }},
  };
  for (const auto& change : changes) {
    for (bool luma : {false, true}) {
      const auto how = change.second;
      rows.push_back({std::string(luma ? "luma_" : "argb_") + change.first,
                      [how, luma](RefusalCall& c) { return argbCall(c, luma, how); }});
    }
  }
  rows.push_back({"argb_neighbour_null", [](RefusalCall& c) {
                    return argbCall(c, false, [](ArgbCall& a) {
                      static std::vector<const unsigned char*> f;
                      f.assign(a.frames.frames, a.frames.frames + 7);
                      f[5] = nullptr;
                      a.frames.frames = f.data();
                    });
                  }});
  rows.push_back({"luma_null_keep", [](RefusalCall& c) {
                    ArgbCall a{c.seq.argbSequence(), {8, 8, 32, 32, c.output.data(), c.outputStep}};
                    drivers::LumaCoreSettings s = c.settings.luma();
                    s.keep = nullptr;
                    return drivers::sr2xLumaFramesARGBBlock(a.frames, a.block, s);
                  }});
  // List sizes out of range and settings that are not finite: the algorithms would refuse
  // them after the output's phases were filled with the centre.
  for (int listSize : {0, -1, 9, 100})
    rows.push_back({"rgb_list_size_" + std::to_string(listSize), [listSize](RefusalCall& c) {
                      c.settings.listSize = listSize;
                      return rgbCall(c, 3, c.seq.width, nullptr, false);
                    }});
  const std::vector<std::pair<std::string, std::function<void(Settings&)>>> settingChanges = {
      {"lists_0_3", [](Settings& s) { s.lists[0] = 0, s.keep[0] = 0; }},
      {"lists_3_m1", [](Settings& s) { s.lists[1] = -1, s.keep[1] = -1; }},
      {"lists_13_1", [](Settings& s) { s.lists[0] = 13, s.keep[0] = 13, s.lists[1] = s.keep[1] = 1; }},
      {"lists_intMax", [](Settings& s) { s.lists[0] = s.lists[1] = s.keep[0] = s.keep[1] = INT_MAX; }},
      {"sigma_nan", [](Settings& s) { s.sigma[2] = std::numeric_limits<float>::quiet_NaN(); }},
      {"own_inf", [](Settings& s) { s.own[0] = std::numeric_limits<float>::infinity(); }},
      {"amount_inf", [](Settings& s) { s.amount = std::numeric_limits<float>::infinity(); }},
      {"balance_nan", [](Settings& s) { s.balance[3] = std::numeric_limits<float>::quiet_NaN(); }},
  };
  for (const auto& [label, change] : settingChanges) {
    const auto how = change;
    rows.push_back({"blur_" + label, [how](RefusalCall& c) {
                      how(c.settings);
                      return rgbCall(c, 3, c.seq.width, nullptr, true);
                    }});
    for (bool luma : {false, true})
      rows.push_back({std::string(luma ? "luma_" : "argb_") + label, [how, luma](RefusalCall& c) {
                        how(c.settings);
                        return argbCall(c, luma, [](ArgbCall&) {});
                      }});
  }
  rows.push_back({"luma_amount_1e30", [](RefusalCall& c) {
                    c.settings.amount = 1e30f;
                    return argbCall(c, true, [](ArgbCall&) {});
                  }});
  rows.push_back({"rgb_sigma_nan", [](RefusalCall& c) {
                    c.settings.sigma[0] = std::numeric_limits<float>::quiet_NaN();
                    return rgbCall(c, 3, c.seq.width, nullptr, false);
                  }});
  rows.push_back({"argb_null_chroma_weight", [](RefusalCall& c) {
                    ArgbCall a{c.seq.argbSequence(), {8, 8, 32, 32, c.output.data(), c.outputStep}};
                    drivers::CoreP3Settings s = c.settings.coreP3();
                    s.chromaWeight = nullptr;
                    return drivers::sr2xFramesARGBBlock(a.frames, a.block, s);
                  }});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Drivers, Sr2xRefusals, ::testing::ValuesIn(refusalRows()), zvtest::ParamName());

// ---- a refusing algorithm: the centre frame doubled ------------------------------------

struct CentreRow {
  std::string label;
  bool blur;
  int width, height;
  int listSize;  // seven-frame list size, or the blurred core's spatial list size
  int showWeights;
};

class CentreDoubled : public zvtest::VideoRevisionTestWithParam<CentreRow> {};

TEST_P(CentreDoubled, EveryPixelRepeatedTwoByTwo) {
  const CentreRow& r = GetParam();
  const Sequence seq(r.width, r.height);
  Settings s;
  s.listSize = r.listSize;
  s.lists[0] = r.listSize;
  s.showWeights = r.showWeights;
  Bytes out(std::size_t(12) * r.width * r.height, kUntouched);
  const int result = r.blur ? drivers::sr2xBlurFramesRGB(seq.rgbFrames.data(), 3, r.width, r.height, out.data(),
                                                         s.coreP3())
                            : drivers::sr2xFramesRGB(seq.rgbFrames.data(), 3, r.width, r.height, out.data(),
                                                     s.sevenFrame());
  ASSERT_EQ(1, result);
  // The centre frame through the reader and back (RGB, or its Y, Cb, Cr as they are).
  ImgBufP3<unsigned char> centre(r.width, r.height), work;
  ASSERT_EQ(0, rgbRowsToYCbCr(seq.rgb[3].data(), 3 * r.width, r.width, r.height, centre, work));
  Bytes expected(std::size_t(3) * r.width * r.height);
  ASSERT_EQ(1, writeRGB(centre, expected.data(), r.width, r.height, r.showWeights == 0, work));
  for (int y = 0; y < 2 * r.height; ++y)
    for (int x = 0; x < 2 * r.width; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(expected[(std::size_t(y / 2) * r.width + x / 2) * 3 + c], out[(std::size_t(y) * 2 * r.width + x) * 3 + c])
            << x << "," << y << "," << c;
}

INSTANTIATE_TEST_SUITE_P(Drivers, CentreDoubled,
                         ::testing::Values(CentreRow{"narrower_than_46", false, 45, 50, 4, 0},
                                           CentreRow{"lower_than_38", false, 60, 37, 4, 0},
                                           CentreRow{"blur_lower_than_46", true, 64, 45, 3, 0},
                                           CentreRow{"blur_lower_than_46_unconverted", true, 64, 45, 3, 1}),
                         zvtest::ParamName());

// ---- ARGB blocks ------------------------------------------------------------------------

class Sr2xBlocks : public zvtest::VideoRevisionTest {};

// A block past the right edge is the block clipped to the frame: both drivers write the
// same bytes for bw = 200 as for bw = width - x, and nothing beyond column 2 width - 1.
TEST_F(Sr2xBlocks, BlockPastTheRightEdgeIsClipped) {
  const Sequence seq(96, 64);
  for (bool luma : {false, true}) {
    SCOPED_TRACE(luma ? "luma" : "three planes");
    ArgbOutput wide(seq), exact(seq);
    Settings s;
    const auto run = [&](ArgbOutput& o, int bw) {
      return luma ? drivers::sr2xLumaFramesARGBBlock(seq.argbSequence(), o.block(70, 10, bw, 40), s.luma())
                  : drivers::sr2xFramesARGBBlock(seq.argbSequence(), o.block(70, 10, bw, 40), s.coreP3());
    };
    ASSERT_EQ(1, run(wide, 200));
    ASSERT_EQ(1, run(exact, 26));
    EXPECT_TRUE(wide.bytes == exact.bytes);
    long written = 0;
    for (int oy = 0; oy < 2 * seq.height; ++oy)
      for (int ox = 0; ox < wide.step / 4; ++ox) {
        const bool inside = ox >= 140 && ox < 2 * seq.width && oy >= 20 && oy < 100;
        ASSERT_EQ(kUntouched, wide.at(ox, oy, 0));
        for (int k = 1; k < 4; ++k) {
          if (!inside) {
            ASSERT_EQ(kUntouched, wide.at(ox, oy, k)) << ox << "," << oy;
          }
          written += wide.at(ox, oy, k) != kUntouched;
        }
      }
    EXPECT_GT(written, 52L * 80 * 3 * 9 / 10);
  }
}

// ---- the read block ----------------------------------------------------------------------

// The block clipped to the frame and read with 38 samples each side; only the read height
// is rounded up to even.
struct ReadSizeRow {
  std::string label;
  int frameWidth, frameHeight, x, y, bw, bh;
  int width, height, readWidth, readHeight;
};
class SequenceReadSize : public ::testing::TestWithParam<ReadSizeRow> {};

TEST_P(SequenceReadSize, MarginsAroundTheClippedBlockHeightEven) {
  const ReadSizeRow& r = GetParam();
  drivers::SequenceBlock b;
  ASSERT_TRUE(drivers::sequenceBlock(r.frameWidth, r.frameHeight, r.x, r.y, r.bw, r.bh, &b));
  EXPECT_EQ(r.x, b.x);
  EXPECT_EQ(r.y, b.y);
  EXPECT_EQ(r.width, b.width);
  EXPECT_EQ(r.height, b.height);
  EXPECT_EQ(r.readWidth, b.readWidth);
  EXPECT_EQ(r.readHeight, b.readHeight);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SequenceReadSize,
                         ::testing::Values(ReadSizeRow{"even_block", 200, 100, 0, 0, 64, 32, 64, 32, 140, 108},
                                           ReadSizeRow{"odd_width_stays_odd", 200, 100, 8, 4, 65, 32, 65, 32, 141, 108},
                                           ReadSizeRow{"odd_height_made_even", 200, 100, 8, 4, 64, 33, 64, 33, 140, 110},
                                           ReadSizeRow{"both_odd", 200, 100, 0, 0, 51, 31, 51, 31, 127, 108},
                                           ReadSizeRow{"clipped_to_odd_width", 99, 60, 70, 10, 40, 40, 29, 40, 105, 116},
                                           ReadSizeRow{"one_pixel", 10, 10, 9, 9, 1, 1, 1, 1, 77, 78}),
                         zvtest::ParamName());

// ---- the luma driver --------------------------------------------------------------------

struct AmountRow {
  std::string label;
  float amount, coreAmount;
  bool sharpens;
  float edgeGain, baseGain;
};

class LumaAmount : public ::testing::TestWithParam<AmountRow> {};

TEST_P(LumaAmount, CoreAmountAndGains) {
  const AmountRow& r = GetParam();
  const drivers::LumaSharpening g = drivers::lumaSharpening(r.amount);
  EXPECT_FLOAT_EQ(r.coreAmount, g.coreAmount);
  EXPECT_EQ(r.sharpens, g.sharpens);
  if (r.sharpens) {
    EXPECT_FLOAT_EQ(r.edgeGain, g.edgeGain);
    EXPECT_FLOAT_EQ(r.baseGain, g.baseGain);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, LumaAmount,
                         ::testing::Values(AmountRow{"one", 1.0f, 1.0f, false, 0, 0},
                                           AmountRow{"one_and_a_half", 1.5f, 1.25f, true, 3.75f, 1.25f},
                                           AmountRow{"just_above_one", 1.08f, 1.04f, false, 0, 0},
                                           AmountRow{"at_the_threshold", 1.0001f, 1.0001f, false, 0, 0},
                                           AmountRow{"two", 2.0f, 1.5f, true, 4.5f, 1.5f},
                                           AmountRow{"below_one", 0.5f, 0.5f, false, 0, 0}),
                         zvtest::ParamName());

class Sr2xLuma : public zvtest::VideoRevisionTest {};

Bytes lumaRun(const Sequence& seq, Settings& s, const unsigned char* const* frames = nullptr) {
  ArgbOutput out(seq);
  drivers::ArgbSequence f = seq.argbSequence();
  if (frames != nullptr) f.frames = frames;
  EXPECT_EQ(1, drivers::sr2xLumaFramesARGBBlock(f, out.block(16, 8, 64, 48), s.luma()));
  return out.bytes;
}

// 1.08 becomes 1.04 for the core, which neither sharpens its blocks nor the result: the
// same output as 1.0. 1.5 sharpens.
TEST_F(Sr2xLuma, SmallAmountsDoNotSharpen) {
  const Sequence seq(96, 72);
  Settings one, small, large;
  small.amount = 1.08f;
  large.amount = 1.5f;
  const Bytes a = lumaRun(seq, one), b = lumaRun(seq, small), c = lumaRun(seq, large);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
}

// A missing neighbour zeroes the caller's balance and reads as the centre's luma: the
// result equals the call with the centre frame in its place and a zero balance, whatever
// freed images held before.
TEST_F(Sr2xLuma, MissingNeighbourReadsAsTheCentre) {
  const Sequence seq(96, 72);
  std::vector<const unsigned char*> missing = seq.argbFrames, centreTwice = seq.argbFrames;
  missing[5] = nullptr;
  centreTwice[5] = centreTwice[3];
  Settings withGap, zeroBalance;
  withGap.amount = zeroBalance.amount = 1.5f;
  std::fill(zeroBalance.balance, zeroBalance.balance + 4, 0.0f);
  const Bytes expected = lumaRun(seq, zeroBalance, centreTwice.data());
  {
    std::vector<ImgBuf<unsigned char, 1>> dirty(16);
    for (auto& d : dirty) {
      d.alloc(172, 124);
      d.fill(0xEE);
    }
  }
  const Bytes got = lumaRun(seq, withGap, missing.data());
  EXPECT_TRUE(got == expected);
  for (float b : withGap.balance) EXPECT_EQ(0.0f, b);
  // All frames present: the balance is the caller's.
  Settings full;
  lumaRun(seq, full);
  EXPECT_EQ(0.5f, full.balance[2]);
}

// The output's Cb and Cr (unconverted) are the centre block's chroma and its rounded means
// with the right and lower neighbours.
TEST_F(Sr2xLuma, ChromaIsTheCentresMeans) {
  const Sequence seq(96, 72);
  Settings s;
  s.showWeights = 1;
  ArgbOutput out(seq);
  const int x = 16, y = 8, bw = 40, bh = 30;
  ASSERT_EQ(1, drivers::sr2xLumaFramesARGBBlock(seq.argbSequence(), out.block(x, y, bw, bh), s.luma()));
  ImgBufP3<unsigned char> k(bw + 1, bh + 1), work;
  ASSERT_EQ(1, argbBlockToYCbCr(seq.argb[3].data(), seq.argbStep, seq.width, seq.height, x, y, k, work));
  const auto mean = [](int a, int b) { return (a + b + ((a + b) >> 1 & 1)) >> 1; };
  for (int i = 0; i < bh; ++i)
    for (int j = 0; j < bw; ++j)
      for (int p = 1; p < 3; ++p) {
        const int own = k.at(p, j, i), b = mean(own, k.at(p, j + 1, i)), c = mean(own, k.at(p, j, i + 1));
        const int ox = 2 * (x + j), oy = 2 * (y + i);
        ASSERT_EQ(own, out.at(ox, oy, 1 + p));
        ASSERT_EQ(b, out.at(ox + 1, oy, 1 + p));
        ASSERT_EQ(c, out.at(ox, oy + 1, 1 + p));
        ASSERT_EQ(mean(b, c), out.at(ox + 1, oy + 1, 1 + p));
      }
}

struct MeanRow {
  std::string label;
  int own, right, below;
  int b, c, d;
};

class PhaseChromaMeans : public zvtest::VideoRevisionTestWithParam<MeanRow> {};

TEST_P(PhaseChromaMeans, RoundedToEven) {
  const MeanRow& r = GetParam();
  ImgBufP3<unsigned char> centre(2, 2), a(1, 1), b(1, 1), c(1, 1), d(1, 1);
  for (int p = 1; p < 3; ++p) {
    centre.at(p, 0, 0) = std::uint8_t(r.own);
    centre.at(p, 1, 0) = std::uint8_t(r.right);
    centre.at(p, 0, 1) = std::uint8_t(r.below);
    centre.at(p, 1, 1) = 99;
  }
  drivers::phaseChromaMeans(centre, 0, 0, a, b, c, d);
  for (int p = 1; p < 3; ++p) {
    EXPECT_EQ(r.own, a.at(p, 0, 0));
    EXPECT_EQ(r.b, b.at(p, 0, 0));
    EXPECT_EQ(r.c, c.at(p, 0, 0));
    EXPECT_EQ(r.d, d.at(p, 0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, PhaseChromaMeans,
                         ::testing::Values(MeanRow{"ten_eleven_twelve", 10, 11, 12, 10, 11, 10},
                                           MeanRow{"ties_up_to_even", 3, 4, 6, 4, 4, 4},
                                           MeanRow{"extremes", 0, 255, 255, 128, 128, 128},
                                           MeanRow{"flat", 77, 77, 77, 77, 77, 77}),
                         zvtest::ParamName());

}  // namespace
