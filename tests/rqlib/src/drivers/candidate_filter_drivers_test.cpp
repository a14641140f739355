// Frame-sequence drivers of the candidate filter: refusals leave the caller's frames as
// they were, one frame without neighbours is filtered, the ARGB blocks' border and clip
// (types without processing, blocks past the edges, alpha never written), the weight
// display in the R, G, B places, the 16-bit pass-through, and noise removed from a pan.
#include "drivers/candidate_filter_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "frameio/frame_readers.h"
#include "frameio/frame_writers.h"
#include "tests/support/candidate_filter_settings.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "tools/video/video_sequences.h"

namespace {

using zvvideo::RgbFrame;
using Bytes = std::vector<unsigned char>;

// Frame k of `count`: the w x h crop of the photograph at (40 + k dx, 40 + k dy), depth 8
// or 16 (0..32767).
std::vector<RgbFrame> cropPan(int count, int w, int h, int dx, int dy, int depth = 8,
                              const std::string& photo = "chelsea.png") {
  const RgbImage img = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/" + photo);
  std::vector<RgbFrame> frames;
  for (int k = 0; k < count; ++k) {
    // The crop window moves while the photograph stands still, so the content shifts by (-dx, -dy)
    // from one frame to the next. The photograph has to reach at least 40 + (count - 1) dx + w
    // columns across, and likewise down, for every crop to lie inside it.
    const RgbImage crop = cropRgb(img, 40 + k * dx, 40 + k * dy, w, h);
    RgbFrame f(w, h, depth);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          const int v = crop.row(y)[3 * x + c];
          // Adding 127 before the division rounds to the nearest value and keeps both ends exact:
          // 0 gives 127 / 255 = 0, 128 gives 4194303 / 255 = 16448, and 255 gives 32767, the
          // largest value a short can hold.
          f.at(x, y, c) = std::uint16_t(depth == 8 ? v : (v * 32767 + 127) / 255);
        }
    frames.push_back(f);
  }
  return frames;
}

// Packs each frame into one byte per sample, without row padding. This suits depth 8 only, because
// a sample above 255 would lose its high bits; the 16-bit test copies its samples into shorts
// itself.
std::vector<Bytes> bytesOf(const std::vector<RgbFrame>& frames) {
  std::vector<Bytes> out;
  for (const RgbFrame& f : frames) out.emplace_back(f.samples.begin(), f.samples.end());
  return out;
}

// The drivers write through these pointers straight into the byte vectors, so a test must copy the
// frames it wants to compare with before the call, and must not resize a vector while its pointer
// is in use.
std::vector<unsigned char*> pointers(std::vector<Bytes>& frames) {
  std::vector<unsigned char*> p;
  for (Bytes& f : frames) p.push_back(f.data());
  return p;
}

// The inverse of bytesOf for one frame. The copy is unchecked, so b must hold no more than the w *
// h * 3 samples of the frame it fills.
RgbFrame frameOf(const Bytes& b, int w, int h) {
  RgbFrame f(w, h, 8);
  std::copy(b.begin(), b.end(), f.samples.begin());
  return f;
}

// A range of 0 makes the difference visible if a driver were to pass the record's range on: the
// border test compares the driver's output with a direct filter call that sets the range to 4.
CandidateFilterSettings defaults() {
  CandidateFilterSettings s = zvtest::candidateFilterDefaults();
  s.range[0] = s.range[1] = 0;  // the drivers search 4 each way whatever the record says
  return s;
}

// ---- filterFramesRGB

struct RgbRow {
  std::string label;
  // Neighbours on each side of the centre, so the driver is given 2n + 1 frames and the centre has
  // index n.
  int n;
  int width;
  // Replaces the first frame's pointer by null; with n = 1 that is a neighbour and not the centre,
  // so the centre's bytes can still be checked for changes.
  bool nullNeighbour;
  int result;
  // Kept apart from the result, because the call has to be seen to write the centre and not just
  // to report success.
  bool centreChanges;
};

class WholeFrames : public zvtest::VideoRevisionTestWithParam<RgbRow> {};

