// Colour transforms of the image records: bit-exact against the whole-plane sequence of
// single-precision steps they promise (written here plane by plane), clipping and
// rounding of the 16-bit forms, rectangle checks, untouched sample 0 of four-sample
// pixels, and the round-trip quality on a photograph.
#include "imgbuf/img_buf_colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "tests/support/host_photo.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"

namespace {

using U16 = unsigned short;
using Plane = std::vector<float>;

// ---- the whole-plane formulation, one operation per line --------------------------
Plane mulC(const Plane& a, float c) {
  // Every step stores its result in a float vector before the next one reads it, so rounding
  // happens after each single operation. The references below depend on that: merging two steps
  // into one expression could change the last bit.
  Plane r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) r[i] = a[i] * c;
  return r;
}
// Walks the length of a, so b must be at least as long.
Plane add(const Plane& a, const Plane& b) {
  Plane r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) r[i] = a[i] + b[i];
  return r;
}
Plane addC(const Plane& a, float c) {
  Plane r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) r[i] = a[i] + c;
  return r;
}

struct Planes3 {
  Plane p[3];
};

// Red is V * 1.14 + Y and blue is U * 2.032 + Y, with the product formed first. Out-of-range
// results are kept, as clipping is left to the callers that compare integer forms.
Planes3 refYuvToRgb(const Planes3& yuv) {
  const Plane &Y = yuv.p[0], &U = yuv.p[1], &V = yuv.p[2];
  Planes3 out;
  Plane t = mulC(V, 1.14f);
  t = add(t, Y);
  out.p[0] = t;
  t = mulC(U, 2.032f);
  t = add(t, Y);
  out.p[2] = t;
  // Green shares one factor between U and V: ((V * 1.4746 + U) * -0.394) + Y, which makes the
  // weight of V about -0.581. Multiplying V by -0.581 directly could round differently and break
  // the bit comparison.
  t = mulC(V, 1.4746192693710327f);
  t = add(t, U);
  t = mulC(t, -0.394f);
  t = add(t, Y);
  out.p[1] = t;
  return out;
}

// Each input plane is scaled in a chain, with the product for one output reused for the next.
// Green goes 0.587, then -0.289 after the second factor, then -0.515 after the third. Blue goes
// 0.114, 0.436, -0.100 in the same way. Only red is multiplied by its three weights directly.
Planes3 refRgbToYuv(const Planes3& rgb) {
  Planes3 o;
  Plane t = rgb.p[0];
  o.p[0] = mulC(t, 0.299f);
  o.p[1] = mulC(t, -0.147f);
  o.p[2] = mulC(t, 0.615f);
  t = rgb.p[1];
  t = mulC(t, 0.587f);
  o.p[0] = add(o.p[0], t);
  t = mulC(t, -0.49233388900756836f);
  o.p[1] = add(o.p[1], t);
  t = mulC(t, 1.782006859779358f);
  o.p[2] = add(o.p[2], t);
  t = rgb.p[2];
  t = mulC(t, 0.114f);
  o.p[0] = add(o.p[0], t);
  t = mulC(t, 3.824561357498169f);
  o.p[1] = add(o.p[1], t);
  t = mulC(t, -0.22935780882835388f);
  o.p[2] = add(o.p[2], t);
  return o;
}

Planes3 refRgbToYCbCr(const Planes3& in, float lo, float hi) {
  const float range = hi - lo;
  // Only the difference hi - lo enters, not lo itself. For 0 to 32768 the offsets come to about
  // 2056.03 and 16448.25; for 100 to 355 the range is 255 and they are about 16 and 128.
  const float o16 = 0.0627451017f * range, o128 = 0.501960814f * range;
  const Plane &R = in.p[0], &G = in.p[1], &B = in.p[2];
  Planes3 w;
  Plane w0 = mulC(R, 0.257f), w1 = mulC(G, 0.504f);
  w0 = add(w0, w1);
  w1 = mulC(B, 0.098f);
  // The offset is added last, after all three weighted inputs. Float addition is not associative,
  // so the order is part of the expected result.
  w0 = addC(add(w0, w1), o16);
  w1 = mulC(R, -0.148f);
  Plane w2 = mulC(G, -0.291f);
  w1 = add(w1, w2);
  w2 = mulC(B, 0.439f);
  w1 = addC(add(w1, w2), o128);
  w2 = mulC(R, 0.439f);
  Plane w3 = mulC(G, -0.368f);
  w2 = add(w2, w3);
  w3 = mulC(B, -0.071f);
  w2 = addC(add(w2, w3), o128);
  w.p[0] = w0;
  w.p[1] = w1;
  w.p[2] = w2;
  return w;
}

