// Noise-normalising transforms: the tables of `setup` (identity below 1e-6, the constant
// 0.05 model, fixed end entries, thread independence), the placement of the image in
// larger planes with replicated margins, the matrices, the 16-bit cap, the masked
// G/Db/Dr inverse, and round trips without filtering that return every 8-bit sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "platform/omp/thread_count_scope.h"
#include "zvutils/noise_normalize.h"

namespace {

using Tables = zv::NoiseNormalizerTables;

struct Planes {
  Planes(int w, int h) {
    for (auto& p : own) p = std::make_unique<GIMG<short>>(w, h);
    for (int i = 0; i < 3; ++i) ptr[i] = own[i].get();
  }
  std::unique_ptr<GIMG<short>> own[3];
  GIMG<short>* ptr[3];
  short at(int p, int x, int y) const { return own[p]->row(y)[x]; }
};

// Interleaved host rows of S with rowBytes padded by `pad` samples.
template <class S>
struct HostRows {
  HostRows(int w, int h, int pad = 5) : width(w), height(h), stride(3 * w + pad), data(std::size_t(stride) * h) {}
  int width, height, stride;
  std::vector<S> data;
  S* row(int y) { return data.data() + std::size_t(y) * stride; }
  S& at(int x, int y, int c) { return row(y)[3 * x + c]; }
  int rowBytes() const { return stride * int(sizeof(S)); }
};

float setupModel(Tables& t, float black, float mid, float white) { return setup(t.normalizer(), black, mid, white, 0.95f); }

// ---- tables ---------------------------------------------------------------------------

struct IdentityCase {
  const char* name;
  float black, mid, white, storedMid;
};

class NoiseTablesIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(NoiseTablesIdentity, LevelsBelowAMillionthGiveIdentityTables) {
  const IdentityCase& c = GetParam();
  Tables t;
  const float gain = setup(t.normalizer(), c.black, c.mid, c.white, 0.95f);
  EXPECT_EQ(gain, c.storedMid);
  EXPECT_EQ(t.normalizer().gain, c.storedMid);
  EXPECT_GE(t.normalizer().sigmaBlack, 0.0f);
  EXPECT_GE(t.normalizer().sigmaWhite, 0.0f);
  for (int i = 0; i < kNoiseTableSize; ++i) {
    ASSERT_EQ(t.normalizer().forward[i], i);
    ASSERT_EQ(t.normalizer().inverse[i], i);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, NoiseTablesIdentity,
                         ::testing::Values(IdentityCase{"zero", 0, 0, 0, 0},
                                           IdentityCase{"negative", -0.2f, -0.1f, -0.3f, 0},
                                           IdentityCase{"justBelow", 9e-7f, 9.9e-7f, 5e-7f, 9.9e-7f},
                                           IdentityCase{"negativeBlackSmallMid", -1.0f, 5e-7f, 0, 5e-7f}),
                         zvtest::ParamName());

// At 1e-6 the tables are built (and, every weight being at its cap, come out as the
// identity): the gain is then the table's slope times the level, not the level itself.
TEST(NoiseTables, OneLevelAtAMillionthBuildsTables) {
  Tables t;
  const float gain = setup(t.normalizer(), 0, 1e-6f, 0, 0.95f);
  EXPECT_EQ(gain, float(19660 - 13106) * 1e-6f / 6553.4f);
  EXPECT_NE(gain, 1e-6f);
}

TEST(NoiseTables, ConstantFivePercent) {
  Tables t;
  const NoiseNormalizer& n = t.normalizer();
  const float gain = setupModel(t, 0.05f, 0.05f, 0.05f);
  EXPECT_NEAR(gain, 0.0461, 1e-4);
  EXPECT_EQ(n.gain, gain);
  EXPECT_EQ(n.forward[32767], 32767);
  EXPECT_EQ(n.inverse[32767], 32767);
  EXPECT_EQ(n.inverse[0], 0);
  EXPECT_EQ(n.forward[0], std::max(0, 2 * n.forward[1] - n.forward[2]));
  for (int i = 1; i < kNoiseTableSize; ++i) ASSERT_LE(n.forward[i - 1], n.forward[i]) << i;
  // The clip rule lowers the noise within 0.95 x 0.05 of either end: steeper there.
  const double blackSlope = (n.forward[64] - n.forward[0]) / 64.0;
  const double midSlope = (n.forward[18000] - n.forward[14000]) / 4000.0;
  const double whiteSlope = (n.forward[32767] - n.forward[32703]) / 64.0;
  EXPECT_NEAR(blackSlope, 4.6, 0.3);
  EXPECT_NEAR(whiteSlope, 4.6, 0.3);
  EXPECT_NEAR(midSlope, 0.92, 0.02);
  // The gain is the table's slope around mid-grey times the mid-grey level.
  EXPECT_FLOAT_EQ(gain, float(n.forward[19660] - n.forward[13106]) * 0.05f / 6553.4f);
}

struct ModelCase {
  const char* name;
  float black, mid, white;
};

const ModelCase kModels[] = {
    {"constant001", 0.01f, 0.01f, 0.01f},
    {"constant005", 0.05f, 0.05f, 0.05f},
    {"camera", 0.004f, 0.02f, 0.012f},
    {"darkNoise", 0.08f, 0.01f, 0.002f},
    {"brightNoise", 0.0f, 0.03f, 0.2f},
};

class NoiseTablesModel : public ::testing::TestWithParam<ModelCase> {};

// Every inverse entry lies where the forward table reaches it, and the ends are fixed.
TEST_P(NoiseTablesModel, InverseFollowsTheForwardTable) {
  const ModelCase& c = GetParam();
  Tables t;
  const NoiseNormalizer& n = t.normalizer();
  setupModel(t, c.black, c.mid, c.white);
  EXPECT_EQ(n.forward[32767], 32767);
  EXPECT_EQ(n.inverse[32767], 32767);
  EXPECT_EQ(n.inverse[0], 0);
  for (int i = 1; i < kNoiseTableSize; ++i) ASSERT_LE(n.forward[i - 1], n.forward[i]) << i;
  for (int k = 1; k < 32767; ++k) {
    const int j = n.inverse[k];
    ASSERT_LE(n.forward[std::max(0, j - 1)], k) << k;
    ASSERT_GE(n.forward[std::min(32767, j + 1)], k) << k;
  }
}

// The sums run in one order: the tables are the same at 1 and 8 threads.
TEST_P(NoiseTablesModel, TablesDoNotDependOnTheThreadCount) {
  const ModelCase& c = GetParam();
  Tables one, eight;
  {
    zv::ThreadCountScope threads(1);
    setupModel(one, c.black, c.mid, c.white);
  }
  {
    zv::ThreadCountScope threads(8);
    setupModel(eight, c.black, c.mid, c.white);
  }
  EXPECT_TRUE(std::equal(one.normalizer().forward, one.normalizer().forward + kNoiseTableSize,
                         eight.normalizer().forward));
  EXPECT_TRUE(std::equal(one.normalizer().inverse, one.normalizer().inverse + kNoiseTableSize,
                         eight.normalizer().inverse));
  EXPECT_EQ(one.normalizer().gain, eight.normalizer().gain);
}

INSTANTIATE_TEST_SUITE_P(Models, NoiseTablesModel, ::testing::ValuesIn(kModels), zvtest::ParamName());

TEST(NoiseTables, SetupAgainRefillsBothTables) {
  Tables t, fresh;
  setupModel(t, 0.05f, 0.05f, 0.05f);
  setupModel(t, 0.004f, 0.02f, 0.012f);
  setupModel(fresh, 0.004f, 0.02f, 0.012f);
  EXPECT_TRUE(std::equal(t.normalizer().forward, t.normalizer().forward + kNoiseTableSize, fresh.normalizer().forward));
  EXPECT_TRUE(std::equal(t.normalizer().inverse, t.normalizer().inverse + kNoiseTableSize, fresh.normalizer().inverse));
}

// ---- geometry and matrices ----------------------------------------------------------

template <class S>
HostRows<S> rampImage(int w, int h, int maxValue) {
  HostRows<S> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) img.at(x, y, c) = S((x * 7 + y * 13 + c * 101) % (maxValue + 1));
  return img;
}

// Plane samples outside the image equal the nearest image sample.
void expectReplicatedMargins(const Planes& p, int x0, int y0, int w, int h) {
  const int W = p.own[0]->width, H = p.own[0]->height;
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int sx = std::clamp(x, x0, x0 + w - 1), sy = std::clamp(y, y0, y0 + h - 1);
        ASSERT_EQ(p.at(k, x, y), p.at(k, sx, sy)) << "plane " << k << " at " << x << "," << y;
      }
}

