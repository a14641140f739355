// Images under the masking library's default (guarded rows): what an image made without
// naming a policy does there. The guard row is checked over `width` elements from the
// first on, borrowed images are never checked, failed allocations name the long side,
// and the heap fallback's step is the next multiple of 16 above the allocator's pitch.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"
#include "zvutils/img.h"
#include "zvutils/img_filters.h"

namespace {

class ImgGuardedDefault : public zvtest::MaskingSettingsTest {};

// 0, or the code that releasing the image threw.
template <class Img>
int releaseCode(Img& img) {
  try {
    img.release();
  } catch (int e) {
    return e;
  }
  return 0;
}

struct GuardColumnCase {
  const char* name;
  int column;  // element of row 50 of a 100 x 50 byte image that is overwritten
  int expected;
};

class ImgGuardedDefaultColumn : public zvtest::MaskingSettingsTest,
                                public ::testing::WithParamInterface<GuardColumnCase> {};

TEST_P(ImgGuardedDefaultColumn, ReleaseAndDestructorReportTheGuardedColumns) {
  const GuardColumnCase& c = GetParam();
  {
    GIMG<unsigned char> img(100, 50);
    ASSERT_EQ(img.allocPolicy, zv::ImgAlloc::Guarded);
    img.bufferRow(50)[c.column] = 0;
    EXPECT_EQ(releaseCode(img), c.expected);
    EXPECT_EQ(img.buffer, nullptr) << "released whatever the guard held";
  }
  zv::takeEngineError();
  {
    GIMG<unsigned char> img(100, 50);
    img.bufferRow(50)[c.column] = 0;
  }
  EXPECT_EQ(zv::takeEngineError(), c.expected) << "the destructor records, never throws";
}

INSTANTIATE_TEST_SUITE_P(Columns, ImgGuardedDefaultColumn,
                         ::testing::Values(GuardColumnCase{"column99", 99, ERR_GUARD_WORD},
                                           GuardColumnCase{"column100", 100, 0},
                                           GuardColumnCase{"column0", 0, ERR_GUARD_WORD}),
                         zvtest::ParamName());

TEST_F(ImgGuardedDefault, FloatThreeChannelImageChecksWidthFloats) {
  IMG3<float> img(10, 4);
  img.bufferRow(4)[10] = 0.0f;  // the eleventh float: beyond the guarded width
  EXPECT_EQ(img.checkGuard(), 0);
  img.bufferRow(4)[9] = 0.0f;
  EXPECT_EQ(releaseCode(img), ERR_GUARD_WORD);
}

TEST_F(ImgGuardedDefault, FloatGuardIsComparedAsBits) {
  GIMG<float> img(3, 2);
  std::uint32_t bits;
  std::memcpy(&bits, img.bufferRow(2) + 1, 4);
  EXPECT_EQ(bits, 0x6D676EFFu);
}

TEST_F(ImgGuardedDefault, BorrowedImagesAreNeverChecked) {
  std::vector<unsigned char> pixels(100 * 51, 1);
  {
    GIMG<unsigned char> img(100, 50, pixels.data(), 100);
    EXPECT_EQ(releaseCode(img), 0);
  }
  EXPECT_EQ(zv::takeEngineError(), 0);
  EXPECT_EQ(pixels[100 * 50], 1) << "nothing written below a borrowed image";
}

TEST_F(ImgGuardedDefault, HeapFallbackOf64BytesARowSteps80) {
  zv::ImageAllocFailures failing(1, 0);
  GIMG<unsigned char> img(64, 3);
  EXPECT_FALSE(img.ippAllocated);
  EXPECT_EQ(img.step, 80);
  EXPECT_EQ(img.bufferRow(3)[63], 0x6D);
  EXPECT_EQ(releaseCode(img), 0);
}

struct FailureCase {
  const char* name;
  int width, height;
  int expected;
};

class ImgGuardedDefaultFailure : public zvtest::MaskingSettingsTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImgGuardedDefaultFailure, NamesTheSideAbove5000) {
  const FailureCase& c = GetParam();
  zv::ImageAllocFailures failing(1, 1);
  int code = 0;
  try {
    GIMG<unsigned char> img(c.width, c.height);
  } catch (int e) {
    code = e;
  }
  EXPECT_EQ(code, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImgGuardedDefaultFailure,
                         ::testing::Values(FailureCase{"wide6000x100", 6000, 100, ERR_IMAGE_WIDTH},
                                           FailureCase{"tall100x6000", 100, 6000, ERR_IMAGE_HEIGHT},
                                           FailureCase{"both6000x6000", 6000, 6000, ERR_IMAGE_WIDTH},
                                           FailureCase{"tall4000x6000", 4000, 6000, ERR_IMAGE_HEIGHT},
                                           FailureCase{"at5000x5000", 5000, 5000, ERR_IMAGE_ALLOC}),
                         zvtest::ParamName());

TEST_F(ImgGuardedDefault, ThreeChannelBytesGuardWidthBytes) {
  IMG3<unsigned char> img(10, 2);
  img.bufferRow(2)[10] = 0;  // the eleventh byte: beyond the guarded width
  img.bufferRow(2)[29] = 0;
  EXPECT_EQ(img.checkGuard(), 0);
  img.bufferRow(2)[9] = 0;
  EXPECT_EQ(releaseCode(img), ERR_GUARD_WORD);
}

TEST_F(ImgGuardedDefault, WidthZeroTakesTheHeapWithStep16AndChecksNothing) {
  GIMG<unsigned char> img(0, 5);
  EXPECT_FALSE(img.ippAllocated);
  EXPECT_EQ(img.step, 16);
  ASSERT_NE(img.buffer, nullptr);
  img.bufferRow(5)[0] = 0;  // within the 16 x 6 bytes, but no guard element
  EXPECT_EQ(releaseCode(img), 0);
}

TEST_F(ImgGuardedDefault, HeightZeroHasAGuardRowThatIsChecked) {
  GIMG<short> img(7, 0);
  ASSERT_NE(img.buffer, nullptr);
  EXPECT_EQ(img.bufferRow(0)[6], short(0x6D6E));
  img.bufferRow(0)[6] = 0;
  EXPECT_EQ(releaseCode(img), ERR_GUARD_WORD);
}

TEST_F(ImgGuardedDefault, HeapStepAfterAnAllocatorFailureIsItsPitchPlus16) {
  zv::ImageAllocFailures failing(1, 0);
  GIMG<unsigned char> img(65, 2);  // the allocator's pitch is 96
  EXPECT_FALSE(img.ippAllocated);
  EXPECT_EQ(img.step, 112);
}

// The aligned allocator sizes its block as a 32-bit int: 2^31 bytes or more go to the
// heap at once (address space only: nothing but the guard row is touched).
TEST_F(ImgGuardedDefault, BlockOf2To31BytesTakesTheHeapAtOnce) {
  GIMG<unsigned char> img(65536, 32767);  // (32767 + 1) rows of 65536 bytes: exactly 2^31
  EXPECT_FALSE(img.ippAllocated);
  EXPECT_EQ(img.step, 65536 + 16);
  EXPECT_EQ(img.bufferRow(32767)[65535], 0x6D);
  EXPECT_EQ(releaseCode(img), 0);
  GIMG<unsigned char> below(65536, 32766);
  EXPECT_TRUE(below.ippAllocated) << "one row less fits the allocator";
}

// The Gaussian smoothing's work image is an ordinary one in every library: its failure
// is the plain code even under the guarded default.
TEST_F(ImgGuardedDefault, GaussSmoothWorkImageIsPlain) {
  std::vector<float> pixels(6000 * 4, 0.5f);
  GIMG<float> img(6000, 4, pixels.data(), 6000 * 4);
  zv::ImageAllocFailures failing(1, 1);
  int code = 0;
  try {
    gaussSmooth(img, 2.0f, 2.0f);
  } catch (int e) {
    code = e;
  }
  EXPECT_EQ(code, ERR_IMAGE_ALLOC);
}

}  // namespace
