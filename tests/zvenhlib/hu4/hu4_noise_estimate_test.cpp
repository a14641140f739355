// The noise estimate and its export: refusals with the defaults kept, flat grey, the
// caller's rows never written, failures inside mapped onto results; on photographs with
// Gaussian noise added, the luma level rises with the noise and the green plane's mid
// level follows the injected noise within a measured band.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rqdll/src/hushel/zvihushel41.h"
#include "tests/support/host_photo.h"
#include "tests/support/param_names.h"
#include "tools/hushel_cli/host_noise.h"
#include "zvenhlib/hu4/hu4_noise_estimate.h"

namespace {

// Exercises the estimate at two levels: the exported zvHu4NoiseEst, which takes pointers and
// answers with a code, and estimateHu4Noise, which also hands back the per-tone model. Output
// records start out filled with garbage where the tests must prove that they were written. Refused
// input and a failed allocation leave the defaults in the record, while flat and noisy pictures
// check the measured values. PSImage only points into the picture's bytes, so the picture has to
// stay alive across the call.
PSImage psImage(HostPicture& p) { return {p.type, 0, p.bytes.data(), p.rowBytes, p.width, p.height, 0}; }

// Compares bytes, which is sound because the record is six floats without padding; a value that is
// merely close to the default fails.
void expectDefaults(const Hu4NoiseEstimate& e) {
  EXPECT_EQ(std::memcmp(&e, &kHu4NoiseDefaults, sizeof e), 0)
      << e.sigmaY << " " << e.sigmaU << " " << e.sigmaV << " " << e.sigmaBlack << " " << e.sigmaWhite << " "
      << e.tableBlend;
}

// Bytes of 0x7F make each float about 3.4e38, finite but far from any default or plausible level,
// so a field left unwritten is noticed.
Hu4NoiseEstimate garbage() {
  Hu4NoiseEstimate e;
  std::memset(&e, 0x7F, sizeof e);
  return e;
}

HostPicture greyPicture(int type, int w, int h, unsigned value) {
  HostPicture p(type, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) p.set(x, y, c, value);
  return p;
}

TEST(Hu4NoiseEstimate, RecordLayout) {
  // Callers of the export see this record as plain memory, so the offsets are pinned at compile
  // time: six consecutive 4-byte floats.
  static_assert(offsetof(Hu4NoiseEstimate, sigmaY) == 0 && offsetof(Hu4NoiseEstimate, sigmaU) == 4 &&
                offsetof(Hu4NoiseEstimate, sigmaV) == 8 && offsetof(Hu4NoiseEstimate, sigmaBlack) == 12 &&
                offsetof(Hu4NoiseEstimate, sigmaWhite) == 16 && offsetof(Hu4NoiseEstimate, tableBlend) == 20);
  EXPECT_EQ(kHu4NoiseDefaults.tableBlend, 0.3f);
}

// rowBytesDelta is added to the length of a packed three-channel row, which lets a case make rows
// too short, odd, or long enough for a fourth channel.
struct RefusalCase {
  const char* name;
  int type, width, height, rowBytesDelta;
  bool nullData;
};

class Hu4NoiseEstRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Every refusal answers 0 with the defaults in out and the rows untouched.
TEST_P(Hu4NoiseEstRefusal, AnswersZeroWithTheDefaults) {
  const RefusalCase& c = GetParam();
  const int bps = c.type == PS_RGB16 || c.type == PS_ARGB16 || c.type == PS_GRAY16 ? 2 : 1;
  // Zero and negative sizes are raised to 1 for the buffer only; the image record below still
  // carries the original values.
  const int w = std::max(c.width, 1), h = std::max(c.height, 1);
  // Eight bytes a pixel plus 16 exceed the longest row length among the cases, so the described
  // rows lie inside the buffer.
  std::vector<unsigned char> rows(std::size_t(8 * w + 16) * h, 77);
  PSImage img{c.type, 0, c.nullData ? nullptr : rows.data(), 3 * bps * c.width + c.rowBytesDelta, c.width, c.height,
              0};
  Hu4NoiseEstimate out = garbage();
  EXPECT_EQ(zvHu4NoiseEst(&img, &out), 0);
  expectDefaults(out);
  for (unsigned char v : rows) ASSERT_EQ(v, 77);
}

// The row lengths are near misses: shortRows has 599 bytes where 600 are needed, and
// oddSixteenBitRows has 1201, long enough but not a whole number of 16-bit samples. fourChannels
// gets 600 + 200 = 800, a correct row for its type, so its refusal is not due to the length.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hu4NoiseEstRefusal,
    ::testing::Values(RefusalCase{"tooNarrow", PS_RGB8, 147, 1000, 0, false},
                      RefusalCase{"tooShort", PS_RGB16, 1000, 147, 0, false},
                      RefusalCase{"fourChannels", PS_ARGB8, 200, 200, 200, false},
                      RefusalCase{"grey", PS_GRAY16, 200, 200, 0, false},
                      RefusalCase{"unknownType", 2, 200, 200, 0, false},
                      RefusalCase{"zeroWidth", PS_RGB8, 0, 200, 0, false},
                      RefusalCase{"negativeHeight", PS_RGB8, 200, -3, 0, false},
                      RefusalCase{"shortRows", PS_RGB8, 200, 200, -1, false},
                      RefusalCase{"oddSixteenBitRows", PS_RGB16, 200, 200, 1, false},
                      RefusalCase{"noPixels", PS_RGB8, 200, 200, 0, true}),
    zvtest::ParamName());

