// Small plane kernels: table lookup, complex plane moves and products, the scaled
// histogram and both border tapers (factors per distance, rows before columns, the
// column taper's extra step, table entries past its end).
#include "kernels/plane_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <vector>

#include "tests/support/param_names.h"

namespace {

template <class T>
struct Plane {
  // The padding makes the stride differ from the width, so a kernel that steps by width lands on
  // the wrong samples. All samples start as zero.
  Plane(int w, int h, int pad = 3) : width(w), height(h), stride(w + pad), samples(std::size_t(stride) * h) {}
  int width, height, stride;
  std::vector<T> samples;
  // Kernels take the row step in bytes, while stride counts samples: a float plane 5 wide has a
  // stride of 8 and a step of 32.
  int step() const { return stride * int(sizeof(T)); }
  T* data() { return samples.data(); }
  T& at(int x, int y) { return samples[std::size_t(y) * stride + x]; }
};

TEST(PlaneKernels, IdentityTableCopiesAndATableRemaps) {
  Plane<unsigned char> src(17, 3), dst(17, 3);
  // The factor 37 is odd, so the 60 samples, padding included, are all different after wrapping to
  // a byte.
  for (std::size_t i = 0; i < src.samples.size(); ++i) src.samples[i] = static_cast<unsigned char>(i * 37);
  std::array<unsigned char, 256> identity{}, invert{};
  std::iota(identity.begin(), identity.end(), 0);
  for (int i = 0; i < 256; ++i) invert[i] = static_cast<unsigned char>(255 - i);
  applyLut(src.data(), src.step(), dst.data(), dst.step(), 17, 3, identity.data());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 17; ++x) EXPECT_EQ(dst.at(x, y), src.at(x, y));
  applyLut(src.data(), src.step(), dst.data(), dst.step(), 17, 3, invert.data());
  // The last sample of the last row has index 2 * 20 + 16 = 56 and value 56 * 37 mod 256 = 24, so
  // the inverted table gives 231.
  EXPECT_EQ(dst.at(16, 2), 255 - src.at(16, 2));
}

TEST(PlaneKernels, ComplexPlanesRoundTripAndRealProductsScaleBothParts) {
  Plane<float> re(5, 2), back(5, 2), scale(5, 2);
  Plane<Complex32f> c(5, 2), d(5, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) {
      re.at(x, y) = 0.5f * x - y;
      scale.at(x, y) = 2.0f + x;
    }
  const int bits = 0x7fc00001;  // a NaN pattern travels as it is
  std::memcpy(&re.at(4, 1), &bits, 4);
  realToComplex(re.data(), re.step(), c.data(), c.step(), 5, 2);
  complexRealPart(c.data(), c.step(), back.data(), back.step(), 5, 2);
  // Compared as bytes, because a NaN never equals itself.
  EXPECT_EQ(std::memcmp(&back.at(4, 1), &bits, 4), 0);
  EXPECT_EQ(c.at(2, 0), Complex32f(1.0f, 0.0f));
  c.at(1, 1) = Complex32f(3.0f, -4.0f);
  // The product goes to d, so c still holds (3, -4) for the in-place form below. The scale at (1,
  // 1) is 3, and both forms give (9, -12).
  mulRealComplex(scale.data(), scale.step(), c.data(), c.step(), d.data(), d.step(), 5, 2);
  EXPECT_EQ(d.at(1, 1), Complex32f(9.0f, -12.0f));
  mulComplexByReal(scale.data(), scale.step(), c.data(), c.step(), 5, 2);
  EXPECT_EQ(c.at(1, 1), Complex32f(9.0f, -12.0f));
  complexImagPart(c.data(), c.step(), back.data(), back.step(), 5, 2);
  EXPECT_EQ(back.at(1, 1), -12.0f);
  // The imaginary part set to 0 by realToComplex is still 0 after scaling.
  EXPECT_EQ(back.at(0, 0), 0.0f);
}

// Scaling comes first, then truncation to a bin: 0.95 alone would land in bin 0, but doubled to
// 1.9 it counts in bin 1. Bin 1 ends at 10 + 2 = 12.
TEST(PlaneKernels, HistogramOfTheScaledPlaneTruncatesAndSaturates) {
  Plane<float> p(4, 1);
  Plane<unsigned char> scratch(4, 1);
  p.at(0, 0) = 0.95f;   // 1.9 -> bin 1
  p.at(1, 0) = -1.5f;   // -3 -> bin 0
  p.at(2, 0) = 500.0f;  // 1000 -> bin 255
  p.at(3, 0) = 0.5f;    // 1 -> bin 1
  std::array<int, 256> hist{};
  hist[1] = 10;  // not cleared first
  EXPECT_EQ(histogramScaled(p.data(), p.step(), 4, 1, 2.0f, hist.data(), scratch.data(), scratch.step()), hist.data());
  EXPECT_EQ(hist[1], 12);
  EXPECT_EQ(hist[0], 1);
  EXPECT_EQ(hist[255], 1);
  EXPECT_FLOAT_EQ(p.at(0, 0), 1.9f);  // the plane keeps the scaled values
}

