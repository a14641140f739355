// Nine-field deinterlacing: the refusals (small fields, list sizes, field sizes), the
// quick path, which output each sigma blends and the margins no blend touches, the
// line-average band of the missing-line estimate, the global search (order, refinement,
// first of equal costs), candidate counts, the own-weight floor and empty entries, the
// weight display, and quality on interlaced pans of photographs beside the line average.
#include "di/nine_field_deinterlace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "sr/phase_interpolation.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/missing_line_reference.h"
#include "tests/support/param_names.h"
#include "tests/support/photo_frames.h"
#include "tests/support/random_frames.h"

namespace {

using U8 = unsigned char;
using Frame = ImgBufP3<U8>;
using zvtest::copyOfFrame;
using zvtest::randomFrame;
using zvtest::sameFrame;

// Fields in time order: index 4 is the centre, 0..3 the fields -4..-1, 5..8 the fields +1..+4.
struct DiRun {
  std::vector<Frame> fields;
  Frame current, missing;
  NineFieldProbe probe;
  int result = -1;
  const Frame& centre() const { return fields[4]; }
  void operator()(float currentSigma, float missingSigma, int listSize = 3, int showWeights = 0,
                  float currentOwn = 1.0f, float missingOwn = 0.05f) {
    const auto& f = fields;
    result = sr_DI9YFieldYCbCr(f[4], f[3], f[2], f[1], f[0], f[5], f[6], f[7], f[8], current, missing, showWeights,
                               currentSigma, missingSigma, currentOwn, missingOwn, listSize, &probe);
  }
};

// Nine random fields (w x h) of one scene moving by `motion` columns per field.
std::vector<Frame> movingFields(int w, int h, int motion, unsigned seed) {
  const int pad = 4 * 8;
  const Frame big = randomFrame<U8>(w + 2 * pad, h + 2 * pad, seed, 0, 255);
  std::vector<Frame> fields;
  for (int t = -4; t <= 4; ++t) {
    Frame f(w, h);
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.at(k, x, y) = big.at(k, x + pad - t * motion, y + pad);
    fields.push_back(std::move(f));
  }
  return fields;
}

// Nine fields of luma `luma` whose chroma is random per field.
std::vector<Frame> flatLumaFields(int w, int h, U8 luma) {
  return zvtest::framesWithLuma(9, w, h, 60, [luma](int, int, int) { return luma; });
}

// The missing lines' spatial estimate: the vertical half-row phase of the centre, its
// three outer rows and columns the centre's line average.
Frame estimateOf(const Frame& centre) { return zvtest::missingLineReference(centre); }

// Samples of plane k that differ inside the refined region (28, 18) .. (w - 28, h - 18) or outside it.
int differences(const Frame& a, const Frame& b, int k, bool inside) {
  return zvtest::countDifferences(a, b, k, ImgRect(28, 18, a.size.width - 56, a.size.height - 36), inside);
}

class NineFieldTest : public zvtest::VideoRevisionTest {};

// ---- refusals -------------------------------------------------------------------------------

struct RefusalRow {
  std::string name;
  int w, h, listSize;
  bool oddFieldSize;  // field +4 one row lower than the centre
};
class NineFieldRefusalTest : public zvtest::VideoRevisionTestWithParam<RefusalRow> {};

TEST_P(NineFieldRefusalTest, BothOutputsBecomeTheCentreField) {
  const RefusalRow& row = GetParam();
  DiRun r;
  r.fields = movingFields(row.w, row.h, 1, 3);
  if (row.oddFieldSize) r.fields[8] = randomFrame<U8>(row.w, row.h - 1, 4, 0, 255);
  r.missing = randomFrame<U8>(7, 3, 5, 0, 255);
  r(20.f, 20.f, row.listSize);
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(sameFrame(r.current, r.centre()));
  EXPECT_TRUE(sameFrame(r.missing, r.centre()));
}
INSTANTIATE_TEST_SUITE_P(Cases, NineFieldRefusalTest,
                         ::testing::Values(RefusalRow{"field_57x40", 57, 40, 3, false},
                                           RefusalRow{"field_60x37", 60, 37, 3, false},
                                           RefusalRow{"list_size_0", 64, 48, 0, false},
                                           RefusalRow{"list_size_9", 64, 48, 9, false},
                                           RefusalRow{"field_size_differs", 64, 48, 3, true}),
                         zvtest::ParamName());

TEST_F(NineFieldTest, SmallestFieldRuns) {
  DiRun r;
  r.fields = movingFields(58, 38, 1, 6);
  r(20.f, 20.f);
  EXPECT_EQ(r.result, 1);
}

// ---- quick path and the estimate's band -------------------------------------------------------

TEST_F(NineFieldTest, SigmasOfOneHalfGiveTheEstimateAndTheFieldAndAllocateNothing) {
  DiRun r;
  r.fields = movingFields(72, 48, 1, 7);
  r.missing.resize(72, 48);
  r.missing.fill(U8(77));  // what a caller's buffer held: the band must not keep it
  r.current.resize(72, 48);
  zvIppFailAllocations(1 << 30);
  EXPECT_NO_THROW(r(0.5f, 0.5f, 3, 1));
  zvIppFailAllocations(0);
  ASSERT_EQ(r.result, 1);
  EXPECT_TRUE(sameFrame(r.missing, estimateOf(r.centre())));
  EXPECT_TRUE(sameFrame(r.current, r.centre()));
}

TEST_F(NineFieldTest, RefusedAllocationPassesAsMemoryException) {
  DiRun r;
  r.fields = movingFields(72, 48, 1, 8);
  r.missing.resize(72, 48);
  zvIppFailAllocations(1);
  EXPECT_THROW(r(20.f, 20.f), MemoryException);
  zvIppFailAllocations(0);
}

// ---- which output each sigma blends; the margins ---------------------------------------------

struct BlendRow {
  std::string name;
  float currentSigma, missingSigma;
  bool currentBlended;
  int currentCandidates;
};
class NineFieldBlendTest : public zvtest::VideoRevisionTestWithParam<BlendRow> {};

TEST_P(NineFieldBlendTest, BlendsOnlyInsideTheRegion) {
  const BlendRow& row = GetParam();
  DiRun r;
  r.fields = movingFields(96, 64, 2, 9);
  r.missing.resize(96, 64);
  r(row.currentSigma, row.missingSigma);
  ASSERT_EQ(r.result, 1);
  const Frame estimate = estimateOf(r.centre());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(differences(r.missing, estimate, k, false), 0) << k;
    EXPECT_GT(differences(r.missing, estimate, k, true), 0) << k;
    EXPECT_EQ(differences(r.current, r.centre(), k, false), 0) << k;
    if (row.currentBlended)
      EXPECT_GT(differences(r.current, r.centre(), k, true), 0) << k;
    else
      EXPECT_EQ(differences(r.current, r.centre(), k, true), 0) << k;
  }
  EXPECT_EQ(r.probe.missingCandidates, 56);
  EXPECT_EQ(r.probe.currentCandidates, row.currentCandidates);
}
INSTANTIATE_TEST_SUITE_P(Sigmas, NineFieldBlendTest,
                         ::testing::Values(BlendRow{"missing_lines_only", 0.5f, 20.f, false, 0},
                                           BlendRow{"both", 20.f, 20.f, true, 35}),
                         zvtest::ParamName());