Planes3 refYCbCrToRgb(const Planes3& in, float lo, float hi) {
  const float range = hi - lo;
  const float o16 = 0.0627451017f * range, o128 = 0.501960814f * range;
  // The offsets are removed before any scaling, the reverse of the order in refRgbToYCbCr.
  const Plane Y = addC(in.p[0], -o16), Cb = addC(in.p[1], -o128), Cr = addC(in.p[2], -o128);
  Planes3 w;
  w.p[0] = add(mulC(Y, 1.164f), mulC(Cr, 1.596f));
  Plane w1 = mulC(Y, 1.164f);
  w1 = add(w1, mulC(Cr, -0.813f));
  // Cr joins the scaled Y before Cb does; swapping the two additions could alter the last bit.
  w.p[1] = add(w1, mulC(Cb, -0.391f));
  w.p[2] = add(mulC(Y, 1.164f), mulC(Cb, 2.017f));
  return w;
}

// ---- test images -------------------------------------------------------------------
constexpr int kW = 37;
constexpr int kH = 11;
// The rectangle spans columns 3 to 31 and rows 2 to 9, so pixels remain outside it on all four
// sides: 3 left, 5 right, 2 above and 1 below. Its width of 29 is not a multiple of four.
const ImgRect kRect(3, 2, 29, 8);

bool inRect(int x, int y) {
  return x >= kRect.x && x < kRect.x + kRect.width && y >= kRect.y && y < kRect.y + kRect.height;
}

// Integer types are rounded, not truncated, and nothing is saturated here, so lo and hi must lie
// within the range of T.
template <class T>
T randomSample(std::mt19937& rng, float lo, float hi) {
  std::uniform_real_distribution<float> d(lo, hi);
  const float v = d(rng);
  if constexpr (std::is_floating_point_v<T>) return v;
  else return static_cast<T>(std::lround(v));
}

// Sizes the planes to kW x kH, then draws plane after plane from one generator. The fixed seed
// gives each test repeatable input.
template <class T>
void fillRandom(ImgBufP3<T>& p, float lo, float hi, unsigned seed) {
  std::mt19937 rng(seed);
  p.resize(kW, kH);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) p.at(i, x, y) = randomSample<T>(rng, lo, hi);
}

// Collects only the samples inside kRect, row by row, so the reference planes are smaller than the
// image and must be addressed through rectIndex. Integer samples become floats here, before any
// arithmetic.
template <class T>
Planes3 rectPlanes(const ImgBufP3<T>& p) {
  Planes3 out;
  for (int i = 0; i < 3; ++i)
    for (int y = kRect.y; y < kRect.y + kRect.height; ++y)
      for (int x = kRect.x; x < kRect.x + kRect.width; ++x) out.p[i].push_back(static_cast<float>(p.at(i, x, y)));
  return out;
}

// Maps image coordinates to the packed planes: (3, 2) gives 0, (4, 3) gives 29 + 1 = 30 and the
// last pixel (31, 9) gives 231. The pixel must lie inside kRect.
std::size_t rectIndex(int x, int y) {
  return static_cast<std::size_t>(y - kRect.y) * kRect.width + (x - kRect.x);
}

// Comparing the bit patterns is stricter than comparing floats: +0 and -0 are equal as floats but
// differ here.
void expectSameBits(float got, float want, const char* what, int x, int y, int k) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
      << what << " at (" << x << ", " << y << ") channel " << k << ": " << got << " vs " << want;
}