// Runs the driver on a noisy pan and compares all the buffers byte for byte with copies taken
// before the call: the centre changes exactly when the row says so, and the neighbours stay as
// they were even when the call succeeds.
TEST_P(WholeFrames, ResultAndTheCentre) {
  const RgbRow& r = GetParam();
  // A negative n gives no usable frame count, so three frames are made and the middle one is
  // treated as the centre.
  const int count = r.n >= 0 ? 2 * r.n + 1 : 3;
  std::vector<RgbFrame> pan = cropPan(count, r.width, 64, 1, 0);
  for (RgbFrame& f : pan) zvvideo::addGaussianNoise(f, 10.0, 4);
  std::vector<Bytes> frames = bytesOf(pan);
  const std::vector<Bytes> before = frames;
  std::vector<unsigned char*> p = pointers(frames);
  if (r.nullNeighbour) p[0] = nullptr;
  const int centre = r.n >= 0 ? r.n : 1;
  // For n = -1 the driver receives the address of the middle pointer, so an access at index -1 or
  // 1 would still land inside the array and the test would report a wrong result instead of
  // reading stray memory.
  EXPECT_EQ(r.result, drivers::filterFramesRGB(p.data() + (r.n >= 0 ? 0 : 1), r.n, r.width, 64, defaults()));
  EXPECT_EQ(r.centreChanges, frames[std::size_t(centre)] != before[std::size_t(centre)]);
  for (std::size_t k = 0; k < frames.size(); ++k)
    if (int(k) != centre) {
      EXPECT_TRUE(frames[k] == before[k]) << "frame " << k;
    }
}

// Widths below 2 (4n + 8) + 2 leave the filter refusing: the centre comes back through its
// colour round trip (1).
INSTANTIATE_TEST_SUITE_P(Arguments, WholeFrames,
                         ::testing::Values(RgbRow{"n_5_refused", 5, 64, false, 0, false},
                                           RgbRow{"n_negative_refused", -1, 64, false, 0, false},
                                           RgbRow{"null_frame_refused", 1, 64, true, 0, false},
                                           RgbRow{"n_0_one_frame", 0, 64, false, 1, true},
                                           RgbRow{"n_4_nine_frames", 4, 64, false, 1, true},
                                           RgbRow{"n_2_narrow_round_trip", 2, 33, false, 1, true}),
                         zvtest::ParamName());

class CandidateDrivers : public zvtest::VideoRevisionTest {};

TEST_F(CandidateDrivers, NarrowFramesComeBackThroughTheColourRoundTrip) {
  const int w = 33, h = 48;  // n = 2: margins of 16, the inner region 1 wide
  std::vector<Bytes> frames = bytesOf(cropPan(5, w, h, 1, 0));
  const RgbFrame before = frameOf(frames[2], w, h);
  std::vector<unsigned char*> p = pointers(frames);
  ASSERT_EQ(1, drivers::filterFramesRGB(p.data(), 2, w, h, defaults()));
  // 40 dB on the 0..255 scale is a mean squared error of about 6.5, or some 2.5 levels a sample.
  // That leaves room for the rounding of the conversion there and back; equality cannot be asked
  // for, since the same case above expects changed bytes.
  EXPECT_GT(zvvideo::rgbPsnr(frameOf(frames[2], w, h), before, 0), 40.0);
}

