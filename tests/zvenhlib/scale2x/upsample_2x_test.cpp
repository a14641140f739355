// Guided 2x up-sampling: the weight tables, refusals, flat and missing guides (plain
// rounded means), a strong edge, the positions left untouched, tiny working sizes, the
// float overload's knots, identical bytes for 1 and 8 threads, and the alpha error of a
// matte halved and brought back beside bilinear up-sampling.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "testkit/matting_composite.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "zvenhlib/scale2x/upsample_2x.h"

namespace {

using Plane = IMG<unsigned char, 1>;

// Owned byte planes wrapped as images.
struct Bytes {
  int width, height;
  // Must stay declared before image: members are initialised in declaration order, and image is
  // built on this vector's buffer. The two share the bytes, so what a call writes through image is
  // read back through at().
  std::vector<unsigned char> data;
  Plane image;
  Bytes(int w, int h, unsigned char fill) : width(w), height(h), data(std::size_t(w) * h, fill), image(w, h, data.data(), w) {}
  unsigned char& at(int x, int y) { return data[std::size_t(y) * width + x]; }
};

// The expected entries are 255 * exp(-i / (2 * sigma)) cut down to an integer and kept at 1 or
// more. With sigma 9, entry 9 is 255 * exp(-0.5) = 154.7, stored as 154.
TEST(UpSampleTables, EightBitEntries) {
  using upsample2x::tableWeight;
  const int first[] = {255, 241, 228, 215, 204, 193};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tableWeight(i, 9.0), first[i]) << i;
  EXPECT_EQ(tableWeight(9, 9.0), 154);
  EXPECT_EQ(tableWeight(18, 9.0), 93);
  EXPECT_EQ(tableWeight(36, 9.0), 34);
  EXPECT_EQ(tableWeight(87, 9.0), 2);
  // At 88 the formula gives 1.92, cut to 1. Far larger differences would fall to 0, but the floor
  // holds them at 1, so even a very unlike neighbour keeps a small say in the mean.
  for (int i = 88; i < 256; ++i) EXPECT_EQ(tableWeight(i, 9.0), 1) << i;
  EXPECT_EQ(tableWeight(18, 10.0), 103);
  EXPECT_GT(tableWeight(96, 10.0), 1);
  // With sigma 10 the step to 1 comes later: entry 96 is still 2.10, entry 97 is 1.996 and is cut
  // to 1.
  EXPECT_EQ(tableWeight(97, 10.0), 1);
}

// The float weight approximates exp(-d / (2 * sigma)) by straight lines between knots. The
// arguments are therefore knot positions multiplied by 18, which is 2 * sigma for sigma 9.
TEST(UpSampleTables, FloatKnots) {
  using upsample2x::knotWeight;
  EXPECT_FLOAT_EQ(knotWeight(0.0f, 9.0f), 1.0f);
  EXPECT_NEAR(knotWeight(0.20118935f * 18.0f, 9.0f), 0.81775755f, 1e-6);
  EXPECT_NEAR(knotWeight(13.367253f * 18.0f, 9.0f), 1.5655811e-06f, 1e-10);
  // Halfway between two knots the result must be the average of their values, about 0.663. The
  // true exponential there is about 0.645, so this check tells linear interpolation from the exact
  // function.
  const float midway = 0.5f * (0.20118935f + 0.67671758f) * 18.0f;
  EXPECT_NEAR(knotWeight(midway, 9.0f), 0.5f * (0.81775755f + 0.50828266f), 1e-5);
  EXPECT_FLOAT_EQ(knotWeight(131072.0f, 9.0f), 1.7371918e-12f) << "past the last knot: its value";
  EXPECT_FLOAT_EQ(knotWeight(1e9f, 9.0f), 1.7371918e-12f);
}

// One up-sampling call on a coarse plane and a fine and a guide plane of twice its size. The fine
// plane starts at 77, which marks the pixels the call did not write.
struct Scene {
  Bytes coarse, fine, guide;
  Scene(int w, int h, unsigned char guideValue) : coarse(w, h, 0), fine(2 * w, 2 * h, 77), guide(2 * w, 2 * h, guideValue) {}
  int run(int guides, int images = 1, float sigma = 9.0f) {
    // Every slot points at the same plane, so three guides triple one plane's difference, and two
    // images write the same result plane. Five slots keep the arrays long enough for the counts
    // that must be refused.
    Plane* c[5] = {&coarse.image, &coarse.image, &coarse.image, &coarse.image, &coarse.image};
    Plane* f[5] = {&fine.image, &fine.image, &fine.image, &fine.image, &fine.image};
    Plane* g[5] = {&guide.image, &guide.image, &guide.image, &guide.image, &guide.image};
    return CUpSampleZV2X(c, f, images, g, guides, sigma);
  }
};

