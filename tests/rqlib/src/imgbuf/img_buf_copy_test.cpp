// Copies, rectangle copies, plane moves and fills of the image records.
#include <gtest/gtest.h>

#include <stdexcept>

#include "imgbuf/img_buf.h"
#include "imgbuf/img_buf_p3.h"
#include "tests/support/param_names.h"

namespace {

// Writes a repeatable pattern that depends on position, channel and seed. The remainder keeps
// values in 0 to 96 for the non-negative seeds used here, so they fit each sample type, unsigned
// char included.
template <class T, int C>
void fillPattern(ImgBuf<T, C>& b, int seed) {
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      for (int c = 0; c < C; ++c) b.at(x, y, c) = static_cast<T>((x * 13 + y * 7 + c * 3 + seed) % 97);
}

// Sizes are compared first because a fatal assertion leaves the function, which keeps the loops
// from reading b outside its bounds. Such a failure ends this helper only; the calling test
// carries on.
template <class T, int C>
void expectSameSamples(const ImgBuf<T, C>& a, const ImgBuf<T, C>& b) {
  ASSERT_EQ(a.size, b.size);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int c = 0; c < C; ++c) ASSERT_EQ(a.at(x, y, c), b.at(x, y, c)) << x << "," << y << "," << c;
}

// The destination starts unallocated, so copyTo must give it the source's size as well as its
// samples.
template <class T, int C>
void copyRoundTrip(int w, int h) {
  ImgBuf<T, C> src;
  src.alloc(w, h);
  fillPattern(src, 1);
  ImgBuf<T, C> dst;
  src.copyTo(dst);
  expectSameSamples(src, dst);
}

TEST(ImgBufCopy, WholeImageCopyOfEveryInstance) {
  for (const ImgSize s : {ImgSize(1, 1), ImgSize(17, 5), ImgSize(64, 3)}) {
    copyRoundTrip<unsigned char, 1>(s.width, s.height);
    copyRoundTrip<short, 1>(s.width, s.height);
    copyRoundTrip<float, 1>(s.width, s.height);
    copyRoundTrip<unsigned char, 3>(s.width, s.height);
    copyRoundTrip<unsigned short, 3>(s.width, s.height);
  }
}

// The reference copy is taken before the self-copy, since afterwards there would be nothing
// independent to compare with. The pointer check also demands that the buffer is not replaced.
TEST(ImgBufCopy, CopyToItselfChangesNothing) {
  ImgBuf<float, 1> a;
  a.alloc(5, 4);
  fillPattern(a, 2);
  ImgBuf<float, 1> before;
  a.copyTo(before);
  float* const data = a.data;
  a.copyTo(a);
  EXPECT_EQ(a.data, data);
  expectSameSamples(a, before);
}

// ---- copyRectTo

struct RectCase {
  // The rectangle is in source coordinates, against a 10 x 8 source. The destination size is
  // allocated beforehand, and valid tells whether the copy must succeed or throw.
  ImgRect rect;
  ImgSize dstSize;
  bool valid;
};

class CopyRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(CopyRectTest, CopiesTheRectangleToTheTopLeftOrRefuses) {
  const RectCase c = GetParam();
  ImgBuf<short, 1> src;
  src.alloc(10, 8);
  fillPattern(src, 5);
  ImgBuf<short, 1> dst;
  dst.alloc(c.dstSize);
  // The pattern holds only 0 to 96, so -1 marks a sample that copyRectTo did not write.
  dst.fill(short{-1});
  short* const data = dst.data;

  if (!c.valid) {
    // A refused copy must throw before writing anything, so the whole destination is still -1
    // afterwards.
    EXPECT_THROW(src.copyRectTo(c.rect, dst), std::invalid_argument);
    for (int y = 0; y < dst.height(); ++y)
      for (int x = 0; x < dst.width(); ++x) ASSERT_EQ(dst.at(x, y), -1);
    return;
  }
  src.copyRectTo(c.rect, dst);
  EXPECT_EQ(dst.data, data);  // never re-allocated
  EXPECT_EQ(dst.size, c.dstSize);
  for (int y = 0; y < dst.height(); ++y) {
    for (int x = 0; x < dst.width(); ++x) {
      // The rectangle lands at the destination's origin. For ImgRect(2, 3, 4, 2) in a 6 x 5
      // destination, (0, 0) takes source (2, 3) and (3, 1) takes source (5, 4), while (4, 0) keeps
      // its -1.
      const bool inside = x < c.rect.width && y < c.rect.height;
      const short want = inside ? src.at(c.rect.x + x, c.rect.y + y) : short{-1};
      ASSERT_EQ(dst.at(x, y), want) << x << "," << y;
    }
  }
}

