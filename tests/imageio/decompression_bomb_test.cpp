// Small valid files that declare far more pixels than their bytes hold: whatever the
// coding, an image over the pixel limit is read only from a file whose coding bounds it
// and whose bytes pay for it; any other is refused before it is decoded, with a message
// that names the limit and its variable. Each read runs in a child bounded in processor
// time and address space, whose peak memory is measured (each of these took 0.8 to 3.9 GB
// and up to minutes before).
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>

#include "imageio/host_image.h"
#include "imageio/pixel_limit.h"
#include "tests/support/bomb_samples.h"
#include "tests/support/child_image_read.h"
#include "tests/support/image_file_samples.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakLimitKb = 400 * 1024;  // the sanitizer's shadow memory on top
#else
constexpr long kPeakLimitKb = 200 * 1024;
#endif

using zvtest::ChildRead;

ChildRead readInChild(const std::string& path, const char* limit) {
  return zvtest::readInChild(path, zvhost::kMaxPixelsVariable, limit);
}

struct BombCase {
  const char* label;
  std::string (*bytes)();
};

class DecompressionBomb : public ::testing::TestWithParam<BombCase> {};

TEST_P(DecompressionBomb, IsRefusedByThePixelLimitBeforeItIsDecoded) {
  const std::string bytes = GetParam().bytes();
  if (bytes.empty()) GTEST_SKIP() << "libtiff lacks the coding";
  ASSERT_LT(bytes.size(), 128u * 1024) << "the file is to be small";
  zvtest::TempFolder folder;
  const std::string path = folder.path + "/bomb";
  ASSERT_TRUE(zvtest::writeBytes(path, bytes));
  const ChildRead a = readInChild(path, nullptr);
  ASSERT_TRUE(a.ended) << a.text;
  EXPECT_FALSE(a.read) << a.text;
  EXPECT_NE(a.text.find(std::string("over the limit of ") + std::to_string(zvhost::kDefaultMaxPixels)),
            std::string::npos) << a.text;
  EXPECT_NE(a.text.find(zvhost::kMaxPixelsVariable), std::string::npos) << a.text;
  EXPECT_LT(a.peakKb, kPeakLimitKb) << "kilobytes at the peak";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecompressionBomb,
    ::testing::Values(
        BombCase{"tiffJpegStripArithmetic16384Square", [] { return zvtest::tiffArithmeticJpegStrip(16384, 16384); }},
        BombCase{"tiffZstdRgb8_16384Square",
                 [] { return zvtest::tiffFlatCoded(16384, 16384, 8, 3, COMPRESSION_ZSTD); }},
        BombCase{"tiffZstdRgba16_16384Square",
                 [] { return zvtest::tiffFlatCoded(16384, 16384, 16, 4, COMPRESSION_ZSTD); }},
        BombCase{"tiffLzmaGrey12000Square",
                 [] { return zvtest::tiffFlatCoded(12000, 12000, 8, 1, COMPRESSION_LZMA); }},
        // Codings with a bound, but a loose one: 79 and 60 KB for 243 MB of image.
        BombCase{"tiffDeflateGrey9000Square",
                 [] { return zvtest::tiffFlatCoded(9000, 9000, 8, 1, COMPRESSION_ADOBE_DEFLATE); }},
        BombCase{"tiffLzwGrey9000Square", [] { return zvtest::tiffFlatCoded(9000, 9000, 8, 1, COMPRESSION_LZW); }},
        BombCase{"pngOneBit16384Square", [] { return zvtest::pngFlatOneBit(16384, 16384); }},
        // 33 KB: enough for the bound on arithmetic-coded data, not for the limit.
        BombCase{"jpegArithmeticNoiseSquare16384Square",
                 [] { return zvtest::jpegArithmeticNoiseSquare(16384, 16384, 200); }}),
    zvtest::ParamName());

// The limit at small sizes: a file over it reads only when its coding bounds it and its
// bytes pay for the image; the variable moves it; an invalid value leaves the default.
struct LimitCase {
  const char* label;
  const char* limit;  // null: the variable unset
  std::string (*bytes)();
  bool reads;
};

class PixelLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PixelLimit, HoldsFilesThatDoNotPayForTheirImage) {
  const LimitCase& c = GetParam();
  const std::string bytes = c.bytes();
  if (bytes.empty()) GTEST_SKIP() << "libtiff lacks the coding";
  zvtest::TempFolder folder;
  const std::string path = folder.path + "/image";
  ASSERT_TRUE(zvtest::writeBytes(path, bytes));
  const ChildRead a = readInChild(path, c.limit);
  ASSERT_TRUE(a.ended) << a.text;
  EXPECT_EQ(a.read, c.reads) << a.text;
  if (!c.reads) {
    EXPECT_NE(a.text.find(zvhost::kMaxPixelsVariable), std::string::npos) << a.text;
  }
}

std::string zstd1000Square() { return zvtest::tiffFlatCoded(1000, 1000, 8, 3, COMPRESSION_ZSTD); }
std::string deflate1000Square() { return zvtest::tiffFlatCoded(1000, 1000, 8, 3, COMPRESSION_ADOBE_DEFLATE); }
std::string stored1000Square() { return zvtest::tiffFlatCoded(1000, 1000, 8, 3, COMPRESSION_NONE); }
std::string arithmeticJpeg1000Square() {
  return zvtest::jpegFlat(zvtest::JpegSample{}.sized(1000, 1000).arithmeticCoded());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixelLimit,
    ::testing::Values(LimitCase{"zstdUnderTheDefault", nullptr, zstd1000Square, true},
                      LimitCase{"zstdAtTheLimit", "1000000", zstd1000Square, true},
                      LimitCase{"zstdOverTheLimit", "999999", zstd1000Square, false},
                      LimitCase{"zstdLimitRaised", "2000000", zstd1000Square, true},
                      LimitCase{"invalidValueKeepsTheDefault", "many", zstd1000Square, true},
                      LimitCase{"zeroKeepsTheDefault", "0", zstd1000Square, true},
                      LimitCase{"arithmeticJpegOverTheLimit", "500000", arithmeticJpeg1000Square, false},
                      LimitCase{"flatDeflateOverTheLimit", "500000", deflate1000Square, false},
                      LimitCase{"storedSamplesPayForThemselves", "500000", stored1000Square, true}),
    zvtest::ParamName());

}  // namespace