// Three identical flat frames make every candidate match exactly, so averaging leaves Y and Cb at
// the colour's own values and the third place can be predicted too: the full weight of 255 inside
// the margins, the plain Cr outside them.
TEST_F(CandidateDrivers, ShowingWeightsWritesYCbCrInTheRgbPlaces) {
  const int w = 40, h = 36;
  const Bytes colour = {200, 120, 40};
  std::vector<Bytes> frames(3, Bytes(std::size_t(w) * h * 3));
  for (Bytes& f : frames)
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = colour[i % 3];
  // The colour's Y, Cb, Cr as the reader makes them.
  ImgBufP3<unsigned char> one, work;
  one.alloc(1, 1);
  // A 1 x 1 image is enough to get the expected bytes from the reader itself, without a second
  // copy of the conversion formula here. This reader answers 0 on success, whereas the drivers and
  // the ARGB block reader answer 1.
  ASSERT_EQ(0, rgbRowsToYCbCr(colour.data(), 3, 1, 1, one, work));
  std::vector<unsigned char*> p = pointers(frames);
  CandidateFilterSettings s = defaults();
  s.showWeights = 1;
  ASSERT_EQ(1, drivers::filterFramesRGB(p.data(), 1, w, h, s));
  const int m = 12;  // 4 n + 8
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* px = frames[1].data() + (std::size_t(y) * w + x) * 3;
      // With margins of 12 the inner region of the 40 x 36 frame is 16 x 12, so both the displayed
      // weight and the untouched Cr are checked on many pixels.
      const bool inside = x >= m && x < w - m && y >= m && y < h - m;
      ASSERT_EQ(one.at(0, 0, 0), px[0]);
      ASSERT_EQ(one.at(1, 0, 0), px[1]);
      ASSERT_EQ(inside ? 255 : one.at(2, 0, 0), px[2]) << x << "," << y;  // every candidate exact
    }
}

// ---- filterFramesARGBBlock

struct GeometryRow {
  std::string label;
  int count, x, y, bw, bh;
  // The expected size of the block after clipping to the frame, and the expected border on each
  // side of it.
  int width, height, border;
};

class BlockGeometry : public ::testing::TestWithParam<GeometryRow> {};

// All rows use a 100 x 80 frame. The image size has to be the clipped block plus the border on
// both sides: a 20 x 16 block with a border of 16 needs an image of 52 x 48.
TEST_P(BlockGeometry, BorderAndClippedBlock) {
  const GeometryRow& r = GetParam();
  const drivers::FilterBlockGeometry g = drivers::filterBlockGeometry(r.count, 100, 80, r.x, r.y, r.bw, r.bh);
  EXPECT_EQ(r.width, g.width);
  EXPECT_EQ(r.height, g.height);
  EXPECT_EQ(r.border, g.border);
  EXPECT_EQ(r.width + 2 * r.border, g.imageWidth);
  EXPECT_EQ(r.height + 2 * r.border, g.imageHeight);
}

// The border grows by 4 for each further neighbour on a side: 16, 20, 24 and 28 for 3, 5, 7 and 9
// frames. In the last row x + bw = 99 + 2147483600 exceeds the int range, so the clip has to work
// without forming that sum in an int; one column and one row remain.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockGeometry,
                         ::testing::Values(GeometryRow{"count3_border16", 3, 10, 10, 20, 16, 20, 16, 16},
                                           GeometryRow{"count9_border28", 9, 10, 10, 20, 16, 20, 16, 28},
                                           GeometryRow{"count5_past_right", 5, 90, 0, 20, 16, 10, 16, 20},
                                           GeometryRow{"count7_past_bottom", 7, 0, 70, 20, 16, 20, 10, 24},
                                           GeometryRow{"past_both_huge", 3, 99, 79, 2147483600, 2147483600, 1, 1, 16}),
                         zvtest::ParamName());

// ARGB frames of a pan (alpha bytes 0x5A) and an output frame of marker bytes.
struct ArgbSequence {
  int width, height;
  std::vector<Bytes> frames;
  std::vector<int> steps;
  Bytes output;

  ArgbSequence(int count, int w, int h) : width(w), height(h) {
    // Eight bytes of padding a row make the step differ from 4 * w, so a driver that ignored the
    // step would read and write in the wrong places. The padding keeps the fill value, which is
    // not a pixel.
    const int step = 4 * w + 8;  // padded rows
    for (const RgbFrame& f : cropPan(count, w, h, 1, 1)) {
      Bytes b(std::size_t(step) * h, 0xEE);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          unsigned char* px = b.data() + std::size_t(y) * step + 4 * x;
          px[0] = 0x5A;
          for (int c = 0; c < 3; ++c) px[1 + c] = static_cast<unsigned char>(f.at(x, y, c));
        }
      frames.push_back(b);
      steps.push_back(step);
    }
    // One marker value throughout, alpha and padding included, so that a byte the driver writes
    // shows up as a change. The output uses the same step as the inputs.
    output.assign(std::size_t(step) * h, 0x33);
  }
  int outputStep() const { return steps[0]; }
  std::vector<const unsigned char*> pointers() const {
    std::vector<const unsigned char*> p;
    for (const Bytes& f : frames) p.push_back(f.data());
    return p;
  }
  // count may be smaller than the number of frames held: the driver then gets the leading frames,
  // with the centre at count / 2. The output buffer persists between calls, so a test that wants
  // the initial state copies it first.
  int run(int type, int count, int x, int y, int bw, int bh, const CandidateFilterSettings& s) {
    const auto p = pointers();
    return drivers::filterFramesARGBBlock(type, p.data(), steps.data(), width, height, count, x, y, bw, bh,
                                          output.data(), outputStep(), s);
  }
};