// The far edge is exclusive: 6 + 4 = 10 equals the source width and is accepted, 7 + 4 = 11 is
// refused. In the last case x + width does not fit in a 32-bit int, and the rectangle must still
// be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyRectTest,
    ::testing::Values(RectCase{ImgRect(2, 3, 4, 2), ImgSize(4, 2), true},
                      RectCase{ImgRect(2, 3, 4, 2), ImgSize(6, 5), true},   // larger dst: rest untouched
                      RectCase{ImgRect(0, 0, 10, 8), ImgSize(10, 8), true},  // whole image
                      RectCase{ImgRect(6, 4, 4, 4), ImgSize(4, 4), true},   // touches the corner
                      RectCase{ImgRect(7, 4, 4, 4), ImgSize(4, 4), false},  // one column past the edge
                      RectCase{ImgRect(0, 5, 2, 4), ImgSize(2, 4), false},  // one row past the edge
                      RectCase{ImgRect(-1, 0, 2, 2), ImgSize(2, 2), false},
                      RectCase{ImgRect(0, 0, 3, 3), ImgSize(2, 3), false},  // dst too narrow
                      RectCase{ImgRect(0, 0, 3, 3), ImgSize(3, 2), false},  // dst too short
                      RectCase{ImgRect(2147483647, 0, 2, 2), ImgSize(2, 2), false}), zvtest::ParamName());

// ---- plane moves

TEST(ImgBufP3Copy, PlaneCopyInterleaveAndWholeCopyKeepEveryPlaneApart) {
  // The value encodes its own position: plane 2, y = 4, x = 6 holds 2046. Within a plane the
  // values stay below 47, so a sample taken from another plane cannot match.
  ImgBufP3<short> p;
  p.alloc(7, 5);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) p.at(i, x, y) = static_cast<short>(i * 1000 + y * 10 + x);

  ImgBuf<short, 3> inter;
  p.interleaveTo(inter);
  ASSERT_EQ(inter.size, ImgSize(7, 5));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(inter.at(x, y, k), k * 1000 + y * 10 + x);

  ImgBufP3<short> copy;
  p.copyTo(copy);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(copy.at(i, x, y), p.at(i, x, y));

  ImgBufP3<unsigned char> p8;
  p8.alloc(4, 3);
  // Passing an array gives each plane its own constant, so copying the wrong plane yields the
  // wrong value throughout.
  const unsigned char values[3] = {10, 20, 30};
  p8.fill(values);
  for (int i = 0; i < 3; ++i) {
    ImgBuf<unsigned char, 1> one;
    p8.copyPlaneTo(i, one);
    ASSERT_EQ(one.size, ImgSize(4, 3));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_EQ(one.at(x, y), values[i]);
  }
  ImgBuf<unsigned char, 1> none;
  EXPECT_THROW(p8.copyPlaneTo(3, none), std::invalid_argument);
  EXPECT_THROW(p8.copyPlaneTo(-1, none), std::invalid_argument);
}

// ---- fills

TEST(ImgBufFill, SetsEverySampleOfTheWholeImage) {
  // A width of 13 is no multiple of 4, 8 or 16, so a fill that works in such blocks also has a row
  // remainder to cover. The float constants are exactly representable, which allows exact
  // comparison.
  ImgBuf<float, 1> f;
  f.alloc(13, 4);
  f.fill(-0.75f);
  ImgBuf<short, 1> s;
  s.alloc(13, 4);
  s.fill(short{-32768});
  ImgBuf<unsigned char, 1> u;
  u.alloc(13, 4);
  u.fill(255);
  ImgBufP3<float> p;
  p.alloc(13, 4);
  p.fill(3.0f);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 13; ++x) {
      ASSERT_EQ(f.at(x, y), -0.75f);
      ASSERT_EQ(s.at(x, y), -32768);
      ASSERT_EQ(u.at(x, y), 255);
      for (int i = 0; i < 3; ++i) ASSERT_EQ(p.at(i, x, y), 3.0f);
    }
  }
  // A zero width leaves the data pointer null, and fill has to accept that state without writing.
  ImgBuf<float, 1> empty;
  empty.alloc(0, 7);
  empty.fill(1.0f);  // nothing to set, nothing touched
  EXPECT_EQ(empty.data, nullptr);
}

}  // namespace