TEST(Hu4NoiseEst, MissingRecordsAnswerZero) {
  HostPicture p = greyPicture(PS_RGB8, 200, 200, 100);
  PSImage img = psImage(p);
  // Without an output record the answer is still 0; without an image, the record must nevertheless
  // receive the defaults.
  EXPECT_EQ(zvHu4NoiseEst(&img, nullptr), 0);
  Hu4NoiseEstimate out = garbage();
  EXPECT_EQ(zvHu4NoiseEst(nullptr, &out), 0);
  expectDefaults(out);
}

TEST(Hu4NoiseEst, SmallestImageIsMeasured) {
  HostPicture p = greyPicture(PS_RGB8, 148, 148, 100);
  PSImage img = psImage(p);
  Hu4NoiseEstimate out = garbage();
  EXPECT_EQ(zvHu4NoiseEst(&img, &out), 1);
}

class Hu4NoiseEstFlat : public ::testing::TestWithParam<int> {};

TEST_P(Hu4NoiseEstFlat, FlatGreyHasNoNoise) {
  const int type = GetParam();
  // Both depths describe the same grey after decimation, since 128 << 7 = 16384.
  HostPicture p = greyPicture(type, 240, 200, type == PS_RGB8 ? 128 : 16384);
  PSImage img = psImage(p);
  Hu4NoiseEstimate out = garbage();
  Hu4NoiseModel model{};
  EXPECT_EQ(estimateHu4Noise(img, out, &model), 1);
  EXPECT_EQ(model.black, 0.0f);
  EXPECT_EQ(model.mid, 0.0f);
  EXPECT_EQ(model.white, 0.0f);
  EXPECT_EQ(out.sigmaY, 0.0f);
  EXPECT_EQ(out.sigmaU, 0.0f);
  EXPECT_EQ(out.sigmaV, 0.0f);
  EXPECT_EQ(out.sigmaBlack, 0.0f);
  EXPECT_EQ(out.sigmaWhite, 0.0f);
  EXPECT_EQ(out.tableBlend, 0.3f);
  Hu4NoiseEstimate exported = garbage();
  EXPECT_EQ(zvHu4NoiseEst(&img, &exported), 1);
  // The export must hand back the same bytes as the direct call, so it may not rescale or round
  // the record.
  EXPECT_EQ(std::memcmp(&exported, &out, sizeof out), 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, Hu4NoiseEstFlat, ::testing::Values(int(PS_RGB8), int(PS_RGB16)),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == PS_RGB8 ? "8bit" : "16bit"; });

