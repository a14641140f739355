// Tests of the handle functions: reuse within 1e-6 and rebuild beyond it, the mode flags,
// and pointers that are not live handles (never read, never freed).
#include "zvenhlib/hu3/hu3_handle.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/param_names.h"
#include "tests/support/unreadable_page.h"
#include "zvenhlib/nl/fftw_support.h"

namespace {

const bool kCheapPlans = (zv::nl::setPlannerFlags(FFTW_ESTIMATE), true);

const float kNoise[6] = {0.4f, 0.03f, 0.0f, 0.4f, 0.0105f, 0.0f};

struct ReuseCase {
  const char* name;
  int index;     // noise value changed, or -1 for none
  float delta;
  int mode;      // mode of the second call
  bool reused;
};
class HandleReuse : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(HandleReuse, KeptWithin1e6RebuiltBeyond) {
  const ReuseCase& c = GetParam();
  Hu3Handle* h = nullptr;
  ASSERT_EQ(hu3GetHandle(1, kNoise, true, &h), 1);
  ASSERT_NE(h, nullptr);
  const Hu3Handle* first = h;
  const MultiScaleDenoiser* firstPipeline = h->pipeline.get();

  float second[6];
  hu3CopyValues(kNoise, second);
  if (c.index >= 0) second[c.index] += c.delta;
  ASSERT_EQ(hu3GetHandle(c.mode, second, true, &h), 1);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->pipeline, nullptr);
  if (c.reused) {
    EXPECT_EQ(h, first);
    EXPECT_EQ(h->pipeline.get(), firstPipeline);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(h->noise[k], kNoise[k]);
  } else {
    // The record was freed and built again: it holds the new values and mode (the
    // allocator may hand out the same address, so the pointer proves nothing).
    EXPECT_FALSE(hu3IsLiveHandle(first) && h != first);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(h->noise[k], second[k]);
    EXPECT_EQ(h->mode, c.mode);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(h->pipeline->noise[k], second[k]);
  }
  EXPECT_EQ(hu3FreeHandle(h), 1);
  EXPECT_FALSE(hu3IsLiveHandle(h));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HandleReuse,
    ::testing::Values(ReuseCase{"same", -1, 0.0f, 1, true},
                      ReuseCase{"meanWithin", 0, 0.9e-6f, 1, true},
                      ReuseCase{"noiseWithin", 1, -0.9e-6f, 1, true},
                      ReuseCase{"unusedWithin", 5, 1e-6f, 1, true},
                      ReuseCase{"noise2e6", 1, 2e-6f, 1, false},
                      ReuseCase{"chroma2e6", 4, -2e-6f, 1, false},
                      ReuseCase{"unused2e6", 2, 2e-6f, 1, false},
                      ReuseCase{"otherMode", -1, 0.0f, 2, false}),
    zvtest::ParamName());

TEST(HandleReuse, RebuiltHandleIsConfiguredForItsNewNoise) {
  Hu3Handle* h = nullptr;
  ASSERT_EQ(hu3GetHandle(1, kNoise, true, &h), 1);
  EXPECT_EQ(h->pipeline->window, 32);
  const float noisy[6] = {0.6f, 0.2f, 0.0f, 0.6f, 0.07f, 0.0f};
  ASSERT_EQ(hu3GetHandle(1, noisy, true, &h), 1);
  EXPECT_EQ(h->pipeline->window, 48);
  EXPECT_EQ(h->pipeline->blockSize, 16);
  EXPECT_EQ(hu3FreeHandle(h), 1);
}