// Round half to even, then saturate: the promised float-to-integer conversion.
template <class T>
T roundSaturate(float v) {
  // nearbyint follows the current rounding mode, which is to nearest even by default: 2.5 becomes
  // 2 and 3.5 becomes 4. The limits are applied before the cast, because converting an
  // out-of-range floating value to an integer is undefined. Any T other than short gets the limits
  // 0 and 65535.
  const double r = std::nearbyint(static_cast<double>(v));
  const double lo = std::is_same_v<T, short> ? -32768.0 : 0.0;
  const double hi = std::is_same_v<T, short> ? 32767.0 : 65535.0;
  return static_cast<T>(r < lo ? lo : (r > hi ? hi : r));
}

class ColourTransforms : public zvtest::VideoRevisionTest {};

// ---- bit-exact against the whole-plane formulation ---------------------------------

TEST_F(ColourTransforms, FloatYuvToRgbMatchesThePlaneSequenceAndLeavesTheRestOfDst) {
  ImgBufP3<float> yuv;
  fillRandom(yuv, -300.0f, 300.0f, 1);
  ImgBuf<float, 3> rgb;
  rgb.resize(kW, kH);
  // A marker value over the full image shows whether pixels outside the rectangle were written.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < 3 * kW; ++x) rgb.row(y)[x] = -1234.5f;
  ASSERT_EQ(yuv.yuvToRgb(rgb, kRect), 1);
  const Planes3 want = refYuvToRgb(rectPlanes(yuv));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < 3; ++k) {
        if (inRect(x, y)) expectSameBits(rgb.at(x, y, k), want.p[k][rectIndex(x, y)], "rgb", x, y, k);
        else EXPECT_EQ(rgb.at(x, y, k), -1234.5f);
      }
}

TEST_F(ColourTransforms, FloatRgbToYuvMatchesThePlaneSequence) {
  ImgBufP3<float> planes;
  fillRandom(planes, 0.0f, 65535.0f, 2);
  ImgBuf<float, 3> rgb;
  // The planes stay as they were and serve as the input of the reference, while the interleaved
  // copy feeds the conversion.
  planes.interleaveTo(rgb);
  ImgBufP3<float> yuv;
  yuv.resize(kW, kH);
  ASSERT_EQ(rgbToYuvPlanes(rgb, yuv, kRect), 1);
  const Planes3 want = refRgbToYuv(rectPlanes(planes));
  for (int y = kRect.y; y < kRect.y + kRect.height; ++y)
    for (int x = kRect.x; x < kRect.x + kRect.width; ++x)
      for (int k = 0; k < 3; ++k) expectSameBits(yuv.at(k, x, y), want.p[k][rectIndex(x, y)], "yuv", x, y, k);
}

struct StudioCase {
  const char* name;
  float lo;
  float hi;
};

class YCbCrExactTest : public zvtest::VideoRevisionTestWithParam<StudioCase> {};

TEST_P(YCbCrExactTest, BothDirectionsMatchThePlaneSequence) {
  const StudioCase& c = GetParam();
  ImgBufP3<float> planes;
  fillRandom(planes, -100.0f, 40000.0f, 3);
  // Both references are computed before the first call, since the conversions overwrite the planes
  // in place.
  const Planes3 in = rectPlanes(planes);
  const Planes3 ycc = refRgbToYCbCr(in, c.lo, c.hi);
  const Planes3 back = refYCbCrToRgb(ycc, c.lo, c.hi);
  ASSERT_EQ(planes.rgbToYCbCr(c.lo, c.hi), 1);
  for (int y = kRect.y; y < kRect.y + kRect.height; ++y)
    for (int x = kRect.x; x < kRect.x + kRect.width; ++x)
      for (int k = 0; k < 3; ++k) expectSameBits(planes.at(k, x, y), ycc.p[k][rectIndex(x, y)], "ycc", x, y, k);
  // The return direction starts from the converted planes, while its reference started from ycc.
  // The two agree because the loop above has just compared them bit for bit. The calls convert the
  // whole image, but only kRect is compared.
  ASSERT_EQ(planes.yCbCrToRgb(c.lo, c.hi), 1);
  for (int y = kRect.y; y < kRect.y + kRect.height; ++y)
    for (int x = kRect.x; x < kRect.x + kRect.width; ++x)
      for (int k = 0; k < 3; ++k) {
        expectSameBits(planes.at(k, x, y), back.p[k][rectIndex(x, y)], "rgb", x, y, k);
        // The two matrices are rounded to three decimals: only an approximate inverse.
        EXPECT_NEAR(planes.at(k, x, y), in.p[k][rectIndex(x, y)], 0.01f * 40000.0f);
      }
}

