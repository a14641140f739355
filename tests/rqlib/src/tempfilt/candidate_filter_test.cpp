// Multi-frame candidate filter: refused arguments (a copy of the unsharpened centre), the
// quick path, the margins, which candidates the balance admits, the temporal offsets by
// motion (frames 0 and 8 of nine frames), the chroma share of the errors, the weight
// display, the own weight's floor, and noise removed from a pan.
#include "tempfilt/candidate_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/candidate_filter_settings.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "window_frames.h"

namespace {

using zvtest::copies;
using zvtest::same;
using zvtest::sameFrames;
using Frame = ImgBufP3<unsigned char>;
using Frames = zvtest::Frames<unsigned char>;

// The inner region's margin for n frames each side and a search range of 4.
int marginOf(int n) { return 4 * n + 8; }

// A still or panning photograph window whose frames are w x h (no replicated border).
Frames pan(int n, int w, int h, int mx, int my, const std::string& photo = "chelsea.png") {
  return zvtest::panFrames<unsigned char>(n, w, h, mx, my, photo, 0);
}

Frame noiseFrame(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(0, 255);
  Frame f;
  f.alloc(w, h);
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f.at(p, x, y) = static_cast<unsigned char>(d(rng));
  return f;
}

CandidateFilterSettings defaults() { return zvtest::candidateFilterDefaults(); }

int run(bool blurred, Frames& frames, int n, Frame& out, const CandidateFilterSettings& s) {
  return blurred ? candidateFilterP3Blur(frames.data(), n, out, s) : candidateFilterP3(frames.data(), n, out, s);
}

Frame copyOf(const Frame& f) {
  Frame c;
  f.copyTo(c);
  return c;
}

// Do a and b agree outside the inner region of margin m?
bool sameOutside(const Frame& a, const Frame& b, int m) {
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const bool inside = x >= m && x < a.width() - m && y >= m && y < a.height() - m;
        if (!inside && a.at(p, x, y) != b.at(p, x, y)) return false;
      }
  return true;
}

// ---- refused arguments and the region's size

struct RefusalRow {
  std::string label;
  bool blurred;
  int n;
  int width;  // frames are width x 40 (the vertical margin of n = 1 leaves 40 - 24 rows)
  int keep0, keep1;
  int range;
  float sigma;
  bool otherSize;  // one neighbour of another size
  int result;
};

class CandidateRefusals : public zvtest::VideoRevisionTestWithParam<RefusalRow> {};

TEST_P(CandidateRefusals, LeaveTheUnsharpenedCentre) {
  const RefusalRow& r = GetParam();
  Frames frames = pan(r.n, r.width, 40, 1, 1);
  if (r.otherSize) frames[0] = noiseFrame(r.width + 1, 40, 1);
  const Frames before = copies(frames);
  CandidateFilterSettings s = defaults();
  s.amount = 2.0f;  // filtering sharpens the frames' luma; a refusal does not
  s.keep[0] = r.keep0;
  s.keep[1] = r.keep1;
  s.range[0] = r.range;
  s.sigma = r.sigma;
  Frame out;
  EXPECT_EQ(r.result, run(r.blurred, frames, r.n, out, s));
  if (r.result == 0) {
    EXPECT_TRUE(sameFrames(frames, before));
    EXPECT_TRUE(same(out, before[std::size_t(r.n)]));
  } else {
    EXPECT_FALSE(sameFrames(frames, before));
    EXPECT_EQ(out.size, before[std::size_t(r.n)].size);
  }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// n = 1: margins of 12 columns; n = 5 is refused before any margin counts.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CandidateRefusals,
    ::testing::Values(RefusalRow{"n_5", true, 5, 60, 2, 4, 4, 12.0f, false, 0},
                      RefusalRow{"keep_0_2", true, 1, 40, 0, 2, 4, 12.0f, false, 0},
                      RefusalRow{"keep_6_7", false, 1, 40, 6, 7, 4, 12.0f, false, 0},
                      RefusalRow{"keep_2_0", false, 1, 40, 2, 0, 4, 12.0f, false, 0},
                      RefusalRow{"keep_6_6_filters", false, 1, 40, 6, 6, 4, 12.0f, false, 1},
                      RefusalRow{"width_25_inner_1", true, 1, 25, 2, 4, 4, 12.0f, false, 0},
                      RefusalRow{"width_26_inner_2_filters", true, 1, 26, 2, 4, 4, 12.0f, false, 1},
                      RefusalRow{"width_26_range_5_inner_0", false, 1, 26, 2, 4, 5, 12.0f, false, 0},
                      RefusalRow{"range_negative", false, 1, 40, 2, 4, -1, 12.0f, false, 0},
                      RefusalRow{"sigma_nan", true, 1, 40, 2, 4, 4, kNaN, false, 0},
                      RefusalRow{"neighbour_of_another_size", true, 1, 40, 2, 4, 4, 12.0f, true, 0}),
    zvtest::ParamName());