// ---- stripes -----------------------------------------------------------------------------------

// The region is worked on in stripes of rows: every stripe height gives the outputs of the
// whole region at once (stripes of one row, heights that leave a short last stripe, the
// default), with and without the weight display.
struct StripeRow {
  std::string name;
  int stripeRows;
  int showWeights;
};
class NineFieldStripeTest : public zvtest::VideoRevisionTestWithParam<StripeRow> {};

TEST_P(NineFieldStripeTest, SameOutputsAsTheWholeRegion) {
  const StripeRow& row = GetParam();
  DiRun whole, striped;
  whole.fields = movingFields(100, 150, 2, 11);
  striped.fields = movingFields(100, 150, 2, 11);
  whole.missing.resize(100, 150);
  striped.missing.resize(100, 150);
  whole.probe.stripeRows = 1000;  // one stripe: the region's 114 rows
  striped.probe.stripeRows = row.stripeRows;
  whole(20.f, 20.f, 3, row.showWeights);
  striped(20.f, 20.f, 3, row.showWeights);
  ASSERT_EQ(whole.result, 1);
  ASSERT_EQ(striped.result, 1);
  EXPECT_TRUE(sameFrame(striped.current, whole.current));
  EXPECT_TRUE(sameFrame(striped.missing, whole.missing));
  EXPECT_EQ(striped.probe.missingCandidates, 56);
  EXPECT_EQ(striped.probe.currentCandidates, 35);
}
INSTANTIATE_TEST_SUITE_P(Heights, NineFieldStripeTest,
                         ::testing::Values(StripeRow{"one_row", 1, 0}, StripeRow{"seven_rows", 7, 0},
                                           StripeRow{"seven_rows_weights_shown", 7, 1},
                                           StripeRow{"default", 0, 0}, StripeRow{"default_weights_shown", 0, 1}),
                         zvtest::ParamName());

// ---- global search ----------------------------------------------------------------------------