// The ranges are 32768, 1 and 255 wide. The last starts at 100, so it would reveal a conversion
// that used hi instead of hi - lo.
INSTANTIATE_TEST_SUITE_P(Ranges, YCbCrExactTest,
                         ::testing::Values(StudioCase{"full16", 0.0f, 32768.0f}, StudioCase{"unit", 0.0f, 1.0f},
                                           StudioCase{"offsetRange", 100.0f, 355.0f}),
                         zvtest::ParamName());

// ---- 16-bit forms --------------------------------------------------------------------

template <class D>
void checkYuvToRgb16() {
  ImgBufP3<short> yuv;
  fillRandom(yuv, -20000.0f, 30000.0f, 4);
  ImgBuf<D, 3> dst;
  dst.resize(kW, kH);
  // 4321 marks the destination so that writes outside the rectangle show up.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < 3 * kW; ++x) dst.row(y)[x] = 4321;
  ASSERT_EQ(yuv.yuvToRgb(dst, kRect), 1);
  const Planes3 f = refYuvToRgb(rectPlanes(yuv));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < 3; ++k) {
        if (!inRect(x, y)) {
          EXPECT_EQ(dst.at(x, y, k), 4321) << "outside the rectangle";
          continue;
        }
        float v = f.p[k][rectIndex(x, y)];
        // The upper clip is 32767 for both destination types, so the unsigned form does not use
        // the upper half of its range. The lower limit comes from roundSaturate: -32768 for short
        // and 0 for unsigned short.
        if (v > 32767.0f) v = 32767.0f;
        EXPECT_EQ(dst.at(x, y, k), roundSaturate<D>(v)) << x << "," << y << " channel " << k;
      }
}

TEST_F(ColourTransforms, SixteenBitYuvToRgbClipsRoundsAndWritesOnlyTheRectangle) {
  checkYuvToRgb16<short>();
  checkYuvToRgb16<U16>();
}

struct ClipCase {
  const char* name;
  short y;
  short v;
  short wantSigned;
  U16 wantUnsigned;
};

class YuvToRgb16ClipTest : public zvtest::VideoRevisionTestWithParam<ClipCase> {};

TEST_P(YuvToRgb16ClipTest, RedChannel) {
  const ClipCase& c = GetParam();
  ImgBufP3<short> yuv;
  yuv.resize(2, 1);
  // U is zero, so red reduces to Y + 1.14 * V.
  yuv.fill({c.y, short(0), c.v});
  ImgBuf<short, 3> s;
  ImgBuf<U16, 3> u;
  // Neither destination has been given a size: the 16-bit form is expected to provide the storage
  // itself when the rectangle is accepted.
  ASSERT_EQ(yuv.yuvToRgb(s, ImgRect(0, 0, 2, 1)), 1);
  ASSERT_EQ(yuv.yuvToRgb(u, ImgRect(0, 0, 2, 1)), 1);
  EXPECT_EQ(s.at(1, 0, 0), c.wantSigned);
  EXPECT_EQ(u.at(1, 0, 0), c.wantUnsigned);
}

// In the first case 8772 * 1.14 = 10000.08 is added to 30000, and both types stop at 32767. At
// -1000 the types part: the signed result keeps the value and the unsigned one becomes 0.
INSTANTIATE_TEST_SUITE_P(Values, YuvToRgb16ClipTest,
                         ::testing::Values(ClipCase{"above32767", 30000, 8772, 32767, 32767},  // R = 40000.08
                                           ClipCase{"negative", -1000, 0, -1000, 0},
                                           ClipCase{"greyHundred", 100, 0, 100, 100}),
                         zvtest::ParamName());

