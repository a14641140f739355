// Temporal filter over N frames, 8- and 16-bit: the trivial-sigma copy and its threshold,
// refused arguments, the high-pass left in the caller's frames, candidates that all weigh
// nothing (the centre comes back), the weight map, a window without neighbours, motion
// followed within the search range, the 16-bit weight table, and noise removed from a pan.
#include "tempfilt/temporal_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tests/support/photo_frames.h"
#include "window_frames.h"

namespace {

constexpr int kBorder = 8;

using zvtest::copies;
using zvtest::Frames;
using zvtest::same;
using zvtest::sameFrames;

template <class T>
Frames<T> panFrames(int n, int w, int h, int mx, int my, const std::string& photo = "chelsea.png") {
  return zvtest::panFrames<T>(n, w, h, mx, my, photo, kBorder);
}

template <class T>
int interiorDifference(const ImgBufP3<T>& a, const ImgBufP3<T>& b, int plane = -1) {
  return zvtest::insideDifference(a, b, kBorder, plane);
}

template <class T>
int filter(Frames<T>& frames, int n, ImgBufP3<T>& out, float sigma, float strength, int keep, int showWeights = 0) {
  if constexpr (sizeof(T) == 1)
    return sr_filt_NFrameYCbCr(frames.data(), n, out, sigma, strength, keep, showWeights);
  else
    return sr_filt_NFrameYCbCr_16s(frames.data(), n, out, sigma, strength, keep, showWeights);
}

// ---- the trivial-sigma copy

struct SigmaRow {
  std::string label;
  int depth;
  float sigma;
  bool filters;
};

class TrivialSigma : public zvtest::VideoRevisionTestWithParam<SigmaRow> {
protected:
  template <class T>
  void check() {
    const SigmaRow& r = GetParam();
    Frames<T> frames = panFrames<T>(1, 24, 20, 1, 0);
    const Frames<T> before = copies(frames);
    ImgBufP3<T> out;
    ASSERT_EQ(1, filter(frames, 1, out, r.sigma, 0.3f, 4));
    // Filtering leaves high-pass images in the frames; the copy leaves them alone.
    EXPECT_EQ(!r.filters, sameFrames(frames, before));
    if (!r.filters) {
      EXPECT_TRUE(same(out, before[1]));
    }
  }
};

TEST_P(TrivialSigma, CopiesBelowTheThreshold) {
  if (GetParam().depth == 8) check<unsigned char>();
  else check<short>();
}

INSTANTIATE_TEST_SUITE_P(Thresholds, TrivialSigma,
                         ::testing::Values(SigmaRow{"bits8_0_5", 8, 0.5f, false}, SigmaRow{"bits8_0_50001", 8, 0.50001f, true},
                                           SigmaRow{"bits8_0", 8, 0.0f, false},
                                           SigmaRow{"bits16_64", 16, 64.0f, false},
                                           SigmaRow{"bits16_64_00128", 16, 64.00128f, true}),
                         zvtest::ParamName());

// ---- refusals

struct RefusalRow {
  std::string label;
  int depth;
  int n, width, height, keep;
  float sigma, strength;
  int result;
};

class Refusals : public zvtest::VideoRevisionTestWithParam<RefusalRow> {
protected:
  template <class T>
  void check() {
    const RefusalRow& r = GetParam();
    Frames<T> frames = panFrames<T>(std::min(r.n, 5), r.width - 2 * kBorder, r.height - 2 * kBorder, 1, 1);
    const Frames<T> before = copies(frames);
    ImgBufP3<T> out;
    EXPECT_EQ(r.result, filter(frames, r.n, out, r.sigma, r.strength, r.keep));
    if (r.result == 0) {
      EXPECT_TRUE(sameFrames(frames, before));
      EXPECT_TRUE(same(out, before[std::size_t(r.n)]));
    } else {
      EXPECT_FALSE(sameFrames(frames, before));
    }
  }
};

TEST_P(Refusals, CopyOfTheCentreAndFramesUnchanged) {
  if (GetParam().depth == 8) check<unsigned char>();
  else check<short>();
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Arguments, Refusals,
    ::testing::Values(RefusalRow{"keep_0", 8, 1, 30, 30, 0, 4.0f, 0.3f, 0},
                      RefusalRow{"keep_13", 16, 1, 30, 30, 13, 400.0f, 0.3f, 0},
                      RefusalRow{"n_5", 8, 5, 30, 30, 4, 4.0f, 0.3f, 0},
                      RefusalRow{"width_17", 8, 1, 17, 30, 4, 4.0f, 0.3f, 0},
                      RefusalRow{"height_17", 16, 1, 30, 17, 4, 400.0f, 0.3f, 0},
                      RefusalRow{"sigma_nan", 8, 1, 30, 30, 4, kNaN, 0.3f, 0},
                      RefusalRow{"strength_negative", 16, 1, 30, 30, 4, 400.0f, -0.5f, 0},
                      RefusalRow{"size_18_filters", 8, 1, 18, 18, 4, 4.0f, 0.3f, 1},
                      RefusalRow{"size_18_filters_16bit", 16, 1, 18, 18, 12, 400.0f, 0.3f, 1}),
    zvtest::ParamName());

class TemporalFilter : public zvtest::VideoRevisionTest {};

TEST_F(TemporalFilter, NegativeNIsRefusedWithoutTouchingTheOutput) {
  Frames<unsigned char> frames = panFrames<unsigned char>(1, 20, 20, 0, 0);
  const Frames<unsigned char> before = copies(frames);
  ImgBufP3<unsigned char> out;
  out.alloc(3, 3);
  out.fill(7);
  EXPECT_EQ(0, sr_filt_NFrameYCbCr(frames.data() + 1, -1, out, 4.0f, 0.3f, 4, 0));
  EXPECT_EQ(3, out.width());
  EXPECT_EQ(7, out.at(0, 1, 1));
  EXPECT_TRUE(sameFrames(frames, before));
}

// ---- the high-pass left in the frames

TEST_F(TemporalFilter, FlatFramesBecomeFlatHighPass) {
  Frames<unsigned char> f8(3);
  Frames<short> f16(3);
  for (auto& f : f8) {
    f.alloc(40, 36);
    f.fill({100, 60, 200});
  }
  for (auto& f : f16) {
    f.alloc(40, 36);
    f.fill({short(12800), short(7680), short(25600)});
  }
  ImgBufP3<unsigned char> o8;
  ImgBufP3<short> o16;
  ASSERT_EQ(1, sr_filt_NFrameYCbCr(f8.data(), 1, o8, 4.0f, 0.3f, 4, 0));
  ASSERT_EQ(1, sr_filt_NFrameYCbCr_16s(f16.data(), 1, o16, 400.0f, 0.3f, 4, 0));
  for (int k = 0; k < 3; ++k)
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 40; ++x) {
          ASSERT_EQ(127, f8[std::size_t(k)].at(p, x, y));
          ASSERT_EQ(0, f16[std::size_t(k)].at(p, x, y));
        }
  // The interior is restored (the border keeps the high-pass).
  EXPECT_EQ(100, o8.at(0, 20, 18));
  EXPECT_EQ(200, o8.at(2, 20, 18));
  EXPECT_EQ(127, o8.at(0, 2, 2));
  EXPECT_EQ(12800, o16.at(0, 20, 18));
  EXPECT_EQ(0, o16.at(1, 2, 2));
}