class NoiseTransformGeometry : public ::testing::TestWithParam<bool> {};

// 100 x 60 in 117 x 81: the image at (8, 10), margins 8 / 9 / 10 / 11 replicated.
TEST_P(NoiseTransformGeometry, ImageSitsInTheMiddleOfLargerPlanes) {
  const bool gdbdr = GetParam();
  Tables t;
  setupModel(t, 0.004f, 0.02f, 0.012f);
  const NoiseNormalizer* ns[3] = {&t.normalizer(), &t.normalizer(), &t.normalizer()};
  HostRows<unsigned char> img = rampImage<unsigned char>(100, 60, 255);
  Planes p(117, 81), alone(100, 60);
  if (gdbdr) {
    zvPSRGBToGDbDr(false, img.data.data(), img.rowBytes(), 100, 60, p.ptr, ns[0]);
    zvPSRGBToGDbDr(false, img.data.data(), img.rowBytes(), 100, 60, alone.ptr, ns[0]);
  } else {
    EXPECT_EQ(zvRGBToYUV(img.data.data(), img.rowBytes(), 100, 60, p.ptr, ns), 1);
    zvRGBToYUV(img.data.data(), img.rowBytes(), 100, 60, alone.ptr, ns);
  }
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) ASSERT_EQ(p.at(k, 8 + x, 10 + y), alone.at(k, x, y));
  expectReplicatedMargins(p, 8, 10, 100, 60);

  // The way back reads the same window.
  HostRows<unsigned char> back(100, 60), backAlone(100, 60);
  if (gdbdr) {
    zvGDbDrToPSRGB(p.ptr, false, back.data.data(), back.rowBytes(), 100, 60, ns[0], 1.0f, nullptr);
    zvGDbDrToPSRGB(alone.ptr, false, backAlone.data.data(), backAlone.rowBytes(), 100, 60, ns[0], 1.0f, nullptr);
  } else {
    EXPECT_EQ(zvYUVToRGB(p.ptr, back.data.data(), back.rowBytes(), 100, 60, ns), 1);
    zvYUVToRGB(alone.ptr, backAlone.data.data(), backAlone.rowBytes(), 100, 60, ns);
  }
  EXPECT_EQ(back.data, backAlone.data);
}

