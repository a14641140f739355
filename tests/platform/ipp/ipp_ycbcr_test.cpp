// 8-bit YCbCr: primaries and extremes against the studio-range values, every sample
// against the real-valued conversion formulas, round trips, and agreement of the
// interleaved, planar and in-place forms; every 8-bit input against the integer model.
#include "platform/ipp/ipp_ycbcr.h"
#include "platform/ipp/ipp_simd.h"
#include "tests/platform/ipp/core_test_image.h"
#include "tests/support/param_names.h"
#include "tests/support/studio_ycbcr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// An RGB triple and the YCbCr samples it must become. The test narrows the inputs to bytes, so r,
// g and b have to stay within 0 to 255.
struct YccCase {
  int r, g, b;
  int y, cb, cr;
};

class YCbCrKnown : public ::testing::TestWithParam<YccCase> {};

TEST_P(YCbCrKnown, ForwardGivesStudioRangeValues) {
  const YccCase c = GetParam();
  const Ipp8u rgb[3] = {static_cast<Ipp8u>(c.r), static_cast<Ipp8u>(c.g), static_cast<Ipp8u>(c.b)};
  Ipp8u y = 0, cb = 0, cr = 0;
  Ipp8u* planes[3] = {&y, &cb, &cr};
  // A single pixel: the packed source needs a row step of 3 bytes and the one-byte planes a step
  // of 1.
  ASSERT_EQ(ippStsNoErr, ippiRGBToYCbCr_8u_C3P3R(rgb, 3, planes, 1, {1, 1}));
  EXPECT_EQ(c.y, y);
  EXPECT_EQ(c.cb, cb);
  EXPECT_EQ(c.cr, cr);
}

// The expected samples are the real formulas rounded to nearest. Red gives Y = 0.257 * 255 + 16 =
// 81.5, so 82, Cb = 128 - 0.148 * 255 = 90.3, so 90, and Cr = 128 + 0.439 * 255 = 239.9, so 240.
// Greys leave both chroma samples at 128.
INSTANTIATE_TEST_SUITE_P(Colours, YCbCrKnown,
                         ::testing::Values(YccCase{0, 0, 0, 16, 128, 128}, YccCase{255, 255, 255, 235, 128, 128},
                                           YccCase{255, 0, 0, 82, 90, 240}, YccCase{0, 255, 0, 145, 54, 34},
                                           YccCase{0, 0, 255, 41, 240, 110}, YccCase{128, 128, 128, 126, 128, 128}),
                         zvtest::ParamName());

// Floors first and clamps second, so 254.9 becomes 254, while -0.3 becomes -1 and then 0. This
// mirrors a right shift followed by saturation in the integer rule.
int satDown(double v) { return static_cast<int>(std::clamp(std::floor(v), 0.0, 255.0)); }

// A YCbCr triple and the RGB it must become, including luma outside 16 to 235 to reach both ends
// of the clamp.
struct InverseCase {
  int y, cb, cr;
  int r, g, b;
};

class YCbCrInverseKnown : public ::testing::TestWithParam<InverseCase> {};

TEST_P(YCbCrInverseKnown, InverseRoundsDownAndSaturates) {
  const InverseCase c = GetParam();
  const Ipp8u y = Ipp8u(c.y), cb = Ipp8u(c.cb), cr = Ipp8u(c.cr);
  const Ipp8u* planes[3] = {&y, &cb, &cr};
  // The distinct nonzero start values make a sample that was left unwritten show up, even where 0
  // is expected.
  Ipp8u rgb[3] = {1, 2, 3};
  ASSERT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_P3C3R(planes, 1, rgb, 3, {1, 1}));
  EXPECT_EQ(c.r, rgb[0]);
  EXPECT_EQ(c.g, rgb[1]);
  EXPECT_EQ(c.b, rgb[2]);
}

// Rounding down is visible in the second row: 1.164 * (235 - 16) = 254.9 gives 254, not 255.
// Likewise luma 128 gives 1.164 * 112 = 130.4, so 130, and luma 0 goes negative and clamps to 0.
INSTANTIATE_TEST_SUITE_P(Values, YCbCrInverseKnown,
                         ::testing::Values(InverseCase{16, 128, 128, 0, 0, 0}, InverseCase{235, 128, 128, 254, 254, 254},
                                           InverseCase{255, 128, 128, 255, 255, 255},
                                           InverseCase{128, 128, 128, 130, 130, 130},
                                           InverseCase{0, 128, 128, 0, 0, 0},
                                           // 1.164 * 66 + 1.596 * 112 = 255.6 (saturates), G and B negative
                                           InverseCase{82, 90, 240, 255, 0, 0},
                                           InverseCase{145, 54, 34, 0, 255, 0}), zvtest::ParamName());

TEST(YCbCrFormulas, ForwardWithinOneOfTheRealFormulas) {
  std::vector<Ipp8u> rgb;
  // Steps of 15 land on both 0 and 255, giving 18 values per channel and 18 * 18 * 18 = 5832
  // pixels.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) rgb.insert(rgb.end(), {Ipp8u(r), Ipp8u(g), Ipp8u(b)});
  const int n = static_cast<int>(rgb.size() / 3);
  std::vector<Ipp8u> y(n), cb(n), cr(n);
  Ipp8u* planes[3] = {y.data(), cb.data(), cr.data()};
  // All the pixels form one row of n, so the packed step is 3 * n and the plane step n.
  ASSERT_EQ(ippStsNoErr, ippiRGBToYCbCr_8u_C3P3R(rgb.data(), 3 * n, planes, n, {n, 1}));
  for (int i = 0; i < n; ++i) {
    const double r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
    // The output is a whole number and the formula is not, so rounding alone can put them half a
    // level apart; a full level also leaves room for the weights' own rounding.
    EXPECT_NEAR(0.257 * r + 0.504 * g + 0.098 * b + 16, y[i], 1.0) << i;
    EXPECT_NEAR(-0.148 * r - 0.291 * g + 0.439 * b + 128, cb[i], 1.0) << i;
    EXPECT_NEAR(0.439 * r - 0.368 * g - 0.071 * b + 128, cr[i], 1.0) << i;
  }
}