class CandidateFilter : public zvtest::VideoRevisionTest {};

TEST_F(CandidateFilter, NoCentreLeavesTheOutputAlone) {
  Frames frames = pan(1, 40, 40, 0, 0);
  Frame out;
  out.alloc(3, 3);
  out.fill(7);
  const CandidateFilterSettings s = defaults();
  EXPECT_EQ(0, candidateFilterP3Blur(frames.data() + 1, -1, out, s));
  EXPECT_EQ(0, candidateFilterP3(nullptr, 1, out, s));
  EXPECT_EQ(3, out.width());
  EXPECT_EQ(7, out.at(0, 1, 1));
}

// ---- the quick path and the sharpening

struct QuickRow {
  std::string label;
  float sigma;
  float amount;
  bool framesChange;  // luma sharpened in place
  bool outIsCentre;
};

class CandidateQuickPath : public zvtest::VideoRevisionTestWithParam<QuickRow> {};

TEST_P(CandidateQuickPath, CopyBelowTheThresholdAndSharpenedLumaAbove) {
  const QuickRow& r = GetParam();
  Frames frames = pan(1, 48, 44, 1, 0);
  const Frames before = copies(frames);
  CandidateFilterSettings s = defaults();
  s.sigma = r.sigma;
  s.amount = r.amount;
  Frame out;
  ASSERT_EQ(1, candidateFilterP3Blur(frames.data(), 1, out, s));
  EXPECT_EQ(r.outIsCentre, same(out, before[1]));
  EXPECT_EQ(r.framesChange, !sameFrames(frames, before));
  for (std::size_t k = 0; k < frames.size(); ++k) {
    EXPECT_EQ(0, zvtest::insideDifference(frames[k], before[k], 0, 1)) << "Cb of frame " << k;
    EXPECT_EQ(0, zvtest::insideDifference(frames[k], before[k], 0, 2)) << "Cr of frame " << k;
  }
  // Outside the inner region the output is the (sharpened) centre.
  EXPECT_TRUE(sameOutside(out, frames[1], marginOf(1)));
}

INSTANTIATE_TEST_SUITE_P(Thresholds, CandidateQuickPath,
                         ::testing::Values(QuickRow{"sigma_0_5_amount_2", 0.5f, 2.0f, false, true},
                                           QuickRow{"sigma_0_50001_amount_2", 0.50001f, 2.0f, true, false},
                                           QuickRow{"sigma_12_amount_1", 12.0f, 1.0f, false, false}),
                         zvtest::ParamName());

// ---- the balance: which candidates take part. A random centre between exact copies (the
// temporal pair at offset 0 matches exactly, every spatial pair is poor) or between noise.

struct BalanceRow {
  std::string label;
  float balance;
  bool centreComesBack;   // between copies, keep (1, 1): only the exact temporal pair
  bool neighboursMatter;  // copies and noise around the centre give different outputs
};

class CandidateBalance : public zvtest::VideoRevisionTestWithParam<BalanceRow> {};