// ---- candidates that weigh nothing: a smooth centre between noise frames

template <class T>
Frames<T> centreBetweenNoise(int n, unsigned seed) {
  // The centre: smooth ramps (no activity to forgive errors); the neighbours: noise.
  Frames<T> frames(std::size_t(2 * n + 1));
  std::mt19937 rng(seed);
  const int top = sizeof(T) == 1 ? 255 : 32767, unit = sizeof(T) == 1 ? 1 : 128;
  std::uniform_int_distribution<int> d(0, top);
  for (int k = 0; k <= 2 * n; ++k) {
    ImgBufP3<T>& f = frames[std::size_t(k)];
    f.alloc(64, 56);
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
          f.at(p, x, y) = T(k == n ? unit * (p == 0 ? 60 + 2 * x : p == 1 ? 100 + y : 150) : d(rng));
  }
  return frames;
}

struct OwnRow {
  std::string label;
  int depth;
  int n;
  float strength;
};

class WeightlessCandidates : public zvtest::VideoRevisionTestWithParam<OwnRow> {
protected:
  template <class T>
  void check(float sigma) {
    const OwnRow& r = GetParam();
    Frames<T> frames = centreBetweenNoise<T>(r.n, 3);
    const ImgBufP3<T> centre = [&] {
      ImgBufP3<T> c;
      frames[std::size_t(r.n)].copyTo(c);
      return c;
    }();
    ImgBufP3<T> out;
    ASSERT_EQ(1, filter(frames, r.n, out, sigma, r.strength, 12, 1));
    // Y and Cb come back (8-bit: within the halving of the high-pass), Cr holds the map.
    EXPECT_LE(interiorDifference(out, centre, 0), sizeof(T) == 1 ? 1 : 0);
    EXPECT_LE(interiorDifference(out, centre, 1), sizeof(T) == 1 ? 1 : 0);
    const float own = (sizeof(T) == 1 ? 255.0f : 32767.0f) * r.strength;
    const int map = int(std::nearbyint(std::min(sizeof(T) == 1 ? 255.0f : 32767.0f, 0.2f * own)));
    for (int y = kBorder; y < out.height() - kBorder; ++y)
      for (int x = kBorder; x < out.width() - kBorder; ++x) ASSERT_EQ(map, out.at(2, x, y)) << x << "," << y;
  }
};