TEST(YCbCrFormulas, InverseWithinOneOfTheRealFormulasWithSaturation) {
  std::vector<Ipp8u> y, cb, cr;
  // 52 luma values by 16 by 16 chroma values make 13312 triples. Many are not the image of any RGB
  // colour, which is what drives the results below 0 and above 255.
  for (int a = 0; a < 256; a += 5)
    for (int b = 0; b < 256; b += 17)
      for (int c = 0; c < 256; c += 17) {
        y.push_back(Ipp8u(a));
        cb.push_back(Ipp8u(b));
        cr.push_back(Ipp8u(c));
      }
  const int n = static_cast<int>(y.size());
  std::vector<Ipp8u> rgb(3 * n);
  const Ipp8u* planes[3] = {y.data(), cb.data(), cr.data()};
  ASSERT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_P3C3R(planes, n, rgb.data(), 3 * n, {n, 1}));
  for (int i = 0; i < n; ++i) {
    // u and v are whole numbers held as doubles, so the int casts in the fixed-point checks below
    // lose nothing.
    const double yy = 1.164 * (y[i] - 16), u = cb[i] - 128, v = cr[i] - 128;
    // One level of slack is needed because the three-decimal weights differ slightly from the
    // 16-bit fractions, and a value close to a whole number may floor to either side.
    EXPECT_NEAR(satDown(yy + 1.596 * v), rgb[3 * i], 1) << i;
    EXPECT_NEAR(satDown(yy - 0.813 * v - 0.392 * u), rgb[3 * i + 1], 1) << i;
    EXPECT_NEAR(satDown(yy + 2.017 * u), rgb[3 * i + 2], 1) << i;
    // the exact fixed-point rule
    const int fy = 76284 * (y[i] - 16);
    // The weights are the real ones times 65536, for example 1.164 * 65536 = 76284. Shifting right
    // by 16 rounds down for negative sums too, and the clamp must come after it. For luma 128 with
    // neutral chroma, 76284 * 112 = 8543808, and the shift leaves 130.
    EXPECT_EQ(std::clamp((fy + 104595 * int(v)) >> 16, 0, 255), rgb[3 * i]) << i;
    EXPECT_EQ(std::clamp((fy - 53281 * int(v) - 25690 * int(u)) >> 16, 0, 255), rgb[3 * i + 1]) << i;
    EXPECT_EQ(std::clamp((fy + 132186 * int(u)) >> 16, 0, 255), rgb[3 * i + 2]) << i;
  }
}

TEST(YCbCrRoundTrip, RgbReturnsWithinTwoLevels) {
  // A fixed seed makes the generator give the same pixels on each run, so a failure can be
  // repeated.
  std::mt19937 gen(1);
  const int n = 20000;
  std::vector<Ipp8u> rgb(3 * n), back(3 * n);
  for (Ipp8u& v : rgb) v = static_cast<Ipp8u>(gen() & 255);
  std::vector<Ipp8u> y(n), cb(n), cr(n);
  Ipp8u* planes[3] = {y.data(), cb.data(), cr.data()};
  ASSERT_EQ(ippStsNoErr, ippiRGBToYCbCr_8u_C3P3R(rgb.data(), 3 * n, planes, n, {n, 1}));
  // An array of Ipp8u* does not convert to const Ipp8u**, so the inverse call gets its own array
  // of const pointers to the same planes.
  const Ipp8u* cplanes[3] = {y.data(), cb.data(), cr.data()};
  ASSERT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_P3C3R(cplanes, n, back.data(), 3 * n, {n, 1}));
  // Only the largest error over the 60000 samples is kept, so a bad conversion gives one failure
  // instead of thousands. The forward pass rounds to whole levels, which is why an exact return
  // cannot be demanded.
  int worst = 0;
  for (int i = 0; i < 3 * n; ++i) worst = std::max(worst, std::abs(int(rgb[i]) - int(back[i])));
  EXPECT_LE(worst, 2);
}