struct ArgbRow {
  std::string label;
  int type, count, x, y, bw, bh;
  int result;
  // Not the same as a result of 1: types 1 and 2 are accepted and answer 1, yet leave the output
  // as it was.
  bool writes;
};

class ArgbBlocks : public zvtest::VideoRevisionTestWithParam<ArgbRow> {};

TEST_P(ArgbBlocks, ResultAndWhatIsWritten) {
  const ArgbRow& r = GetParam();
  // Eleven frames are made for each row, so even the refused count of 11 comes with valid pointers
  // and the refusal can only stem from the count.
  ArgbSequence seq(11, 72, 64);
  const Bytes before = seq.output;
  EXPECT_EQ(r.result, seq.run(r.type, r.count, r.x, r.y, r.bw, r.bh, defaults()));
  EXPECT_EQ(r.writes, seq.output != before);
  // Only the block's pixels inside the frame, never alpha, never the row padding.
  const drivers::FilterBlockGeometry g = drivers::filterBlockGeometry(r.count, 72, 64, r.x, r.y, r.bw, r.bh);
  for (int y = 0; y < 64; ++y)
    for (std::size_t i = 0; i < std::size_t(seq.outputStep()); ++i) {
      const std::size_t at = std::size_t(y) * seq.outputStep() + i;
      const int x = int(i / 4);
      // The test of r.writes comes first, so for refused calls the geometry does not matter and
      // every byte must be unchanged. i % 4 == 0 is the alpha byte, and x < 72 leaves out the
      // padding, whose bytes 288..295 would count as pixels 72 and 73.
      const bool inBlock = r.writes && i % 4 != 0 && x < 72 && x >= r.x && x < r.x + g.width && y >= r.y &&
                           y < r.y + g.height;
      if (!inBlock) {
        ASSERT_EQ(before[at], seq.output[at]) << "byte " << i << " of row " << y;
      }
    }
}

// count_4_type_2 fixes the order of the checks: an unusable count is refused even for a type that
// does no work. In past_right_and_bottom the 32 x 32 block at (60, 50) is clipped to 12 x 14 on
// the 72 x 64 frame.
INSTANTIATE_TEST_SUITE_P(Arguments, ArgbBlocks,
                         ::testing::Values(ArgbRow{"count_4", 0, 4, 8, 8, 16, 16, 0, false},
                                           ArgbRow{"count_11", 0, 11, 8, 8, 16, 16, 0, false},
                                           ArgbRow{"count_4_type_2", 2, 4, 8, 8, 16, 16, 0, false},
                                           ArgbRow{"type_1_nothing_done", 1, 3, 8, 8, 16, 16, 1, false},
                                           ArgbRow{"type_2_nothing_done", 2, 9, 8, 8, 16, 16, 1, false},
                                           ArgbRow{"type_3", 3, 3, 8, 8, 16, 16, 0, false},
                                           ArgbRow{"block_right_of_frame", 0, 3, 72, 8, 16, 16, 0, false},
                                           ArgbRow{"block_above_frame", 0, 3, 8, -1, 16, 16, 0, false},
                                           ArgbRow{"block_empty", 0, 3, 8, 8, 0, 16, 0, false},
                                           ArgbRow{"count_3", 0, 3, 8, 8, 16, 16, 1, true},
                                           ArgbRow{"count_9", 0, 9, 20, 12, 24, 20, 1, true},
                                           ArgbRow{"past_right_and_bottom", 0, 5, 60, 50, 32, 32, 1, true},
                                           ArgbRow{"at_origin", 0, 7, 0, 0, 16, 16, 1, true}),
                         zvtest::ParamName());

