// Seven-frame 2x: the refusals (small frames, list sizes, centre index, frame sizes), the
// quick path that allocates nothing, which phases and which region a sigma refines, the
// own-weight floor and the empty entries that never weigh, the list order (smallest
// error first, earliest on ties), the weight display, the structure threshold, and
// quality on seven-frame pans of photographs beside co-sited Lanczos.
#include "sr/seven_frame_2x.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "sr/phase_interpolation.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tests/support/photo_frames.h"
#include "tests/support/random_frames.h"

namespace {

using U8 = unsigned char;
using Frame = ImgBufP3<U8>;
using zvtest::copyOfFrame;
using zvtest::randomFrame;
using zvtest::sameFrame;

constexpr int kPhase[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

struct Settings {
  float sigma[4] = {20, 20, 20, 20};
  float own[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  int listSize = 3;
  int showWeights = 0;
};

struct SrRun {
  std::vector<Frame> frames;
  Frame out[4];
  int result = -1;
  void operator()(int n, const Settings& s) {
    result = sr_2X_7YFrameYCbCr(frames.data(), n, out[0], out[1], out[2], out[3], s.sigma, s.own, s.listSize,
                                s.showWeights);
  }
};

// 2n + 1 random frames (w x h), the centre's content moved by `motion` per frame in the others.
std::vector<Frame> panFrames(int n, int w, int h, int motion, unsigned seed) {
  const int pad = 4 * 6;
  const Frame big = randomFrame<U8>(w + 2 * pad, h + 2 * pad, seed, 0, 255);
  std::vector<Frame> frames;
  for (int i = 0; i <= 2 * n; ++i) {
    Frame f(w, h);
    const int d = (i - n) * motion;
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.at(k, x, y) = big.at(k, x + pad - d, y + pad - d);
    frames.push_back(std::move(f));
  }
  return frames;
}

// The spatial estimate of phase p: the centre frame, then its kernel interpolation.
Frame estimateOf(const Frame& c, int p) {
  Frame e = copyOfFrame(c);
  interpolatePhase(c, e, kPhase[p][0], kPhase[p][1]);
  return e;
}

// Samples of plane k that differ inside the refined region (22, 18) .. (w - 22, h - 18) or outside it.
int differences(const Frame& a, const Frame& b, int k, bool inside) {
  return zvtest::countDifferences(a, b, k, ImgRect(22, 18, a.size.width - 44, a.size.height - 36), inside);
}

class SevenFrame2xTest : public zvtest::VideoRevisionTest {};

// ---- refusals -----------------------------------------------------------------------------

struct RefusalRow {
  std::string name;
  int w, h, frames, n, listSize;
  bool oddFrameSize;  // frame 0 one column narrower than the centre
};
class SevenFrame2xRefusalTest : public zvtest::VideoRevisionTestWithParam<RefusalRow> {};

TEST_P(SevenFrame2xRefusalTest, GivesFourCopiesOfTheCentreFrame) {
  const RefusalRow& row = GetParam();
  SrRun r;
  r.frames = panFrames((row.frames - 1) / 2, row.w, row.h, 1, 3);
  if (row.oddFrameSize) r.frames[0] = randomFrame<U8>(row.w - 1, row.h, 4, 0, 255);
  std::vector<Frame> before;
  for (const Frame& f : r.frames) before.push_back(copyOfFrame(f));
  for (Frame& o : r.out) o = randomFrame<U8>(9, 5, 5, 0, 255);  // another size: re-allocated by the copy
  Settings s;
  s.listSize = row.listSize;
  r(row.n, s);
  EXPECT_EQ(r.result, 0);
  for (const Frame& o : r.out) EXPECT_TRUE(sameFrame(o, before[size_t(row.n)]));
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameFrame(r.frames[i], before[i])) << i;
}
INSTANTIATE_TEST_SUITE_P(Cases, SevenFrame2xRefusalTest,
                         ::testing::Values(RefusalRow{"narrow_45", 45, 60, 7, 3, 3, false},
                                           RefusalRow{"low_37", 60, 37, 7, 3, 3, false},
                                           RefusalRow{"list_size_0", 60, 60, 7, 3, 0, false},
                                           RefusalRow{"list_size_9", 60, 60, 7, 3, 9, false},
                                           RefusalRow{"centre_index_2", 60, 60, 7, 2, 3, false},
                                           RefusalRow{"centre_index_6", 60, 60, 13, 6, 3, false},
                                           RefusalRow{"frame_size_differs", 60, 60, 7, 3, 3, true}),
                         zvtest::ParamName());

TEST_F(SevenFrame2xTest, SmallestFrameRunsAndLargestIndexRuns) {
  SrRun r;
  r.frames = panFrames(3, 46, 38, 1, 6);
  r(3, Settings{});
  EXPECT_EQ(r.result, 1);
  SrRun wide;
  wide.frames = panFrames(5, 64, 56, 1, 7);
  wide(5, Settings{});
  EXPECT_EQ(wide.result, 1);
}

// ---- quick path ---------------------------------------------------------------------------

TEST_F(SevenFrame2xTest, SigmasOfOneHalfGiveTheInterpolationsAndAllocateNothing) {
  SrRun r;
  r.frames = panFrames(3, 64, 56, 1, 8);
  for (Frame& o : r.out) o.resize(64, 56);
  Settings s;
  for (float& v : s.sigma) v = 0.5f;
  s.showWeights = 1;
  zvIppFailAllocations(1 << 30);
  EXPECT_NO_THROW(r(3, s));
  zvIppFailAllocations(0);
  ASSERT_EQ(r.result, 1);
  for (int p = 0; p < 4; ++p) EXPECT_TRUE(sameFrame(r.out[p], estimateOf(r.frames[3], p))) << p;
}

TEST_F(SevenFrame2xTest, RefusedAllocationPassesAsMemoryException) {
  SrRun r;
  r.frames = panFrames(3, 64, 56, 1, 9);
  for (Frame& o : r.out) o.resize(64, 56);
  zvIppFailAllocations(1);
  EXPECT_THROW(r(3, Settings{}), MemoryException);
  zvIppFailAllocations(0);
}

// ---- which phases and which region a sigma refines ------------------------------------------

struct RefineRow {
  std::string name;
  float sigma[4];
};
class SevenFrame2xRefineTest : public zvtest::VideoRevisionTestWithParam<RefineRow> {};

TEST_P(SevenFrame2xRefineTest, RefinedPhasesChangeOnlyInsideTheRegion) {
  SrRun r;
  r.frames = panFrames(3, 80, 64, 1, 10);
  Settings s;
  for (int p = 0; p < 4; ++p) s.sigma[p] = GetParam().sigma[p];
  r(3, s);
  ASSERT_EQ(r.result, 1);
  for (int p = 0; p < 4; ++p) {
    const Frame e = estimateOf(r.frames[3], p);
    const bool refined = double(s.sigma[p]) > 0.51;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(differences(r.out[p], e, k, false), 0) << p << " " << k;
      if (refined)
        EXPECT_GT(differences(r.out[p], e, k, true), 0) << p << " " << k;
      else
        EXPECT_EQ(differences(r.out[p], e, k, true), 0) << p << " " << k;
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Sigmas, SevenFrame2xRefineTest,
                         ::testing::Values(RefineRow{"only_phase_11", {0.5f, 0.5f, 0.5f, 20.f}},
                                           RefineRow{"only_phase_00", {20.f, 0.51f, 0.5f, 0.5f}},
                                           RefineRow{"every_phase", {20.f, 20.f, 20.f, 20.f}}),
                         zvtest::ParamName());

// ---- weights: own-weight floor, entries without a candidate ---------------------------------

// Centre luma in 220..255, every other frame black: each pair's error saturates at 255,
// so no candidate weighs and no list entry ever receives one.
std::vector<Frame> brightCentreDarkNeighbours(int w, int h) {
  return zvtest::framesWithLuma(7, w, h, 20, [](int i, int x, int y) { return i == 3 ? 220 + (x * 7 + y * 3) % 36 : 0; });
}

struct WeightlessRow {
  std::string name;
  float sigma[4];
  float own;
  int listSize;
  int phases;  // phases 0 .. phases - 1 must keep the spatial estimate
};
class SevenFrame2xWeightlessTest : public zvtest::VideoRevisionTestWithParam<WeightlessRow> {};

TEST_P(SevenFrame2xWeightlessTest, KeepsTheRoundedSpatialEstimate) {
  const WeightlessRow& row = GetParam();
  SrRun r;
  r.frames = brightCentreDarkNeighbours(72, 60);
  Settings s;
  for (int p = 0; p < 4; ++p) s.sigma[p] = row.sigma[p], s.own[p] = row.own;
  s.listSize = row.listSize;
  r(3, s);
  ASSERT_EQ(r.result, 1);
  for (int p = 0; p < row.phases; ++p) EXPECT_TRUE(sameFrame(r.out[p], estimateOf(r.frames[3], p))) << p;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, SevenFrame2xWeightlessTest,
    // A narrow table weighs nothing above an error of 1; own weight 0 is floored. A wide
    // table would weigh an error of 255 (by about 50 at sigma 200) and pull phase (0, 0)
    // toward the never-written entries.
    ::testing::Values(WeightlessRow{"own_weight_zero", {0.6f, 0.6f, 0.6f, 0.6f}, 0.f, 8, 4},
                      WeightlessRow{"empty_entries_wide_table", {200.f, 0.5f, 0.5f, 0.5f}, 0.2f, 8, 4}),
    zvtest::ParamName());

// ---- list order ---------------------------------------------------------------------------

// Seven frames of luma 100 (frames 2 and 4: `nearLuma`) whose chroma is random per frame.
// The motion search sees equal costs everywhere and keeps its first velocity (-3, -2).
std::vector<Frame> flatLumaFrames(int w, int h, U8 nearLuma) {
  return zvtest::framesWithLuma(7, w, h, 40, [nearLuma](int i, int, int) { return i == 2 || i == 4 ? nearLuma : 100; });
}

struct OrderRow {
  std::string name;
  U8 nearLuma;  // luma of frames 2 and 4
  int m;        // frame distance of the candidate that must win
};
class SevenFrame2xOrderTest : public zvtest::VideoRevisionTestWithParam<OrderRow> {};

// With one entry and no own weight, phase (0, 0) becomes the first candidate of the
// smallest error: offsets ox = oy = -2 around m (-3, -2).
TEST_P(SevenFrame2xOrderTest, ListOfOneKeepsTheFirstSmallestError) {
  const OrderRow& row = GetParam();
  SrRun r;
  r.frames = flatLumaFrames(72, 60, row.nearLuma);
  Settings s;
  s.sigma[0] = 20.f;
  s.sigma[1] = s.sigma[2] = s.sigma[3] = 0.5f;
  s.own[0] = 0.f;
  s.listSize = 1;
  r(3, s);
  ASSERT_EQ(r.result, 1);
  const int u = row.m * -3 - 2, v = row.m * -2 - 2;
  const Frame &a = r.frames[size_t(3 - row.m)], &b = r.frames[size_t(3 + row.m)];
  int wrong = 0;
  for (int k = 0; k < 3; ++k)
    for (int y = 18; y < 60 - 18; ++y)
      for (int x = 22; x < 72 - 22; ++x) {
        const int sum = a.at(k, x - u, y - v) + b.at(k, x + u, y + v);
        const int want = (sum + ((sum >> 1) & 1)) >> 1;  // rounded half-sum, ties to even
        if (r.out[0].at(k, x, y) != want) ++wrong;
      }
  EXPECT_EQ(wrong, 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, SevenFrame2xOrderTest,
                         ::testing::Values(OrderRow{"ties_keep_the_earliest", 100, 1},
                                           OrderRow{"smaller_error_wins", 101, 2}),
                         zvtest::ParamName());

// ---- weight display -------------------------------------------------------------------------

struct DisplayRow {
  std::string name;
  float sigma11;
  float own;
  int listSize;
  U8 shown;  // half the weight sum of phase (1, 1): own x 255 + 255 per entry (all errors 0)
};
class SevenFrame2xDisplayTest : public zvtest::VideoRevisionTestWithParam<DisplayRow> {};

TEST_P(SevenFrame2xDisplayTest, CrShowsHalfTheWeightSumOfPhase11) {
  const DisplayRow& row = GetParam();
  SrRun shown, plain;
  shown.frames = flatLumaFrames(72, 60, 100);
  plain.frames = flatLumaFrames(72, 60, 100);
  Settings s;
  s.sigma[3] = row.sigma11;
  for (float& o : s.own) o = row.own;
  s.listSize = row.listSize;
  plain(3, s);
  s.showWeights = 1;
  shown(3, s);
  ASSERT_EQ(shown.result, 1);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(differences(shown.out[p], plain.out[p], 0, true), 0);
    EXPECT_EQ(differences(shown.out[p], plain.out[p], 1, true), 0);
    EXPECT_EQ(differences(shown.out[p], plain.out[p], 2, false), 0);
    int wrong = 0;
    for (int y = 18; y < 60 - 18; ++y)
      for (int x = 22; x < 72 - 22; ++x) wrong += shown.out[p].at(2, x, y) != row.shown;
    EXPECT_EQ(wrong, 0) << p;
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, SevenFrame2xDisplayTest,
                         ::testing::Values(DisplayRow{"one_entry_no_own_weight", 20.f, 0.f, 1, 128},
                                           DisplayRow{"one_entry_own_weight_02", 20.f, 0.2f, 1, 153},
                                           DisplayRow{"two_entries_saturate", 20.f, 0.f, 2, 255},
                                           DisplayRow{"phase_11_not_refined", 0.51f, 0.5f, 3, 0}),
                         zvtest::ParamName());

// ---- structure threshold ----------------------------------------------------------------------

struct ThresholdRow {
  std::string name;
  float sigma;
  int threshold;
};
class SevenFrame2xThresholdTest : public ::testing::TestWithParam<ThresholdRow> {};

TEST_P(SevenFrame2xThresholdTest, IntegerPartOfSigmaPlusFourTenthsSaturates) {
  EXPECT_EQ(sevenFrameStructureThreshold(GetParam().sigma), GetParam().threshold);
}
INSTANTIATE_TEST_SUITE_P(Sigmas, SevenFrame2xThresholdTest,
                         ::testing::Values(ThresholdRow{"s0_6", 0.6f, 1}, ThresholdRow{"s20", 20.f, 20},
                                           ThresholdRow{"s20_6", 20.6f, 21}, ThresholdRow{"s254_5", 254.5f, 254},
                                           ThresholdRow{"s255_6", 255.6f, 255}, ThresholdRow{"s300", 300.f, 255},
                                           ThresholdRow{"infinite", std::numeric_limits<float>::infinity(), 255}),
                         zvtest::ParamName());

// ---- quality on seven-frame pans of photographs -------------------------------------------

struct PanRow {
  std::string name;
  std::string photo;
  int x0, y0, width, height;   // the full-resolution crop of the centre frame
  double rgbFloor, lumaFloor;  // dB, measured figures minus a margin
};
class SevenFrame2xPanTest : public zvtest::VideoRevisionTestWithParam<PanRow> {};

constexpr int kPanBorder = 48;  // full-resolution samples left out along each edge

// Frame t of the pan: the crop moved by (t, t) full-resolution pixels, decimated co-sited;
// sigma 12 for every phase, own weight 0.2, four entries.
TEST_P(SevenFrame2xPanTest, CentreFrameBeatsLanczosAndItsSpatialEstimate) {
  const PanRow& row = GetParam();
  const Frame truth = zvtest::photoYCbCr(row.photo, row.x0, row.y0, row.width, row.height);
  SrRun spatial, sr;
  spatial.frames = zvtest::coSitedPan(row.photo, row.x0, row.y0, row.width, row.height, 3);
  sr.frames = zvtest::coSitedPan(row.photo, row.x0, row.y0, row.width, row.height, 3);
  Settings quick;
  for (float& v : quick.sigma) v = 0.5f;
  spatial(3, quick);
  Settings s;
  for (float& v : s.sigma) v = 12.f;
  for (float& v : s.own) v = 0.2f;
  s.listSize = 4;
  sr(3, s);
  ASSERT_EQ(sr.result, 1);
  Frame lanczos[4];
  zvtest::coSitedLanczos2x(sr.frames[3], lanczos);
  const int b = kPanBorder, ex = row.width - kPanBorder, ey = row.height - kPanBorder;
  const auto measure = [&](const Frame* phases, double& rgb, double& luma) {
    rgb = zvtest::rgbPsnr(truth, zvtest::doubledFrame(phases), b, b, ex, ey);
    luma = zvtest::lumaPsnr(truth, zvtest::doubledFrame(phases), b, b, ex, ey);
  };
  double rgb, luma, rgbSpatial, lumaSpatial, rgbLanczos, lumaLanczos;
  measure(sr.out, rgb, luma);
  measure(spatial.out, rgbSpatial, lumaSpatial);
  measure(lanczos, rgbLanczos, lumaLanczos);
  std::printf("%s: seven-frame RGB %.2f / luma %.2f dB, spatial estimate %.2f / %.2f, Lanczos %.2f / %.2f\n",
              row.name.c_str(), rgb, luma, rgbSpatial, lumaSpatial, rgbLanczos, lumaLanczos);
  EXPECT_GT(rgb, row.rgbFloor);
  EXPECT_GT(luma, row.lumaFloor);
  EXPECT_GT(luma, lumaSpatial);
  EXPECT_GT(luma, lumaLanczos);
}

INSTANTIATE_TEST_SUITE_P(Photos, SevenFrame2xPanTest,
                         // Measured (RGB / luma): astronaut 30.42 / 30.59 dB, its spatial estimate 27.37 /
                         // 27.52, co-sited Lanczos 27.41 / 27.55; chelsea 32.97 / 33.14, spatial 31.25 /
                         // 31.35, Lanczos 31.13 / 31.24.
                         ::testing::Values(PanRow{"astronaut", "astronaut.png", 64, 64, 384, 384, 30.2, 30.35},
                                           PanRow{"chelsea", "chelsea.png", 40, 8, 384, 280, 32.75, 32.9}),
                         zvtest::ParamName());

}  // namespace