TEST(YCbCrForms, InterleavedPlanarAndInPlaceAgree) {
  // Both steps exceed the row's own bytes: 23 for 18 bytes of packed pixels and 9 for 6 plane
  // samples. Code that took rows to be contiguous would go wrong from the second row on.
  const int w = 6, h = 4, rgbStep = 3 * w + 5, planeStep = w + 3;
  std::mt19937 gen(9);
  std::vector<Ipp8u> rgb(rgbStep * h);
  for (Ipp8u& v : rgb) v = static_cast<Ipp8u>(gen() & 255);
  std::vector<Ipp8u> p0(planeStep * h), p1(planeStep * h), p2(planeStep * h);
  Ipp8u* planes[3] = {p0.data(), p1.data(), p2.data()};
  ASSERT_EQ(ippStsNoErr, ippiRGBToYCbCr_8u_C3P3R(rgb.data(), rgbStep, planes, planeStep, {w, h}));
  // The interleaved form works in place on a copy, because rgb is still needed to build the planar
  // input and to check the padding.
  std::vector<Ipp8u> inter = rgb;
  ASSERT_EQ(ippStsNoErr, ippiRGBToYCbCr_8u_C3R(inter.data(), rgbStep, inter.data(), rgbStep, {w, h}));
  // planar RGB in, planar YCbCr out, in place
  std::vector<Ipp8u> q[3];
  for (int c = 0; c < 3; ++c) {
    q[c].assign(planeStep * h, 0);
    // Splits the packed pixels into planes: sample c of pixel x moves from byte 3 * x + c of its
    // row to byte x of plane c.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) q[c][y * planeStep + x] = rgb[y * rgbStep + 3 * x + c];
  }
  // qp and qc point at the same three buffers, which is what makes the planar calls run in place.
  Ipp8u* qp[3] = {q[0].data(), q[1].data(), q[2].data()};
  const Ipp8u* qc[3] = {q[0].data(), q[1].data(), q[2].data()};
  ASSERT_EQ(ippStsNoErr, ippiRGBToYCbCr_8u_P3R(qc, planeStep, qp, planeStep, {w, h}));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // The packed-to-planar result is the common reference for the other two forms, so this
        // checks agreement only; the values themselves are checked against the formulas in other
        // tests.
        EXPECT_EQ(planes[c][y * planeStep + x], inter[y * rgbStep + 3 * x + c]);
        EXPECT_EQ(planes[c][y * planeStep + x], q[c][y * planeStep + x]);
      }
    // The 5 bytes after each packed row must still be the random input bytes, since inter began as
    // a copy of rgb.
    for (int x = 3 * w; x < rgbStep; ++x) EXPECT_EQ(rgb[y * rgbStep + x], inter[y * rgbStep + x]) << "padding";
  }
  // and back: the three inverse forms agree too
  std::vector<Ipp8u> outA(rgbStep * h, 0);
  // By now p0 to p2, inter and q hold the same YCbCr samples in three arrangements, so the three
  // inverse calls start from equal input.
  const Ipp8u* cplanes[3] = {p0.data(), p1.data(), p2.data()};
  ASSERT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_P3C3R(cplanes, planeStep, outA.data(), rgbStep, {w, h}));
  ASSERT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_C3R(inter.data(), rgbStep, inter.data(), rgbStep, {w, h}));
  ASSERT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_P3R(qc, planeStep, qp, planeStep, {w, h}));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(outA[y * rgbStep + 3 * x + c], inter[y * rgbStep + 3 * x + c]);
        EXPECT_EQ(outA[y * rgbStep + 3 * x + c], q[c][y * planeStep + x]);
      }
}

// Rows are converted in blocks: a row of two blocks and a tail must give, in every form
// and in place, what each pixel gives on its own.
TEST(YCbCrForms, LongRowsMatchPixelByPixelInEveryForm) {
  // The packed step leaves 2 bytes of padding per row and the plane step 1, while the four-byte
  // rows are tight. With two rows, a wrong step shows up in the second.
  const int w = 517, h = 2, step3 = 3 * w + 2, step4 = 4 * w, planeStep = w + 1;
  std::mt19937 gen(21);
  std::vector<Ipp8u> rgb(step3 * h);
  for (Ipp8u& v : rgb) v = static_cast<Ipp8u>(gen() & 255);
  // The same random bytes are taken as RGB in the first round and as YCbCr in the second; any byte
  // triple is valid input for both directions.
  for (const bool forward : {true, false}) {
    using Packed = IppStatus (*)(const Ipp8u*, int, Ipp8u*, int, IppiSize);
    const Packed c3 = forward ? ippiRGBToYCbCr_8u_C3R : ippiYCbCrToRGB_8u_C3R;
    const Packed ac4 = forward ? ippiRGBToYCbCr_8u_AC4R : ippiYCbCrToRGB_8u_AC4R;
    // Reference result: each pixel is converted by its own 1 by 1 call, so no row-long processing
    // can affect it.
    std::vector<Ipp8u> single(step3 * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(ippStsNoErr, c3(&rgb[y * step3 + 3 * x], 3, &single[y * step3 + 3 * x], 3, {1, 1}));
    // The 9s stay in the fourth bytes, because the loop below replaces only the first three bytes
    // of each pixel.
    std::vector<Ipp8u> inPlace = rgb, four(step4 * h, 9);
    ASSERT_EQ(ippStsNoErr, c3(inPlace.data(), step3, inPlace.data(), step3, {w, h}));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) four[y * step4 + 4 * x + c] = rgb[y * step3 + 3 * x + c];
    ASSERT_EQ(ippStsNoErr, ac4(four.data(), step4, four.data(), step4, {w, h}));
    std::vector<Ipp8u> q[3];
    for (int c = 0; c < 3; ++c) {
      q[c].assign(planeStep * h, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) q[c][y * planeStep + x] = rgb[y * step3 + 3 * x + c];
    }
    Ipp8u* qp[3] = {q[0].data(), q[1].data(), q[2].data()};
    const Ipp8u* qc[3] = {q[0].data(), q[1].data(), q[2].data()};
    // Holds three planes one after another when going forward, or one packed image when going
    // back.
    std::vector<Ipp8u> mixed(forward ? planeStep * h * 3 : step3 * h, 0);
    // Used only in the forward round. In the inverse round the offsets 1036 and 2072 still lie
    // within the 3106 bytes of mixed.
    Ipp8u* mp[3] = {mixed.data(), mixed.data() + planeStep * h, mixed.data() + 2 * planeStep * h};
    // This has to run before the planar call below: that one works in place on q, and the inverse
    // form here reads the same buffers through qc as its source.
    if (forward)
      ASSERT_EQ(ippStsNoErr, ippiRGBToYCbCr_8u_C3P3R(rgb.data(), step3, mp, planeStep, {w, h}));
    else
      ASSERT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_P3C3R(qc, planeStep, mixed.data(), step3, {w, h}));
    ASSERT_EQ(ippStsNoErr, (forward ? ippiRGBToYCbCr_8u_P3R : ippiYCbCrToRGB_8u_P3R)(qc, planeStep, qp, planeStep,
                                                                                     {w, h}));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          // One reference sample is compared with all four forms; the streamed direction and
          // column tell which round and pixel failed.
          const Ipp8u e = single[y * step3 + 3 * x + c];
          ASSERT_EQ(e, inPlace[y * step3 + 3 * x + c]) << forward << " " << x;
          ASSERT_EQ(e, four[y * step4 + 4 * x + c]) << forward << " " << x;
          ASSERT_EQ(e, q[c][y * planeStep + x]) << forward << " " << x;
          ASSERT_EQ(e, forward ? mp[c][y * planeStep + x] : mixed[y * step3 + 3 * x + c]) << forward << " " << x;
        }
        ASSERT_EQ(9, four[y * step4 + 4 * x + 3]);
      }
  }
}

