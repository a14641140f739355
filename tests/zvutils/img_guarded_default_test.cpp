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
                                           FailureCase{"at5000x5000", 5000, 5000, ERR_IMAGE_ALLOC}),
                         zvtest::ParamName());

}  // namespace
