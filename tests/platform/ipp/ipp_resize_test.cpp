// Resizing: hand-computed rows for each kernel, identity and constant images for every
// kernel, integer samples against the float path, reads confined to the source region, square-pixel phase picking, errors.
#include "platform/ipp/ipp_resize.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Resizes a single row, with the vertical factor fixed at 1. Source and destination widths are
// passed separately from the factor, so the caller decides how many outputs are produced. The -99
// filling shows outputs that were never written.
std::vector<float> resizeRow(const std::vector<float>& src, int dstW, double factor, int interpolation) {
  const int w = static_cast<int>(src.size());
  std::vector<float> dst(dstW, -99.f);
  EXPECT_EQ(ippStsNoErr, ippiResize_32f_C1R(src.data(), {w, 1}, w * 4, {0, 0, w, 1}, dst.data(), dstW * 4,
                                            {dstW, 1}, factor, 1.0, interpolation));
  return dst;
}

// The number of expected samples also sets the destination width. In the linear x0.75 case output
// 1 samples position 1.333 and gives 3 + 0.333 * 6 = 5, and output 2 samples 2.667 and gives 9 -
// 0.667 * 3 = 7.
struct RowCase {
  const char* name;
  std::vector<float> src;
  double factor;
  int interpolation;
  std::vector<float> expected;
};

class ResizeRow : public ::testing::TestWithParam<RowCase> {};

// The cubic ramp shows the edge rule: output 1 samples position 0.5 with taps 0, 0, 1, 2, as the
// first tap is clamped, and gives (9 * 1 - 2) / 16 = 0.4375. The last output samples 5.5 with taps
// 4, 5, 5, 5 and gives 81 / 16 = 5.0625.
TEST_P(ResizeRow, MatchesHandComputedSamples) {
  const RowCase& c = GetParam();
  const std::vector<float> got = resizeRow(c.src, static_cast<int>(c.expected.size()), c.factor, c.interpolation);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(c.expected[i], got[i], 1e-6) << c.name << " sample " << i;
}

// Destination x samples the source at x / factor; Catmull-Rom weights at half a sample
// are -1/16, 9/16, 9/16, -1/16; taps beyond the row repeat its edge samples.
INSTANTIATE_TEST_SUITE_P(
    Kernels, ResizeRow,
    ::testing::Values(
        RowCase{"linear x2", {0, 100, 40}, 2.0, IPPI_INTER_LINEAR, {0, 50, 100, 70, 40, 40}},
        RowCase{"linear x0.5", {0, 1, 2, 3, 4, 5}, 0.5, IPPI_INTER_LINEAR, {0, 2, 4}},
        RowCase{"linear x0.75", {0, 3, 9, 6}, 0.75, IPPI_INTER_LINEAR, {0, 5, 7}},
        RowCase{"cubic x2 impulse",
                {0, 0, 1, 0, 0},
                2.0,
                IPPI_INTER_CUBIC,
                {0, -0.0625f, 0, 0.5625f, 1, 0.5625f, 0, -0.0625f, 0, 0}},
        RowCase{"cubic x2 ramp is exact inside", {0, 1, 2, 3, 4, 5}, 2.0, IPPI_INTER_CUBIC,
                {0, 0.4375f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5625f, 5, 5.0625f}},
        RowCase{"cubic x0.5 keeps even samples", {3, 9, -2, 7, 5, 1}, 0.5, IPPI_INTER_CUBIC, {3, -2, 5}},
        RowCase{"nearest x2", {1, 2, 3}, 2.0, IPPI_INTER_NN, {1, 1, 2, 2, 3, 3}},
        RowCase{"nearest x1/3", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1.0 / 3.0, IPPI_INTER_NN, {1, 4, 7}},
        RowCase{"area x0.5", {0, 4, 8, 12, 1, 2}, 0.5, IPPI_INTER_SUPER, {2, 10, 1.5f}},
        RowCase{"area x0.25", {0, 4, 8, 12}, 0.25, IPPI_INTER_SUPER, {6}}), zvtest::ParamName());

// The two factors are independent, so a case can enlarge in one direction and reduce in the other.
struct ModeFactor {
  int interpolation;
  double fx, fy;
};

class ResizeAnyKernel : public ::testing::TestWithParam<ModeFactor> {};