TEST_P(CandidateBalance, AdmitsSpatialOrTemporalCandidates) {
  const BalanceRow& r = GetParam();
  const int w = 40, h = 36;
  const Frame centre = noiseFrame(w, h, 5);
  Frames between(3), amongNoise(3);
  for (int k = 0; k < 3; ++k) {
    between[std::size_t(k)] = copyOf(centre);
    amongNoise[std::size_t(k)] = k == 1 ? copyOf(centre) : noiseFrame(w, h, 11 + unsigned(k));
  }
  CandidateFilterSettings s = defaults();
  s.sigma = 1000.0f;  // every kept candidate weighs nearly 255
  s.keep[0] = 1;
  s.keep[1] = 1;
  s.balance = r.balance;
  Frame a, b;
  ASSERT_EQ(1, candidateFilterP3(between.data(), 1, a, s));
  ASSERT_EQ(1, candidateFilterP3(amongNoise.data(), 1, b, s));
  EXPECT_EQ(r.centreComesBack, same(a, centre));
  EXPECT_EQ(r.neighboursMatter, !same(a, b));
}

// balance > 0.05 and < 0.95 compare in double precision: the float 0.05 lies above 0.05,
// the float 0.95 below 0.95.
INSTANTIATE_TEST_SUITE_P(Switches, CandidateBalance,
                         ::testing::Values(BalanceRow{"temporal_only_1_0", 1.0f, true, true},
                                           BalanceRow{"both_float_0_95", 0.95f, false, true},
                                           BalanceRow{"both_0_9", 0.9f, false, true},
                                           BalanceRow{"spatial_only_0_0", 0.0f, false, false},
                                           BalanceRow{"spatial_only_0_04", 0.04f, false, false},
                                           BalanceRow{"both_float_0_05", 0.05f, false, true}),
                         zvtest::ParamName());

// ---- the temporal offsets by frame distance and motion

struct OffsetRow {
  std::string label;
  int k, vx, vy;
  int count;
};

class CandidateOffsets : public ::testing::TestWithParam<OffsetRow> {};

TEST_P(CandidateOffsets, GradedByDistanceAndMotion) {
  const OffsetRow& r = GetParam();
  int o[7];
  ASSERT_EQ(r.count, candidateFilterOffsets(r.k, r.vx, r.vy, o));
  for (int i = 0; i < r.count; ++i) EXPECT_EQ(i - r.count / 2, o[i]);
}

INSTANTIATE_TEST_SUITE_P(Table, CandidateOffsets,
                         ::testing::Values(OffsetRow{"k1_still", 1, 0, 0, 7}, OffsetRow{"k1_large", 1, 4, 3, 7},
                                           OffsetRow{"k2_large", 2, 4, 3, 5}, OffsetRow{"k3_still", 3, 0, 0, 5},
                                           OffsetRow{"k3_small", 3, 1, 1, 3}, OffsetRow{"k3_large", 3, 2, 0, 3},
                                           OffsetRow{"k4_still", 4, 0, 0, 3}, OffsetRow{"k4_small_1_m4", 4, 1, -4, 3},
                                           OffsetRow{"k4_small_m4_m3", 4, -4, -3, 3},
                                           OffsetRow{"k4_large_2_0", 4, 2, 0, 0}, OffsetRow{"k4_large_4_3", 4, 4, 3, 0},
                                           OffsetRow{"k4_large_0_2", 4, 0, 2, 0}),
                         zvtest::ParamName());

// Nine frames of a pan, and the same with frames 0 and 8 replaced by noise: the motion
// comes from the near frames in both, and the outputs differ only when the candidates of
// frames 0 and 8 are taken (no or a small vector; a large one takes none from them).
struct FarFrameRow {
  std::string label;
  int panStep;  // the photograph moves by -panStep samples a frame in both directions
  bool farFramesUsed;
};

class CandidateFarFrames : public zvtest::VideoRevisionTestWithParam<FarFrameRow> {};

TEST_P(CandidateFarFrames, TakenOnlyForNoOrSmallVectors) {
  const FarFrameRow& r = GetParam();
  const int m = marginOf(4), size = 24 + 2 * m;
  Frames frames = pan(4, size, size, r.panStep, r.panStep);
  Frames withoutFar = copies(frames);
  withoutFar[0] = noiseFrame(size, size, 60);
  withoutFar[8] = noiseFrame(size, size, 68);
  CandidateFilterSettings s = defaults();
  s.balance = 1.0f;
  s.keep[0] = 1;
  s.keep[1] = 11;
  s.sigma = 40.0f;
  Frame a, b;
  ASSERT_EQ(1, candidateFilterP3Blur(frames.data(), 4, a, s));
  ASSERT_EQ(1, candidateFilterP3Blur(withoutFar.data(), 4, b, s));
  EXPECT_EQ(r.farFramesUsed, !same(a, b));
}