TEST_F(ColourTransforms, SixteenBitRgbToYuvPlanesRoundsTheRectangle) {
  ImgBufP3<U16> planes;
  fillRandom(planes, 0.0f, 65535.0f, 5);
  ImgBuf<U16, 3> rgb;
  planes.interleaveTo(rgb);
  ImgBufP3<short> yuv;
  yuv.resize(kW, kH);
  // -7 marks the samples outside the rectangle, which must survive.
  yuv.fill(short(-7));
  ASSERT_EQ(rgbToYuvPlanes(rgb, yuv, kRect), 1);
  const Planes3 f = refRgbToYuv(rectPlanes(planes));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(yuv.at(k, x, y), inRect(x, y) ? roundSaturate<short>(f.p[k][rectIndex(x, y)]) : -7);
}

TEST_F(ColourTransforms, InPlaceYuvRowsBecomeRgbWithoutClipAt32767) {
  ImgBufP3<short> yuv;
  fillRandom(yuv, -30000.0f, 30000.0f, 6);
  ImgBuf<short, 3> rows;
  yuv.interleaveTo(rows);
  // The interleaved rows are overwritten, while yuv keeps the source for the reference.
  ASSERT_EQ(yuvToRgb16InPlace(rows.data, rows.step, kW, kH), 1);
  Planes3 all;
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) all.p[i].push_back(yuv.at(i, x, y));
  // The reference covers the whole image here, so it is indexed by y * kW + x and not by
  // rectIndex.
  const Planes3 f = refYuvToRgb(all);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(rows.at(x, y, k), roundSaturate<short>(f.p[k][static_cast<std::size_t>(y) * kW + x]));
}

// Four-sample pixels: samples 1..3 through the float planes, sample 0 bit-identical.
TEST_F(ColourTransforms, FourSamplePixelsConvertSamplesOneToThreeOnly) {
  // A pixel is four 16-bit samples, 8 bytes, so a row holds 168 bytes of pixels and 6 of padding.
  // The step is counted in bytes and is even, which keeps every row aligned for 16-bit access.
  const int w = 21, h = 5, step = 4 * 2 * w + 6;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(step) * h);
  std::mt19937 rng(7);
  // Padding bytes get random values too, so a stray write there is likely to change them.
  for (auto& b : bytes) b = static_cast<unsigned char>(rng());
  // The row offset is added in bytes before the cast, the pixel offset in 16-bit samples after it.
  auto px = [&](int x, int y) { return reinterpret_cast<U16*>(bytes.data() + std::size_t(y) * step) + 4 * x; };
  const std::vector<unsigned char> before = bytes;
  auto pxBefore = [&](int x, int y) {
    return reinterpret_cast<const U16*>(before.data() + std::size_t(y) * step) + 4 * x;
  };
  ASSERT_EQ(argb16RgbToYCbCrInPlace(px(0, 0), step, ImgSize(w, h)), 1);
  Planes3 in;
  // Input comes from the copy, because the conversion has already replaced samples 1 to 3 in
  // bytes.
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) in.p[k].push_back(pxBefore(x, y)[1 + k]);
  const Planes3 f = refRgbToYCbCr(in, 0.0f, 32768.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(px(x, y)[0], pxBefore(x, y)[0]);
      for (int k = 0; k < 3; ++k) {
        float v = f.p[k][std::size_t(y) * w + x];
        // The upper clip of the four-sample forms is 32768, one more than the 32767 of the
        // three-sample conversion to RGB.
        if (v > 32768.0f) v = 32768.0f;
        EXPECT_EQ(px(x, y)[1 + k], roundSaturate<U16>(v)) << x << "," << y << " sample " << 1 + k;
      }
    }
  // The row padding between pixels rows is never written.
  for (int y = 0; y < h; ++y)
    for (int b = 8 * w; b < step; ++b) EXPECT_EQ(bytes[std::size_t(y) * step + b], before[std::size_t(y) * step + b]);
  // For the way back only sample 0 is checked here; FourSampleWidthTest compares the colour
  // samples of this direction.
  ASSERT_EQ(argb16YCbCrToRgbInPlace(px(0, 0), step, ImgSize(w, h)), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(px(x, y)[0], pxBefore(x, y)[0]);
  const std::vector<unsigned char> converted = bytes;
  // The type 2 forms report success yet must leave every byte as it was, padding included.
  EXPECT_EQ(argbType2RgbToYCbCrInPlace(px(0, 0), step, ImgSize(w, h)), 1);
  EXPECT_EQ(argbType2YCbCrToRgbInPlace(px(0, 0), step, ImgSize(w, h)), 1);
  EXPECT_EQ(bytes, converted);
}