TEST_P(ResizeAnyKernel, ConstantStaysConstantAndOutsideTheRegionIsNeverRead) {
  const ModeFactor m = GetParam();
  // 12 x 10 image whose 8 x 6 region at (2, 3) holds 0.7; everything else is NaN
  const int W = 12, H = 10;
  // A NaN spreads through any sum it enters, even with weight zero, and fails the comparison at
  // the end. One read outside the region that reaches an output is therefore enough to fail the
  // test.
  std::vector<float> img(W * H, std::numeric_limits<float>::quiet_NaN());
  for (int y = 3; y < 9; ++y)
    for (int x = 2; x < 10; ++x) img[y * W + x] = 0.7f;
  // The product is cut to a whole number: a height of 6 at factor 0.3 gives 1.8 and so one row.
  const int dw = static_cast<int>(8 * m.fx), dh = static_cast<int>(6 * m.fy);
  std::vector<float> dst(dw * dh, -1.f);
  ASSERT_EQ(ippStsNoErr, ippiResize_32f_C1R(img.data(), {W, H}, W * 4, {2, 3, 8, 6}, dst.data(), dw * 4, {dw, dh},
                                            m.fx, m.fy, m.interpolation));
  for (int i = 0; i < dw * dh; ++i) ASSERT_NEAR(0.7f, dst[i], 1e-6) << i;
}

// The weights of a kernel have to add up to one closely enough that rounding returns the constant.
// The values 0 and 255 sit at the ends of the range, where saturation could hide an error in one
// direction, and 128 in the middle shows it in both.
TEST_P(ResizeAnyKernel, EightBitFourChannelConstantStaysExact) {
  const ModeFactor m = GetParam();
  const int w = 9, h = 7;
  std::vector<Ipp8u> src(w * 4 * h);
  for (int i = 0; i < w * h; ++i) {
    src[4 * i] = 10;
    src[4 * i + 1] = 128;
    src[4 * i + 2] = 255;
    src[4 * i + 3] = 0;
  }
  const int dw = static_cast<int>(w * m.fx), dh = static_cast<int>(h * m.fy);
  std::vector<Ipp8u> dst(dw * 4 * dh, 77);
  ASSERT_EQ(ippStsNoErr, ippiResize_8u_C4R(src.data(), {w, h}, w * 4, {0, 0, w, h}, dst.data(), dw * 4, {dw, dh},
                                           m.fx, m.fy, m.interpolation));
  for (int i = 0; i < dw * dh; ++i) {
    ASSERT_EQ(10, dst[4 * i]);
    ASSERT_EQ(128, dst[4 * i + 1]);
    ASSERT_EQ(255, dst[4 * i + 2]);
    ASSERT_EQ(0, dst[4 * i + 3]);
  }
}

// Integer samples go through the same float arithmetic as float samples (taps of zero
// weight, skipped for them, add nothing), so every channel of an 8-bit resize is the
// float resize of that channel rounded half up and saturated.
// Destination rows carry one pixel of padding that must stay as it is.
template <int C>
void expectChannelsFollowFloat(const ModeFactor& m, int regionWidth = 35) {
  // The region starts at (3, 2) and leaves 3 columns and 2 rows unused on the far sides, so a
  // wrong offset or a read past the region changes the result.
  const int W = regionWidth + 6, H = 33;
  const IppiRect region{3, 2, regionWidth, 29};
  std::vector<Ipp8u> src(W * C * H);
  unsigned seed = 12345;
  // Takes the top byte of a linear congruential generator, whose low bits repeat after short
  // periods. Unsigned overflow wraps by definition, so the image is the same everywhere.
  for (Ipp8u& v : src) v = static_cast<Ipp8u>((seed = seed * 1103515245u + 12345u) >> 24);
  const int dw = static_cast<int>(region.width * m.fx), dh = static_cast<int>(region.height * m.fy);
  // Small regions with a reducing factor can leave no output at all, and an empty destination is
  // an error for the resize.
  if (dw <= 0 || dh <= 0) return;
  const int dstRow = (dw + 1) * C;
  std::vector<Ipp8u> dst(dstRow * dh, 77);
  using Resize8u = IppStatus (*)(const Ipp8u*, IppiSize, int, IppiRect, Ipp8u*, int, IppiSize, double, double, int);
  // The three functions share one signature, so the channel count picks among them through a
  // single pointer type.
  const Resize8u resize = C == 1 ? ippiResize_8u_C1R : (C == 3 ? ippiResize_8u_C3R : ippiResize_8u_C4R);
  ASSERT_EQ(ippStsNoErr, resize(src.data(), {W, H}, W * C, region, dst.data(), dstRow, {dw, dh}, m.fx, m.fy,
                                m.interpolation));
  for (int c = 0; c < C; ++c) {
    // Copies one channel of the whole image, not only of the region, so the float resize runs with
    // the same image size and the same region as the 8-bit one.
    std::vector<float> plane(W * H), out(dw * dh);
    for (int i = 0; i < W * H; ++i) plane[i] = src[i * C + c];
    ASSERT_EQ(ippStsNoErr, ippiResize_32f_C1R(plane.data(), {W, H}, W * 4, region, out.data(), dw * 4, {dw, dh},
                                              m.fx, m.fy, m.interpolation));
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        // Half up means 12.5 becomes 13. Cubic and Lanczos weights can be negative, so the float
        // result may leave the 8-bit range: -3.2 is held at 0 and 255.6 rounds to 256 and is held
        // at 255. The clamp comes before the conversion to int and the comparison.
        const float r = std::floor(out[y * dw + x] + 0.5f);
        ASSERT_EQ(static_cast<int>(std::clamp(r, 0.0f, 255.0f)), dst[y * dstRow + x * C + c])
            << "width " << dw << " channel " << c << " sample " << x << "," << y;
      }
  }
  for (int y = 0; y < dh; ++y)
    for (int c = 0; c < C; ++c) ASSERT_EQ(77, dst[y * dstRow + dw * C + c]) << "padding, width " << dw << " row " << y;
}