TEST(UpSample, MoreThanFourGuidesOrImagesChangeNothing) {
  Scene s(4, 4, 10);
  s.coarse.at(1, 1) = 200;
  const std::vector<unsigned char> before = s.fine.data;
  EXPECT_EQ(s.run(5), 0);
  EXPECT_EQ(s.run(1, 5), 0);
  EXPECT_EQ(s.fine.data, before);
}

struct MeanCase {
  const char* name;
  int guides;
  unsigned char c00, c10, c01, c11, expected;
};

// Fine pixel (1, 1) lies in the middle of the four coarse pixels, which sit at fine (0, 0), (2,
// 0), (0, 2) and (2, 2). Equal weights reduce it to their mean, and a half rounds up: 510 / 4 =
// 127.5 gives 128.
class UpSampleMeans : public ::testing::TestWithParam<MeanCase> {};

TEST_P(UpSampleMeans, FlatOrNoGuideGivesTheRoundedMean) {
  const MeanCase& c = GetParam();
  Scene s(2, 2, 60);
  s.coarse.at(0, 0) = c.c00;
  s.coarse.at(1, 0) = c.c10;
  s.coarse.at(0, 1) = c.c01;
  s.coarse.at(1, 1) = c.c11;
  ASSERT_EQ(s.run(c.guides), 1);
  EXPECT_EQ(s.fine.at(1, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpSampleMeans,
                         ::testing::Values(MeanCase{"halfway", 3, 0, 0, 255, 255, 128},
                                           MeanCase{"ramp", 3, 10, 20, 30, 40, 25},
                                           MeanCase{"noGuide", 0, 10, 20, 30, 40, 25}),
                         zvtest::ParamName());

TEST(UpSample, StrongEdgeWeights255And1) {
  Scene s(2, 2, 50);
  for (int y = 0; y < 4; ++y)
    for (int x = 2; x < 4; ++x) s.guide.at(x, y) = 200;  // 3 planes x 150 apart: weight 1
  s.coarse.at(0, 0) = s.coarse.at(0, 1) = 200;
  s.coarse.at(1, 0) = s.coarse.at(1, 1) = 0;
  ASSERT_EQ(s.run(3), 1);
  // The left pair matches the guide at (1, 1) and weighs 255 each, the right pair 1 each: (2 * 255
  // * 200 + 2 * 1 * 0) / 512 = 199.2, rounded to 199.
  EXPECT_EQ(s.fine.at(1, 1), 199);
}

// A weighted mean of equal values is that value whatever the weights, so a random guide cannot
// disturb the expected 140, and any 77 left over shows a position that was not written.
TEST(UpSample, ConstantCoarseAndTheUntouchedPositions) {
  const int w = 6, h = 5;
  Scene s(w, h, 0);
  std::mt19937 rng(3);
  for (auto& v : s.guide.data) v = static_cast<unsigned char>(rng() % 256);
  std::fill(s.coarse.data.begin(), s.coarse.data.end(), 140);
  ASSERT_EQ(s.run(3), 1);
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < 2 * w; ++x) {
      // These odd positions lack a neighbour on one side: above row 0, left of column 0, or beyond
      // the last coarse column or row, which lies at fine 2 * w - 2 or 2 * h - 2.
      const bool untouched = (y == 0 && x % 2) || (x == 0 && y % 2) || x == 2 * w - 1 || y == 2 * h - 1;
      EXPECT_EQ(s.fine.at(x, y), untouched ? 77 : 140) << x << "," << y;
    }
}

// With a single coarse row, fine row 1 is the last row and row 0 has nothing above it, so only the
// copied coarse pixels remain: 1, 11, 21, 31 and 41 at even x.
TEST(UpSample, OneCoarseRowWritesOnlyTheEvenEvenPositions) {
  Scene s(5, 1, 30);
  for (int x = 0; x < 5; ++x) s.coarse.at(x, 0) = static_cast<unsigned char>(10 * x + 1);
  ASSERT_EQ(s.run(3), 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(s.fine.at(x, y), (x % 2 == 0 && y == 0) ? 10 * (x / 2) + 1 : 77) << x << "," << y;
}

// A flat guide makes the weights equal in both overloads, so the guide's own level (90 in bytes,
// 0.5 in floats) does not matter and both reduce to plain means.
TEST(UpSample, FloatOverloadMatchesTheBytesOnAFlatGuide) {
  Scene s(7, 6, 90);
  std::mt19937 rng(5);
  for (auto& v : s.coarse.data) v = static_cast<unsigned char>(rng() % 256);
  ASSERT_EQ(s.run(3), 1);
  GIMG<float> coarse(7, 6), fine(14, 12), guide(14, 12);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x) coarse.row(y)[x] = s.coarse.at(x, y);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 14; ++x) {
      // The same marker as in the byte scene, so the comparison below also covers the positions
      // that neither overload writes.
      fine.row(y)[x] = 77.0f;
      guide.row(y)[x] = 0.5f;
    }
  IMG<float, 1>* c[1] = {&coarse};
  IMG<float, 1>* f[1] = {&fine};
  IMG<float, 1>* g[3] = {&guide, &guide, &guide};
  ASSERT_EQ(CUpSampleZV2X(c, f, 1, g, 3, 9.0f), 1);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 14; ++x) {
      // The bytes round the centre results the mid-edge passes read: at most 0.25 more.
      EXPECT_NEAR(fine.row(y)[x], s.fine.at(x, y), 0.75f + 1e-4f) << x << "," << y;
    }
  IMG<float, 1>* none[1] = {&guide};
  EXPECT_EQ(CUpSampleZV2X(c, f, 1, none, 0, 9.0f), 0) << "the float overload needs a guide";
}

