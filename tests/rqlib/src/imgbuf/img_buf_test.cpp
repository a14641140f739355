// Lifecycle of the image records: allocation sizes, the one-allocation three-plane
// layout, the target rule, release, and what a failed allocation leaves behind.
#include "imgbuf/img_buf.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "imgbuf/img_buf_p3.h"
#include "platform/ipp/ipp_memory.h"
#include "tests/support/param_names.h"

namespace {

// Cancels any pending injected allocation failure, also when a test fails early.
struct FailGuard {
  // The tests pass 1 and expect the next allocation to fail. The guard must therefore be created
  // directly before the call under test, after all other setup that allocates.
  explicit FailGuard(int count) { zvIppFailAllocations(count); }
  ~FailGuard() { zvIppFailAllocations(0); }
};

// Steps are counted in bytes, while subtracting typed pointers would count elements. Both pointers
// must belong to the same allocation for the difference to be defined.
std::ptrdiff_t byteDistance(const void* a, const void* b) {
  return static_cast<const unsigned char*>(b) - static_cast<const unsigned char*>(a);
}

struct AllocCase {
  int width;
  int height;
  // False as soon as one dimension is 0, because such an image has no samples to store.
  bool hasBuffer;
};

class ImgBufAllocTest : public ::testing::TestWithParam<AllocCase> {};

TEST_P(ImgBufAllocTest, SizeStepAndBufferFollowTheArea) {
  const AllocCase c = GetParam();
  ImgBuf<float, 1> f;
  f.alloc(c.width, c.height);
  ImgBuf<unsigned char, 3> rgb;
  rgb.alloc(ImgSize(c.width, c.height));
  ImgBufP3<short> p3;
  p3.alloc(c.width, c.height);

  // The size is recorded even without a buffer: a 0 x 480 image keeps 0 x 480 instead of falling
  // back to an empty size.
  EXPECT_EQ(f.size, ImgSize(c.width, c.height));
  EXPECT_EQ(rgb.size, ImgSize(c.width, c.height));
  EXPECT_EQ(p3.size, ImgSize(c.width, c.height));
  if (c.hasBuffer) {
    ASSERT_NE(f.data, nullptr);
    ASSERT_NE(rgb.data, nullptr);
    ASSERT_NE(p3.plane[0], nullptr);
    // The step is the row length in bytes, so the lower bound is width times the bytes per pixel:
    // 4 for float, 3 for three 8-bit channels, 2 for short. Rows may be padded, hence no exact
    // check.
    EXPECT_GE(f.step, c.width * 4);
    EXPECT_GE(rgb.step, c.width * 3);
    EXPECT_GE(p3.step, c.width * 2);
    // Every sample of the last row is writable (the buffer backs the whole size).
    for (int x = 0; x < c.width; ++x) {
      f.at(x, c.height - 1) = 1.0f;
      rgb.at(x, c.height - 1, 2) = 7;
      p3.at(2, x, c.height - 1) = 9;
    }
  } else {
    EXPECT_EQ(f.data, nullptr);
    EXPECT_EQ(f.step, 0);
    EXPECT_EQ(rgb.data, nullptr);
    EXPECT_EQ(rgb.step, 0);
    EXPECT_EQ(p3.plane[0], nullptr);
    EXPECT_EQ(p3.plane[1], nullptr);
    EXPECT_EQ(p3.plane[2], nullptr);
    EXPECT_EQ(p3.step, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImgBufAllocTest,
                         ::testing::Values(AllocCase{0, 480, false}, AllocCase{640, 0, false},
                                           AllocCase{0, 0, false}, AllocCase{1, 1, true},
                                           AllocCase{640, 480, true}, AllocCase{9, 7, true}), zvtest::ParamName());

TEST(ImgBufAlloc, NegativeSizeThrowsAndLeavesTheRecordEmpty) {
  // The size (-3, 0) has area 0, so a test of the area alone would take it for an ordinary empty
  // image. Each dimension has to be checked for its sign.
  for (const ImgSize s : {ImgSize(-1, 5), ImgSize(5, -1), ImgSize(-3, 0)}) {
    ImgBuf<short, 1> b;
    // The record owns a buffer before the bad request, so the checks below also show that the old
    // buffer and size are given up.
    b.alloc(4, 4);
    EXPECT_THROW(b.alloc(s), MemoryException);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.step, 0);
    EXPECT_EQ(b.size, ImgSize());
  }
}

struct P3LayoutCase {
  int width;
  int height;
};

class ImgBufP3LayoutTest : public ::testing::TestWithParam<P3LayoutCase> {};

template <class T>
void expectOneAllocationLayout(int w, int h) {
  ImgBufP3<T> p;
  p.alloc(w, h);
  // A failed ASSERT returns from this helper alone, so the caller still goes on to the other
  // element types.
  ASSERT_NE(p.plane[0], nullptr);
  // Plane i starts i * h * step bytes after plane 0. The cast widens h before the multiplication,
  // so the product is not computed in int.
  EXPECT_EQ(byteDistance(p.plane[0], p.plane[1]), static_cast<std::ptrdiff_t>(h) * p.step);
  EXPECT_EQ(byteDistance(p.plane[0], p.plane[2]), 2 * static_cast<std::ptrdiff_t>(h) * p.step);
  // Planes do not overlap: writing each plane's last sample leaves the others' intact.
  p.fill(T{1});
  // Apart from row padding, the last sample of one plane sits directly before the first sample of
  // the next, so this pair would collide first if the offsets were too small.
  p.at(0, w - 1, h - 1) = T{5};
  EXPECT_EQ(p.at(1, 0, 0), T{1});
  p.at(1, w - 1, h - 1) = T{6};
  EXPECT_EQ(p.at(2, 0, 0), T{1});
  EXPECT_EQ(p.at(0, w - 1, h - 1), T{5});
}

TEST_P(ImgBufP3LayoutTest, PlanesFollowEachOtherInOneBlock) {
  const P3LayoutCase c = GetParam();
  expectOneAllocationLayout<float>(c.width, c.height);
  expectOneAllocationLayout<short>(c.width, c.height);
  expectOneAllocationLayout<unsigned short>(c.width, c.height);
  expectOneAllocationLayout<unsigned char>(c.width, c.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImgBufP3LayoutTest,
                         ::testing::Values(P3LayoutCase{10, 4}, P3LayoutCase{1, 1}, P3LayoutCase{33, 17}),
                         zvtest::ParamName());

TEST(ImgBufRelease, ClearsEveryFieldAndIsIdempotent) {
  ImgBuf<float, 1> b;
  // This record has a size but no buffer. Release must clear the size here too, and not return
  // early because data is null.
  b.alloc(0, 480);
  b.release();
  EXPECT_EQ(b.size, ImgSize());
  b.alloc(8, 8);
  b.release();
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.step, 0);
  EXPECT_EQ(b.size, ImgSize());
  // A second release finds a null pointer and must leave the record empty without freeing anything
  // twice.
  b.release();
  EXPECT_EQ(b.size, ImgSize());

  ImgBufP3<float> p;
  p.alloc(4, 4);
  p.release();
  p.release();
  EXPECT_EQ(p.plane[0], nullptr);
  EXPECT_EQ(p.plane[2], nullptr);
  EXPECT_EQ(p.step, 0);
  EXPECT_EQ(p.size, ImgSize());
}

TEST(ImgBufMove, TransfersOwnershipAndEmptiesTheSource) {
  ImgBuf<float, 1> a;
  a.alloc(5, 3);
  // Remembered to prove that the move hands over the same buffer instead of copying the samples.
  float* const buffer = a.data;
  ImgBuf<float, 1> b(std::move(a));
  EXPECT_EQ(b.data, buffer);
  EXPECT_EQ(b.size, ImgSize(5, 3));
  // Reading a after the move is intended: the record promises to be empty afterwards, not merely
  // in some valid state.
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.size, ImgSize());
  ImgBuf<float, 1> c;
  // The target of the assignment already owns a buffer of another size, which the move has to
  // replace.
  c.alloc(2, 2);
  c = std::move(b);
  EXPECT_EQ(c.data, buffer);
  EXPECT_EQ(b.data, nullptr);
}

// ---- target rule

struct TargetCase {
  ImgSize source;
  ImgSize destination;  // width -1: destination never allocated
  // True demands the same pointer and step after the copy. False demands nothing about the
  // address, since a fresh allocation may come back at the old one.
  bool keepsBuffer;
};

class TargetRuleTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetRuleTest, DestinationIsReallocatedOnlyWhenItsSizeDiffers) {
  const TargetCase c = GetParam();
  ImgBuf<float, 1> src;
  src.alloc(c.source);
  src.fill(2.5f);
  ImgBuf<float, 1> dst;
  // With width -1 the destination stays default-constructed, and alloc is skipped because it
  // throws on negative sizes.
  if (c.destination.width >= 0) dst.alloc(c.destination);
  const float* const oldData = dst.data;
  const int oldStep = dst.step;

