// Aligned buffers: pitch and alignment, the pitch reported on failure, the
// allocation-failure hook, and the floating-point start-up modes.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>
#include <xmmintrin.h>

#include "platform/ipp/ipp_core.h"
#include "tests/support/param_names.h"

namespace {

// Checks the aligned allocators, the hook that makes allocations fail on request, and the
// processor modes for denormal numbers. Image allocators are wrapped in a common signature and run
// through the same parameterised tests; vector allocators are looped over in one test.
// zvIppFailAllocations sets a count of coming failures that is shared by all threads, so a test
// that arms it must use it up or reset it to 0. The denormal modes live in MXCSR, which is saved
// first and put back at the end.
struct ImageAlloc {
  const char* name;
  int pixelBytes;
  std::function<void*(int, int, int*)> alloc;
};

std::vector<ImageAlloc> imageAllocs() {
  // The second field is sample size times channel count, for example 2 * 3 = 6 for 16u_C3. The
  // pitch checks rely on it, so a new entry must get it right.
  return {
      {"8u_C1", 1, [](int w, int h, int* s) -> void* { return ippiMalloc_8u_C1(w, h, s); }},
      {"8u_C3", 3, [](int w, int h, int* s) -> void* { return ippiMalloc_8u_C3(w, h, s); }},
      {"8u_C4", 4, [](int w, int h, int* s) -> void* { return ippiMalloc_8u_C4(w, h, s); }},
      {"16u_C1", 2, [](int w, int h, int* s) -> void* { return ippiMalloc_16u_C1(w, h, s); }},
      {"16u_C3", 6, [](int w, int h, int* s) -> void* { return ippiMalloc_16u_C3(w, h, s); }},
      {"16s_C1", 2, [](int w, int h, int* s) -> void* { return ippiMalloc_16s_C1(w, h, s); }},
      {"16s_C3", 6, [](int w, int h, int* s) -> void* { return ippiMalloc_16s_C3(w, h, s); }},
      {"32s_C1", 4, [](int w, int h, int* s) -> void* { return ippiMalloc_32s_C1(w, h, s); }},
      {"32f_C1", 4, [](int w, int h, int* s) -> void* { return ippiMalloc_32f_C1(w, h, s); }},
      {"32f_C3", 12, [](int w, int h, int* s) -> void* { return ippiMalloc_32f_C3(w, h, s); }},
  };
}

class ImageMallocTest : public ::testing::TestWithParam<ImageAlloc> {
 protected:
  // A failed ASSERT leaves the test body early, perhaps with a failure still pending. Resetting
  // here keeps it from hitting the next test's allocation.
  void TearDown() override { zvIppFailAllocations(0); }
};

TEST_P(ImageMallocTest, RowsArePaddedAlignedAndWritable) {
  const ImageAlloc& a = GetParam();
  // The widths sit around the 32-byte boundary. Together the three step checks demand the smallest
  // multiple of 32 that holds a row: for 8u_C1, width 32 gives 32 and width 33 gives 64.
  for (int w : {1, 7, 31, 32, 33, 1000}) {
    int step = -1;
    auto* p = static_cast<unsigned char*>(a.alloc(w, 3, &step));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    EXPECT_EQ(step % 32, 0) << w;
    EXPECT_GE(step, w * a.pixelBytes);
    EXPECT_LT(step, w * a.pixelBytes + 32);
    std::memset(p, 0x5A, static_cast<std::size_t>(step) * 3);  // the whole block is ours
    ippiFree(p);
  }
}

TEST_P(ImageMallocTest, FailureStillReportsThePitch) {
  const ImageAlloc& a = GetParam();
  // The pitch of a successful call is the reference for the failing one. For 8u_C3 a row of 45
  // pixels takes 135 bytes, padded to 160.
  int okStep = 0;
  void* ok = a.alloc(45, 7, &okStep);
  ASSERT_NE(ok, nullptr);
  ippiFree(ok);

  zvIppFailAllocations(1);
  // Starting from -1 shows that the failing call really stores the pitch.
  int step = -1;
  EXPECT_EQ(a.alloc(45, 7, &step), nullptr);
  EXPECT_EQ(step, okStep);
  // The hook fails exactly one call.
  void* again = a.alloc(45, 7, &step);
  EXPECT_NE(again, nullptr);
  ippiFree(again);

  // A block too large for any machine fails for real and still reports its pitch.
  step = -1;
  // 1 << 20 is a multiple of 32, so the row needs no padding and the pitch is exactly width times
  // pixel size. Even at 12 bytes per pixel that is 12582912, which fits an int, so the failure
  // comes from the total size and not from the pitch.
  EXPECT_EQ(a.alloc(1 << 20, INT_MAX, &step), nullptr);
  EXPECT_EQ(step, (1 << 20) * a.pixelBytes);
}

TEST_P(ImageMallocTest, EmptyOrOverflowingSizesGiveNullAndZeroPitch) {
  const ImageAlloc& a = GetParam();
  // Unlike a failed allocation, a size with no valid pitch reports 0. INT_MAX belongs here because
  // even at one byte per pixel, rounding the row up to 32 bytes gives 2^31, one more than an int
  // can hold.
  struct Case { int w, h; } cases[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {INT_MAX, 2}};
  for (const auto& c : cases) {
    int step = -1;
    EXPECT_EQ(a.alloc(c.w, c.h, &step), nullptr) << c.w << "x" << c.h;
    EXPECT_EQ(step, 0) << c.w << "x" << c.h;
  }
}

INSTANTIATE_TEST_SUITE_P(Core, ImageMallocTest, ::testing::ValuesIn(imageAllocs()),
                         zvtest::ParamName());

TEST(CoreVectorMalloc, AlignedNullOnEmptyAndHookable) {
  struct Case { const char* name; std::function<void*(int)> alloc; } cases[] = {
      {"8u", [](int n) -> void* { return ippsMalloc_8u(n); }},
      {"16s", [](int n) -> void* { return ippsMalloc_16s(n); }},
      {"32s", [](int n) -> void* { return ippsMalloc_32s(n); }},
      {"32f", [](int n) -> void* { return ippsMalloc_32f(n); }},
      {"32fc", [](int n) -> void* { return ippsMalloc_32fc(n); }},
  };
  for (const auto& c : cases) {
    void* p = c.alloc(1001);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u) << c.name;
    ippsFree(p);
    EXPECT_EQ(c.alloc(0), nullptr) << c.name;
    EXPECT_EQ(c.alloc(-4), nullptr) << c.name;
    // The same hook covers the vector allocators. It is armed for one call, so the second request
    // of 16 must succeed and leave nothing pending for the next type.
    zvIppFailAllocations(1);
    EXPECT_EQ(c.alloc(16), nullptr) << c.name;
    p = c.alloc(16);
    EXPECT_NE(p, nullptr) << c.name;
    ippsFree(p);
  }
  // Freeing null must be accepted by both functions; the thread test below depends on it for
  // ippsFree.
  ippsFree(nullptr);
  ippiFree(nullptr);
}