// A failed ASSERT inside the helper returns only from the helper, so the other channel counts
// still run and report.
TEST_P(ResizeAnyKernel, EightBitChannelsAreTheFloatResultRounded) {
  expectChannelsFollowFloat<1>(GetParam());
  expectChannelsFollowFloat<3>(GetParam());
  expectChannelsFollowFloat<4>(GetParam());
}

// Four-channel rows are blended several pixels a step, the rest one by one: every
// destination width from 1 to 19 (each remainder of the step) against the float path.
TEST_P(ResizeAnyKernel, FourChannelRowsOfEveryWidthFollowTheFloatResult) {
  const ModeFactor m = GetParam();
  for (int dw = 1; dw < 20; ++dw) {
    // The smallest region that can give dw outputs. Taking off 1e-9 keeps a quotient that should
    // be whole, but came out a hair above, from being rounded up to the next number.
    const int regionWidth = static_cast<int>(std::ceil(dw / m.fx - 1e-9));
    if (static_cast<int>(regionWidth * m.fx) != dw) continue;  // no region gives this width
    expectChannelsFollowFloat<4>(GetParam(), regionWidth);
  }
}

// One-channel 8-bit rows of an enlargement run their interior two outputs a step and
// the clamped edges one by one: every destination width from 1 to 40 against the float path.
TEST_P(ResizeAnyKernel, OneChannelRowsOfEveryWidthFollowTheFloatResult) {
  const ModeFactor m = GetParam();
  for (int dw = 1; dw <= 40; ++dw) {
    const int regionWidth = static_cast<int>(std::ceil(dw / m.fx - 1e-9));
    // At factor 2 the odd widths are passed over, and at 1.5 the widths 2, 5, 8 and so on: width 2
    // asks for a region of 2, which already gives 3 outputs.
    if (static_cast<int>(regionWidth * m.fx) != dw) continue;  // no region gives this width
    expectChannelsFollowFloat<1>(GetParam(), regionWidth);
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ResizeAnyKernel,
                         ::testing::Values(ModeFactor{IPPI_INTER_NN, 2, 0.5}, ModeFactor{IPPI_INTER_LINEAR, 0.5, 2},
                                           ModeFactor{IPPI_INTER_LINEAR, 1.5, 0.75},
                                           ModeFactor{IPPI_INTER_CUBIC, 2, 2}, ModeFactor{IPPI_INTER_CUBIC, 0.5, 0.5},
                                           ModeFactor{IPPI_INTER_SUPER, 0.5, 0.5},
                                           ModeFactor{IPPI_INTER_LANCZOS, 2, 0.5},
                                           ModeFactor{IPPI_INTER_LINEAR, 0.25, 0.25},
                                           ModeFactor{IPPI_INTER_LINEAR, 0.6, 0.3},
                                           ModeFactor{IPPI_INTER_CUBIC, 0.25, 1.5}), zvtest::ParamName());

class ResizeIdentity : public ::testing::TestWithParam<int> {};

// At factor 1 each output falls exactly on a source sample, where an interpolating kernel has
// weight 1 for that sample and 0 for its neighbours. The source includes negative values, which
// the float path must not clamp.
TEST_P(ResizeIdentity, FactorOneReturnsTheRegion) {
  const int w = 6, h = 5;
  std::vector<float> src(w * h);
  for (int i = 0; i < w * h; ++i) src[i] = static_cast<float>((i * 37) % 11) - 3.f;
  std::vector<float> dst(w * h);
  ASSERT_EQ(ippStsNoErr,
            ippiResize_32f_C1R(src.data(), {w, h}, w * 4, {0, 0, w, h}, dst.data(), w * 4, {w, h}, 1.0, 1.0, GetParam()));
  for (int i = 0; i < w * h; ++i) EXPECT_NEAR(src[i], dst[i], 1e-5) << i;
}

INSTANTIATE_TEST_SUITE_P(Kernels, ResizeIdentity,
                         ::testing::Values(IPPI_INTER_NN, IPPI_INTER_LINEAR, IPPI_INTER_CUBIC, IPPI_INTER_SUPER,
                                           IPPI_INTER_LANCZOS), zvtest::ParamName());

TEST(ResizeTwoD, LinearBlendsRowsAndColumnsAndRoundsEightBit) {
  // 2 x 2 source, x2 both ways: dst(1,1) samples (0.5, 0.5) = mean of the four
  const Ipp8u src[4] = {0, 10, 21, 40};
  Ipp8u dst[16] = {};
  ASSERT_EQ(ippStsNoErr, ippiResize_8u_C1R(src, {2, 2}, 2, {0, 0, 2, 2}, dst, 4, {4, 4}, 2.0, 2.0, IPPI_INTER_LINEAR));
  // Output (1, 0) is 10.5 and must become 11, and output (1, 2) of the third row is 30.5 and must
  // become 31; rounding halves to even would give 10 and 30. The mean of all four is 17.75, hence
  // 18. The last row and column sample beyond the source and repeat its edge.
  const Ipp8u expected[16] = {0, 5, 10, 10, 11, 18, 25, 25, 21, 31, 40, 40, 21, 31, 40, 40};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(expected[i], dst[i]) << i;
}

// The first pair holds whole-number reductions, passed to the resize as 1 / fx and 1 / fy. The
// second pair is the corner of the source region.
struct PhaseCase {
  int fx, fy, px, py;
};

class ResizeSqrPixelPhase : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(ResizeSqrPixelPhase, NearestWithHalfShiftPicksEveryFthSampleFromTheOrigin) {
  const PhaseCase c = GetParam();
  const int W = 13, H = 11;
  std::vector<float> img(W * H);
  // Each pixel holds its own index, so a wrong pick shows in the failure message which pixel was
  // taken.
  for (int i = 0; i < W * H; ++i) img[i] = static_cast<float>(i);
  const IppiRect srcRoi{c.px, c.py, W - c.px, H - c.py};
  // Rounds up, since a last partial step still has its first sample: 13 columns from px = 2 at
  // step 3 give (11 + 2) / 3 = 4 outputs, at columns 2, 5, 8 and 11.
  const int dw = (W - c.px + c.fx - 1) / c.fx, dh = (H - c.py + c.fy - 1) / c.fy;
  std::vector<float> dst(dw * dh, -1.f);
  int bufSize = -1;
  ASSERT_EQ(ippStsNoErr, ippiResizeGetBufSize(srcRoi, {0, 0, dw, dh}, 1, IPPI_INTER_NN, &bufSize));
  // The work buffer is sized by the query above, which has to be made for the same region and
  // kernel. The extra byte keeps the vector from being empty if the size is 0, when data() might
  // be null.
  std::vector<Ipp8u> buf(bufSize + 1);
  ASSERT_EQ(ippStsNoErr, ippiResizeSqrPixel_32f_C1R(img.data(), {W, H}, W * 4, srcRoi, dst.data(), dw * 4,
                                                    {0, 0, dw, dh}, 1.0 / c.fx, 1.0 / c.fy, 0.5, 0.5, IPPI_INTER_NN,
                                                    buf.data()));
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x)
      EXPECT_EQ(img[(c.py + c.fy * y) * W + c.px + c.fx * x], dst[y * dw + x]) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Phases, ResizeSqrPixelPhase,
                         ::testing::Values(PhaseCase{2, 2, 0, 0}, PhaseCase{2, 2, 1, 1}, PhaseCase{3, 3, 2, 1},
                                           PhaseCase{3, 2, 0, 1}, PhaseCase{4, 4, 3, 3}, PhaseCase{1, 1, 0, 0}),
                         zvtest::ParamName());