// Both directions bit for bit at widths around the four-pixel groups and the 512-pixel
// chunks (whole groups, a tail alone, groups and a tail, a chunk and a tail), on every
// 16-bit word so that results fall below 0 and above 32768.
struct FourSampleCase {
  const char* name;
  int width;
  bool toYCbCr;
};

class FourSampleWidthTest : public zvtest::VideoRevisionTestWithParam<FourSampleCase> {};

TEST_P(FourSampleWidthTest, MatchesThePlaneSequenceClippedAndRounded) {
  const FourSampleCase& c = GetParam();
  // The 10 padding bytes keep the step even and make it differ from the packed row length at every
  // width.
  const int w = c.width, h = 3, step = 8 * w + 10;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(step) * h);
  std::mt19937 rng(11 + w);
  for (auto& b : bytes) b = static_cast<unsigned char>(rng());
  const std::vector<unsigned char> before = bytes;
  // Takes the buffer and step as arguments so that one helper reaches both the converted bytes and
  // the source copy.
  auto px = [](std::vector<unsigned char>& v, int stepBytes, int x, int y) {
    return reinterpret_cast<U16*>(v.data() + std::size_t(y) * stepBytes) + 4 * x;
  };
  // px needs a non-const vector, so the source is read through this second copy while before stays
  // const.
  std::vector<unsigned char> src = before;
  Planes3 in;
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) in.p[k].push_back(px(src, step, x, y)[1 + k]);
  // The range is fixed at 0 to 32768, matching the forms under test, which take no range argument.
  const Planes3 f = c.toYCbCr ? refRgbToYCbCr(in, 0.0f, 32768.0f) : refYCbCrToRgb(in, 0.0f, 32768.0f);
  U16* first = px(bytes, step, 0, 0);
  ASSERT_EQ(c.toYCbCr ? argb16RgbToYCbCrInPlace(first, step, ImgSize(w, h))
                      : argb16YCbCrToRgbInPlace(first, step, ImgSize(w, h)),
            1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(px(bytes, step, x, y)[0], px(src, step, x, y)[0]) << x << "," << y;
      for (int k = 0; k < 3; ++k) {
        // Only the upper limit is applied here; negative results become 0 in roundSaturate.
        const float v = std::min(f.p[k][std::size_t(y) * w + x], 32768.0f);
        EXPECT_EQ(px(bytes, step, x, y)[1 + k], roundSaturate<U16>(v)) << x << "," << y << " sample " << 1 + k;
      }
    }
    for (int b = 8 * w; b < step; ++b)
      EXPECT_EQ(bytes[std::size_t(y) * step + b], before[std::size_t(y) * step + b]) << "row padding";
  }
}

// With groups of four, width 23 is five groups and a tail of 3, and width 21 is five groups and a
// tail of 1. Width 515 is a full chunk plus a tail of 3, while 518 leaves one group and a tail of
// 2 after the chunk.
INSTANTIATE_TEST_SUITE_P(Widths, FourSampleWidthTest,
                         ::testing::Values(FourSampleCase{"toYCbCr1", 1, true}, FourSampleCase{"toYCbCr8", 8, true},
                                           FourSampleCase{"toYCbCr23", 23, true},
                                           FourSampleCase{"toYCbCr515", 515, true},
                                           FourSampleCase{"toRgb3", 3, false}, FourSampleCase{"toRgb4", 4, false},
                                           FourSampleCase{"toRgb21", 21, false},
                                           FourSampleCase{"toRgb518", 518, false}),
                         zvtest::ParamName());