TEST_P(WeightlessCandidates, CentreComesBackAndTheMapHoldsTheOwnWeight) {
  // Sigmas at the threshold: every error above 0 (8-bit) or 320 (16-bit) weighs nothing.
  if (GetParam().depth == 8) check<unsigned char>(0.50001f);
  else check<short>(64.00128f);
}

INSTANTIATE_TEST_SUITE_P(Windows, WeightlessCandidates,
                         ::testing::Values(OwnRow{"bits8_n2", 8, 2, 0.5f}, OwnRow{"bits16_n2", 16, 2, 0.5f},
                                           OwnRow{"bits8_n1_strength_0", 8, 1, 0.0f},
                                           OwnRow{"bits16_n1_strength_0", 16, 1, 0.0f},
                                           OwnRow{"bits8_n0", 8, 0, 0.3f}, OwnRow{"bits16_n0", 16, 0, 0.3f},
                                           OwnRow{"bits8_n0_strength_0", 8, 0, 0.0f}),
                         zvtest::ParamName());

TEST_F(TemporalFilter, WeightMapOfOneExactCandidate) {
  // Still frames, keep 1, a huge sigma: the candidate at offset (0, 0) matches with error 0
  // and weight 255; own weight 0, so the map is 0.2 x 255 = 51.
  Frames<unsigned char> frames = panFrames<unsigned char>(1, 30, 24, 0, 0);
  ImgBufP3<unsigned char> out;
  ASSERT_EQ(1, sr_filt_NFrameYCbCr(frames.data(), 1, out, 1e6f, 0.0f, 1, 1));
  for (int y = kBorder; y < out.height() - kBorder; ++y)
    for (int x = kBorder; x < out.width() - kBorder; ++x) ASSERT_EQ(51, out.at(2, x, y)) << x << "," << y;
}

// ---- motion within the search range is followed: a noisy pan moving up to 4 samples a
// frame is cleaned as well as a still one; beyond the range the neighbours stop helping.

struct MotionRow {
  std::string label;
  int depth;
  int mx, my;
  bool withinRange;
};

template <class T>
double psnrOfInterior(const ImgBufP3<T>& a, const ImgBufP3<T>& truth) {
  return zvtest::psnrInside(a, truth, kBorder + 4);
}

// PSNR gain of the filtered centre over the noisy one (n frames each side).
template <class T>
double denoisingGain(int n, int mx, int my, double noise, float sigma8, int keep, const std::string& photo,
                     int w, int h, bool print = false) {
  const Frames<T> clean = panFrames<T>(n, w, h, mx, my, photo);
  Frames<T> noisy = copies(clean);
  zvtest::addNoise(noisy, noise, 17);
  const double input = psnrOfInterior(noisy[std::size_t(n)], clean[std::size_t(n)]);
  ImgBufP3<T> out;
  EXPECT_EQ(1, filter(noisy, n, out, sizeof(T) == 1 ? sigma8 : sigma8 * 128.0f, 0.2f, keep));
  const double ours = psnrOfInterior(out, clean[std::size_t(n)]);
  if (print) std::printf("filtered %.2f dB, noisy input %.2f dB\n", ours, input);
  return ours - input;
}