TEST(UpSample, OneAndEightThreadsGiveTheSameBytes) {
  auto run = [](int threads) {
    Scene s(300, 200, 0);
    // Both runs seed the generator alike and fill the planes in the same order, so the thread
    // count is the only difference between them.
    std::mt19937 rng(7);
    for (auto& v : s.guide.data) v = static_cast<unsigned char>(rng() % 256);
    for (auto& v : s.coarse.data) v = static_cast<unsigned char>(rng() % 256);
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    s.run(3, 2);
    // Puts the earlier thread count back so that later tests do not inherit this one.
    omp_set_num_threads(before);
    return s.fine.data;
  };
  EXPECT_EQ(run(1), run(8));
}

// The true alpha of a composite, halved by sampling and brought back: guided by the
// composite's colours it lands closer than bilinear up-sampling.
TEST(UpSampleQuality, GuidedBeatsBilinearOnAMatte) {
  const RgbImage fg = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
  const RgbImage bg = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
  const zvtest::MattingComposite comp =
      zvtest::makeMattingComposite(cropRgb(fg, 100, 60, 320, 240), cropRgb(bg, 60, 30, 320, 240));
  const int W = comp.width, H = comp.height, w = W / 2, h = H / 2;
  Bytes coarse(w, h, 0), guided(W, H, 0), bilinear(W, H, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) coarse.at(x, y) = comp.alpha[std::size_t(2 * y) * W + 2 * x];
  // Copies, because comp is const and the planes are built on writable pointers.
  std::vector<unsigned char> red = comp.red, green = comp.green, blue = comp.blue;
  Plane r(W, H, red.data(), W), g(W, H, green.data(), W), b(W, H, blue.data(), W);
  Plane* c[1] = {&coarse.image};
  Plane* f[1] = {&guided.image};
  Plane* guides[3] = {&r, &g, &b};
  // The positions the call leaves: the last row and column, from their nearest computed pixel.
  ASSERT_EQ(CUpSampleZV2X(c, f, 1, guides, 3, 9.0f), 1);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Coarse pixel i was taken from fine 2 * i, so x / 2 is the coarse coordinate: x = 3 gives
      // 1.5, midway between pixels 1 and 2. The clamp repeats the last coarse pixel at the far
      // edge, where x0 and x1 coincide.
      const double sx = std::min(x / 2.0, w - 1.0), sy = std::min(y / 2.0, h - 1.0);
      const int x0 = int(sx), y0 = int(sy), x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
      const double fx = sx - x0, fy = sy - y0;
      const double v = (1 - fy) * ((1 - fx) * coarse.at(x0, y0) + fx * coarse.at(x1, y0)) +
                       fy * ((1 - fx) * coarse.at(x0, y1) + fx * coarse.at(x1, y1));
      bilinear.at(x, y) = static_cast<unsigned char>(std::lround(v));
      const bool untouched = (y == 0 && x % 2) || (x == 0 && y % 2) || x == W - 1 || y == H - 1;
      // Positions the guided call leaves take the bilinear value, so they add the same error to
      // both sides and the comparison rests on the pixels it computed.
      if (untouched) guided.at(x, y) = bilinear.at(x, y);
    }
  // Mean absolute difference from the true alpha over the whole picture, in 8-bit levels.
  auto mae = [&](const Bytes& img) {
    double s = 0;
    for (int i = 0; i < W * H; ++i) s += std::abs(int(img.data[i]) - int(comp.alpha[i]));
    return s / (W * H);
  };
  const double guidedError = mae(guided), bilinearError = mae(bilinear);
  std::printf("alpha halved and restored: guided %.4f, bilinear %.4f\n", guidedError, bilinearError);
  // The measured gap is about 0.105, so the required 0.08 leaves a little room for small numeric
  // changes.
  EXPECT_LT(guidedError, bilinearError - 0.08);  // measured 0.958 against 1.063
}

}  // namespace
