// The host's documents: PNG and TIFF at 8 and 16 bits keep every sample and the
// embedded profile; 16-bit samples map between the file's range and the host's.
#include "tests/support/param_names.h"
#include "tools/host/host_image.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <stdlib.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Exercises the image reader and writer on real files, in a temporary folder made before and
// removed after each test that needs one. The round trips fill a small image in memory, write it,
// read it into a second object and compare the two field by field. The 16-bit conversions are
// called directly, first at chosen values and then over the whole host range. The last test gives
// the reader text, an absent file and a cut-off header.
class ImageFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the template must be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zvhimgXXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

struct FileCase {
  const char* label;
  const char* name;
  int bpc;
  bool icc;
  bool alpha;
};

// WithParamInterface instead of TestWithParam: the latter would bring a second Test base beside
// the one from ImageFiles.
class RoundTrip : public ImageFiles, public ::testing::WithParamInterface<FileCase> {};

TEST_P(RoundTrip, EverySampleAndTheProfileComeBack) {
  const FileCase& c = GetParam();
  zvhost::HostImage im;
  // Unequal sides make swapped axes show.
  im.allocate(13, 6, c.bpc);
  // Modulo 32769, not 32768, as the host's top value 32768 is itself valid.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 13; ++x)
      for (int ch = 0; ch < 3; ++ch)
        im.setSample(x, y, ch, c.bpc == 1 ? unsigned(x * 19 + y * 7 + ch * 80) % 256
                                          : unsigned(x * 2521 + y * 977 + ch * 9000) % 32769);
  im.setSample(0, 0, 0, c.bpc == 1 ? 255 : 32768);  // the top of the range
  if (c.alpha) {
    im.addLayerPlanes(true, false, 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 13; ++x) {
        unsigned v = c.bpc == 1 ? unsigned(x * 17 + y) % 256 : unsigned(x * 2600 + y) % 32769;
        if (c.bpc == 1) {
          *im.samplePtr(x, y, 3) = std::uint8_t(v);
        } else {
          auto s16 = std::uint16_t(v);
          // The pointer addresses bytes, so memcpy stores both halves of the sample without
          // relying on alignment.
          std::memcpy(im.samplePtr(x, y, 3), &s16, 2);
        }
      }
  }
  if (c.icc) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number bytes = 0;
    // With a null buffer lcms only reports the size; the second call fills the buffer.
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &bytes));
    im.icc.resize(bytes);
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, im.icc.data(), &bytes));
    cmsCloseProfile(srgb);
  }
  std::string path = dir_ + "/" + c.name, error;
  ASSERT_TRUE(zvhost::writeImage(path, im, &error)) << error;
  zvhost::HostImage back;
  ASSERT_TRUE(zvhost::readImage(path, &back, &error)) << error;
  EXPECT_EQ(back.width, 13);
  EXPECT_EQ(back.height, 6);
  EXPECT_EQ(back.bytesPerChannel, c.bpc);
  EXPECT_EQ(back.pixels, im.pixels);
  // Without a profile im.icc was never filled, so this also catches one the reader makes up.
  EXPECT_EQ(back.icc, im.icc);
  EXPECT_EQ(back.hasTransparency, c.alpha);
  EXPECT_EQ(back.transparency, im.transparency);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTrip,
                         ::testing::Values(FileCase{"png8", "a.png", 1, false, false},
                                           FileCase{"png16icc", "b.png", 2, true, false},
                                           FileCase{"png8alpha", "e.png", 1, false, true},
                                           FileCase{"png16alpha", "f.png", 2, true, true},
                                           FileCase{"tiff8icc", "c.tif", 1, true, false},
                                           FileCase{"tiff16", "d.tiff", 2, false, false},
                                           FileCase{"tiff16alpha", "g.tif", 2, false, true}),
                         zvtest::ParamName());

struct RangeCase {
  std::uint16_t file, host;
};

class SixteenBitRange : public ::testing::TestWithParam<RangeCase> {};

// Each pair must hold both ways. Host 16384 is 32767.5 in the file's scale and goes out as 32768.
TEST_P(SixteenBitRange, FileAndHostRangesMeetAtTheirEnds) {
  EXPECT_EQ(zvhost::fileToHost16(GetParam().file), GetParam().host);
  EXPECT_EQ(zvhost::hostToFile16(GetParam().host), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Cases, SixteenBitRange,
                         ::testing::Values(RangeCase{0, 0}, RangeCase{65535, 32768}, RangeCase{2, 1},
                                           RangeCase{32768, 16384}, RangeCase{65533, 32767}), zvtest::ParamName());

// The 32769 host values fit among 65536 file values, so this direction can be lossless; the
// opposite one cannot.
TEST(SixteenBitRangeAll, EveryHostValueSurvivesTheFile) {
  for (unsigned h = 0; h <= 32768; ++h)
    ASSERT_EQ(zvhost::fileToHost16(zvhost::hostToFile16(std::uint16_t(h))), h);
}

TEST_F(ImageFiles, OtherFilesAreRefusedWithAReason) {
  std::string path = dir_ + "/x.png";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // read.
  std::ofstream(path) << "not an image at all";
  zvhost::HostImage im;
  std::string error;
  EXPECT_FALSE(zvhost::readImage(path, &im, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(zvhost::readImage(dir_ + "/missing.png", &im, &error));
  // The explicit length keeps the zero bytes, at which the literal would otherwise end: 8
  // signature bytes, 4 of chunk length and 4 of chunk type, then nothing.
  std::ofstream(dir_ + "/t.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  EXPECT_FALSE(zvhost::readImage(dir_ + "/t.png", &im, &error));
}

}  // namespace