class Motion : public zvtest::VideoRevisionTestWithParam<MotionRow> {
protected:
  template <class T>
  void check() {
    const MotionRow& r = GetParam();
    const double still = denoisingGain<T>(1, 0, 0, 10.0, 15.0f, 4, "chelsea.png", 96, 72);
    const double moving = denoisingGain<T>(1, r.mx, r.my, 10.0, 15.0f, 4, "chelsea.png", 96, 72);
    std::printf("%s: gain %.2f dB, still %.2f dB\n", r.label.c_str(), moving, still);
    if (r.withinRange)
      EXPECT_GT(moving, still - 0.3);
    else
      EXPECT_LT(moving, still - 1.0);
  }
};

TEST_P(Motion, NoisyPanWithinTheRangeIsCleanedAsWellAsAStillOne) {
  if (GetParam().depth == 8) check<unsigned char>();
  else check<short>();
}

INSTANTIATE_TEST_SUITE_P(Pans, Motion,
                         ::testing::Values(MotionRow{"bits8_right4_up4", 8, 4, -4, true},
                                           MotionRow{"bits8_left3_down2", 8, -3, 2, true},
                                           MotionRow{"bits16_right4_down4", 16, 4, 4, true},
                                           MotionRow{"bits16_left4_up1", 16, -4, -1, true},
                                           MotionRow{"bits8_right9_beyond", 8, 9, 0, false},
                                           MotionRow{"bits16_down9_beyond", 16, 0, 9, false}),
                         zvtest::ParamName());

// ---- the 16-bit weight table

TEST_F(TemporalFilter, SixteenBitWeightsFollowTheLinearTable) {
  static const double f[12] = {0.0, 0.15, 0.25, 0.5, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 3.0, 5.0};
  static const double v[13] = {32767, 32038, 30782, 25519, 12054, 6868, 3454, 1533, 600, 207, 4, 0, 0};
  for (float sigma : {64.00128f, 100.0f, 777.7f, 20000.0f}) {
    double l[13];
    for (int k = 0; k < 12; ++k) l[k] = std::trunc(std::min(32767.0f, float(f[k]) * sigma));
    l[12] = 32767;
    for (int e = 0; e <= 32767; e += (e < 2000 ? 1 : 97)) {
      double want = 0;
      for (int k = 0; k < 12; ++k)
        if (l[k] <= e && e < l[k + 1]) want = std::trunc(v[k] + 0.5 + (e - l[k]) * (v[k + 1] - v[k]) / (l[k + 1] - l[k]));
      ASSERT_EQ(int(want), temporalWeight16(short(e), sigma)) << "sigma " << sigma << " error " << e;
    }
    EXPECT_EQ(0, temporalWeight16(32767, sigma));  // never a candidate
    EXPECT_EQ(32767, temporalWeight16(0, sigma));
  }
}

// ---- quality: noise removed from a pan (n = 2, keep 8, sigma 1.5 x the noise)

struct QualityRow {
  std::string label;
  int depth;
  double noise;  // 8-bit levels
  double floorGain;
};

class Quality : public zvtest::VideoRevisionTestWithParam<QualityRow> {};

TEST_P(Quality, NoiseIsReduced) {
  const QualityRow& r = GetParam();
  std::printf("%s: ", r.label.c_str());
  const float sigma = float(1.5 * r.noise);
  const double gain = r.depth == 8 ? denoisingGain<unsigned char>(2, 2, 1, r.noise, sigma, 8, "astronaut.png", 160, 120, true)
                                   : denoisingGain<short>(2, 2, 1, r.noise, sigma, 8, "astronaut.png", 160, 120, true);
  EXPECT_GE(gain, r.floorGain);
}

INSTANTIATE_TEST_SUITE_P(Noise, Quality,
                         ::testing::Values(QualityRow{"bits8_sigma10", 8, 10.0, 8.0},
                                           QualityRow{"bits8_sigma20", 8, 20.0, 8.1},
                                           QualityRow{"bits16_sigma10", 16, 10.0, 8.0}),
                         zvtest::ParamName());

}  // namespace