INSTANTIATE_TEST_SUITE_P(Transforms, NoiseTransformGeometry, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "GDbDr" : "YUV"; });

// A host image larger than the planes: only its top-left W x H pixels, at (0, 0).
TEST(NoiseTransformGeometry, LargerImageIsCutAtTheTopLeft) {
  Tables t;
  setupModel(t, 0, 0, 0);
  const NoiseNormalizer* ns[3] = {&t.normalizer(), &t.normalizer(), &t.normalizer()};
  HostRows<unsigned char> img = rampImage<unsigned char>(40, 30, 255);
  Planes p(32, 24);
  zvRGBToYUV(img.data.data(), img.rowBytes(), 40, 30, p.ptr, ns);
  HostRows<unsigned char> back(40, 30);
  std::fill(back.data.begin(), back.data.end(), 7);
  zvYUVToRGB(p.ptr, back.data.data(), back.rowBytes(), 40, 30, ns);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      for (int c = 0; c < 3; ++c) {
        if (x < 32 && y < 24)
          ASSERT_EQ(back.at(x, y, c), img.at(x, y, c));
        else
          ASSERT_EQ(back.at(x, y, c), 7) << "written outside the planes' window";
      }
}

// Identity tables: plain YUV of the samples on the 15-bit scale, by the Part's matrix.
TEST(NoiseTransformMatrix, IdentityTablesGivePlainYuv) {
  Tables t;
  setupModel(t, 0, 0, 0);
  const NoiseNormalizer* ns[3] = {&t.normalizer(), &t.normalizer(), &t.normalizer()};
  HostRows<unsigned char> img(2, 1);
  const unsigned char px[6] = {100, 100, 100, 200, 30, 90};
  std::copy(px, px + 6, img.row(0));
  Planes p(2, 1);
  zvRGBToYUV(img.data.data(), img.rowBytes(), 2, 1, p.ptr, ns);
  EXPECT_EQ(p.at(0, 0, 0), 12800);
  EXPECT_EQ(p.at(1, 0, 0), 0);
  EXPECT_EQ(p.at(2, 0, 0), 0);
  const float r = 200 * 128, g = 30 * 128, b = 90 * 128;
  const float y = 0.299f * r + 0.587f * g + 0.114f * b;
  EXPECT_EQ(p.at(0, 1, 0), short(y));
  EXPECT_EQ(p.at(1, 1, 0), short((b - y) * 0.492f));
  EXPECT_EQ(p.at(2, 1, 0), short((r - y) * 0.877f));
}