struct SearchRow {
  std::string name;
  bool flat;   // flat fields: every cost equal
  int dx, dy;  // the velocity kept
};
class NineFieldSearchTest : public zvtest::VideoRevisionTestWithParam<SearchRow> {};

TEST_P(NineFieldSearchTest, CoarseGridThenTheFourDiagonals) {
  const SearchRow& row = GetParam();
  DiRun r;
  if (row.flat) {
    r.fields = flatLumaFields(80, 48, 90);
  } else {
    const Frame scene = zvtest::photoYCbCr("astronaut.png", 120, 100, 80, 48);
    for (int t = 0; t < 9; ++t) r.fields.push_back(copyOfFrame(scene));  // a still photograph
  }
  r.missing.resize(80, 48);
  r(20.f, 20.f);
  ASSERT_EQ(r.result, 1);
  const std::vector<std::pair<int, int>> coarse = {{-3, -1}, {-1, -1}, {1, -1}, {3, -1},
                                                   {-3, 1},  {-1, 1},  {1, 1},  {3, 1}};
  ASSERT_EQ(r.probe.evaluated.size(), 12u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(r.probe.evaluated[i], coarse[i]) << i;
  // The refinement: the four diagonals of one coarse velocity, in the order (-1, -1),
  // (+1, -1), (-1, +1), (+1, +1) around it.
  const int cx = r.probe.evaluated[8].first + 1, cy = r.probe.evaluated[8].second + 1;
  const std::vector<std::pair<int, int>> diagonals = {{cx - 1, cy - 1}, {cx + 1, cy - 1}, {cx - 1, cy + 1},
                                                      {cx + 1, cy + 1}};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.probe.evaluated[8 + i], diagonals[i]) << i;
  EXPECT_NE(std::find(coarse.begin(), coarse.end(), std::make_pair(cx, cy)), coarse.end());
  EXPECT_EQ(r.probe.dx, row.dx);
  EXPECT_EQ(r.probe.dy, row.dy);
}
INSTANTIATE_TEST_SUITE_P(Scenes, NineFieldSearchTest,
                         ::testing::Values(SearchRow{"still_scene_reaches_zero_by_refinement", false, 0, 0},
                                           SearchRow{"equal_costs_keep_the_first", true, -3, -1}),
                         zvtest::ParamName());

// ---- weights: own-weight floor, entries without a candidate -----------------------------------

// Centre luma in 220..255, every other field black: every error is large or saturated.
std::vector<Frame> brightCentreDarkFields(int w, int h) {
  return zvtest::framesWithLuma(9, w, h, 30, [](int t, int x, int y) { return t == 4 ? 220 + (x * 7 + y * 3) % 36 : 0; });
}

struct WeightlessRow {
  std::string name;
  float currentSigma, missingSigma, currentOwn, missingOwn;
};
class NineFieldWeightlessTest : public zvtest::VideoRevisionTestWithParam<WeightlessRow> {};

TEST_P(NineFieldWeightlessTest, KeepsTheEstimateAndTheField) {
  const WeightlessRow& row = GetParam();
  DiRun r;
  r.fields = brightCentreDarkFields(96, 56);
  r.missing.resize(96, 56);
  r(row.currentSigma, row.missingSigma, 8, 0, row.currentOwn, row.missingOwn);
  ASSERT_EQ(r.result, 1);
  EXPECT_TRUE(sameFrame(r.missing, estimateOf(r.centre())));
  EXPECT_TRUE(sameFrame(r.current, r.centre()));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, NineFieldWeightlessTest,
    // Narrow tables weigh nothing above an error of 1 and own weights of 0 are floored;
    // a wide table would weigh the current lines' never-filled entries (about 50 at 200).
    ::testing::Values(WeightlessRow{"own_weights_zero", 0.6f, 0.6f, 0.f, 0.f},
                      WeightlessRow{"empty_entries_wide_table", 200.f, 0.6f, 0.2f, 0.f}),
    zvtest::ParamName());

// ---- weight display ---------------------------------------------------------------------------

struct DisplayRow {
  std::string name;
  float missingOwn;
  int listSize;
  U8 shown;  // half of own x 255 + 255 per entry (every error 0 on flat luma)
};
class NineFieldDisplayTest : public zvtest::VideoRevisionTestWithParam<DisplayRow> {};

