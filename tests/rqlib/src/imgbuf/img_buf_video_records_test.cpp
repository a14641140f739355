// The image records as the video library uses them (its behaviour record installed):
// row pitches, the one-block plane layouts of the three- and four-plane records, the
// target rule, borders, per-pixel selection and the blend.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "imgbuf/img_buf_p3.h"
#include "imgbuf/img_buf_p4.h"
#include "platform/ipp/ipp_memory.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"

namespace {

using U8 = unsigned char;

// Signed distance from a to b in bytes, whatever the sample type, so that it can be compared with
// step, which counts bytes too. Both pointers must lie in the same block for the subtraction to be
// defined.
std::ptrdiff_t byteDistance(const void* a, const void* b) {
  return static_cast<const unsigned char*>(b) - static_cast<const unsigned char*>(a);
}

struct PitchCase {
  const char* name;
  int width;
  int step;
};

class VideoPitchTest : public zvtest::VideoRevisionTestWithParam<PitchCase> {};

// The pitch is the row's byte count rounded up to a multiple of 32: 8 floats fill 32 bytes
// exactly, while 9 need 36 and get 64. The four-plane record must follow the same rule.
TEST_P(VideoPitchTest, FloatRowsArePaddedToThirtyTwoBytes) {
  ImgBuf<float, 1> plane;
  plane.resize(GetParam().width, 5);
  EXPECT_EQ(plane.step, GetParam().step);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plane.data) % 32, 0u);
  ImgBufP4 four;
  four.resize(GetParam().width, 5);
  EXPECT_EQ(four.step, GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Widths, VideoPitchTest,
                         ::testing::Values(PitchCase{"width1", 1, 32}, PitchCase{"width8", 8, 32},
                                           PitchCase{"width9", 9, 64}),
                         zvtest::ParamName());

class VideoRecords : public zvtest::VideoRevisionTest {};

TEST_F(VideoRecords, PlanesOfOneBlockFollowEachOtherAtHeightTimesStep) {
  ImgBufP3<short> three;
  three.resize(13, 7);
  for (int i = 1; i < 3; ++i) EXPECT_EQ(byteDistance(three.plane[0], three.plane[i]), i * 7 * three.step);
  ImgBufP4 four;
  four.resize(13, 7);
  // Thirteen floats take 52 bytes, padded to 64, so with 7 rows plane 1 starts 448 bytes after
  // plane 0 and no gap is left between planes.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(byteDistance(four.plane[0], four.plane[i]), i * 7 * four.step);
}

// The sized constructor of the work images: one block of 3 x height rows, plane i at
// row i x height, rows at least width samples; zero areas and refusals hold no buffer.
template <class T>
void expectSizedWorkImage() {
  const ImgBufP3<T> image(11, 6);
  EXPECT_EQ(image.size, ImgSize(11, 6));
  // This is a lower bound, not an exact pitch: the test requires room for the samples and takes
  // the plane distances from whatever step was chosen.
  EXPECT_GE(image.step, 11 * int(sizeof(T)));
  ASSERT_NE(image.plane[0], nullptr);
  for (int i = 1; i < 3; ++i) EXPECT_EQ(byteDistance(image.plane[0], image.plane[i]), i * 6 * image.step);
  // One zero dimension is enough to leave the image without a buffer, so each is tried with the
  // other non-zero.
  for (const ImgSize zero : {ImgSize(0, 6), ImgSize(11, 0)}) {
    const ImgBufP3<T> empty(zero.width, zero.height);
    for (T* p : empty.plane) EXPECT_EQ(p, nullptr);
    EXPECT_EQ(empty.step, 0);
  }
  zvIppFailAllocations(1);
  EXPECT_THROW(ImgBufP3<T>(4, 4), MemoryException);
  // The forced failure is switched off before the negative width is tried, so that exception must
  // come from the size itself and not from the allocator.
  zvIppFailAllocations(0);
  EXPECT_THROW(ImgBufP3<T>(-1, 4), MemoryException);
}

TEST_F(VideoRecords, SizedFloatWorkImageIsOneBlockOfThreePlanes) { expectSizedWorkImage<float>(); }
TEST_F(VideoRecords, SizedByteWorkImageIsOneBlockOfThreePlanes) { expectSizedWorkImage<U8>(); }

TEST_F(VideoRecords, SameSizeKeepsBufferPitchAndSamples) {
  ImgBuf<float, 1> plane;
  plane.resize(9, 4);
  plane.fill(2.5f);
  float* const data = plane.data;
  const int step = plane.step;
  plane.resize(9, 4);
  EXPECT_EQ(plane.data, data);
  EXPECT_EQ(plane.step, step);
  EXPECT_EQ(plane.at(8, 3), 2.5f);

  ImgBufP4 four;
  four.resize(5, 3);
  // The marker goes into the last plane, so finding it again after the second resize shows that
  // the block was neither replaced nor cleared.
  four.plane[3][0] = 7.0f;
  float* const block = four.plane[0];
  four.resize(5, 3);
  EXPECT_EQ(four.plane[0], block);
  EXPECT_EQ(four.plane[3][0], 7.0f);
  four.resize(6, 3);
  EXPECT_EQ(four.size, ImgSize(6, 3));
}