// 16-bit: a host 32768 reads as 32767 in both forward transforms; outputs never pass 32767.
TEST(NoiseTransformMatrix, SixteenBitCapsAtThirtyTwoThousandSevenHundredSixtySeven) {
  Tables t;
  setupModel(t, 0.004f, 0.02f, 0.012f);
  const NoiseNormalizer* ns[3] = {&t.normalizer(), &t.normalizer(), &t.normalizer()};
  HostRows<unsigned short> img(3, 1), capped(3, 1);
  const unsigned short px[9] = {32768, 32768, 32768, 32768, 0, 65535, 32767, 32767, 32767};
  std::copy(px, px + 9, img.row(0));
  for (int i = 0; i < 9; ++i) capped.row(0)[i] = std::min<unsigned short>(px[i], 32767);
  Planes a(3, 1), b(3, 1), c(3, 1), d(3, 1);
  zvRGBToYUV(img.data.data(), img.rowBytes(), 3, 1, a.ptr, ns);
  zvRGBToYUV(capped.data.data(), capped.rowBytes(), 3, 1, b.ptr, ns);
  zvPSRGBToGDbDr(true, img.data.data(), img.rowBytes(), 3, 1, c.ptr, ns[0]);
  zvPSRGBToGDbDr(true, capped.data.data(), capped.rowBytes(), 3, 1, d.ptr, ns[0]);
  for (int k = 0; k < 3; ++k)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(a.at(k, x, 0), b.at(k, x, 0));
      EXPECT_EQ(c.at(k, x, 0), d.at(k, x, 0));
    }
  // Planes far outside the range come back clamped.
  Planes wild(2, 1);
  const short values[3][2] = {{32767, -32768}, {32767, -32768}, {32767, -32768}};
  for (int k = 0; k < 3; ++k)
    for (int x = 0; x < 2; ++x) wild.own[k]->row(0)[x] = values[k][x];
  HostRows<unsigned short> out(2, 1), out2(2, 1);
  zvYUVToRGB(wild.ptr, out.data.data(), out.rowBytes(), 2, 1, ns);
  zvGDbDrToPSRGB(wild.ptr, true, out2.data.data(), out2.rowBytes(), 2, 1, ns[0], 1.0f, nullptr);
  for (int i = 0; i < 6; ++i) {
    EXPECT_LE(out.row(0)[i], 32767);
    EXPECT_LE(out2.row(0)[i], 32767);
  }
  EXPECT_EQ(out.row(0)[0], 32767);
  EXPECT_EQ(out.row(0)[3], 0);
}