TEST(ResizeSqrPixel, LinearWithoutShiftAlignsPixelCentres) {
  // factor 2, no shift: dst centre x + 0.5 maps to source centre (x + 0.5)/2 - 0.5
  const float src[3] = {0, 8, 16};
  float dst[6] = {};
  ASSERT_EQ(ippStsNoErr, ippiResizeSqrPixel_32f_C1R(src, {3, 1}, 12, {0, 0, 3, 1}, dst, 24, {0, 0, 6, 1}, 2.0, 1.0,
                                                    0.0, 0.0, IPPI_INTER_LINEAR, nullptr));
  // Output 1 maps to 0.25 and gives 2, output 2 maps to 0.75 and gives 6. Outputs 0 and 5 map to
  // -0.25 and 2.25, outside the row, and take its edge samples.
  const float expected[6] = {0, 2, 6, 10, 14, 16};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(expected[i], dst[i], 1e-6) << i;
}

// Resizes whose every output is one source sample (linear and cubic at 2:1 and 4:1,
// nearest neighbour) copy pixels, at a fixed stride where the columns step evenly: each
// output must be the region's sample at the clamped position (x / factor, y / factor),
// for regions at odd offsets in padded images, destinations reaching past the region's
// last sample (clamped tails), and every pixel size.
struct PointRow {
  // The factor must be one at which the kernel puts all weight on one sample. Linear at 0.5
  // qualifies, as x / 0.5 is whole; linear at 0.75 does not.
  const char* name;
  int interpolation;
  double factor;
};

