// Every baseline TIFF layout, and 16 bits, reads as the same picture in the plainest one
// (8 or 16-bit grey or RGB in contiguous uncompressed strips): tiles, separate planes,
// palettes of 1 to 16-bit indices, grey at 1 to 4 bits and with white at zero, each with
// codings, byte orders and alpha; files written by libtiff in the test.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>

#include "imageio/host_image.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tiff_layout_samples.h"

namespace {

// Writes one picture twice for each case, once in the layout under test and once in plain strips,
// reads both with zvhost::readImage and compares the results field by field. The small builders
// take a sample by value, set some of its fields and return it, so a case is a nest of calls that
// starts from sample(). Both files come from the same sample, and the expected picture comes from
// the reader itself, so the test shows that layouts agree with each other and holds no stored
// pixels.
struct LayoutCase {
  const char* label;
  zvtest::TiffLayoutSample sample;
};

// Fields not set here keep the defaults of TiffLayoutSample; the builders below change the copy
// they are given.
zvtest::TiffLayoutSample sample(std::uint16_t photometric, std::uint16_t bits, bool alpha = false) {
  zvtest::TiffLayoutSample s;
  s.photometric = photometric;
  s.bits = bits;
  s.alpha = alpha;
  return s;
}
// TIFF asks for tile sides in multiples of 16, which the default and the 32 and 64 passed below
// keep to.
zvtest::TiffLayoutSample tiled(zvtest::TiffLayoutSample s, std::uint32_t side = 16) { s.tile = side; return s; }
zvtest::TiffLayoutSample planes(zvtest::TiffLayoutSample s) { s.separate = true; return s; }
// Predictor 1 is TIFF's value for no prediction, so a case that names only a coding stores its
// samples undifferenced.
zvtest::TiffLayoutSample coded(zvtest::TiffLayoutSample s, std::uint16_t compression, std::uint16_t predictor = 1) {
  s.compression = compression;
  s.predictor = predictor;
  return s;
}
zvtest::TiffLayoutSample bigEndian(zvtest::TiffLayoutSample s) { s.bigEndian = true; return s; }
zvtest::TiffLayoutSample widePalette(zvtest::TiffLayoutSample s) { s.widePalette = true; return s; }

class TiffLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TiffLayout, ReadsAsTheSamePictureInPlainStrips) {
  const zvtest::TiffLayoutSample& s = GetParam().sample;
  // Codings such as Zstd and LZMA are optional when libtiff is built, so a case whose coding is
  // absent is skipped rather than failed, before any file is written.
  if (!TIFFIsCODECConfigured(s.compression)) GTEST_SKIP() << "libtiff lacks the coding";
  zvtest::TempFolder folder;
  // The two names are the same in every case, so cases stay apart only by their folders.
  const std::string path = folder.path + "/layout.tif", plain = folder.path + "/plain.tif";
  // A failed write ends the case here, so it can't be mistaken for a failure of the reader.
  ASSERT_TRUE(zvtest::writeLayoutTiff(path, s));
  ASSERT_TRUE(zvtest::writePlainTiff(plain, s));
  zvhost::HostImage image, expected;
  std::string error;
  // The plain file is read first, since without a reference the comparison would mean nothing.
  ASSERT_TRUE(zvhost::readImage(plain, &expected, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(path, &image, &error)) << error;
  // These checks go on after a failure, so one run shows each field that differs, for instance a
  // right size with wrong transparency.
  EXPECT_EQ(image.width, expected.width);
  EXPECT_EQ(image.height, expected.height);
  EXPECT_EQ(image.bytesPerChannel, expected.bytesPerChannel);
  EXPECT_EQ(image.hasTransparency, expected.hasTransparency);
  // Comparing inside EXPECT_TRUE keeps a failure to this short message; EXPECT_EQ would try to
  // print the pixel buffers.
  EXPECT_TRUE(image.pixels == expected.pixels) << "the colours differ";
  EXPECT_TRUE(image.transparency == expected.transparency) << "the transparency differs";
}

// Typed copies of the libtiff macros, in the type that sample() takes for its photometric.
constexpr std::uint16_t kRgb = PHOTOMETRIC_RGB, kGrey = PHOTOMETRIC_MINISBLACK, kWhiteGrey = PHOTOMETRIC_MINISWHITE,
                        kPalette = PHOTOMETRIC_PALETTE;

// The builders touch separate fields, so the order of nesting doesn't matter: planes(tiled(x)) and
// tiled(planes(x)) give the same sample.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiffLayout,
    ::testing::Values(
        // The plain layouts themselves, coded: these read before.
        LayoutCase{"rgb8StripsLzw", coded(sample(kRgb, 8), COMPRESSION_LZW)},
        LayoutCase{"rgba16StripsDeflatePredictorBigEndian",
                   bigEndian(coded(sample(kRgb, 16, true), COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL))},
        // Tiles.
        LayoutCase{"rgb8Tiles", tiled(sample(kRgb, 8))},
        LayoutCase{"rgb8TilesLzw", tiled(coded(sample(kRgb, 8), COMPRESSION_LZW))},
        LayoutCase{"rgba8TilesPackBits", tiled(coded(sample(kRgb, 8, true), COMPRESSION_PACKBITS))},
        LayoutCase{"rgb16TilesDeflatePredictor",
                   tiled(coded(sample(kRgb, 16), COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL))},
        LayoutCase{"rgba16TilesZstdBigEndian", bigEndian(tiled(coded(sample(kRgb, 16, true), COMPRESSION_ZSTD)))},
        LayoutCase{"grey16TilesLzma", tiled(coded(sample(kGrey, 16), COMPRESSION_LZMA))},
        LayoutCase{"greyAlpha8Tiles32", tiled(sample(kGrey, 8, true), 32)},
        LayoutCase{"rgb8OneTileLargerThanTheImage", tiled(sample(kRgb, 8), 64)},
        // Separate planes, in strips and in tiles.
        LayoutCase{"rgb8Planes", planes(sample(kRgb, 8))},
        LayoutCase{"rgba8PlanesLzw", planes(coded(sample(kRgb, 8, true), COMPRESSION_LZW))},
        LayoutCase{"rgba16PlanesDeflateBigEndian",
                   bigEndian(planes(coded(sample(kRgb, 16, true), COMPRESSION_ADOBE_DEFLATE)))},
        LayoutCase{"greyAlpha16Planes", planes(sample(kGrey, 16, true))},
        LayoutCase{"rgba8PlanesTilesZstd", planes(tiled(coded(sample(kRgb, 8, true), COMPRESSION_ZSTD)))},
        LayoutCase{"rgb16PlanesTilesPackBits", planes(tiled(coded(sample(kRgb, 16), COMPRESSION_PACKBITS)))},
        // Palettes.
        LayoutCase{"palette8", sample(kPalette, 8)},
        LayoutCase{"palette8Lzw", coded(sample(kPalette, 8), COMPRESSION_LZW)},
        LayoutCase{"palette8Tiles", tiled(sample(kPalette, 8))},
        LayoutCase{"palette4", sample(kPalette, 4)},
        LayoutCase{"palette4TilesPackBits", tiled(coded(sample(kPalette, 4), COMPRESSION_PACKBITS))},
        LayoutCase{"palette2", sample(kPalette, 2)},
        LayoutCase{"palette1", sample(kPalette, 1)},
        LayoutCase{"palette16", sample(kPalette, 16)},
        LayoutCase{"palette16BigEndianDeflate", bigEndian(coded(sample(kPalette, 16), COMPRESSION_ADOBE_DEFLATE))},
        LayoutCase{"palette8SixteenBitColours", widePalette(sample(kPalette, 8))},
        LayoutCase{"palette16SixteenBitColoursTiles", widePalette(tiled(sample(kPalette, 16)))},
        LayoutCase{"palette8AlphaPlanes", planes(sample(kPalette, 8, true))},
        // Grey at small depths, and with white at zero.
        LayoutCase{"grey1", sample(kGrey, 1)},
        LayoutCase{"grey1WhiteAtZeroPackBits", coded(sample(kWhiteGrey, 1), COMPRESSION_PACKBITS)},
        LayoutCase{"grey2Tiles", tiled(sample(kGrey, 2))},
        LayoutCase{"grey4Lzw", coded(sample(kGrey, 4), COMPRESSION_LZW)},
        LayoutCase{"grey4WhiteAtZeroAlpha", sample(kWhiteGrey, 4, true)},
        LayoutCase{"grey8WhiteAtZero", sample(kWhiteGrey, 8)},
        LayoutCase{"grey16WhiteAtZeroTiles", tiled(sample(kWhiteGrey, 16))}),
    zvtest::ParamName());

}  // namespace