// ---- masked G/Db/Dr inverse ------------------------------------------------------------

template <class S>
void checkMaskedInverse(int maxValue) {
  Tables t;
  setupModel(t, 0.004f, 0.02f, 0.012f);
  const NoiseNormalizer& n = t.normalizer();
  const int w = 40, h = 20;
  HostRows<S> original = rampImage<S>(w, h, maxValue);
  Planes p(w + 6, h + 4);
  zvPSRGBToGDbDr(sizeof(S) == 2, original.data.data(), original.rowBytes(), w, h, p.ptr, &n);
  // "Filtering": move every plane sample, so the filtered result differs from the original.
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < h + 4; ++y)
      for (int x = 0; x < w + 6; ++x) p.own[k]->row(y)[x] = short(p.own[k]->row(y)[x] + 300 - 200 * k);
  IMG<unsigned char, 1> mask(w + 6, h + 4);

  // Mask 0: the result of the inverse without a mask.
  HostRows<S> plain(w, h), zero = original;
  zvGDbDrToPSRGB(p.ptr, sizeof(S) == 2, plain.data.data(), plain.rowBytes(), w, h, &n, 0.7f, nullptr);
  for (int y = 0; y < h + 4; ++y) std::fill(mask.row(y), mask.row(y) + w + 6, 0);
  zvGDbDrToPSRGB(p.ptr, sizeof(S) == 2, zero.data.data(), zero.rowBytes(), w, h, &n, 0.7f, &mask);
  EXPECT_EQ(zero.data, plain.data);
  EXPECT_NE(plain.data, original.data);

  // Mask 255 with strength 1: the unfiltered pixels.
  HostRows<S> full = original;
  for (int y = 0; y < h + 4; ++y) std::fill(mask.row(y), mask.row(y) + w + 6, 255);
  zvGDbDrToPSRGB(p.ptr, sizeof(S) == 2, full.data.data(), full.rowBytes(), w, h, &n, 1.0f, &mask);
  EXPECT_EQ(full.data, original.data);

  // Mask 255 with strength 0: the unfiltered green, the filtered colour differences.
  HostRows<S> greenOnly = original;
  zvGDbDrToPSRGB(p.ptr, sizeof(S) == 2, greenOnly.data.data(), greenOnly.rowBytes(), w, h, &n, 0.0f, &mask);
  const double tolerance = 1.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(greenOnly.at(x, y, 1), original.at(x, y, 1));
      const double expectR = double(original.at(x, y, 1)) + (double(plain.at(x, y, 0)) - plain.at(x, y, 1));
      if (expectR > 1 && expectR < maxValue - 1) {
        ASSERT_NEAR(greenOnly.at(x, y, 0), expectR, tolerance);
      }
    }
}

TEST(NoiseTransformMask, EightBit) { checkMaskedInverse<unsigned char>(255); }
TEST(NoiseTransformMask, SixteenBit) { checkMaskedInverse<unsigned short>(32767); }

// ---- round trips ------------------------------------------------------------------------

class NoiseRoundTrip : public ::testing::TestWithParam<ModelCase> {};