TEST(CoreAllocationHook, FailsExactlyTheRequestedCountAcrossThreads) {
  // 8 * 50 = 400 requests compete for 37 failures, so the count is sure to be used up while the
  // threads are running. A counter that is not decremented atomically could give more or fewer
  // failures than asked for.
  constexpr int kThreads = 8, kPerThread = 50, kFailures = 37;
  zvIppFailAllocations(kFailures);
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        Ipp32f* p = ippsMalloc_32f(64);
        if (!p) ++failed;
        ippsFree(p);
      }
    });
  // The threads hold references to the local counter, so they must all be joined before it is read
  // or goes out of scope.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failed.load(), kFailures);
  zvIppFailAllocations(0);
}

// Denormal handling is per thread (MXCSR); the test restores what it changes.
TEST(CoreInit, FlushToZeroAndDenormalsAreZeroSwitchMxcsr) {
  const unsigned int saved = _mm_getcsr();
  EXPECT_EQ(ippStaticInit(), ippStsNoErr);

  // 7 is neither mode value, so a call that did not store the previous mode would be caught by the
  // later checks for 0 and 1.
  unsigned int previous = 7;
  ASSERT_EQ(ippSetFlushToZero(0, &previous), ippStsNoErr);
  // volatile forces the multiplications to happen at run time, under the current MXCSR, instead of
  // being folded by the compiler. The product is about 2.5e-39, below the smallest normal float of
  // about 1.18e-38, so it exists only as a denormal.
  volatile float tiny = 1e-38f;
  volatile float half = 0.5f;
  EXPECT_NE(tiny * half * half, 0.0f);  // a denormal result survives
  ASSERT_EQ(ippSetFlushToZero(1, &previous), ippStsNoErr);
  EXPECT_EQ(previous, 0u);
  EXPECT_EQ(tiny * half * half, 0.0f);  // flushed
  // 0x8000 is the flush-to-zero bit of MXCSR. Reading it confirms that the hardware mode changed,
  // beyond the effect on one product.
  EXPECT_NE(_mm_getcsr() & 0x8000u, 0u);
  ASSERT_EQ(ippSetFlushToZero(1, &previous), ippStsNoErr);
  EXPECT_EQ(previous, 1u);
  // The previous-mode pointer is optional. Switching flushing off also matters for the next part,
  // where a denormal result would otherwise be flushed and hide what the input mode does.
  ASSERT_EQ(ippSetFlushToZero(0, nullptr), ippStsNoErr);
  EXPECT_EQ(_mm_getcsr() & 0x8000u, 0u);

  volatile float denormal = 1e-40f;
  volatile float one = 1.0f;
  ASSERT_EQ(ippSetDenormAreZeros(0), ippStsNoErr);
  EXPECT_NE(denormal * one, 0.0f);
  ASSERT_EQ(ippSetDenormAreZeros(1), ippStsNoErr);
  // 0x0040 is the denormals-are-zero bit. It acts on operands, whereas the bit tested above acts
  // on results.
  EXPECT_NE(_mm_getcsr() & 0x0040u, 0u);
  EXPECT_EQ(denormal * one, 0.0f);  // the input is read as zero
  ASSERT_EQ(ippSetDenormAreZeros(0), ippStsNoErr);
  EXPECT_EQ(_mm_getcsr() & 0x0040u, 0u);
  _mm_setcsr(saved);
}

}  // namespace