// A pan step p gives the vector (-p, -p): p = 4 the small (-4, -4), p = -4 the large (4, 4).
INSTANTIATE_TEST_SUITE_P(Vectors, CandidateFarFrames,
                         ::testing::Values(FarFrameRow{"vector_m4_m4_small", 4, true},
                                           FarFrameRow{"vector_4_4_large", -4, false},
                                           FarFrameRow{"vector_0_0_still", 0, true}),
                         zvtest::ParamName());

// ---- the chroma share of the errors: the luma result depends on the neighbours' chroma
// only when cw = low byte of trunc(64 chroma) is above 8.

struct ChromaRow {
  std::string label;
  float chroma;
  bool chromaEnters;
};

class CandidateChromaShare : public zvtest::VideoRevisionTestWithParam<ChromaRow> {};

TEST_P(CandidateChromaShare, EntersTheErrorsAboveEight) {
  const ChromaRow& r = GetParam();
  Frames frames = pan(1, 56, 48, 1, 0);
  Frames otherChroma = copies(frames);
  for (int k : {0, 2}) {
    const Frame noise = noiseFrame(56, 48, 90 + unsigned(k));
    for (int p = 1; p < 3; ++p)
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 56; ++x) otherChroma[std::size_t(k)].at(p, x, y) = noise.at(p, x, y);
  }
  CandidateFilterSettings s = defaults();
  s.balance = 1.0f;
  s.chroma = r.chroma;
  Frame a, b;
  ASSERT_EQ(1, candidateFilterP3(frames.data(), 1, a, s));
  ASSERT_EQ(1, candidateFilterP3(otherChroma.data(), 1, b, s));
  EXPECT_EQ(r.chromaEnters, zvtest::insideDifference(a, b, 0, 0) != 0);
}

INSTANTIATE_TEST_SUITE_P(Shares, CandidateChromaShare,
                         ::testing::Values(ChromaRow{"chroma_0_1_cw_6", 0.1f, false},
                                           ChromaRow{"chroma_0_14_cw_8", 0.14f, false},
                                           ChromaRow{"chroma_0_15_cw_9", 0.15f, true},
                                           ChromaRow{"chroma_1_cw_64", 1.0f, true},
                                           ChromaRow{"chroma_4_cw_low_byte_0", 4.0f, false}),
                         zvtest::ParamName());

// ---- the weight display: flat still frames, every candidate exact (weight 255); the map
// is the kept weights over the capacity, in Cr of the inner region only.

struct DisplayRow {
  std::string label;
  float balance;
  float ownWeight;
  int map;
};

class CandidateWeightDisplay : public zvtest::VideoRevisionTestWithParam<DisplayRow> {};

TEST_P(CandidateWeightDisplay, MapInCrOfTheInnerRegion) {
  const DisplayRow& r = GetParam();
  Frames frames(3);
  for (auto& f : frames) {
    f.alloc(40, 36);
    f.fill({100, 60, 200});
  }
  CandidateFilterSettings s = defaults();
  s.balance = r.balance;
  s.ownWeight = r.ownWeight;
  s.showWeights = 1;
  Frame out;
  ASSERT_EQ(1, candidateFilterP3Blur(frames.data(), 1, out, s));
  const int m = marginOf(1);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= m && x < 40 - m && y >= m && y < 36 - m;
      ASSERT_EQ(100, out.at(0, x, y));
      ASSERT_EQ(60, out.at(1, x, y));
      ASSERT_EQ(inside ? r.map : 200, out.at(2, x, y)) << x << "," << y;
    }
}