// The host's white (32768) stays in the caller's rows: the estimate reads a capped copy.
TEST(Hu4NoiseEst, NeverWritesTheCallersRows) {
  HostPicture p = loadHostPhoto("chelsea-16.png", PS_RGB16, 0, 0, 451, 300);
  ASSERT_GT(p.width, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) p.set(x, y, c, 32768);
  // Noise starts at row 40, which leaves the rows above at exactly 32768, the value that a cap
  // applied in place would change.
  zvhushel::addHostNoise(p.bytes.data() + std::size_t(40) * p.rowBytes, p.rowBytes, p.width, p.height - 40, 2, 8.0, 3);
  // Taken after the noise is added, so any later difference comes from the estimate.
  const std::vector<unsigned char> before = p.bytes;
  PSImage img = psImage(p);
  Hu4NoiseEstimate out = garbage();
  EXPECT_EQ(zvHu4NoiseEst(&img, &out), 1);
  EXPECT_EQ(p.bytes, before);
  EXPECT_GT(out.sigmaY, 0.0f);
  EXPECT_EQ(out.tableBlend, 0.3f);
}

// A work image that cannot be had: 102 - 1000, the defaults kept.
TEST(Hu4NoiseEst, AllocationFailureAnswersTheMappedCode) {
  HostPicture p = greyPicture(PS_RGB8, 300, 300, 90);
  PSImage img = psImage(p);
  Hu4NoiseEstimate out = garbage();
  {
    // The failures last only as long as this object. The same call after the block must succeed,
    // which shows that a failed attempt leaves nothing behind that blocks the next one.
    zv::ImageAllocFailures failing(1 << 20, 1 << 20);
    EXPECT_EQ(zvHu4NoiseEst(&img, &out), 102 - 1000);
  }
  expectDefaults(out);
  EXPECT_EQ(zvHu4NoiseEst(&img, &out), 1);
}

// ---- quality on photographs ------------------------------------------------------------

struct PhotoCase {
  const char* name;
  const char* file;
  int type;
};

class Hu4NoiseQuality : public ::testing::TestWithParam<PhotoCase> {};

// Noise of sigma 5, 10 and 25 (on the 8-bit scale) added to the photograph: sigmaY rises
// with it, and the green plane's mid level over the injected level (sigma / 255) stays in
// the band measured on these photographs (0.96..1.72: the photographs' own texture and
// grain count at sigma 5; see the notes).
TEST_P(Hu4NoiseQuality, FollowsTheInjectedNoise) {
  const PhotoCase& c = GetParam();
  const HostPicture clean = loadHostPhoto(c.file, c.type, 0, 0, 4096, 4096);
  ASSERT_GT(clean.width, 0);
  float previousY = 0;
  // The levels must stay in ascending order, because each sigmaY is compared with the one before
  // it; the first only has to be above 0.
  for (double sigma : {5.0, 10.0, 25.0}) {
    // A fresh copy for each level keeps the noise from adding up over the loop.
    HostPicture noisy = clean;
    zvhushel::addHostNoise(noisy.bytes.data(), noisy.rowBytes, noisy.width, noisy.height,
                           c.type == PS_RGB16 ? 2 : 1, sigma, 1234);
    PSImage img = psImage(noisy);
    Hu4NoiseEstimate out{};
    Hu4NoiseModel model{};
    ASSERT_EQ(estimateHu4Noise(img, out, &model), 1);
    // Sigma is on the 8-bit scale and the model on 0 to 1: for sigma 10 the injected level is
    // 0.0392, so mid has to lie between about 0.035 and 0.073.
    const double ratio = model.mid / (sigma / 255.0);
    std::printf("[ measured ] %s sigma %g: sigmaY %.5f U %.5f V %.5f black %.5f white %.5f mid/sigma %.3f\n", c.name,
                sigma, out.sigmaY, out.sigmaU, out.sigmaV, out.sigmaBlack, out.sigmaWhite, ratio);
    EXPECT_GT(out.sigmaY, previousY) << sigma;
    EXPECT_GT(ratio, 0.9) << sigma;
    EXPECT_LT(ratio, 1.85) << sigma;
    EXPECT_EQ(out.tableBlend, 0.3f);
    previousY = out.sigmaY;
  }
}

// Each photograph is measured at both depths, so a scaling error in one of them would push its
// ratio out of the common band.
INSTANTIATE_TEST_SUITE_P(Photographs, Hu4NoiseQuality,
                         ::testing::Values(PhotoCase{"astronaut8", "astronaut.png", PS_RGB8},
                                           PhotoCase{"astronaut16", "astronaut.png", PS_RGB16},
                                           PhotoCase{"chelsea8", "chelsea.png", PS_RGB8},
                                           PhotoCase{"chelsea16", "chelsea-16.png", PS_RGB16}),
                         zvtest::ParamName());

}  // namespace