// C does not appear in the signature, so it cannot be deduced and callers must name it. Nor can
// the compiler check that the function passed really handles C channels.
template <typename T, int C>
using ResizeFn = IppStatus (*)(const T*, IppiSize, int, IppiRect, T*, int, IppiSize, double, double, int);

// Runs one kernel and factor over row widths from 1 to 67, each with the exact output width and
// with two outputs more, and compares with samples picked by index. The comparison is exact
// because copied pixels involve no rounding.
template <typename T, int C>
void expectPointSamples(const PointRow& row, ResizeFn<T, C> resize) {
  unsigned seed = 77;
  for (const int w : {1, 2, 3, 7, 16, 33, 64, 67})
    for (const int extra : {0, 2}) {
      // The source rows end in 3 spare elements, so the step is not the image width times the
      // pixel size, and for some formats not even a whole number of pixels. All later row offsets
      // must come from the step.
      const int h = w % 5 + 2, imageW = w + 5, imageH = h + 3, step = (imageW * C + 3) * static_cast<int>(sizeof(T));
      const IppiRect region{3, 2, w, h};
      std::vector<T> src(static_cast<size_t>(step) / sizeof(T) * imageH);
      for (T& v : src) v = static_cast<T>((seed = seed * 1103515245u + 12345u) >> 9);
      // The small addition guards against a product that should be whole but falls just short,
      // which the cut to int would turn into one output fewer.
      const int dw = static_cast<int>(w * row.factor + 1e-9) + extra, dh = static_cast<int>(h * row.factor + 1e-9);
      if (dw <= 0 || dh <= 0) continue;
      const int dstStep = (dw * C + 1) * static_cast<int>(sizeof(T));
      // One spare element per row holds 3 and must still do so at the end, which catches block
      // copies that run past the row.
      std::vector<T> dst(static_cast<size_t>(dstStep) / sizeof(T) * dh, T(3));
      ASSERT_EQ(ippStsNoErr, resize(src.data(), {imageW, imageH}, step, region, dst.data(), dstStep, {dw, dh},
                                    row.factor, row.factor, row.interpolation));
      const size_t srcRow = static_cast<size_t>(step) / sizeof(T), dstRow = static_cast<size_t>(dstStep) / sizeof(T);
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
          // For w = 7 at factor 0.5 with two extra outputs, output 3 takes sample 6, and output 4
          // would take sample 8 and is clamped to 6. The 1e-9 keeps a division by 1/3 from landing
          // just under the whole number.
          const int sx = std::min(static_cast<int>(std::floor(x / row.factor + 1e-9)), w - 1);
          const int sy = std::min(static_cast<int>(std::floor(y / row.factor + 1e-9)), h - 1);
          for (int c = 0; c < C; ++c)
            ASSERT_EQ(src[(region.y + sy) * srcRow + (region.x + sx) * C + c], dst[y * dstRow + x * C + c])
                << "width " << w << "+" << extra << " output " << x << "," << y << " channel " << c;
        }
      for (int y = 0; y < dh; ++y) ASSERT_EQ(T(3), dst[y * dstRow + dw * C]) << "padding of row " << y;
    }
}