TEST(YCbCrForms, FourBytePixelsMatchInterleavedAndKeepTheFourthByte) {
  const int w = 9, h = 3;
  std::mt19937 gen(21);
  std::vector<Ipp8u> c4(4 * w * h), c3(3 * w * h);
  for (Ipp8u& v : c4) v = static_cast<Ipp8u>(gen() & 255);
  // c3 gets the same colours without the fourth byte, so the packed form can serve as the
  // reference for the four-byte one.
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < 3; ++c) c3[3 * i + c] = c4[4 * i + c];
  // The source's fourth bytes are random, so a fixed 0x33 in the destination also tells "left
  // alone" apart from "copied from the source".
  std::vector<Ipp8u> out4(4 * w * h, 0x33);
  ASSERT_EQ(ippStsNoErr, ippiRGBToYCbCr_8u_AC4R(c4.data(), 4 * w, out4.data(), 4 * w, {w, h}));
  ASSERT_EQ(ippStsNoErr, ippiRGBToYCbCr_8u_C3R(c3.data(), 3 * w, c3.data(), 3 * w, {w, h}));
  for (int i = 0; i < w * h; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(c3[3 * i + c], out4[4 * i + c]);
    EXPECT_EQ(0x33, out4[4 * i + 3]) << "fourth byte of the destination stays";
  }
  // In place there is a single fourth byte per pixel, and it must keep its random value from c4.
  std::vector<Ipp8u> inplace = c4;
  ASSERT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_AC4R(inplace.data(), 4 * w, inplace.data(), 4 * w, {w, h}));
  // The packed input is built again from c4, because the forward call above overwrote c3 with its
  // result.
  std::vector<Ipp8u> back3(3 * w * h);
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < 3; ++c) back3[3 * i + c] = c4[4 * i + c];
  ASSERT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_C3R(back3.data(), 3 * w, back3.data(), 3 * w, {w, h}));
  for (int i = 0; i < w * h; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(back3[3 * i + c], inplace[4 * i + c]);
    EXPECT_EQ(c4[4 * i + 3], inplace[4 * i + 3]);
  }
}

// Rows are converted 32 pixels at a time with the rest pixel by pixel: every width
// around that step, images starting at an odd byte and rows with odd padding, separate
// or in place, must give each pixel what the integer model gives it and leave the
// padding and a fourth byte alone.
enum class Layout { Packed3, Packed4, Planar };

// One form of the conversion. An in-place row must have equal src and dst layouts, since a single
// image then plays both parts.
struct FormRow {
  const char* name;
  bool forward;
  Layout src, dst;
  bool inPlace;
};

// One interleaved image or three planes; rows `step` bytes apart starting `offset` bytes
// into their buffers, everything else filled with a guard byte.
struct Image8 {
  static constexpr Ipp8u kGuard = 0xA5;
  Layout layout;
  // offset and step are in bytes. An odd offset makes the rows start at odd positions in the
  // buffer.
  int width, height, offset, step;
  std::vector<Ipp8u> buffer[3];

