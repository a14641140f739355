// Halving of 8-bit planes, with the masking library's settings (guarded work images):
// the decimation grid, untouched destination pixels, the Gaussian interior inside the
// unfiltered frame, the combined form's resize rule, the source left as it was, the
// work images' failure codes, and less high-frequency energy on a photograph.
#include "zvenhlib/scale2x/dnsample_2x.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ipp/ipp_resize.h"
#include "tests/support/base_revision_scope.h"
#include "tests/support/byte_plane.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"

namespace {

using zvtest::firstDifference;
using zvtest::makeBytePlane;
using zvtest::randomBytePlane;

// The 3x3 Gaussian (1 2 1)^T (1 2 1) / 16 at (x, y), rounded to nearest with ties to even.
int gaussianAt(const GIMG<unsigned char>& s, int x, int y) {
  int sum = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) sum += (2 - std::abs(dx)) * (2 - std::abs(dy)) * s.row(y + dy)[x + dx];
  const int q = sum / 16, r = sum % 16;
  return r > 8 || (r == 8 && (q & 1)) ? q + 1 : q;
}

class Dnsample2x : public zvtest::MaskingSettingsTest {};

TEST_F(Dnsample2x, TakesEvenColumnsAndRows) {
  auto src = makeBytePlane(7, 5, [](int x, int y) { return 10 * y + x; });
  auto dst = makeBytePlane(3, 2, [](int, int) { return 255; });
  EXPECT_EQ(CDnsampleZV2X(*src, *dst, false), 1);
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(dst->row(j)[k], 10 * (2 * j) + 2 * k) << k << "," << j;
}

TEST_F(Dnsample2x, LargerDestinationKeepsItsOtherPixels) {
  auto src = randomBytePlane(9, 6, 1);
  auto dst = makeBytePlane(8, 5, [](int, int) { return 7; });
  CDnsampleZV2X(*src, *dst, true);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x)
      if (x >= 4 || y >= 3) { EXPECT_EQ(dst->row(y)[x], 7) << x << "," << y; }
}

TEST_F(Dnsample2x, FilteredInteriorInsideTheUnfilteredFrame) {
  auto src = randomBytePlane(21, 17, 2);
  auto dst = makeBytePlane(10, 8, [](int, int) { return 0; });
  CDnsampleZV2X(*src, *dst, true);
  for (int j = 0; j < 8; ++j)
    for (int k = 0; k < 10; ++k) {
      const int expected =
          (j == 0 || k == 0) ? src->row(2 * j)[2 * k] : gaussianAt(*src, 2 * k, 2 * j);
      ASSERT_EQ(dst->row(j)[k], expected) << k << "," << j;
    }
}

struct NarrowCase {
  const char* name;
  int width, height;
};

class Dnsample2xNarrow : public zvtest::MaskingSettingsTest,
                         public ::testing::WithParamInterface<NarrowCase> {};