// The driver's result equals the mean-ranked filter run on images of the block plus its
// border read from (x - B, y - B), written back from (B, B): the border is 4n + 12.
struct BorderRow {
  std::string label;
  int count, x, y, bw, bh;
};

class ArgbBorder : public zvtest::VideoRevisionTestWithParam<BorderRow> {};

// Rebuilds the expected output from the reader, the filter and the writer called one by one, then
// compares the whole buffer, so a wrong border, offset or search range in the driver shows up as
// differing bytes.
TEST_P(ArgbBorder, MatchesTheFilterOnTheBorderedBlock) {
  const BorderRow& r = GetParam();
  ArgbSequence seq(r.count, 72, 64);
  CandidateFilterSettings s = defaults();
  ASSERT_EQ(1, seq.run(0, r.count, r.x, r.y, r.bw, r.bh, s));
  const int n = r.count / 2, b = 4 * n + 12;
  // The block is clipped before the border is added: at (56, 48) the 32 x 32 block becomes 16 x
  // 16, and with a border of 20 the images are 56 x 56.
  const int bw = std::min(r.bw, 72 - r.x), bh = std::min(r.bh, 64 - r.y);
  std::array<ImgBufP3<unsigned char>, 9> images;
  ImgBufP3<unsigned char> work, out;
  for (int i = 0; i < r.count; ++i) {
    images[std::size_t(i)].alloc(bw + 2 * b, bh + 2 * b);
    // The bordered area may leave the frame: with nine frames the border is 28, so the block at
    // (20, 16) is read from (-8, -12). The reader deals with the part outside, and the driver has
    // to arrive at the same samples there.
    ASSERT_EQ(1, argbBlockToYCbCr(seq.frames[std::size_t(i)].data(), seq.steps[std::size_t(i)], 72, 64, r.x - b,
                                  r.y - b, images[std::size_t(i)], work));
  }
  // The direct call has to be given the search range that the driver sets for itself; with the
  // zeros from defaults() the two would not run the same search.
  s.range[0] = s.range[1] = 4;
  ASSERT_EQ(1, candidateFilterP3(images.data(), n, out, s));
  Bytes expected(seq.output.size(), 0x33);
  // Writing into a buffer of the same marker bytes lets the final comparison cover the
  // surroundings of the block as well as its pixels.
  ASSERT_EQ(1, writeARGBBlock(out, b, b, expected.data(), seq.outputStep(), 72, 64, r.x, r.y, bw, bh, true, work));
  EXPECT_TRUE(expected == seq.output);
}

INSTANTIATE_TEST_SUITE_P(Borders, ArgbBorder,
                         ::testing::Values(BorderRow{"count3", 3, 20, 16, 24, 20},
                                           BorderRow{"count9", 9, 20, 16, 24, 20},
                                           BorderRow{"count5_corner", 5, 56, 48, 32, 32}),
                         zvtest::ParamName());

// ---- settings the filter cannot use: both drivers answer 0 and write nothing

struct SettingRow {
  std::string label;
  // Changes one setting of a usable record, so a refusal can be traced to that setting. A plain
  // function pointer is enough because the lambdas below capture nothing.
  void (*spoil)(CandidateFilterSettings&);
  int result;
};

class DriverSettings : public zvtest::VideoRevisionTestWithParam<SettingRow> {};

// Gives the same record to both drivers. The result and the presence of changes are tied together,
// so the usable row also proves that the frames and the block would have been written had the
// others not been refused.
TEST_P(DriverSettings, RefusedBeforeAnythingIsWritten) {
  const SettingRow& r = GetParam();
  CandidateFilterSettings s = defaults();
  r.spoil(s);
  std::vector<Bytes> frames = bytesOf(cropPan(3, 48, 40, 1, 0));
  const std::vector<Bytes> before = frames;
  std::vector<unsigned char*> p = pointers(frames);
  EXPECT_EQ(r.result, drivers::filterFramesRGB(p.data(), 1, 48, 40, s));
  EXPECT_EQ(r.result == 1, frames != before);
  ArgbSequence seq(3, 48, 40);
  const Bytes outputBefore = seq.output;
  EXPECT_EQ(r.result, seq.run(0, 3, 4, 4, 32, 32, s));
  EXPECT_EQ(r.result == 1, seq.output != outputBefore);
}

