// Plane-carrying frames: three planes of the set-up size filled with black, the spare
// plane left empty, and the base computation's refusal.
#include "frames/frame_planes.h"

#include <gtest/gtest.h>

#include "frames/frame_2x.h"
#include "frames/frame_codes.h"
#include "frames/frame_di.h"
#include "frames/source_frame.h"

namespace {

template <class T>
class FramePlanes : public ::testing::Test {};

using SampleTypes = ::testing::Types<unsigned char, short>;
TYPED_TEST_SUITE(FramePlanes, SampleTypes);

TYPED_TEST(FramePlanes, SetUpGivesThreeBlackPlanes) {
  CFrameP<TypeParam> f(4);
  EXPECT_EQ(f.planeCount, 3);
  EXPECT_TRUE(f.empty());
  f.allocPlanes(13, 5);
  for (int i = 0; i < 3; ++i) {
    // An odd width and height show that the sizes are taken as given and not rounded to an even
    // number.
    ASSERT_EQ(f.planes[i].size, ImgSize(13, 5));
    const TypeParam expected = i == 0 ? CFrameP<TypeParam>::blackLuma() : CFrameP<TypeParam>::neutralChroma();
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 13; ++x) ASSERT_EQ(f.planes[i].at(x, y), expected);
    }
  }
  EXPECT_TRUE(f.planes[3].empty());
  // The class adds storage but no computation, so a request ends in the base class's refusal and
  // the frame stays empty.
  EXPECT_EQ(f.computeAt(0), REZ_NOT_IMPLEMENTED);
  EXPECT_TRUE(f.empty());
}

TYPED_TEST(FramePlanes, ZeroAreaLeavesPlanesWithoutData) {
  CFrameP<TypeParam> f;
  f.allocPlanes(0, 7);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.planes[i].size, ImgSize(0, 7));
    // The size is stored even though nothing is allocated, so a size other than zero in one
    // direction does not prove that data exists.
    EXPECT_EQ(f.planes[i].data, nullptr);
  }
}

TEST(FramePlanes, BlackOfBothDepths) {
  EXPECT_EQ(CFrameP<unsigned char>::blackLuma(), 16);
  EXPECT_EQ(CFrameP<unsigned char>::neutralChroma(), 128);
  // The 8-bit levels are scaled by 32767 / 255 and truncated, not multiplied by 128: 16 gives
  // 2055.97, hence 2055, and 128 gives 16447.8, hence 16447.
  EXPECT_EQ(CFrameP<short>::blackLuma(), 2055);
  EXPECT_EQ(CFrameP<short>::neutralChroma(), 16447);
}

TEST(FrameKinds, StartWithTheEngineSettings) {
  CFrameYUVfromARGB<unsigned char> source(2);
  EXPECT_EQ(source.sourceFn, nullptr);
  EXPECT_EQ(source.tolerance, 2);
  // computeFrame has to test the callback before calling it, since the pointer starts as null.
  EXPECT_EQ(source.computeFrame(), REZ_NO_SOURCE_FN) << "no callback yet";
  CFrame2XP<short> twoX(2);
  EXPECT_EQ(twoX.withChroma, 1);
  EXPECT_EQ(twoX.params, nullptr);
  CFrameDIP<unsigned char> di(2);
  EXPECT_EQ(di.params, nullptr);
  EXPECT_EQ(di.progressFn, nullptr);
}

}  // namespace