struct ModeCase {
  int mode;
  bool altTable, extraPass;
};
class ModeFlags : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeFlags, PairHandedToConfigure) {
  bool alt = false, extra = false;
  hu3ModeFlags(GetParam().mode, &alt, &extra);
  EXPECT_EQ(alt, GetParam().altTable);
  EXPECT_EQ(extra, GetParam().extraPass);
  Hu3Handle* h = nullptr;
  ASSERT_EQ(hu3GetHandle(GetParam().mode, kNoise, true, &h), 1);
  EXPECT_EQ(h->pipeline->altTable, GetParam().altTable);
  EXPECT_EQ(h->pipeline->extraPass, GetParam().extraPass);
  EXPECT_EQ(hu3FreeHandle(h), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeFlags,
                         ::testing::Values(ModeCase{0, true, false}, ModeCase{1, false, false},
                                           ModeCase{2, true, true}, ModeCase{3, false, true},
                                           ModeCase{-1, false, true}), zvtest::ParamName());

TEST(HandleWithoutPipeline, AnswersMinus3AndStaysInTheSlot) {
  Hu3Handle* h = nullptr;
  EXPECT_EQ(hu3GetHandle(1, kNoise, false, &h), -3);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(h->hasPipeline);
  EXPECT_EQ(h->pipeline, nullptr);
  EXPECT_EQ(hu3GetHandle(1, kNoise, false, &h), -3);  // the same record, kept
  // Asking for a pipeline replaces it.
  EXPECT_EQ(hu3GetHandle(1, kNoise, true, &h), 1);
  EXPECT_NE(h->pipeline, nullptr);
  EXPECT_EQ(hu3FreeHandle(h), 1);
}

TEST(ForeignPointer, FreeAndGetNeitherReadNorFreeIt) {
  zvtest::UnreadablePage page;
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(hu3FreeHandle(page.as<Hu3Handle>()), -3);
  Hu3Handle* slot = page.as<Hu3Handle>();
  EXPECT_EQ(hu3GetHandle(1, kNoise, true, &slot), -3);
  EXPECT_EQ(slot, page.as<Hu3Handle>());

  // A record that looks like a handle but was not made here is left as it is.
  alignas(Hu3Handle) unsigned char bytes[sizeof(Hu3Handle)];
  std::memset(bytes, 0x5A, sizeof bytes);
  const std::uint32_t magic = kHu3Magic;
  std::memcpy(bytes, &magic, sizeof magic);
  unsigned char before[sizeof bytes];
  std::memcpy(before, bytes, sizeof bytes);
  EXPECT_EQ(hu3FreeHandle(reinterpret_cast<Hu3Handle*>(bytes)), -3);
  EXPECT_EQ(std::memcmp(before, bytes, sizeof bytes), 0);
}

TEST(ForeignPointer, AFreedHandleIsNoLongerLive) {
  Hu3Handle* h = nullptr;
  ASSERT_EQ(hu3GetHandle(1, kNoise, true, &h), 1);
  EXPECT_EQ(hu3FreeHandle(h), 1);
  EXPECT_EQ(hu3FreeHandle(h), -3);  // a second free is refused, not a double delete
  EXPECT_EQ(hu3FreeHandle(nullptr), 1);
}

// A tile whose handle slot holds a foreign pointer reports each revision's result and
// leaves the slot alone.
struct RevisionCase {
  const char* name;
  const Hu3Revision* revision;
  int badHandle;
  int windowBetweenBounds;  // window for a relative noise between the two bound sets
};
class PerRevision : public ::testing::TestWithParam<RevisionCase> {};

TEST_P(PerRevision, BadHandleResultAndBounds) {
  const RevisionCase& c = GetParam();
  zvtest::UnreadablePage page;
  ASSERT_TRUE(page.ok());
  GIMG<float> a(32, 32), b(32, 32), d(32, 32);
  GIMG<float>* planes[3] = {&a, &b, &d};
  for (GIMG<float>* p : planes)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) p->row(y)[x] = 0.5f;
  Hu3BlockSettings s;
  s.strength = 1.0f;
  Hu3Handle* slot = page.as<Hu3Handle>();
  EXPECT_EQ(hu3ProcBlock(planes, kNoise, s, &slot, 1, 0u, *c.revision), c.badHandle);
  EXPECT_EQ(slot, page.as<Hu3Handle>());

  // noise[1] above a mean level of 0.6 is the relative noise itself.
  const float between[6] = {0.6f, 0.11764703f, 0.0f, 0.6f, 0.04f, 0.0f};
  Hu3Handle* h = nullptr;
  ASSERT_EQ(hu3GetHandle(1, between, true, &h, *c.revision), 1);
  EXPECT_EQ(h->pipeline->window, c.windowBetweenBounds);
  EXPECT_EQ(hu3FreeHandle(h), 1);
}

INSTANTIATE_TEST_SUITE_P(Revisions, PerRevision,
                         ::testing::Values(RevisionCase{"adjust", &kHu3RevisionAdjust, -2, 32},
                                           RevisionCase{"hushel4", &kHu3RevisionHushel4, -3, 48}),
                         zvtest::ParamName());

}  // namespace