// Comparisons with NaN are false, so a range check written as "refuse if below or above" lets it
// through; the settings need a test for finite values.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The keep rows surround the accepted numbers: 6 + 6 = 12 is usable and 6 + 7 = 13 is not. Looking
// at the sum alone is not enough, since -1 + 5 = 4 must be refused for its negative part, and
// INT_MAX twice does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Settings, DriverSettings,
    ::testing::Values(
        SettingRow{"keep_0_0", [](CandidateFilterSettings& s) { s.keep[0] = s.keep[1] = 0; }, 0},
        SettingRow{"keep_13_1", [](CandidateFilterSettings& s) { s.keep[0] = 13, s.keep[1] = 1; }, 0},
        SettingRow{"keep_6_7", [](CandidateFilterSettings& s) { s.keep[0] = 6, s.keep[1] = 7; }, 0},
        SettingRow{"keep_m1_5", [](CandidateFilterSettings& s) { s.keep[0] = -1, s.keep[1] = 5; }, 0},
        SettingRow{"keep_intMax", [](CandidateFilterSettings& s) { s.keep[0] = s.keep[1] = INT_MAX; }, 0},
        SettingRow{"sigma_nan", [](CandidateFilterSettings& s) { s.sigma = kNaN; }, 0},
        SettingRow{"amount_inf", [](CandidateFilterSettings& s) { s.amount = kInf; }, 0},
        SettingRow{"ownWeight_nan", [](CandidateFilterSettings& s) { s.ownWeight = kNaN; }, 0},
        SettingRow{"chroma_minusInf", [](CandidateFilterSettings& s) { s.chroma = -kInf; }, 0},
        SettingRow{"balance_nan", [](CandidateFilterSettings& s) { s.balance = kNaN; }, 0},
        SettingRow{"errSigma_inf", [](CandidateFilterSettings& s) { s.errSigma[1] = kInf; }, 0},
        SettingRow{"keep_6_6_usable", [](CandidateFilterSettings& s) { s.keep[0] = s.keep[1] = 6; }, 1}),
    zvtest::ParamName());

// ---- filterFramesRGB16

struct Rgb16Row {
  std::string label;
  int n;
  int showWeights;
  int result;
};

class Rgb16 : public zvtest::VideoRevisionTestWithParam<Rgb16Row> {};