TEST_P(NineFieldDisplayTest, CrShowsHalfTheMissingLineWeightSum) {
  const DisplayRow& row = GetParam();
  DiRun shown, plain;
  shown.fields = flatLumaFields(80, 48, 100);
  plain.fields = flatLumaFields(80, 48, 100);
  shown.missing.resize(80, 48);
  plain.missing.resize(80, 48);
  plain(20.f, 20.f, row.listSize, 0, 1.0f, row.missingOwn);
  shown(20.f, 20.f, row.listSize, 1, 1.0f, row.missingOwn);
  ASSERT_EQ(shown.result, 1);
  for (auto [a, b] : {std::pair<Frame*, Frame*>{&shown.current, &plain.current}, {&shown.missing, &plain.missing}}) {
    EXPECT_EQ(differences(*a, *b, 0, true), 0);
    EXPECT_EQ(differences(*a, *b, 1, true), 0);
    EXPECT_EQ(differences(*a, *b, 2, false), 0);
    int wrong = 0;
    for (int y = 18; y < 48 - 18; ++y)
      for (int x = 28; x < 80 - 28; ++x) wrong += a->at(2, x, y) != row.shown;
    EXPECT_EQ(wrong, 0);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, NineFieldDisplayTest,
                         ::testing::Values(DisplayRow{"one_entry_no_own_weight", 0.f, 1, 128},
                                           DisplayRow{"sum_510_shows_255", 1.f, 1, 255},
                                           DisplayRow{"two_entries_saturate", 0.f, 2, 255}),
                         zvtest::ParamName());

// ---- quality on interlaced pans of photographs --------------------------------------------------

struct PanRow {
  std::string name;
  std::string photo;
  int x0, y0, width, height;  // the progressive crop of the centre time
  int vx, vy;                 // frame pixels and frame rows per field interval
  int parity;                 // start row of the centre field
  double floor;               // dB, measured minus a margin
};
class NineFieldPanTest : public zvtest::VideoRevisionTestWithParam<PanRow> {};

// Field t (-4..4) comes from the progressive frame at time t: the centre's parity for even
// t, the rows one below for odd t (the opposite-parity fields lie below the centre's rows).
// The rebuilt frame (current lines on the centre's rows, missing lines on the rows below)
// against the progressive centre, beside the average of the two neighbouring lines.
TEST_P(NineFieldPanTest, RebuiltFrameBeatsTheLineAverage) {
  const PanRow& row = GetParam();
  const int hh = row.height / 2 - 1;
  DiRun r;
  Frame truth;
  for (int t = -4; t <= 4; ++t) {
    const Frame full = zvtest::photoYCbCr(row.photo, row.x0 + t * row.vx, row.y0 + t * row.vy, row.width, row.height);
    const int start = row.parity + (t % 2 != 0 ? 1 : 0);
    Frame field(row.width, hh);
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < hh; ++i)
        for (int x = 0; x < row.width; ++x) field.at(k, x, i) = full.at(k, x, start + 2 * i);
    r.fields.push_back(std::move(field));
    if (t == 0) truth = copyOfFrame(full);
  }
  r.missing.resize(row.width, hh);
  r(20.f, 20.f, 4, 0, 1.0f, 0.05f);
  ASSERT_EQ(r.result, 1);
  double se = 0, seAverage = 0;
  long n = 0;
  for (int i = 24; i < hh - 24; ++i)
    for (int x = 40; x < row.width - 40; ++x) {
      const int sum = r.centre().at(0, x, i) + r.centre().at(0, x, i + 1);
      const double want = truth.at(0, x, row.parity + 2 * i + 1);
      const double d = r.missing.at(0, x, i) - want, da = (sum + ((sum >> 1) & 1)) / 2 - want;
      const double dc = r.current.at(0, x, i) - double(truth.at(0, x, row.parity + 2 * i));
      se += d * d + dc * dc;
      seAverage += da * da;
      n += 2;
    }
  const double psnr = 10 * std::log10(255.0 * 255.0 / (se / double(n)));
  const double psnrAverage = 10 * std::log10(255.0 * 255.0 / (seAverage / double(n)));
  std::printf("%s: nine-field luma %.2f dB, line average %.2f dB (velocity %d, %d)\n", row.name.c_str(), psnr,
              psnrAverage, r.probe.dx, r.probe.dy);
  EXPECT_GT(psnr, row.floor);
  EXPECT_GT(psnr, psnrAverage);
}
INSTANTIATE_TEST_SUITE_P(Photos, NineFieldPanTest,
                         // Measured (rebuilt frame, luma): astronaut top 33.05 dB (line average 31.62),
                         // bottom 33.20 (31.82); chelsea top 37.63 (32.57).
                         ::testing::Values(PanRow{"astronaut_top", "astronaut.png", 64, 48, 320, 320, 1, 1, 0, 32.85},
                                           PanRow{"astronaut_bottom", "astronaut.png", 64, 48, 320, 320, 1, 1, 1, 33.0},
                                           PanRow{"chelsea_top", "chelsea.png", 40, 16, 320, 260, 2, 0, 0, 37.4}),
                         zvtest::ParamName());

}  // namespace