  src.copyTo(dst);

  EXPECT_EQ(dst.size, c.source);
  // When both sizes are 0 x 480 this compares a null pointer with a null pointer, so keeping the
  // buffer means that still none is allocated.
  if (c.keepsBuffer) {
    EXPECT_EQ(dst.data, oldData);
    EXPECT_EQ(dst.step, oldStep);
  }
  // An image without area has no last sample to read.
  if (c.source.area() > 0) {
    ASSERT_NE(dst.data, nullptr);
    EXPECT_EQ(dst.at(c.source.width - 1, c.source.height - 1), 2.5f);
  }

  // The same rule for a conversion into another element type.
  ImgBuf<short, 1> dst16;
  // The 16-bit destination gets the same starting size as the float one, so both calls face the
  // same decision.
  if (c.destination.width >= 0) dst16.alloc(c.destination);
  const short* const old16 = dst16.data;
  src.convertTo(dst16);
  EXPECT_EQ(dst16.size, c.source);
  if (c.keepsBuffer) {
    EXPECT_EQ(dst16.data, old16);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetRuleTest,
    ::testing::Values(TargetCase{ImgSize(640, 480), ImgSize(640, 480), true},   // same size: kept
                      TargetCase{ImgSize(640, 480), ImgSize(0, 480), false},    // empty: allocated
                      TargetCase{ImgSize(640, 480), ImgSize(480, 640), false},  // transposed: new
                      TargetCase{ImgSize(640, 480), ImgSize(-1, 0), false},     // never allocated
                      TargetCase{ImgSize(0, 480), ImgSize(0, 480), true},       // both empty
                      TargetCase{ImgSize(7, 3), ImgSize(8, 3), false}), zvtest::ParamName());

TEST(TargetRule, SameSizeDestinationKeepsItsPitchForP3AndPlaneMoves) {
  ImgBufP3<short> src;
  src.alloc(12, 5);
  src.fill(short{3});
  ImgBufP3<short> dst;
  dst.alloc(12, 5);
  // Plane 0 is enough to track the whole block, as the other two planes lie at fixed offsets
  // behind it.
  short* const oldPlane = dst.plane[0];
  src.copyTo(dst);
  EXPECT_EQ(dst.plane[0], oldPlane);
  EXPECT_EQ(dst.at(2, 11, 4), 3);

  ImgBuf<short, 3> inter;
  inter.alloc(12, 5);
  short* const oldInter = inter.data;
  // The rule depends on the size in pixels, so it also holds when the three planes are gathered
  // into one interleaved buffer.
  src.interleaveTo(inter);
  EXPECT_EQ(inter.data, oldInter);
}

// ---- allocation failure

TEST(AllocationFailure, LeavesTheRecordEmptyWithoutASize) {
  ImgBuf<float, 1> f;
  f.alloc(10, 10);
  {
    // The inner scope ends the injected failure before the record is allocated again below.
    FailGuard fail(1);
    EXPECT_THROW(f.alloc(20, 20), MemoryException);
  }
  EXPECT_EQ(f.data, nullptr);
  EXPECT_EQ(f.step, 0);
  // Neither the old 10 x 10 nor the requested 20 x 20 may remain, or later code would trust a size
  // that has no buffer behind it.
  EXPECT_EQ(f.size, ImgSize());
  // The record is usable again afterwards.
  f.alloc(3, 3);
  EXPECT_NE(f.data, nullptr);

  ImgBufP3<unsigned char> p;
  p.alloc(6, 6);
  {
    FailGuard fail(1);
    // Realloc follows the same rule as alloc: when it fails, the former 6 x 6 planes are gone as
    // well.
    EXPECT_THROW(p.realloc(7, 7), MemoryException);
  }
  EXPECT_EQ(p.plane[0], nullptr);
  EXPECT_EQ(p.plane[1], nullptr);
  EXPECT_EQ(p.step, 0);
  EXPECT_EQ(p.size, ImgSize());
}

TEST(AllocationFailure, CopyIntoANewDestinationLeavesSourceIntactAndDestinationEmpty) {
  ImgBuf<short, 1> src;
  src.alloc(16, 9);
  src.fill(short{-4});
  ImgBuf<short, 1> dst;
  // A size other than 16 x 9 forces copyTo to allocate. With an equal size the buffer would be
  // kept and the injected failure would not be reached.
  dst.alloc(3, 3);
  {
    FailGuard fail(1);
    try {
      src.copyTo(dst);
      // Records the failure without leaving the test, so the checks on both records still run.
      ADD_FAILURE() << "copyTo should have thrown";
    } catch (BException& e) {  // caught through the base class, as the exports do
      e.handle();
    }
  }
  EXPECT_EQ(dst.data, nullptr);
  EXPECT_EQ(dst.size, ImgSize());
  EXPECT_EQ(src.size, ImgSize(16, 9));
  EXPECT_EQ(src.at(15, 8), -4);
}

TEST(AllocationFailure, SmoothingWithoutMemoryLeavesThePlaneUntouched) {
  ImgBuf<float, 1> f;
  f.alloc(12, 12);
  // The values vary from pixel to pixel, so even a partly finished smoothing would leave visible
  // changes.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) f.at(x, y) = static_cast<float>((x * 7 + y * 3) % 5);
  ImgBuf<float, 1> before;
  // This copy allocates memory itself, so it has to happen before the guard or it would use up the
  // injected failure.
  f.copyTo(before);
  {
    FailGuard fail(1);
    EXPECT_THROW(f.gaussSmooth(1.5f, 1.5f), MemoryException);
  }
  // Exact comparison of floats is right here, because an untouched plane must hold identical
  // values.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(f.at(x, y), before.at(x, y));
}

}  // namespace