TEST_P(Rgb16, CentreThroughItsYuvRoundTrip) {
  const Rgb16Row& r = GetParam();
  const int w = 40, h = 30;
  // Nine frames are made whatever n is, so n = 4 is refused with all its 2n + 1 frames present.
  const std::vector<RgbFrame> pan = cropPan(9, w, h, 1, 0, 16);
  std::vector<std::vector<short>> frames;
  for (const RgbFrame& f : pan) frames.emplace_back(f.samples.begin(), f.samples.end());
  const auto before = frames;
  std::vector<short*> p;
  for (auto& f : frames) p.push_back(f.data());
  // For n = -1 this only keeps the index valid. The driver gets the start of the array in that
  // case and must refuse before it uses n as an index.
  const int centre = std::max(r.n, 0);
  ASSERT_EQ(r.result, drivers::filterFramesRGB16(p.data(), r.n, w, h, r.showWeights));
  // After a refusal the centre is compared too, so nothing at all may have been written.
  for (std::size_t k = 0; k < frames.size(); ++k)
    if (int(k) != centre || r.result == 0) {
      EXPECT_TRUE(frames[k] == before[k]) << "frame " << k;
    }
  if (r.result == 0) return;
  const std::vector<short>& c = frames[std::size_t(centre)];
  // With the weights shown, the three places of a pixel hold the centre's YUV values without
  // conversion back to RGB, so they must equal the reader's planes exactly and no rounding
  // tolerance is needed.
  if (r.showWeights) {
    ImgBufP3<short> yuv;
    yuv.alloc(w, h);
    ASSERT_EQ(1, rgb16ToYuvPlanes(before[std::size_t(centre)].data(), 3 * w, w, h, yuv));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(yuv.at(k, x, y), c[(std::size_t(y) * w + x) * 3 + k]);
  } else {
    int worst = 0;
    for (std::size_t i = 0; i < c.size(); ++i)
      worst = std::max(worst, std::abs(int(c[i]) - int(before[std::size_t(centre)][i])));
    EXPECT_LE(worst, 8);  // the YUV round trip's rounding on the 0..32767 scale
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, Rgb16,
                         ::testing::Values(Rgb16Row{"n_0", 0, 0, 1}, Rgb16Row{"n_3", 3, 0, 1},
                                           Rgb16Row{"n_3_show_weights", 3, 1, 1}, Rgb16Row{"n_4_refused", 4, 0, 0},
                                           Rgb16Row{"n_negative_refused", -1, 0, 0}),
                         zvtest::ParamName());

// ---- quality: a noisy pan through the whole-frame driver (RGB noise; luma PSNR inside the
// margins; 192 x 152 crops moving (2, 1), n = 2: astronaut 31.67 -> 38.46 dB at noise 10, 25.70 ->
// 33.97 at 20; chelsea 31.62 -> 36.57, 25.66 -> 32.60)

struct QualityRow {
  std::string label;
  std::string photo;
  double noise;
  // The smallest accepted rise in luma PSNR over the noisy input, in dB; a gain is compared
  // because the input's own PSNR depends on the noise and the photograph.
  double floorGain;
};

class DriverQuality : public zvtest::VideoRevisionTestWithParam<QualityRow> {};

TEST_P(DriverQuality, NoiseIsReduced) {
  const QualityRow& r = GetParam();
  const int n = 2, w = 192, h = 152;
  const std::vector<RgbFrame> clean = cropPan(2 * n + 1, w, h, 2, 1, 8, r.photo);
  std::vector<RgbFrame> noisy = clean;
  // Each frame gets a different seed, so the noise is not one fixed pattern that repeats at the
  // same place in all the frames.
  for (std::size_t k = 0; k < noisy.size(); ++k) zvvideo::addGaussianNoise(noisy[k], r.noise, 31 + unsigned(k));
  std::vector<Bytes> frames = bytesOf(noisy);
  std::vector<unsigned char*> p = pointers(frames);
  CandidateFilterSettings s = defaults();
  // The filter strength follows the noise: 15 for a noise of 10 and 30 for a noise of 20.
  s.sigma = float(1.5 * r.noise);
  s.keep[1] = 6;
  s.balance = 0.7f;
  s.errSigma[0] = s.errSigma[1] = 1.5f;
  ASSERT_EQ(1, drivers::filterFramesRGB(p.data(), n, w, h, s));
  // The margin of 16 restricts both PSNR values to the inner 160 x 120 pixels, where the filter
  // works; the unfiltered rim would dilute the gain.
  const int m = 4 * n + 8;
  const double input = zvvideo::lumaPsnr(noisy[n], clean[n], m);
  const double ours = zvvideo::lumaPsnr(frameOf(frames[n], w, h), clean[n], m);
  std::printf("%s: luma %.2f dB, noisy input %.2f dB\n", r.label.c_str(), ours, input);
  EXPECT_GE(ours - input, r.floorGain);
}

// Each floor lies about 0.25 dB below the measured gain: for astronaut at noise 10 that is 38.46 -
// 31.67 = 6.79 against 6.5, for chelsea at noise 20 it is 32.60 - 25.66 = 6.94 against 6.7.
INSTANTIATE_TEST_SUITE_P(Pans, DriverQuality,
                         ::testing::Values(QualityRow{"astronaut_sigma10", "astronaut.png", 10.0, 6.5},
                                           QualityRow{"astronaut_sigma20", "astronaut.png", 20.0, 8.0},
                                           QualityRow{"chelsea_sigma10", "chelsea.png", 10.0, 4.7},
                                           QualityRow{"chelsea_sigma20", "chelsea.png", 20.0, 6.7}),
                         zvtest::ParamName());

}  // namespace