TEST(PlaneKernels, ComplexTaperStepsDownByDeltaAndMultipliesCorners) {
  const int w = 14, h = 12;
  Plane<Complex32f> p(w, h);
  for (auto& v : p.samples) v = Complex32f(1.0f, -2.0f);
  const ImgRect inner(5, 5, 4, 2);  // rows 5..6, columns 5..8
  taperComplexBorder(p.data(), p.step(), w, h, inner, 0.25f);
  // Indexed by distance from the rectangle. After four steps of 0.25 the factor is 0 and stays
  // there at distance 5 instead of going negative. These values and their products are exact in
  // float, so plain equality works.
  const float f[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Row 3 lies 2 above the first inner row and row 8 lies 2 below the last, so both take 0.5.
      // At (4, 4) the two distances of 1 multiply to 0.5625.
      const int ky = y < 5 ? 5 - y : (y > 6 ? y - 6 : 0);
      const int kx = x < 5 ? 5 - x : (x > 8 ? x - 8 : 0);
      const float want = f[std::min(ky, 5)] * f[std::min(kx, 5)];
      EXPECT_EQ(p.at(x, y), Complex32f(want, -2.0f * want)) << x << "," << y;
    }
}

struct TaperCase {
  const char* name;
  int n;
};

class TaperBorderTest : public ::testing::TestWithParam<TaperCase> {};

TEST_P(TaperBorderTest, RowsTakeNStepsColumnsOneMore) {
  const int n = GetParam().n;
  // The margin exceeds n + 1 for the largest n, 16, so each case also checks at least one sample
  // past the end of its taper, where 0 is expected.
  const int margin = 18;
  const int w = 2 * margin + 3, h = 2 * margin + 2;
  Plane<float> p(w, h);
  std::fill(p.samples.begin(), p.samples.end(), 1.0f);
  taperBorder(p.data(), p.step(), w, h, ImgRect(margin, margin, 3, 2), n);
  // Stands in for table entries outside 0..15 with 0. With n = 16 the columns ask for entry 16 at
  // distance 17 and must get 0.
  auto entry = [](int i) { return i >= 0 && i < 16 ? kTaperTable[i] : 0.0f; };
  // Each sample checked here is outside the rectangle along one axis only, so a single factor
  // applies. With n = 4, distance 5 is 0 in the rows but entry 4 in the columns.
  for (int k = 1; k <= margin; ++k) {
    const float rowWant = k <= n ? entry(k - 1) : 0.0f;
    const float colWant = k <= n + 1 ? entry(k - 1) : 0.0f;
    EXPECT_EQ(p.at(margin + 1, margin - k), rowWant) << "row above at " << k;
    EXPECT_EQ(p.at(margin + 1, margin + 1 + k), rowWant) << "row below at " << k;
    EXPECT_EQ(p.at(margin - k, margin), colWant) << "column left at " << k;
    EXPECT_EQ(p.at(margin + 2 + k, margin + 1), colWant) << "column right at " << k;
  }
  EXPECT_EQ(p.at(margin, margin), 1.0f);
  const float cornerRow = 1 <= n ? entry(0) : 0.0f, cornerCol = 1 <= n + 1 ? entry(0) : 0.0f;
  EXPECT_EQ(p.at(margin - 1, margin - 1), cornerRow * cornerCol);  // rows first, then columns
}

INSTANTIATE_TEST_SUITE_P(Widths, TaperBorderTest,
                         ::testing::Values(TaperCase{"n15", 15}, TaperCase{"n4", 4}, TaperCase{"n16PastTheTable", 16},
                                           TaperCase{"n0", 0}),
                         zvtest::ParamName());

TEST(PlaneKernels, TaperWithARectangleLeavingThePlaneStaysInside) {
  Plane<float> p(6, 4, 0);
  std::fill(p.samples.begin(), p.samples.end(), 1.0f);
  // The rectangle spans columns 4..13 and rows -3..16, so it covers all four rows and the right
  // edge. Only columns 0..3 are left to taper, and (3, 0) at distance 1 takes the first entry.
  taperBorder(p.data(), p.step(), 6, 4, ImgRect(4, -3, 10, 20), 15);
  EXPECT_EQ(p.at(5, 3), 1.0f);
  EXPECT_EQ(p.at(3, 0), kTaperTable[0]);
}

}  // namespace