  // Lays out the buffers for a w by h image. The initializer list sets layout before the body
  // runs, which pixelBytes() and planes() depend on.
  Image8(Layout l, int w, int h, int off) : layout(l), width(w), height(h), offset(off) {
    // Seven padding bytes follow each row: 5 pixels of three bytes give 15 + 7 = 22.
    step = w * pixelBytes() + 7;
    // The allocation holds off bytes in front, h full rows and 5 more behind, so a write slightly
    // outside the image lands on guard bytes. Packed layouts leave the other two buffers empty.
    for (int p = 0; p < planes(); ++p) buffer[p].assign(static_cast<size_t>(off) + step * h + 5, kGuard);
  }
  int pixelBytes() const { return layout == Layout::Packed3 ? 3 : (layout == Layout::Packed4 ? 4 : 1); }
  int planes() const { return layout == Layout::Planar ? 3 : 1; }
  // Start of row 0 in buffer p. p must be below planes(), because the buffers beyond that are
  // empty.
  Ipp8u* origin(int p) { return buffer[p].data() + offset; }
  // Reaches channel c of a pixel in any layout: planes select the buffer by c, packed pixels add c
  // to the byte position. For four-byte pixels, width 5, step 27 and offset 3, the sample at x =
  // 2, y = 1, c = 1 is byte 3 + 27 + 8 + 1 = 39.
  Ipp8u& at(int x, int y, int c) {
    return layout == Layout::Planar ? buffer[c][offset + y * step + x]
                                    : buffer[0][offset + y * step + x * pixelBytes() + c];
  }
  // Bytes of the buffers that are no sample (channel 3 of four-byte pixels included).
  bool isSample(int p, size_t i) const {
    // Must come before the subtraction below, which is unsigned and would wrap around for an index
    // in front of the image.
    if (i < static_cast<size_t>(offset)) return false;
    // Undoes the arithmetic of at(): with offset 3 and step 27, byte 39 gives rel 36, row 1 and
    // position 9 in the row.
    const size_t rel = i - offset, y = rel / step, inRow = rel % step;
    // Rejects the 5 bytes behind the last row and the padding at the end of each row.
    if (y >= static_cast<size_t>(height) || inRow >= static_cast<size_t>(width * pixelBytes())) return false;
    // Position 9 of a four-byte row is channel 1 and counts as a sample; position 11 is channel 3
    // and does not.
    return layout != Layout::Packed4 || inRow % 4 != 3;
  }
};

// Picks the library function from the two layouts and the direction. Both images must have the
// same size, as the region comes from src alone; inPlace is not consulted, because the caller
// passes the same image twice for that.
IppStatus convert(const FormRow& f, Image8& src, Image8& dst) {
  IppiSize roi{src.width, src.height};
  // Packed images have only buffer 0, so the other entries stay null rather than being computed
  // from an empty vector.
  Ipp8u* sp[3] = {src.origin(0), src.planes() == 3 ? src.origin(1) : nullptr, src.planes() == 3 ? src.origin(2) : nullptr};
  Ipp8u* dp[3] = {dst.origin(0), dst.planes() == 3 ? dst.origin(1) : nullptr, dst.planes() == 3 ? dst.origin(2) : nullptr};
  const Ipp8u* csp[3] = {sp[0], sp[1], sp[2]};
  if (f.src == Layout::Packed3 && f.dst == Layout::Packed3)
    return (f.forward ? ippiRGBToYCbCr_8u_C3R : ippiYCbCrToRGB_8u_C3R)(sp[0], src.step, dp[0], dst.step, roi);
  // The destination layout is not tested here: a four-byte source must be paired with a four-byte
  // destination.
  if (f.src == Layout::Packed4)
    return (f.forward ? ippiRGBToYCbCr_8u_AC4R : ippiYCbCrToRGB_8u_AC4R)(sp[0], src.step, dp[0], dst.step, roi);
  if (f.src == Layout::Planar && f.dst == Layout::Planar)
    return (f.forward ? ippiRGBToYCbCr_8u_P3R : ippiYCbCrToRGB_8u_P3R)(csp, src.step, dp, dst.step, roi);
  // Packed to packed was handled above, so a Packed3 source now means planes as destination. The
  // mixed forms exist in one direction each, so the rows in kForms must have forward set to match.
  if (f.src == Layout::Packed3) return ippiRGBToYCbCr_8u_C3P3R(sp[0], src.step, dp, dst.step, roi);
  return ippiYCbCrToRGB_8u_P3C3R(csp, src.step, dp[0], dst.step, roi);
}

class YCbCrRowShapes : public ::testing::TestWithParam<std::tuple<FormRow, int, const char*>> {};

TEST_P(YCbCrRowShapes, EveryWidthAndOffsetMatchesTheModelAndKeepsThePadding) {
  const FormRow& f = std::get<0>(GetParam());
  const int offset = std::get<1>(GetParam()), height = 3;
  // The parameter is a C string, so it is wrapped in std::string to compare the text and not the
  // pointer. The object lives to the end of the test and so spans all the conversions below.
  const zvtest::PortableKernelsScope kernels(std::string(std::get<2>(GetParam())) == "portable");
  // The seed depends on offset and direction, so the four combinations use different pixels: 0, 1,
  // 393 and 394.
  std::mt19937 gen(offset * 131 + f.forward);
  std::vector<int> widths;
  // Widths up to 70 cover rows with no full step of 32, with one and with two, each with every
  // possible remainder for the first two.
  for (int w = 1; w <= 70; ++w) widths.push_back(w);
  // These lie on and beside 96 = 3 * 32 and 256 = 8 * 32, plus a longer row with a remainder of
  // 12.
  for (int w : {95, 96, 97, 255, 256, 257, 300}) widths.push_back(w);
  for (const int w : widths) {
    Image8 src(f.src, w, height, offset);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) src.at(x, y, c) = static_cast<Ipp8u>(gen());
    // Taken after filling and before converting, since an in-place conversion destroys its input.
    // Copying the struct copies its vectors too.
    const Image8 original = src;
    // Starting one byte later than the source gives the two images different offsets, so a kernel
    // cannot pass by relying on both being aligned alike.
    Image8 separate(f.dst, w, height, offset + 1);
    // Binding the reference to src is what makes the conversion run in place; separate is then
    // left unused.
    Image8& dst = f.inPlace ? src : separate;
    ASSERT_EQ(ippStsNoErr, convert(f, src, dst)) << w;
    // at() is not const, so the input is read through a non-const copy of original.
    Image8 in = original;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < w; ++x) {
        // a, b and c are R, G, B when going forward and Y, Cb, Cr when going back, in the order
        // the model functions take them.
        const int a = in.at(x, y, 0), b = in.at(x, y, 1), c = in.at(x, y, 2);
        const zvtest::Pixel8 want = f.forward ? zvtest::studioYCbCr(a, b, c) : zvtest::studioRgb(a, b, c);
        for (int ch = 0; ch < 3; ++ch)
          ASSERT_EQ(want[ch], dst.at(x, y, ch)) << "width " << w << " pixel " << x << "," << y << " sample " << ch;
      }
    // Walks over whole buffers, including the bytes before the first row and after the last. The
    // fourth bytes are checked as well, because the filling loop sets only channels 0 to 2.
    for (int p = 0; p < dst.planes(); ++p)
      for (size_t i = 0; i < dst.buffer[p].size(); ++i) {
        if (dst.isSample(p, i)) continue;
        ASSERT_EQ(f.inPlace ? original.buffer[p][i] : Image8::kGuard, dst.buffer[p][i])
            << "width " << w << " byte " << i << " of plane " << p;
      }
  }
}