// Two pixels across or down leave no interior: the filtered result is the plain one.
TEST_P(Dnsample2xNarrow, FilteredEqualsUnfiltered) {
  const NarrowCase& c = GetParam();
  auto src = randomBytePlane(c.width, c.height, 3);
  auto plain = makeBytePlane(c.width / 2, c.height / 2, [](int, int) { return 0; });
  auto filtered = makeBytePlane(c.width / 2, c.height / 2, [](int, int) { return 0; });
  CDnsampleZV2X(*src, *plain, false);
  CDnsampleZV2X(*src, *filtered, true);
  EXPECT_EQ(firstDifference(*plain, *filtered), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, Dnsample2xNarrow,
                         ::testing::Values(NarrowCase{"twoWide", 2, 12}, NarrowCase{"twoHigh", 12, 2},
                                           NarrowCase{"twoByTwo", 2, 2}),
                         zvtest::ParamName());

TEST_F(Dnsample2x, SourceAndItsRegionStayAsTheyWere) {
  auto src = randomBytePlane(30, 20, 4);
  auto before = makeBytePlane(30, 20, [&](int x, int y) { return src->row(y)[x]; });
  src->setROI(2, 4);  // a region of 28 x 16 at (2, 4)
  auto dst = makeBytePlane(14, 8, [](int, int) { return 0; });
  CDnsampleZV2X(*src, *dst, true);
  EXPECT_EQ(src->data, src->bufferRow(4) + 2);
  EXPECT_EQ(src->roiWidth, 28);
  EXPECT_EQ(src->roiHeight, 16);
  src->resetROI();
  EXPECT_EQ(firstDifference(*src, *before), "");
  // The region was halved as if it were the whole image.
  auto region = makeBytePlane(28, 16, [&](int x, int y) { return before->row(y + 4)[x + 2]; });
  auto expected = makeBytePlane(14, 8, [](int, int) { return 0; });
  CDnsampleZV2X(*region, *expected, true);
  EXPECT_EQ(firstDifference(*dst, *expected), "");
}

TEST_F(Dnsample2x, CombinedAtExactlyHalfNeedsNoWorkImage) {
  auto src = randomBytePlane(40, 30, 5);
  auto dst = makeBytePlane(20, 15, [](int, int) { return 0; });
  {
    // Any work image would fail: the combined form takes the plain route.
    zv::ImageAllocFailures failing(1000, 1000);
    EXPECT_EQ(CDnsampleZV2XCombined(*src, *dst, false), 1);
  }
  for (int j = 0; j < 15; ++j)
    for (int k = 0; k < 20; ++k) ASSERT_EQ(dst->row(j)[k], src->row(2 * j)[2 * k]);
  auto direct = makeBytePlane(20, 15, [](int, int) { return 0; });
  CDnsampleZV2X(*src, *direct, true);
  CDnsampleZV2XCombined(*src, *dst, true);
  EXPECT_EQ(firstDifference(*dst, *direct), "");
}

struct ResizeCase {
  const char* name;
  int width, height;        // destination
  bool filter;
};

class Dnsample2xCombined : public zvtest::MaskingSettingsTest,
                           public ::testing::WithParamInterface<ResizeCase> {};

// Any other size: the half image resized by w / (W / 2) across and h / (H / 2) down.
TEST_P(Dnsample2xCombined, ResizesTheHalfImage) {
  const ResizeCase& c = GetParam();
  auto src = randomBytePlane(41, 31, 6);  // half: 20 x 15
  auto half = makeBytePlane(20, 15, [](int, int) { return 0; });
  CDnsampleZV2X(*src, *half, c.filter);
  auto expected = makeBytePlane(c.width, c.height, [](int, int) { return 0; });
  ASSERT_EQ(ippiResize_8u_C1R(half->data, {20, 15}, half->step, {0, 0, 20, 15}, expected->data,
                              expected->step, {c.width, c.height}, c.width / 20.0, c.height / 15.0,
                              IPPI_INTER_CUBIC),
            ippStsNoErr);
  auto dst = makeBytePlane(c.width, c.height, [](int, int) { return 0; });
  EXPECT_EQ(CDnsampleZV2XCombined(*src, *dst, c.filter), 1);
  EXPECT_EQ(firstDifference(*dst, *expected), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Dnsample2xCombined,
    ::testing::Values(ResizeCase{"oneColumnMore", 21, 15, false},
                      ResizeCase{"oneColumnMoreFiltered", 21, 15, true},
                      ResizeCase{"smaller", 13, 9, true}, ResizeCase{"taller", 20, 23, false}),
    zvtest::ParamName());

TEST_F(Dnsample2x, OneColumnMoreInterpolates) {
  // Even a plain halving gets values between its samples through the resize.
  auto src = makeBytePlane(8, 4, [](int x, int) { return x % 4 == 0 ? 0 : 200; });  // half: 0 200 0 200
  auto dst = makeBytePlane(5, 2, [](int, int) { return 0; });
  CDnsampleZV2XCombined(*src, *dst, false);
  int between = 0;
  for (int x = 0; x < 5; ++x) between += dst->row(0)[x] != 0 && dst->row(0)[x] != 200;
  EXPECT_GT(between, 0);
}

struct FailureCase {
  const char* name;
  int width, height;
  int expected;
};

class Dnsample2xFailure : public zvtest::MaskingSettingsTest,
                          public ::testing::WithParamInterface<FailureCase> {};

// The smoothed copy of the source is a guarded image: its failure names the long side.
TEST_P(Dnsample2xFailure, WorkImageFailureThrowsItsCode) {
  const FailureCase& c = GetParam();
  std::vector<unsigned char> pixels(std::size_t(c.width) * c.height, 9);
  GIMG<unsigned char> src(c.width, c.height, pixels.data(), c.width);
  auto dst = makeBytePlane(c.width / 2, c.height / 2, [](int, int) { return 3; });
  zv::ImageAllocFailures failing(1, 1);
  try {
    CDnsampleZV2X(src, *dst, true);
    ADD_FAILURE() << "no exception";
  } catch (int e) {
    EXPECT_EQ(e, c.expected);
  }
  EXPECT_EQ(dst->row(0)[0], 3) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Dnsample2xFailure,
                         ::testing::Values(FailureCase{"wide", 6000, 4, ERR_IMAGE_WIDTH},
                                           FailureCase{"tall", 4, 6000, ERR_IMAGE_HEIGHT},
                                           FailureCase{"small", 100, 100, ERR_IMAGE_ALLOC}),
                         zvtest::ParamName());

// Sum of squared 4-neighbour Laplacians over the interior.
double laplacianEnergy(const GIMG<unsigned char>& p) {
  double e = 0.0;
  for (int y = 1; y + 1 < p.roiHeight; ++y)
    for (int x = 1; x + 1 < p.roiWidth; ++x) {
      const double l = 4.0 * p.row(y)[x] - p.row(y)[x - 1] - p.row(y)[x + 1] - p.row(y - 1)[x] -
                       p.row(y + 1)[x];
      e += l * l;
    }
  return e;
}

TEST_F(Dnsample2x, SmoothingRemovesHighFrequenciesOfAPhotograph) {
  const RgbImage photo = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/astronaut.png");
  ASSERT_EQ(photo.width, 512);
  auto luma = makeBytePlane(512, 512, [&](int x, int y) {
    const unsigned char* p = photo.row(y) + 3 * x;
    return int(std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]));
  });
  auto plain = makeBytePlane(256, 256, [](int, int) { return 0; });
  auto smooth = makeBytePlane(256, 256, [](int, int) { return 0; });
  CDnsampleZV2X(*luma, *plain, false);
  CDnsampleZV2X(*luma, *smooth, true);
  const double ratio = laplacianEnergy(*smooth) / laplacianEnergy(*plain);
  RecordProperty("laplacianEnergyRatio", std::to_string(ratio));
  EXPECT_LT(ratio, 0.40) << ratio;  // measured 0.369 (astronaut, luma)
}

}  // namespace