// ---- stated values, checks -------------------------------------------------------------

TEST_F(ColourTransforms, GreyYuvAndBlackYCbCrGiveTheStatedValues) {
  ImgBufP3<float> yuv;
  yuv.resize(3, 2);
  yuv.fill({100.0f, 0.0f, 0.0f});
  ImgBuf<float, 3> rgb;
  rgb.resize(3, 2);
  ASSERT_EQ(yuv.yuvToRgb(rgb, ImgRect(0, 0, 3, 2)), 1);
  // With U and V at zero each channel is Y plus zero, so exact equality is justified.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(rgb.at(2, 1, k), 100.0f);

  ImgBufP3<float> black;
  black.resize(2, 2);
  black.fill(0.0f);
  ASSERT_EQ(black.rgbToYCbCr(0.0f, 32768.0f), 1);
  // Black leaves only the offsets: 0.0627451 * 32768 is about 2056.03 for the first plane and
  // 0.5019608 * 32768 about 16448.25 for the other two.
  EXPECT_FLOAT_EQ(black.at(0, 1, 1), 2056.0315f);
  EXPECT_FLOAT_EQ(black.at(1, 1, 1), 16448.25f);
  EXPECT_FLOAT_EQ(black.at(2, 1, 1), 16448.25f);
}

struct RectCase {
  const char* name;
  ImgRect rect;
};

class ColourRectTest : public zvtest::VideoRevisionTestWithParam<RectCase> {};

TEST_P(ColourRectTest, RectanglesLeavingAnImageReturnZeroAndWriteNothing) {
  // Both images are 8 x 4, so each rectangle is invalid for source and destination alike.
  const ImgRect r = GetParam().rect;
  ImgBufP3<float> yuv;
  yuv.resize(8, 4);
  yuv.fill(50.0f);
  ImgBuf<float, 3> rgb;
  rgb.resize(8, 4);
  // The two images hold different constants, 7 and 50, so a write in either direction would be
  // visible.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 24; ++x) rgb.row(y)[x] = 7.0f;
  EXPECT_EQ(yuv.yuvToRgb(rgb, r), 0);
  EXPECT_EQ(rgbToYuvPlanes(rgb, yuv, r), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(rgb.at(x, y, k), 7.0f);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(yuv.at(k, x, y), 50.0f);
    }
  ImgBufP3<short> yuv16;
  yuv16.resize(8, 4);
  // The 16-bit forms must check the rectangle before they allocate: after a refusal an empty
  // destination still has no storage.
  ImgBuf<short, 3> untouched;
  EXPECT_EQ(yuv16.yuvToRgb(untouched, r), 0);
  EXPECT_EQ(untouched.data, nullptr);
  ImgBuf<U16, 3> rgb16;
  rgb16.resize(8, 4);
  ImgBufP3<short> out16;
  EXPECT_EQ(rgbToYuvPlanes(rgb16, out16, r), 0);
  EXPECT_EQ(out16.plane[0], nullptr);
}

// The first two rectangles have the size of the image but are shifted by one, so they end at
// column 9 of 8 or row 5 of 4. The negative ones would fit by size and fail on their origin alone.
INSTANTIATE_TEST_SUITE_P(Rects, ColourRectTest,
                         ::testing::Values(RectCase{"oneColumnPastRight", ImgRect(1, 0, 8, 4)},
                                           RectCase{"oneRowPastBottom", ImgRect(0, 1, 8, 4)},
                                           RectCase{"negativeX", ImgRect(-1, 0, 4, 4)},
                                           RectCase{"negativeY", ImgRect(0, -1, 4, 2)}),
                         zvtest::ParamName());