// Each row must fit the branches in convert(): the in-place rows keep one layout, packed to planes
// is forward and planes to packed is inverse.
const FormRow kForms[] = {
    {"packed_forward", true, Layout::Packed3, Layout::Packed3, false},
    {"packed_inverse", false, Layout::Packed3, Layout::Packed3, false},
    {"packed_forward_in_place", true, Layout::Packed3, Layout::Packed3, true},
    {"packed_inverse_in_place", false, Layout::Packed3, Layout::Packed3, true},
    {"packed_to_planes", true, Layout::Packed3, Layout::Planar, false},
    {"planes_to_packed", false, Layout::Planar, Layout::Packed3, false},
    {"planar_forward", true, Layout::Planar, Layout::Planar, false},
    {"planar_inverse_in_place", false, Layout::Planar, Layout::Planar, true},
    {"four_byte_forward", true, Layout::Packed4, Layout::Packed4, false},
    {"four_byte_inverse_in_place", false, Layout::Packed4, Layout::Packed4, true},
};

// Ten forms by two starting offsets by two kernel choices make 40 tests.
INSTANTIATE_TEST_SUITE_P(Forms, YCbCrRowShapes, ::testing::Combine(::testing::ValuesIn(kForms), ::testing::Values(0, 3),
                                            ::testing::Values("fastest", "portable")),
                         zvtest::ParamName());

struct GreyCase {
  int r, g, b, grey;
};
class ColourToGrey : public ::testing::TestWithParam<GreyCase> {};

TEST_P(ColourToGrey, TwelveBitWeightsRoundedToNearest) {
  const GreyCase c = GetParam();
  // In twelfth-bit units these are 0.257 * 4096 = 1052.7, so 1053, then 2064 and 401.
  const Ipp32f weights[3] = {0.257f, 0.504f, 0.098f};
  // Two four-byte pixels: the colour under test with 99 as its fourth byte, then black with 255,
  // whose grey would rise above 0 if that byte were weighted.
  const Ipp8u px[8] = {Ipp8u(c.r), Ipp8u(c.g), Ipp8u(c.b), 99, 0, 0, 0, 255};
  // Starting from 7 shows that the expected zeros were really written.
  Ipp8u grey[2] = {7, 7};
  ASSERT_EQ(ippStsNoErr, ippiColorToGray_8u_AC4C1R(px, 8, grey, 2, {2, 1}, weights));
  EXPECT_EQ(c.grey, grey[0]);
  EXPECT_EQ(0, grey[1]) << "the fourth byte does not count";
}

// weights 1053, 2064, 401 (/ 4096): white 219.5 -> 219 (below the half after truncating
// the weights), grey 100 -> 85.9 -> 86
INSTANTIATE_TEST_SUITE_P(Values, ColourToGrey,
                         ::testing::Values(GreyCase{255, 255, 255, 219}, GreyCase{0, 0, 0, 0},
                                           GreyCase{100, 100, 100, 86}, GreyCase{255, 0, 0, 66},
                                           GreyCase{0, 255, 0, 128}, GreyCase{0, 0, 255, 25}), zvtest::ParamName());

// Grey from four-byte pixels on the kernels for this processor and on the portable ones:
// every width to 70 and a few past the vector blocks, the rows packed tight so that the
// last pixel's fourth byte lies past the row (it is not there to be read), against the
// weights rounded to 12 fraction bits; weights past 16 bits and negative ones included.
struct GreyWeightsRow {
  std::string name;
  Ipp32f weights[3];
};
// GoogleTest finds this overload through the argument's namespace and prints the row by name
// instead of dumping its bytes.
inline void PrintTo(const GreyWeightsRow& r, std::ostream* os) { *os << r.name; }

class ColourToGreyRows : public ::testing::TestWithParam<std::tuple<GreyWeightsRow, const char*>> {};