TEST_F(VideoRecords, FourPlaneRecordZeroAreaAndFailedAllocationLeaveNoBuffer) {
  ImgBufP4 four;
  four.resize(0, 8);
  EXPECT_EQ(four.plane[0], nullptr);
  EXPECT_EQ(four.step, 0);
  EXPECT_EQ(four.size, ImgSize(0, 8));
  // A valid buffer is set up first so that the failing resize has something to lose. Afterwards
  // the record must be empty: neither the old 4 x 4 planes nor the requested 8 x 8 size may
  // remain.
  four.resize(4, 4);
  zvIppFailAllocations(1);
  EXPECT_THROW(four.resize(8, 8), MemoryException);
  zvIppFailAllocations(0);
  for (float* p : four.plane) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(four.size, ImgSize());
  four.release();
  four.release();  // a second release does nothing
  EXPECT_EQ(four.step, 0);
}

TEST_F(VideoRecords, FillBordersSpreadsTheCentreToTheCornerBlocks) {
  ImgBuf<U8, 1> p;
  p.resize(6, 6);
  p.fill(0);
  p.at(2, 2) = 1;
  p.at(3, 2) = 2;
  p.at(2, 3) = 3;
  p.at(3, 3) = 4;
  p.fillBorders(2, 2, 2, 2);
  // Each border pixel takes the nearest centre sample, and the formula rebuilds the values 1 to 4
  // from the side of the centre it lies on: (0,0) gives 1, (5,0) gives 2, (0,5) gives 3 and (5,5)
  // gives 4.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(p.at(x, y), 1 + (x >= 3 ? 1 : 0) + (y >= 3 ? 2 : 0)) << x << "," << y;
}

TEST_F(VideoRecords, InsertSortedDropsTheLargestAndKeepsEqualsInFront) {
  // Each row holds the value to insert, then the three levels expected afterwards. The levels
  // start as 3, 5, 7: inserting 5 pushes out the 7, 9 is too large to enter, and 1 shifts the
  // others down one place.
  const std::array<std::array<int, 4>, 3> cases{{{5, 3, 5, 5}, {9, 3, 5, 7}, {1, 1, 3, 5}}};
  for (const auto& c : cases) {
    ImgBuf<short, 1> levels[3];
    for (int i = 0; i < 3; ++i) {
      levels[i].resize(2, 2);
      levels[i].fill(static_cast<short>(3 + 2 * i));
    }
    ImgBuf<short, 1> value;
    value.resize(2, 2);
    value.fill(static_cast<short>(c[0]));
    ImgBuf<U8, 1> mask;
    mask.resize(2, 2);
    value.insertSorted(levels, 3, mask);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(levels[i].at(1, 1), c[1 + i]) << "insert " << c[0] << " level " << i;
  }
}

TEST_F(VideoRecords, MaxIntoOfEqualPlanesChangesNothingAndClearsTheMask) {
  ImgBuf<U8, 1> a, b, mask;
  a.resize(4, 3);
  b.resize(4, 3);
  mask.resize(4, 3);
  a.fill(77);
  b.fill(77);
  // The mask starts at 1, so the zeros checked below must have been written by maxInto. Equal
  // samples do not count as larger.
  mask.fill(1);
  a.maxInto(b, mask);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(b.at(x, y), 77);
      EXPECT_EQ(mask.at(x, y), 0);
    }
}

TEST_F(VideoRecords, PlaneZeroDecidesForTheThreePlaneRecord) {
  ImgBufP3<U8> block, dst;
  block.resize(2, 1);
  dst.resize(2, 1);
  // Pixel 0 ties in plane 0 but is far larger in planes 1 and 2, so comparing each plane on its
  // own would wrongly replace it. Pixel 1 wins in plane 0, and its other planes must follow.
  block.fill({U8(50), U8(200), U8(200)});
  dst.fill({U8(50), U8(10), U8(10)});
  block.at(0, 1, 0) = 60;  // only pixel 1 is larger in plane 0
  ImgBuf<U8, 1> mask;
  mask.resize(2, 1);
  block.maxInto(0, 0, dst, mask);
  EXPECT_EQ(dst.at(1, 0, 0), 10);  // plane 0 equal: planes 1, 2 kept although larger
  EXPECT_EQ(dst.at(1, 1, 0), 200);
  EXPECT_EQ(dst.at(0, 1, 0), 60);
}

struct BlendCase {
  const char* name;
  U8 weightThis;
  U8 weightOther;
  U8 valueThis;
  U8 valueOther;
  U8 want;
};

class VideoBlendTest : public zvtest::VideoRevisionTestWithParam<BlendCase> {};

// Each result is (weightThis x valueThis + weightOther x valueOther) / 255, written into other.
// The divisor stays 255 even when the weights add up to 256: 128 x 0 + 128 x 255 gives exactly
// 128.
TEST_P(VideoBlendTest, WeightedSumOverTwoFiftyFive) {
  const BlendCase& c = GetParam();
  ImgBufP3<U8> self, other;
  self.resize(3, 2);
  other.resize(3, 2);
  self.fill(c.valueThis);
  other.fill(c.valueOther);
  ImgBuf<U8, 1> wThis, wOther;
  wThis.resize(3, 2);
  wOther.resize(3, 2);
  wThis.fill(c.weightThis);
  wOther.fill(c.weightOther);
  ImgBuf<float, 1> work;
  self.blendInto(wThis, other, wOther, work);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(other.at(i, 2, 1), c.want) << "plane " << i;
}

INSTANTIATE_TEST_SUITE_P(Weights, VideoBlendTest,
                         ::testing::Values(BlendCase{"copyThis", 255, 0, 173, 9, 173},
                                           BlendCase{"halfAndHalf", 128, 128, 0, 255, 128}),
                         zvtest::ParamName());

}  // namespace