class ResizePointSamples : public ::testing::TestWithParam<std::tuple<PointRow, const char*>> {};

TEST_P(ResizePointSamples, EachOutputIsTheClampedSourceSample) {
  const PointRow& row = std::get<0>(GetParam());
  // Held as a std::string so that the comparisons below compare the text and not the addresses of
  // the literals.
  const std::string pixel = std::get<1>(GetParam());
  // Exactly one line applies to each listed name. A new name in the instantiation needs its own
  // line here, or its test runs no checks and passes.
  if (pixel == "8u_C1") expectPointSamples<Ipp8u, 1>(row, ippiResize_8u_C1R);
  if (pixel == "8u_C3") expectPointSamples<Ipp8u, 3>(row, ippiResize_8u_C3R);
  if (pixel == "8u_C4") expectPointSamples<Ipp8u, 4>(row, ippiResize_8u_C4R);
  if (pixel == "16u_C1") expectPointSamples<Ipp16u, 1>(row, ippiResize_16u_C1R);
  if (pixel == "16s_C1") expectPointSamples<Ipp16s, 1>(row, ippiResize_16s_C1R);
}

const PointRow kPointRows[] = {
    {"linear_half", IPPI_INTER_LINEAR, 0.5},    {"linear_quarter", IPPI_INTER_LINEAR, 0.25},
    {"cubic_half", IPPI_INTER_CUBIC, 0.5},      {"cubic_quarter", IPPI_INTER_CUBIC, 0.25},
    {"nearest_half", IPPI_INTER_NN, 0.5},       {"nearest_one", IPPI_INTER_NN, 1.0},
    {"nearest_double", IPPI_INTER_NN, 2.0},     {"nearest_third", IPPI_INTER_NN, 1.0 / 3.0},
};

// Every kernel row is combined with every pixel format, which makes 8 * 5 = 40 tests.
INSTANTIATE_TEST_SUITE_P(Kernels, ResizePointSamples,
                         ::testing::Combine(::testing::ValuesIn(kPointRows),
                                            ::testing::Values("8u_C1", "8u_C3", "8u_C4", "16u_C1", "16s_C1")),
                         zvtest::ParamName());

TEST(ResizeArgs, BadArgumentsAreRefused) {
  float s[4] = {}, d[4] = {};
  // This region covers the whole 2 x 2 image and is valid; the size error for a region comes from
  // the separate one that starts at (5, 5), wholly outside the image.
  const IppiRect roi{0, 0, 2, 2};
  EXPECT_EQ(ippStsNullPtrErr, ippiResize_32f_C1R(nullptr, {2, 2}, 8, roi, d, 8, {2, 2}, 1, 1, IPPI_INTER_LINEAR));
  EXPECT_EQ(ippStsBadArgErr, ippiResize_32f_C1R(s, {2, 2}, 8, roi, d, 8, {2, 2}, 0, 1, IPPI_INTER_LINEAR));
  EXPECT_EQ(ippStsBadArgErr, ippiResize_32f_C1R(s, {2, 2}, 8, roi, d, 8, {2, 2}, 1, -2, IPPI_INTER_LINEAR));
  EXPECT_EQ(ippStsNotSupportedModeErr, ippiResize_32f_C1R(s, {2, 2}, 8, roi, d, 8, {2, 2}, 1, 1, 3));
  EXPECT_EQ(ippStsSizeErr, ippiResize_32f_C1R(s, {2, 2}, 8, {5, 5, 2, 2}, d, 8, {2, 2}, 1, 1, IPPI_INTER_LINEAR));
  EXPECT_EQ(ippStsSizeErr, ippiResize_32f_C1R(s, {2, 2}, 8, roi, d, 8, {0, 2}, 1, 1, IPPI_INTER_LINEAR));
  // Two floats need 8 bytes a row, so the source step of 4 is too short while the destination step
  // is right.
  EXPECT_EQ(ippStsStepErr, ippiResize_32f_C1R(s, {2, 2}, 4, roi, d, 8, {2, 2}, 1, 1, IPPI_INTER_LINEAR));
}

}  // namespace