// Every 8-bit triple of (r, g, b), 256 images of 256 x 256 (g, b) with r fixed, comes back
// unchanged through YUV; through G/Db/Dr too.
TEST_P(NoiseRoundTrip, EveryEightBitTripleComesBack) {
  const ModelCase& c = GetParam();
  Tables t;
  setupModel(t, c.black, c.mid, c.white);
  const NoiseNormalizer* ns[3] = {&t.normalizer(), &t.normalizer(), &t.normalizer()};
  HostRows<unsigned char> img(256, 256), back(256, 256);
  Planes p(260, 258);
  long changedYuv = 0, changedGdbdr = 0;
  for (int r = 0; r < 256; ++r) {
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        img.at(b, g, 0) = static_cast<unsigned char>(r);
        img.at(b, g, 1) = static_cast<unsigned char>(g);
        img.at(b, g, 2) = static_cast<unsigned char>(b);
      }
    zvRGBToYUV(img.data.data(), img.rowBytes(), 256, 256, p.ptr, ns);
    zvYUVToRGB(p.ptr, back.data.data(), back.rowBytes(), 256, 256, ns);
    for (int y = 0; y < 256; ++y) changedYuv += !std::equal(img.row(y), img.row(y) + 768, back.row(y));
    zvPSRGBToGDbDr(false, img.data.data(), img.rowBytes(), 256, 256, p.ptr, ns[0]);
    zvGDbDrToPSRGB(p.ptr, false, back.data.data(), back.rowBytes(), 256, 256, ns[0], 1.0f, nullptr);
    for (int y = 0; y < 256; ++y) changedGdbdr += !std::equal(img.row(y), img.row(y) + 768, back.row(y));
  }
  EXPECT_EQ(changedYuv, 0);
  EXPECT_EQ(changedGdbdr, 0);
}

// 16-bit photograph: back within a few levels of 32768 (the inverse table interpolates).
TEST_P(NoiseRoundTrip, SixteenBitPhotographComesBackClosely) {
  const ModelCase& c = GetParam();
  Tables t;
  setupModel(t, c.black, c.mid, c.white);
  const NoiseNormalizer* ns[3] = {&t.normalizer(), &t.normalizer(), &t.normalizer()};
  const RgbImage photo = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
  ASSERT_GT(photo.width, 0);
  HostRows<unsigned short> img(photo.width, photo.height, 4), back(photo.width, photo.height, 4);
  for (int y = 0; y < photo.height; ++y)
    for (int i = 0; i < 3 * photo.width; ++i) img.row(y)[i] = static_cast<unsigned short>(photo.row(y)[i] * 128 + (i % 97));
  Planes p(photo.width + 16, photo.height + 16);
  zvRGBToYUV(img.data.data(), img.rowBytes(), photo.width, photo.height, p.ptr, ns);
  zvYUVToRGB(p.ptr, back.data.data(), back.rowBytes(), photo.width, photo.height, ns);
  int worst = 0;
  for (int y = 0; y < photo.height; ++y)
    for (int i = 0; i < 3 * photo.width; ++i) worst = std::max(worst, std::abs(int(img.row(y)[i]) - back.row(y)[i]));
  EXPECT_LE(worst, 40);
}

INSTANTIATE_TEST_SUITE_P(Models, NoiseRoundTrip,
                         ::testing::Values(ModelCase{"identity", 0, 0, 0}, kModels[0], kModels[1], kModels[2],
                                           kModels[3], kModels[4]),
                         zvtest::ParamName());

// The photographs at 8 bits, in planes with margins, on 4 threads: unchanged.
TEST(NoiseRoundTripPhotograph, EightBitPhotographsComeBackExactly) {
  zv::ThreadCountScope threads(4);
  Tables t;
  setupModel(t, 0.004f, 0.02f, 0.012f);
  const NoiseNormalizer* ns[3] = {&t.normalizer(), &t.normalizer(), &t.normalizer()};
  for (const char* name : {"astronaut.png", "chelsea.png"}) {
    const RgbImage photo = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/" + name);
    ASSERT_GT(photo.width, 0) << name;
    std::vector<unsigned char> rows = photo.rgb;
    Planes p(photo.width + 33, photo.height + 20);
    zvRGBToYUV(rows.data(), 3 * photo.width, photo.width, photo.height, p.ptr, ns);
    std::fill(rows.begin(), rows.end(), 0);
    zvYUVToRGB(p.ptr, rows.data(), 3 * photo.width, photo.width, photo.height, ns);
    EXPECT_EQ(rows, photo.rgb) << name;
  }
}

}  // namespace