TEST_F(ColourTransforms, HostRowFormsRefuseUnusableRows) {
  // Six samples are exactly one row of two three-sample pixels, 12 bytes, so a step of 10 is too
  // short.
  short s[6] = {};
  EXPECT_EQ(yuvToRgb16InPlace(nullptr, 12, 2, 1), 0);
  EXPECT_EQ(yuvToRgb16InPlace(s, 10, 2, 1), 0);  // shorter than a row
  EXPECT_EQ(yuvToRgb16InPlace(s, 12, -2, 1), 0);
  // An empty size succeeds even with a null pointer and a zero step, so it has to be recognised
  // before those are refused.
  EXPECT_EQ(yuvToRgb16InPlace(nullptr, 0, 0, 0), 1);  // nothing to do
  U16 p[8] = {};
  EXPECT_EQ(argb16RgbToYCbCrInPlace(nullptr, 16, ImgSize(2, 1)), 0);
  // Two four-sample pixels need 16 bytes, so a step of 15 is refused by a single byte.
  EXPECT_EQ(argb16YCbCrToRgbInPlace(p, 15, ImgSize(2, 1)), 0);
}

// ---- quality -------------------------------------------------------------------------

double psnr16(const std::vector<U16>& a, const std::vector<U16>& b, double peak) {
  double se = 0;
  for (std::size_t i = 0; i < a.size(); ++i) se += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return 10.0 * std::log10(peak * peak / (se / a.size()));
}

TEST_F(ColourTransforms, PhotographRoundTripsThroughYCbCrInFourSamplePixels) {
  const HostPicture photo = loadHostPhoto("chelsea-16.png", PS_RGB16, 0, 0, 400, 300);
  // Stops the test when no picture was loaded, before the sizes are used for allocation.
  ASSERT_GT(photo.width, 0);
  const int w = photo.width, h = photo.height;
  std::vector<U16> px(std::size_t(4) * w * h), colour, back;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The value changes with the position, so a sample 0 that was moved or overwritten would be
      // noticed.
      px[(std::size_t(y) * w + x) * 4] = static_cast<U16>(x * 7 + y);  // not colour
      for (int k = 0; k < 3; ++k) px[(std::size_t(y) * w + x) * 4 + 1 + k] = static_cast<U16>(photo.sample(x, y, k));
    }
  const std::vector<U16> original = px;
  ASSERT_EQ(argb16RgbToYCbCrInPlace(px.data(), 8 * w, ImgSize(w, h)), 1);
  ASSERT_EQ(argb16YCbCrToRgbInPlace(px.data(), 8 * w, ImgSize(w, h)), 1);
  for (std::size_t i = 0; i < px.size(); ++i) {
    // Every fourth sample is the non-colour one. It must match exactly and is kept out of the
    // PSNR, where its zero error would raise the result.
    if (i % 4 == 0) {
      ASSERT_EQ(px[i], original[i]);
      continue;
    }
    colour.push_back(original[i]);
    back.push_back(px[i]);
  }
  const double db = psnr16(colour, back, 32768.0);
  std::printf("four-sample YCbCr round trip PSNR %.2f dB\n", db);
  // 75 dB at a peak of 32768 corresponds to a root mean square error of about 5.8.
  EXPECT_GT(db, 75.0);
}

TEST_F(ColourTransforms, PhotographRoundTripsThroughFloatYuv) {
  const HostPicture photo = loadHostPhoto("chelsea-16.png", PS_RGB16, 0, 0, 400, 300);
  ASSERT_GT(photo.width, 0);
  const int w = photo.width, h = photo.height;
  ImgBuf<float, 3> rgb, back;
  rgb.resize(w, h);
  // Unlike the unsized 16-bit destinations above, the float destinations are given their size
  // before the call.
  back.resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) rgb.at(x, y, k) = static_cast<float>(photo.sample(x, y, k));
  ImgBufP3<float> yuv;
  yuv.resize(w, h);
  // The rectangle equals the whole image, the largest one the bounds check accepts.
  const ImgRect all(0, 0, w, h);
  ASSERT_EQ(rgbToYuvPlanes(rgb, yuv, all), 1);
  ASSERT_EQ(yuv.yuvToRgb(back, all), 1);
  double maxErr = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) maxErr = std::max(maxErr, double(std::fabs(back.row(y)[x] - rgb.row(y)[x])));
  std::printf("float YUV round trip: largest error %.3f of 32768\n", maxErr);
  // The limit applies to the worst single sample, not to an average, so one bad pixel is enough to
  // fail.
  EXPECT_LT(maxErr, 8.0);
}

}  // namespace
