// The host's documents: PNG and TIFF at 8 and 16 bits keep every sample, the
// embedded profile and the file's own metadata; 16-bit samples map between the file's
// range and the host's; depth changes map full scale onto full scale; hostile files
// are refused before anything large is allocated; saving replaces a file only whole.
#include "tests/support/param_names.h"
#include "imageio/host_image.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/bomb_samples.h"
#include "tests/support/image_file_samples.h"
#include "tests/support/jpeg_samples.h"
#include "tests/support/param_names.h"
#include "tests/zvutils/icc_test_profiles.h"

namespace {

// Gives each test a folder of its own under /tmp, made before the test body and removed with its
// contents after it. The tests write a file there, through the library, libpng, libtiff or as raw
// bytes, then read it back and compare it with the image in memory or look for a part of the error
// text. Parameterised suites derive from this fixture when they need files, and from plain
// TestWithParam when they don't.
class ImageFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X's in place with the name it made; a pointer
    // to a literal could not be passed here.
    char tmpl[] = "/tmp/zvhimgXXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

// One file to write and read back: the extension in `name` picks the format, `bpc` is bytes per
// channel (1 or 2).
struct FileCase {
  const char* label;
  const char* name;
  int bpc;
  bool icc;
  bool alpha;
};

class RoundTrip : public ImageFiles, public ::testing::WithParamInterface<FileCase> {};

TEST_P(RoundTrip, EverySampleAndTheProfileComeBack) {
  const FileCase& c = GetParam();
  zvhost::HostImage im;
  im.allocate(13, 6, c.bpc);
  // The modulus keeps each sample in its depth's range: 0 to 255, or 0 to 32768 for the host's
  // 16-bit samples. At x = 12, y = 5, ch = 2 the 8-bit value is 423 % 256 = 167 and the 16-bit one
  // 53137 % 32769 = 20368. The three channels get different offsets, so swapped channels show.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 13; ++x)
      for (int ch = 0; ch < 3; ++ch)
        im.setSample(x, y, ch, c.bpc == 1 ? unsigned(x * 19 + y * 7 + ch * 80) % 256
                                          : unsigned(x * 2521 + y * 977 + ch * 9000) % 32769);
  im.setSample(0, 0, 0, c.bpc == 1 ? 255 : 32768);  // the top of the range
  if (c.alpha) {
    // Adds the transparency plane without a layer mask, filled with 0. It has to come before the
    // writes below, which address it as channel 3, straight after the three colour channels.
    im.addLayerPlanes(true, false, 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 13; ++x) {
        // These values never reach the modulus at 13 x 6 (at most 209 and 31205), so transparency
        // rises steadily along a row.
        unsigned v = c.bpc == 1 ? unsigned(x * 17 + y) % 256 : unsigned(x * 2600 + y) % 32769;
        if (c.bpc == 1) {
          *im.samplePtr(x, y, 3) = std::uint8_t(v);
        } else {
          auto s16 = std::uint16_t(v);
          // The sample pointer addresses bytes, so a 16-bit value is copied in as its two bytes
          // rather than assigned, which would write one byte only.
          std::memcpy(im.samplePtr(x, y, 3), &s16, 2);
        }
      }
  }
  if (c.icc) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number bytes = 0;
    // Little CMS is asked twice: with a null buffer it only reports the size needed, then it fills
    // the buffer resized to that.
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
  // Holds for 16-bit files too, although their samples pass through the file's 0 to 65535 range on
  // the way: the mapping there and back loses no host value.
  EXPECT_EQ(back.pixels, im.pixels);
  EXPECT_EQ(back.icc, im.icc);
  EXPECT_EQ(back.hasTransparency, c.alpha);
  // Without alpha both planes are empty, so this also checks that the reader makes up no
  // transparency.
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

// A pair that must hold in both directions. There are 65536 file values for 32769 host values, so
// some file values share a host value, and only the one that hostToFile16 yields can be listed
// here.
struct RangeCase {
  std::uint16_t file, host;
};

class SixteenBitRange : public ::testing::TestWithParam<RangeCase> {};

// Both directions are checked on one pair. Host 32767 gives 32767 * 65535 / 32768 = 65533.00003,
// so 65533 in the file, and that comes back as 32767.
TEST_P(SixteenBitRange, FileAndHostRangesMeetAtTheirEnds) {
  EXPECT_EQ(zvhost::fileToHost16(GetParam().file), GetParam().host);
  EXPECT_EQ(zvhost::hostToFile16(GetParam().host), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Cases, SixteenBitRange,
                         ::testing::Values(RangeCase{0, 0}, RangeCase{65535, 32768}, RangeCase{2, 1},
                                           RangeCase{32768, 16384}, RangeCase{65533, 32767}), zvtest::ParamName());

TEST(SixteenBitRangeAll, EveryHostValueSurvivesTheFile) {
  // The end is included, as 32768 is the host's white and not one past the range. ASSERT stops at
  // the first value that fails instead of reporting thousands.
  for (unsigned h = 0; h <= 32768; ++h)
    ASSERT_EQ(zvhost::fileToHost16(zvhost::hostToFile16(std::uint16_t(h))), h);
}

TEST_F(ImageFiles, OtherFilesAreRefusedWithAReason) {
  std::string path = dir_ + "/x.png";
  // The stream is a temporary, closed and flushed at the end of this statement, so the bytes are
  // on disk before the file is read.
  std::ofstream(path) << "not an image at all";
  zvhost::HostImage im;
  std::string error;
  EXPECT_FALSE(zvhost::readImage(path, &im, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(zvhost::readImage(dir_ + "/missing.png", &im, &error));
  // The length is given because the bytes contain zeros, at which a plain literal would end. The
  // 16 bytes are the 8-byte signature, a chunk length of 13 and the type IHDR; the 13 bytes
  // promised are absent.
  std::ofstream(dir_ + "/t.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  EXPECT_FALSE(zvhost::readImage(dir_ + "/t.png", &im, &error));
}

// ---- the declared size alone --------------------------------------------------------

struct SizeCase {
  const char* label;
  const char* seed;  // in the host image fuzzer's seed corpus
};

class DeclaredSize : public ::testing::TestWithParam<SizeCase> {};

// The header gives the size the samples come in, a JPEG file's turn by its Exif
// orientation included.
TEST_P(DeclaredSize, IsTheSizeTheImageReadsAs) {
  // ZV_HOST_IMAGE_SEEDS is a macro from the build that names the seed folder, so these files are
  // read in place and nothing is written.
  const std::string path = std::string(ZV_HOST_IMAGE_SEEDS) + "/" + GetParam().seed;
  zvhost::HostImage im;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(path, &im, &error)) << error;
  // Starting at -1, a size no image has, shows up a call that succeeds without filling in its
  // results.
  std::int32_t width = -1, height = -1;
  ASSERT_TRUE(zvhost::readImageSize(path, &width, &height, &error)) << error;
  EXPECT_EQ(width, im.width);
  EXPECT_EQ(height, im.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeclaredSize,
                         ::testing::Values(SizeCase{"png", "rgb8-meta.png"}, SizeCase{"pngPalette", "palette.png"},
                                           SizeCase{"pngGrey1", "grey1.png"}, SizeCase{"tiff", "rgb16.tif"},
                                           SizeCase{"tiffGrey", "grey8.tif"}, SizeCase{"jpeg", "rgb8-subsampled.jpg"},
                                           SizeCase{"jpegTurnedByExif", "rgb8-exif-turned.jpg"},
                                           SizeCase{"jpegArithmetic", "rgb8-arithmetic.jpg"}),
                         zvtest::ParamName());

struct SizeRefusalCase {
  const char* label;
  // A std::string and not a char pointer, since some of the files contain zero bytes.
  std::string bytes;
  const char* reason;
};

class DeclaredSizeRefused : public ImageFiles, public ::testing::WithParamInterface<SizeRefusalCase> {};

TEST_P(DeclaredSizeRefused, SaysWhy) {
  // The extension names no image format, so the refusals that speak of PNG, TIFF or JPEG can only
  // come from the content.
  const std::string path = dir_ + "/x.img";
  ASSERT_TRUE(zvtest::writeBytes(path, GetParam().bytes));
  std::int32_t width = -1, height = -1;
  std::string error;
  EXPECT_FALSE(zvhost::readImageSize(path, &width, &height, &error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// 16384 x 16385 is 268,451,840 pixels, one row more than the 268,435,456 allowed, so that case
// stands right at the cap. The size call reads little of the file but still has to tell a damaged
// header from a size that is too large, hence the different reasons.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredSizeRefused,
    ::testing::Values(SizeRefusalCase{"notAnImage", "not an image at all", "not a PNG, TIFF or JPEG"},
                      SizeRefusalCase{"pngCutInItsHeader", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16),
                                      "damaged PNG"},
                      SizeRefusalCase{"pngOverTheCap", zvtest::pngDeclaring(16384, 16385), "too large"},
                      SizeRefusalCase{"jpegHeaderOnly", std::string("\xFF\xD8\xFF\xE0", 4), "damaged JPEG"},
                      SizeRefusalCase{"tiffOverTheCap", zvtest::tiffDeclaring(30000, 30000, 16), "too large"}),
    zvtest::ParamName());

// ---- the file's own metadata ------------------------------------------------------

struct MetadataCase {
  const char* label;
  const char* name;
  int bpc;
  bool icc;
};

class MetadataKept : public ImageFiles, public ::testing::WithParamInterface<MetadataCase> {};

// Written once, read, saved in place and read again: nothing of it is lost.
TEST_P(MetadataKept, SurvivesReadingAndSavingInPlace) {
  const MetadataCase& c = GetParam();
  // Matches ".tif" and ".tiff" alike. The flag chooses which kind of metadata the sample carries
  // and which half of it is checked below.
  const bool tiff = std::string(c.name).find(".tif") != std::string::npos;
  zvhost::HostImage im;
  im.allocate(5, 3, c.bpc);
  im.setSample(1, 1, 1, 77);
  if (c.icc) im.icc = zvtest::srgbProfile();
  im.metadata = zvtest::sampleMetadata(tiff);
  const std::string path = dir_ + "/" + c.name;
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(path, im, &error)) << error;
  zvhost::HostImage first;
  ASSERT_TRUE(zvhost::readImage(path, &first, &error)) << error;
  EXPECT_TRUE(first.metadata == im.metadata);
  // Saves what was read, not the original image: anything the reader dropped would now be gone
  // from the file and show in the second read.
  ASSERT_TRUE(zvhost::writeImage(path, first, &error)) << error;
  zvhost::HostImage second;
  ASSERT_TRUE(zvhost::readImage(path, &second, &error)) << error;
  EXPECT_TRUE(second.metadata == im.metadata);
  if (tiff) {
    EXPECT_EQ(second.metadata.tiff.texts, im.metadata.tiff.texts);
    // The fixed counts here and below guard against a sample that has become empty, for which the
    // comparisons above would still hold.
    EXPECT_EQ(second.metadata.tiff.blocks.size(), 2u);
  } else {
    // ASSERT, because the next line indexes the third text and must not run on a shorter list.
    ASSERT_EQ(second.metadata.png.texts.size(), 3u);
    // A text with characters outside ASCII must come back as the same UTF-8 bytes, not converted
    // to another encoding.
    EXPECT_EQ(second.metadata.png.texts[2].text, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(second.metadata.png.gamma, 45455);
  }
  EXPECT_EQ(second.icc, im.icc);
  EXPECT_EQ(second.pixels, im.pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, MetadataKept,
                         ::testing::Values(MetadataCase{"png8", "m.png", 1, false},
                                           MetadataCase{"png16WithProfile", "m16.png", 2, true},
                                           MetadataCase{"tiff8", "m.tif", 1, false},
                                           MetadataCase{"tiff16WithProfile", "m16.tiff", 2, true}),
                         zvtest::ParamName());

TEST_F(ImageFiles, AFileWithoutMetadataGainsNone) {
  zvhost::HostImage im;
  im.allocate(2, 2, 1);
  std::string error;
  for (const char* name : {"/plain.png", "/plain.tif"}) {
    ASSERT_TRUE(zvhost::writeImage(dir_ + name, im, &error)) << error;
    zvhost::HostImage back;
    // The target starts with metadata of the matching format, so the test passes only if reading
    // clears what an earlier document left, not merely if it adds nothing.
    back.metadata = zvtest::sampleMetadata(std::string(name).find(".tif") != std::string::npos);
    ASSERT_TRUE(zvhost::readImage(dir_ + name, &back, &error)) << error;
    EXPECT_TRUE(back.metadata == zvhost::FileMetadata{}) << name;
  }
}

// ---- depth changes --------------------------------------------------------------------

struct DepthCase {
  const char* label;
  int from, to;
  // Each is on the scale of its own depth: white is 255 at one byte and 32768 at two.
  unsigned in, out;
};

class DepthChange : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DepthChange, FullScaleMapsToFullScaleOnEveryPlane) {
  const DepthCase& c = GetParam();
  zvhost::HostImage im;
  im.allocate(3, 2, c.from);
  // Both extra planes are filled with the same input value as the colours, so one expected value
  // serves for every plane after the change.
  im.addLayerPlanes(true, true, c.in);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int ch = 0; ch < 3; ++ch) im.setSample(x, y, ch, c.in);
  // Works in place: the pixel buffer, the transparency and the mask are all converted together,
  // and a plane left at the old depth fails its size check below.
  zvhost::changeDepth(&im, c.to);
  EXPECT_EQ(im.bytesPerChannel, c.to);
  ASSERT_EQ(im.pixels.size(), std::size_t(3 * 2 * 3 * c.to));
  ASSERT_EQ(im.transparency.size(), std::size_t(3 * 2 * c.to));
  ASSERT_EQ(im.layerMask.size(), std::size_t(3 * 2 * c.to));
  // Looks at the last pixel, which a conversion that stops early or steps by the old sample size
  // would get wrong. The sizes are asserted first so that this read stays inside the buffers.
  for (int plane = 0; plane < im.planeCount(); ++plane) EXPECT_EQ(im.planeSample(2, 1, plane), c.out) << plane;
}

// Values scale by 32768 / 255 and are rounded to the nearest: 128 * 32768 / 255 = 16448.25 gives
// 16448, 16384 * 255 / 32768 = 127.5 gives 128, and 32700 gives 254.47, so 254: nearly white must
// not become white.
INSTANTIATE_TEST_SUITE_P(Cases, DepthChange,
                         ::testing::Values(DepthCase{"white8To16", 1, 2, 255, 32768},
                                           DepthCase{"black8To16", 1, 2, 0, 0},
                                           DepthCase{"mid8To16", 1, 2, 128, 16448},
                                           DepthCase{"white16To8", 2, 1, 32768, 255},
                                           DepthCase{"mid16To8", 2, 1, 16384, 128},
                                           DepthCase{"nearWhite16To8", 2, 1, 32700, 254},
                                           DepthCase{"same8", 1, 1, 200, 200}),
                         zvtest::ParamName());

TEST(DepthChangeAll, EveryEightBitValueComesBackAndWhiteIsFileWhite) {
  zvhost::HostImage im;
  im.allocate(256, 1, 1);
  // One pixel for each 8-bit value, so a single row covers the whole range.
  for (int x = 0; x < 256; ++x) im.setSample(x, 0, 0, unsigned(x));
  zvhost::HostImage wide = im;
  zvhost::changeDepth(&wide, 2);
  // White goes 255 to 32768 to 65535. A plain shift of 255 by 7 bits would give 32640 and a file
  // that is slightly grey.
  EXPECT_EQ(zvhost::hostToFile16(std::uint16_t(wide.sample(255, 0, 0))), 65535);
  zvhost::changeDepth(&wide, 1);
  // Neighbouring 8-bit values lie about 128.5 host steps apart, so rounding on the way back finds
  // the value it started from.
  EXPECT_EQ(wide.pixels, im.pixels);
}

// ---- hostile files ----------------------------------------------------------------------

struct HostileCase {
  const char* label;
  // A function rather than the bytes themselves, so each file is built only when its own test
  // runs; lambdas that capture nothing convert to this type.
  std::string (*bytes)();
  const char* reason;  // part of the error text
};

class HostileFile : public ImageFiles, public ::testing::WithParamInterface<HostileCase> {};

// Each is refused with a reason, without allocating what the header declares (these
// ran into std::bad_alloc or took gigabytes before).
TEST_P(HostileFile, IsRefusedWithAReason) {
  const std::string path = dir_ + "/hostile.img";
  ASSERT_TRUE(zvtest::writeBytes(path, GetParam().bytes()));
  zvhost::HostImage im;
  std::string error;
  EXPECT_FALSE(zvhost::readImage(path, &im, &error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The reason shows which check refused the file. 1000001 x 1 has few pixels, so its side is at
// fault, not the pixel cap. The 16384-square cases are exactly at the cap and pass it, so they
// must fail on how little data they hold: as RGBA at 16 bits such an image needs 16384 * 16384 * 8
// bytes, 2 GiB, and even grey at one bit needs 32 MiB.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFile,
    ::testing::Values(
        HostileCase{"png100000Square", [] { return zvtest::pngDeclaring(100000, 100000); }, "too large"},
        HostileCase{"pngOnePixelOverTheCap", [] { return zvtest::pngDeclaring(16384, 16385); }, "too large"},
        HostileCase{"pngSideOverTheLimit", [] { return zvtest::pngDeclaring(1000001, 1); }, "damaged PNG"},
        HostileCase{"pngGiantText", [] { return zvtest::pngWithGiantChunk("tEXt"); }, "damaged PNG"},
        HostileCase{"pngGiantCompressedText", [] { return zvtest::pngWithGiantChunk("zTXt"); }, "damaged PNG"},
        HostileCase{"pngGiantInternationalText", [] { return zvtest::pngWithGiantChunk("iTXt"); }, "damaged PNG"},
        HostileCase{"pngGiantPalette", [] { return zvtest::pngWithGiantChunk("sPLT"); }, "damaged PNG"},
        HostileCase{"pngGiantProfile", [] { return zvtest::pngWithGiantChunk("iCCP"); }, "damaged PNG"},
        HostileCase{"tiff30000Square16Bit", [] { return zvtest::tiffDeclaring(30000, 30000, 16); }, "too large"},
        HostileCase{"tiffOnePixelOverTheCap", [] { return zvtest::tiffDeclaring(16385, 16384, 8); }, "too large"},
        HostileCase{"tiffShortStrip", [] { return zvtest::tiffDeclaring(1000, 1000, 16); }, "damaged TIFF"},
        HostileCase{"jpeg60000Square", [] { return zvtest::jpegDeclaring(60000, 60000); }, "too large"},
        HostileCase{"jpegOnePixelOverTheCap", [] { return zvtest::jpegDeclaring(16384, 16385); }, "too large"},
        HostileCase{"jpegDeclaringMoreThanItHolds", [] { return zvtest::jpegDeclaring(4000, 3000); }, "damaged JPEG"},
        HostileCase{"jpegProgressiveCutShort", [] { return zvtest::jpegCutShort(); }, "damaged JPEG"},
        HostileCase{"jpegCmyk", [] { return zvtest::jpegBytes(zvtest::JpegSample{}.cmyk()); }, "CMYK"},
        HostileCase{"jpegHeaderOnly", [] { return std::string("\xFF\xD8\xFF\xE0", 4); }, "damaged JPEG"},
        // A valid file of 213 bytes: arithmetic coding has no floor of bits a block.
        HostileCase{"jpeg16384SquareFlatArithmetic", [] { return zvtest::jpegFlatArithmeticBomb(); },
                    "cannot plausibly hold a 16384 x 16384 image"},
        HostileCase{"jpeg16384SquareProgressiveDeclared", [] { return zvtest::jpegDeclaring(16384, 16384, true); },
                    "damaged JPEG file: its coded data is far too short"},
        // Under the cap, but their data could never hold the image (each took 2 GB).
        HostileCase{"png16384SquareRgba16TenBytesOfData",
                    [] { return zvtest::pngDeclaringDepth(16384, 16384, 16, 6); }, "damaged PNG file: its image data is far too short"},
        HostileCase{"png16384SquareRgb8TenBytesOfData", [] { return zvtest::pngDeclaringDepth(16384, 16384, 8, 2); },
                    "damaged PNG file: its image data is far too short"},
        HostileCase{"png16384SquareGrey1TenBytesOfData", [] { return zvtest::pngDeclaringDepth(16384, 16384, 1, 0); },
                    "damaged PNG file: its image data is far too short"},
        HostileCase{"tiff16384SquareRgb16OneShortStrip",
                    [] { return zvtest::tiffDeclaring(16384, 16384, 16, 3, 64); }, "damaged TIFF file: its strips are far too short"},
        HostileCase{"tiff16384SquareRgb8OneShortStrip", [] { return zvtest::tiffDeclaring(16384, 16384, 8, 3, 64); },
                    "damaged TIFF file: its strips are far too short"},
        // Tiles are held as strips are, and a tile far larger than its image is refused.
        HostileCase{"tiff16384SquareRgb8ShortTiles", [] { return zvtest::tiffTiledDeclaring(16384, 16384, 256, 256, 16); },
                    "damaged TIFF file: its tiles are far too short"},
        HostileCase{"tiff16SquareIn16384SquareTile",
                    [] { return zvtest::tiffTiledDeclaring(16, 16, 16384, 16384, 64); }, "its tiles are far larger than"}),
    zvtest::ParamName());

// The bound from the encoded data refuses nothing a real file holds: flat images
// compress about as far as their coding goes and still read whole, and a coding with
// no known bound (zstd) gets its rows as they arrive.
struct FlatCase {
  const char* label;
  const char* name;
  int bpc;
  // A libtiff compression constant when not 0. The PNG cases also carry 0, but their extension is
  // looked at first and sends them to writePngAtBestLevel.
  int tiffCompression;  // 0: written by writeImage
  unsigned minRatio;    // how far the file must compress at least (strips of LZW restart often)
};

class FlatImage : public ImageFiles, public ::testing::WithParamInterface<FlatCase> {};

// The PNG at zlib's best level (our writer uses a fast one), as far as deflate compresses:
// the worst case for the bound. Samples are stored as they are (file values).
bool writePngAtBestLevel(const std::string& path, const zvhost::HostImage& im) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, which then returns non-zero and takes
  // the cleanup branch. The pointers are set before it and not changed until the cleanup, so they
  // still hold their values after a jump. The null tests come first because png_jmpbuf needs a
  // valid struct.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, png_uint_32(im.width), png_uint_32(im.height), im.bytesPerChannel * 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Has to follow png_write_info: libpng only turns the swap on once it knows the depth is 16. PNG
  // stores the high byte first, so without it each sample would have its bytes exchanged.
  if (im.bytesPerChannel == 2) png_set_swap(png);  // the host's samples are little-endian words
  for (std::int32_t y = 0; y < im.height; ++y) png_write_row(png, reinterpret_cast<png_const_bytep>(im.row(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes, so a full disk may only show here; its result decides
  // whether the file counts as written.
  return std::fclose(f) == 0;
}

TEST_P(FlatImage, ReadsWholeThoughItsDataIsTiny) {
  const FlatCase& c = GetParam();
  const std::string path = dir_ + "/" + c.name;
  const std::int32_t w = 1000, h = 800;
  zvhost::HostImage im;
  im.allocate(w, h, c.bpc);
  // Two samples stand out from an otherwise zero image, one in the first row and one in the very
  // last pixel, so a read that drops the end of the data is noticed while the file stays tiny.
  im.setSample(7, 0, 1, 200);
  im.setSample(w - 1, h - 1, 2, 99);
  std::string error;
  const bool png = std::string(c.name).ends_with(".png");
  if (png) {
    ASSERT_TRUE(writePngAtBestLevel(path, im));
  } else if (c.tiffCompression == 0) {
    ASSERT_TRUE(zvhost::writeImage(path, im, &error)) << error;
  } else {
    // Some codings, zstd among them, are optional in a libtiff build; the case is skipped there
    // rather than failed.
    if (!TIFFIsCODECConfigured(std::uint16_t(c.tiffCompression))) GTEST_SKIP() << "libtiff lacks the coding";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(c.bpc * 8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(3));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, std::uint16_t(c.tiffCompression));
    // One strip for the whole image: the coder never restarts, which lets the file shrink as far
    // as the coding can take it.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::uint32_t(h));
    for (std::int32_t y = 0; y < h; ++y) ASSERT_GE(TIFFWriteScanline(t, im.row(y), std::uint32_t(y), 0), 0);
    // Writes the directory and closes the file, so it must come before the size is measured and
    // the file read.
    TIFFClose(t);
  }
  // Checks the test's own premise. For 8-bit RGB the pixels take 1000 * 800 * 3 = 2,400,000 bytes,
  // so at a ratio of 500 the file has to be under 4800 bytes.
  ASSERT_LT(std::filesystem::file_size(path), im.pixels.size() / c.minRatio) << "not flat enough to show the bound";
  zvhost::HostImage back;
  ASSERT_TRUE(zvhost::readImage(path, &back, &error)) << error;
  ASSERT_EQ(back.width, w);
  ASSERT_EQ(back.height, h);
  ASSERT_EQ(back.pixels.size(), im.pixels.size());
  // Samples written by libtiff or libpng themselves are file values; writeImage's are host values.
  const bool fileValues = png || c.tiffCompression != 0;
  // The direct writers store 200 as it stands, and the reader maps it to the host's range: 200 *
  // 32768 / 65535 is 100.0015, so 100 is expected. writeImage has already mapped host to file, so
  // there the value comes back unchanged, as 8-bit values do.
  const auto expected = [&](unsigned v) { return c.bpc == 2 && fileValues ? zvhost::fileToHost16(std::uint16_t(v)) : v; };
  EXPECT_EQ(back.sample(7, 0, 1), expected(200));
  EXPECT_EQ(back.sample(w - 1, h - 1, 2), expected(99));
  EXPECT_EQ(back.sample(w / 2, h / 2, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatImage,
                         ::testing::Values(FlatCase{"png8", "flat8.png", 1, 0, 500}, FlatCase{"png16", "flat16.png", 2, 0, 500},
                                           FlatCase{"tiffLzw8", "flat8.tif", 1, 0, 10},
                                           FlatCase{"tiffLzw16", "flat16.tif", 2, 0, 10},
                                           FlatCase{"tiffZstd8", "zstd8.tif", 1, COMPRESSION_ZSTD, 500},
                                           FlatCase{"tiffDeflate16", "deflate16.tif", 2, COMPRESSION_ADOBE_DEFLATE, 500}),
                         zvtest::ParamName());

// Both limits are tested on their two sides: 16384 x 16384 is the largest square, and a side of
// kMaxImageSide passes with a height of 1 while one more fails though its pixels are few. A side
// of zero is refused as well.
TEST(ImageLimits, TheCapCountsPixelsAndSides) {
  EXPECT_TRUE(zvhost::imageSizeAllowed(16384, 16384));
  EXPECT_FALSE(zvhost::imageSizeAllowed(16384, 16385));
  EXPECT_TRUE(zvhost::imageSizeAllowed(zvhost::kMaxImageSide, 1));
  EXPECT_FALSE(zvhost::imageSizeAllowed(zvhost::kMaxImageSide + 1, 1));
  EXPECT_FALSE(zvhost::imageSizeAllowed(0, 5));
}

// ---- saving -------------------------------------------------------------------------------

TEST_F(ImageFiles, SavingReplacesTheFileWholeAndKeepsItsPermissions) {
  const std::string path = dir_ + "/kept.png";
  zvhost::HostImage im;
  im.allocate(4, 4, 1);
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(path, im, &error)) << error;
  // Unusual permissions on purpose: a new file under common defaults would not have them, so
  // finding them after the second save means they were carried over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  im.setSample(0, 0, 0, 99);
  ASSERT_TRUE(zvhost::writeImage(path, im, &error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int files = 0;
  // The folder must list the saved file and nothing else, as a temporary left beside it would be a
  // second entry.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "kept.png") << "a temporary file was left behind";
  }
  EXPECT_EQ(files, 1);
  zvhost::HostImage back;
  ASSERT_TRUE(zvhost::readImage(path, &back, &error)) << error;
  EXPECT_EQ(back.sample(0, 0, 0), 99u);
}

TEST_F(ImageFiles, SavingThroughALinkReplacesTheFileItPointsTo) {
  const std::string real = dir_ + "/real.tif", link = dir_ + "/link.tif";
  zvhost::HostImage im;
  im.allocate(3, 3, 2);
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(real, im, &error)) << error;
  std::filesystem::create_symlink(real, link);
  im.setSample(2, 2, 2, 1234);
  ASSERT_TRUE(zvhost::writeImage(link, im, &error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  zvhost::HostImage back;
  // Read by the real path, not through the link, so the new sample proves that the target itself
  // was replaced.
  ASSERT_TRUE(zvhost::readImage(real, &back, &error)) << error;
  EXPECT_EQ(back.sample(2, 2, 2), 1234u);
}

// A link that names no file yet (these were replaced by a regular file) is kept: the
// file is made where it points, or the save is refused when it cannot be.
struct LinkCase {
  const char* label;
  // Relative text is resolved from the folder the link lies in: "../images/new.png" in "links"
  // means "images/new.png" below the test folder.
  const char* pointsTo;  // the link's text, relative to the test folder's "links"
  const char* written;   // the file that appears, below the test folder; null: refused
};

class SavingThroughALink : public ImageFiles, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SavingThroughALink, KeepsTheLink) {
  const LinkCase& c = GetParam();
  std::filesystem::create_directories(dir_ + "/links");
  std::filesystem::create_directories(dir_ + "/images");
  const std::string link = dir_ + "/links/out.png";
  // The target need not exist for the link to be made, and here it doesn't yet.
  std::filesystem::create_symlink(c.pointsTo, link);
  // The second link of a chain, or one back to the first.
  if (std::string(c.label) == "loop") std::filesystem::create_symlink("out.png", dir_ + "/links/loop.png");
  // Makes the chain out.png to chain.png to ../images/chained.png, so the save has to follow two
  // links to find where the file belongs.
  if (std::string(c.label) == "danglingThroughAnotherLink")
    std::filesystem::create_symlink("../images/chained.png", dir_ + "/links/chain.png");
  zvhost::HostImage im;
  im.allocate(3, 2, 1);
  im.setSample(1, 1, 1, 77);
  std::string error;
  // `written` doubles as the expected result: a path means the save succeeds, null that it is
  // refused.
  EXPECT_EQ(zvhost::writeImage(link, im, &error), c.written != nullptr) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // The link must still hold its original text; one rewritten to the resolved path would also be a
  // link and pass the check before.
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), c.pointsTo);
  if (!c.written) {
    EXPECT_FALSE(error.empty());
    return;
  }
  zvhost::HostImage back;
  // Opens the expected place directly, so a file made anywhere else fails here.
  ASSERT_TRUE(zvhost::readImage(dir_ + "/" + c.written, &back, &error)) << error;
  EXPECT_EQ(back.sample(1, 1, 1), 77u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavingThroughALink,
                         ::testing::Values(LinkCase{"danglingRelative", "../images/new.png", "images/new.png"},
                                           LinkCase{"danglingThroughAnotherLink", "chain.png", "images/chained.png"},
                                           LinkCase{"danglingIntoAMissingFolder", "../nowhere/new.png", nullptr},
                                           LinkCase{"loop", "loop.png", nullptr}),
                         zvtest::ParamName());

TEST_F(ImageFiles, AFailedSaveLeavesNothing) {
  zvhost::HostImage im;
  im.allocate(3, 3, 1);
  std::string error;
  EXPECT_FALSE(zvhost::writeImage(dir_ + "/no/such/folder.png", im, &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

// A mask plane saved as a grey PNG: one channel in the file (a third of the RGB file's
// samples), every value back on each of the three channels the reader makes of it.
TEST_F(ImageFiles, GreyPlanesComeBackOnEveryChannel) {
  constexpr int w = 37, h = 5;
  std::vector<std::uint8_t> plane(w * h);
  // 7 and 256 share no factor and there are only 185 pixels, so every value is different and a
  // pixel out of place is always seen.
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = std::uint8_t(i * 7 % 256);
  std::string error;
  const std::string path = dir_ + "/alpha.png";
  ASSERT_TRUE(zvhost::writeGreyImage(path, w, h, plane, &error)) << error;
  std::ifstream file(path, std::ios::binary);
  // Enough for the start of a PNG: 8 bytes of signature, 4 of length, 4 of type, 4 each for width
  // and height, which puts the bit depth at offset 24 and the colour type at 25.
  char header[26] = {};
  file.read(header, sizeof header);
  EXPECT_EQ(header[24], 8) << "bit depth";
  EXPECT_EQ(header[25], 0) << "colour type grey";
  zvhost::HostImage back;
  ASSERT_TRUE(zvhost::readImage(path, &back, &error)) << error;
  ASSERT_EQ(back.width, w);
  ASSERT_EQ(back.height, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(back.sample(x, y, c), plane[y * w + x]) << x << "," << y << "," << c;
}

TEST_F(ImageFiles, GreyPlanesOfTheWrongSizeAreNotSaved) {
  std::string error;
  // 4 x 4 needs 16 bytes and gets 15.
  EXPECT_FALSE(zvhost::writeGreyImage(dir_ + "/short.png", 4, 4, std::vector<std::uint8_t>(15), &error));
  // Here the empty buffer does match 0 x 4, so it is the zero width itself that must be refused.
  EXPECT_FALSE(zvhost::writeGreyImage(dir_ + "/empty.png", 0, 4, {}, &error));
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(ImageFiles, WholeFileReadsStopAtTheirLimit) {
  const std::string path = dir_ + "/bytes.bin";
  ASSERT_TRUE(zvtest::writeBytes(path, std::string(1000, 'x')));
  std::vector<std::uint8_t> bytes;
  // The limit is inclusive: a file of exactly 1000 bytes is read whole, and a limit one byte lower
  // makes the call fail rather than return a shortened file.
  EXPECT_TRUE(zvhost::readFileBytes(path, &bytes, 1000));
  EXPECT_EQ(bytes.size(), 1000u);
  EXPECT_FALSE(zvhost::readFileBytes(path, &bytes, 999));
}

}  // namespace