// keep (2, 4): temporal only fills 4 of 6 entries (4 x 255 / 6 = 170), spatial only 2.
INSTANTIATE_TEST_SUITE_P(Maps, CandidateWeightDisplay,
                         ::testing::Values(DisplayRow{"both", 0.5f, 0.2f, 255},
                                           DisplayRow{"temporal_only", 1.0f, 0.2f, 170},
                                           DisplayRow{"spatial_only", 0.0f, 0.2f, 85},
                                           DisplayRow{"own_weight_0", 0.5f, 0.0f, 255}),
                         zvtest::ParamName());

TEST_F(CandidateFilter, OwnWeightZeroWithoutUsableCandidatesKeepsTheCentre) {
  // A random centre between noise frames, temporal candidates only and a narrow table:
  // every candidate weighs 0; the floored own weight keeps the centre (not 0 / 0).
  Frames frames(3);
  for (int k = 0; k < 3; ++k) frames[std::size_t(k)] = noiseFrame(40, 36, 200 + unsigned(k));
  const Frame centre = copyOf(frames[1]);
  CandidateFilterSettings s = defaults();
  s.sigma = 0.6f;
  s.ownWeight = 0.0f;
  s.balance = 1.0f;
  Frame out;
  ASSERT_EQ(1, candidateFilterP3(frames.data(), 1, out, s));
  EXPECT_TRUE(same(out, centre));
}

TEST_F(CandidateFilter, ShowingWeightsLeavesLumaAndCbAsTheBlend) {
  Frames frames = pan(2, 64, 56, 1, 1);
  Frames again = copies(frames);
  CandidateFilterSettings s = defaults();
  Frame plain, shown;
  ASSERT_EQ(1, candidateFilterP3Blur(frames.data(), 2, plain, s));
  s.showWeights = 1;
  ASSERT_EQ(1, candidateFilterP3Blur(again.data(), 2, shown, s));
  EXPECT_EQ(0, zvtest::insideDifference(plain, shown, 0, 0));
  EXPECT_EQ(0, zvtest::insideDifference(plain, shown, 0, 1));
  EXPECT_NE(0, zvtest::insideDifference(plain, shown, marginOf(2), 2));
  EXPECT_TRUE(sameOutside(plain, shown, marginOf(2)));
}

// ---- quality: Gaussian noise removed from a pan (luma PSNR inside the margins; astronaut
// crops 160 x 120 moving (2, 1), n = 2: 28.22 -> 36.32 / 36.47 dB at noise 10, 22.24 -> 30.98 /
// 31.18 dB at noise 20, blurred / mean ranking)

struct QualityRow {
  std::string label;
  bool blurred;
  double noise;
  double floorGain;
};

class CandidateQuality : public zvtest::VideoRevisionTestWithParam<QualityRow> {};

TEST_P(CandidateQuality, NoiseIsReduced) {
  const QualityRow& r = GetParam();
  const int n = 2, m = marginOf(n);
  const Frames clean = pan(n, 160 + 2 * m, 120 + 2 * m, 2, 1, "astronaut.png");
  Frames noisy = copies(clean);
  zvtest::addNoise(noisy, r.noise, 23);
  const double input = zvtest::psnrInside(noisy[n], clean[n], m, 0);
  CandidateFilterSettings s = defaults();
  s.sigma = float(1.5 * r.noise);
  s.keep[0] = 2;
  s.keep[1] = 6;
  s.balance = 0.7f;
  s.errSigma[0] = s.errSigma[1] = 1.5f;
  Frame out;
  ASSERT_EQ(1, run(r.blurred, noisy, n, out, s));
  const double ours = zvtest::psnrInside(out, clean[n], m, 0);
  std::printf("%s: luma %.2f dB, noisy input %.2f dB\n", r.label.c_str(), ours, input);
  EXPECT_GE(ours - input, r.floorGain);
}

INSTANTIATE_TEST_SUITE_P(Noise, CandidateQuality,
                         ::testing::Values(QualityRow{"blurred_sigma10", true, 10.0, 7.8},
                                           QualityRow{"blurred_sigma20", true, 20.0, 8.4},
                                           QualityRow{"mean_sigma10", false, 10.0, 7.95},
                                           QualityRow{"mean_sigma20", false, 20.0, 8.6}),
                         zvtest::ParamName());

}  // namespace