TEST_P(ColourToGreyRows, EveryWidthMatchesTheRoundedWeights) {
  const GreyWeightsRow& row = std::get<0>(GetParam());
  const zvtest::PortableKernelsScope kernels(std::string(std::get<1>(GetParam())) == "portable");
  int w[3];
  // The same rounding the expected values rely on: -1.5 becomes -6144 and 7.99 becomes 32727,
  // while 9.0 becomes 36864, beyond the 32767 a signed 16-bit number can hold.
  for (int c = 0; c < 3; ++c) w[c] = int(std::lround(double(row.weights[c]) * 4096.0));
  std::mt19937 gen(77);
  std::vector<int> widths;
  for (int n = 1; n <= 70; ++n) widths.push_back(n);
  for (int n : {95, 96, 97, 656}) widths.push_back(n);
  constexpr int kHeight = 3;
  for (const int width : widths) {
    // Row y starts at byte 4 * width * y; the last row ends at its last pixel's third byte.
    const int step = 4 * width;
    // One byte short of three full rows: at width 1 that is 11 bytes, not 12.
    std::vector<Ipp8u> px(std::size_t(step) * kHeight - 1);
    for (auto& v : px) v = Ipp8u(gen());
    // The 5 extra bytes per destination row keep the fill value 0xA5 and reveal writes past the
    // width.
    const int dstStep = width + 5;
    std::vector<Ipp8u> grey(std::size_t(dstStep) * kHeight, 0xA5);
    ASSERT_EQ(ippStsNoErr, ippiColorToGray_8u_AC4C1R(px.data(), step, grey.data(), dstStep, {width, kHeight},
                                                     row.weights));
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < dstStep; ++x) {
        const Ipp8u* p = px.data() + std::size_t(step) * y + 4 * x;
        // 2048 is half of 4096, so the shift rounds to nearest. The clamp matters for the unusual
        // weights: a negative sum gives 0, and white with -1.5, 2.25 and 7.99 sums to 35799 * 255,
        // which is 2228 after the shift and becomes 255.
        const int want = x < width ? std::clamp((w[0] * p[0] + w[1] * p[1] + w[2] * p[2] + 2048) >> 12, 0, 255) : 0xA5;
        ASSERT_EQ(want, grey[std::size_t(dstStep) * y + x]) << "width " << width << " pixel " << x << "," << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Weights, ColourToGreyRows,
                         ::testing::Combine(::testing::Values(GreyWeightsRow{"studio", {0.257f, 0.504f, 0.098f}},
                                                              GreyWeightsRow{"full_range", {0.299f, 0.587f, 0.114f}},
                                                              GreyWeightsRow{"negative_and_over_one", {-1.5f, 2.25f, 7.99f}},
                                                              GreyWeightsRow{"past_16_bits", {9.0f, -0.5f, 0.25f}}),
                                            ::testing::Values("fastest", "portable")),
                         zvtest::ParamName());

// Every 8-bit triple (2^24 of them, in slabs of one first sample) through one form of a
// conversion, against the integer model. A form takes n packed triples and gives n.

constexpr int kSlab = 256 * 256;

// Splits the triples into planes, converts them and packs the result again. n has to be a multiple
// of 256, and out must already hold 3 * n bytes. The function returns void because ASSERT_EQ may
// only be used in such functions.
void planarForm(const std::vector<Ipp8u>& in, std::vector<Ipp8u>& out, int n, bool forward) {
  std::vector<Ipp8u> a(n), b(n), c(n), x(n), y(n), z(n);
  for (int i = 0; i < n; ++i) a[i] = in[3 * i], b[i] = in[3 * i + 1], c[i] = in[3 * i + 2];
  const Ipp8u* src[3] = {a.data(), b.data(), c.data()};
  Ipp8u* dst[3] = {x.data(), y.data(), z.data()};
  // A slab of 65536 pixels becomes an image of 256 by 256, so the plane step is 256.
  const IppiSize roi{256, n / 256};
  ASSERT_EQ(ippStsNoErr, forward ? ippiRGBToYCbCr_8u_P3R(src, 256, dst, 256, roi)
                                 : ippiYCbCrToRGB_8u_P3R(src, 256, dst, 256, roi));
  for (int i = 0; i < n; ++i) out[3 * i] = x[i], out[3 * i + 1] = y[i], out[3 * i + 2] = z[i];
}

// No repacking is needed, as the triples already are packed pixels; 256 of them take the 768 bytes
// given as step.
void packedForm(const std::vector<Ipp8u>& in, std::vector<Ipp8u>& out, int n, bool forward) {
  const IppiSize roi{256, n / 256};
  ASSERT_EQ(ippStsNoErr, forward ? ippiRGBToYCbCr_8u_C3R(in.data(), 768, out.data(), 768, roi)
                                 : ippiYCbCrToRGB_8u_C3R(in.data(), 768, out.data(), 768, roi));
}

// Widens the triples to four bytes, converts them in place and takes the first three bytes back.
// Rows of 256 pixels are 1024 bytes.
void fourByteForm(const std::vector<Ipp8u>& in, std::vector<Ipp8u>& out, int n, bool forward) {
  std::vector<Ipp8u> px(4 * static_cast<size_t>(n), 77);
  for (int i = 0; i < n; ++i) std::copy_n(&in[3 * i], 3, &px[4 * i]);
  const IppiSize roi{256, n / 256};
  ASSERT_EQ(ippStsNoErr, forward ? ippiRGBToYCbCr_8u_AC4R(px.data(), 1024, px.data(), 1024, roi)
                                 : ippiYCbCrToRGB_8u_AC4R(px.data(), 1024, px.data(), 1024, roi));
  for (int i = 0; i < n; ++i) {
    std::copy_n(&px[4 * i], 3, &out[3 * i]);
    // The filler 77 must come through the in-place conversion unchanged.
    ASSERT_EQ(77, px[4 * i + 3]);
  }
}

// Pairs a direction with one of the three helpers above; the pointer's signature is what lets the
// test treat them alike.
struct ExhaustiveRow {
  const char* name;
  bool forward;
  void (*form)(const std::vector<Ipp8u>&, std::vector<Ipp8u>&, int, bool);
};

class YCbCrEveryInput : public ::testing::TestWithParam<ExhaustiveRow> {};

TEST_P(YCbCrEveryInput, EqualsTheIntegerModelBitForBit) {
  const ExhaustiveRow& row = GetParam();
  // One slab of packed triples, 196608 bytes per buffer, is reused for all 256 first samples,
  // which avoids holding all 2^24 triples at once.
  std::vector<Ipp8u> in(3 * kSlab), out(3 * kSlab);
  long long mismatches = 0;
  for (int first = 0; first < 256; ++first) {
    for (int i = 0; i < kSlab; ++i) {
      in[3 * i] = Ipp8u(first);
      // i counts through the other two samples: i = 515 gives 2 and 3, and the 65536 values give
      // each pair once.
      in[3 * i + 1] = Ipp8u(i >> 8);
      in[3 * i + 2] = Ipp8u(i & 255);
    }
    row.form(in, out, kSlab, row.forward);
    for (int i = 0; i < kSlab; ++i) {
      const zvtest::Pixel8 want = row.forward ? zvtest::studioYCbCr(in[3 * i], in[3 * i + 1], in[3 * i + 2])
                                              : zvtest::studioRgb(in[3 * i], in[3 * i + 1], in[3 * i + 2]);
      for (int c = 0; c < 3; ++c) {
        // The count goes up only when a sample differs, because && stops at the first false
        // condition. The first five are reported in full, and the rest are only counted.
        if (out[3 * i + c] != want[c] && ++mismatches <= 5)
          ADD_FAILURE() << "input " << int(in[3 * i]) << "," << int(in[3 * i + 1]) << "," << int(in[3 * i + 2])
                        << " sample " << c << ": " << int(out[3 * i + c]) << " instead of " << int(want[c]);
      }
    }
  }
  // Fails the test even when the details of later mismatches were held back, and prints their
  // total.
  EXPECT_EQ(0, mismatches);
}

INSTANTIATE_TEST_SUITE_P(Forms, YCbCrEveryInput,
                         ::testing::Values(ExhaustiveRow{"planar_forward", true, planarForm},
                                           ExhaustiveRow{"planar_inverse", false, planarForm},
                                           ExhaustiveRow{"packed_forward", true, packedForm},
                                           ExhaustiveRow{"packed_inverse", false, packedForm},
                                           ExhaustiveRow{"four_byte_forward", true, fourByteForm},
                                           ExhaustiveRow{"four_byte_inverse", false, fourByteForm}),
                         zvtest::ParamName());

TEST(ColourToGreyEveryInput, StudioLumaWeightsEqualTheIntegerModel) {
  const Ipp32f weights[3] = {0.257f, 0.504f, 0.098f};
  std::vector<Ipp8u> px(4 * kSlab), grey(kSlab);
  long long mismatches = 0;
  for (int r = 0; r < 256; ++r) {
    // Same numbering as in the exhaustive conversion test: the high byte of i is green, the low
    // byte blue.
    for (int i = 0; i < kSlab; ++i) {
      px[4 * i] = Ipp8u(r);
      px[4 * i + 1] = Ipp8u(i >> 8);
      px[4 * i + 2] = Ipp8u(i & 255);
      // The largest fourth byte would raise the grey visibly if it were counted.
      px[4 * i + 3] = 255;
    }
    ASSERT_EQ(ippStsNoErr, ippiColorToGray_8u_AC4C1R(px.data(), 1024, grey.data(), 256, {256, 256}, weights));
    for (int i = 0; i < kSlab; ++i) {
      // The model adds 16 after rounding; take it off again (no sum reaches 240).
      const int want = zvtest::studioLuma(r, i >> 8, i & 255) - 16;
      // Counts all differences but describes only the first five.
      if (grey[i] != want && ++mismatches <= 5)
        ADD_FAILURE() << r << "," << (i >> 8) << "," << (i & 255) << ": " << int(grey[i]) << " not " << want;
    }
  }
  EXPECT_EQ(0, mismatches);
}

TEST(YCbCrArgs, BadArgumentsAreRefused) {
  Ipp8u a[3] = {}, b[3] = {}, c[3] = {}, px[9] = {};
  // The third plane is null here and the second in cplanes, so a check of the first pointer alone
  // would not be enough.
  Ipp8u* planes[3] = {a, b, nullptr};
  const Ipp8u* cplanes[3] = {a, nullptr, c};
  // Steps and size are valid for three pixels, 9 bytes packed and 3 per plane, so the null plane
  // is the only reason for refusal.
  EXPECT_EQ(ippStsNullPtrErr, ippiRGBToYCbCr_8u_C3P3R(px, 9, planes, 3, {3, 1}));
  EXPECT_EQ(ippStsNullPtrErr, ippiYCbCrToRGB_8u_P3C3R(cplanes, 3, px, 9, {3, 1}));
  Ipp8u* ok[3] = {a, b, c};
  // With valid pointers and steps, the zero width alone must give the size error.
  EXPECT_EQ(ippStsSizeErr, ippiRGBToYCbCr_8u_C3P3R(px, 9, ok, 3, {0, 1}));
  // Three packed pixels need 9 bytes, so a source step of 6 is too short for the row.
  EXPECT_EQ(ippStsStepErr, ippiRGBToYCbCr_8u_C3P3R(px, 6, ok, 3, {3, 1}));
}

}  // namespace
