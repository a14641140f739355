// Progress state: the kick sequence with its fall-back to half, suppressed kicks,
// cancellation, progressSet, and serialised callbacks under concurrent kicks (they share the
// base lock with the tiler's saves). progressAdvance on a second-revision record.
#include "zvutils/progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"
#include "zvutils/base_lock.h"
#include "zvutils/threading/parallel.h"

namespace {

// answer is what the callback returns: 1 goes on, 0 asks to cancel.
struct Recorder {
  std::vector<int> done;
  int answer = 1;
};

int record(int done, int total, void* user) {
  auto* r = static_cast<Recorder*>(user);
  r->done.push_back(done);
  EXPECT_GT(total, 0);
  return r->answer;
}

struct KickCase {
  const char* name;
  int total, step, kicks;
  std::vector<int> expected;
};

class ProgressKick : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<KickCase> {
protected:
  // The progress state is global and still holds the address of the test body's recorder, which is
  // gone by now, so it must be cleared before another kick.
  void TearDown() override { progressReset(); }
};

TEST_P(ProgressKick, ReportsAndFallsBackToHalf) {
  const KickCase& c = GetParam();
  Recorder rec;
  progressInit(record, &rec, c.total, c.step);
  for (int i = 0; i < c.kicks; ++i) EXPECT_EQ(progressKick(), 1);
  EXPECT_EQ(rec.done, c.expected);
}

// A kick that would reach or pass the total reports total / 2 instead. With 30 of 100, 90 + 30 =
// 120 gives 50, then 80, then 50 again. Landing exactly on 100 falls back too, and a total of 7
// halves to 3.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressKick,
                         ::testing::Values(KickCase{"thirtyOfHundred", 100, 30, 6, {30, 60, 90, 50, 80, 50}},
                                           KickCase{"exactHit", 100, 50, 3, {50, 50, 50}},
                                           KickCase{"oddTotal", 7, 3, 4, {3, 6, 3, 6}},
                                           KickCase{"zeroStep", 10, 0, 2, {0, 0}}),
    zvtest::ParamName());

TEST(ProgressKickSuppressed, NullUserOrCallbackReturnsOneWithoutCalling) {
  Recorder rec;
  progressInit(record, nullptr, 100, 10);
  EXPECT_EQ(progressKick(), 1);
  // A suppressed kick doesn't move the position either, so nothing has been counted when a
  // callback is set later.
  EXPECT_EQ(progressState().current, 0);
  progressInit(nullptr, &rec, 100, 10);
  EXPECT_EQ(progressKick(), 1);
  EXPECT_TRUE(rec.done.empty());
  progressReset();
}

TEST(ProgressKickCancel, CallbackZeroIsReturned) {
  Recorder rec;
  rec.answer = 0;
  progressInit(record, &rec, 100, 10);
  EXPECT_EQ(progressKick(), 0);
  progressReset();
}

TEST(ProgressSet, ReturnsThePositionAndKeepsIt) {
  Recorder rec;
  progressInit(record, &rec, 100, 30);
  progressKick();
  progressKick();
  // The old position is returned and kept: two kicks of 30 give 60, and the new step of 5 makes
  // the next report 65.
  EXPECT_EQ(progressSet(1000, 5), 60);
  progressKick();
  EXPECT_EQ(rec.done.back(), 65);
  EXPECT_EQ(progressReset(), 1);
  const ProgressState s = progressState();
  EXPECT_EQ(s.total, 0);
  EXPECT_EQ(s.current, 0);
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(s.callback, nullptr);
  EXPECT_EQ(s.user, nullptr);
}

// progressSet after three kicks of 30 of 100: answers 90; the next kick of 10 of 200
// reports 100.
TEST(ProgressSet, NewTotalAndStepTakeOverFromThePosition) {
  zvtest::BaseRevisionScope revision(zv::kBaseRev2);
  Recorder rec;
  progressInit(record, &rec, 100, 30);
  for (int i = 0; i < 3; ++i) progressKick();
  EXPECT_EQ(progressSet(200, 10), 90);
  progressKick();
  EXPECT_EQ(rec.done, (std::vector<int>{30, 60, 90, 100}));
  progressReset();
}

// These are atomic so that the measurement itself stays valid if the lock ever fails to keep
// threads apart.
std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};
std::atomic<int> g_calls{0};
int exclusive(int, int, void*) {
  // fetch_add returns the count before the addition, so anything but 0 means another thread is
  // inside.
  if (g_inside.fetch_add(1) != 0) ++g_overlaps;
  ++g_calls;
  // volatile keeps the loop from being optimised away; the time it takes gives a second thread the
  // chance to get in.
  volatile int spin = 0;
  for (int i = 0; i < 2000; ++i) spin = spin + i;
  g_inside.fetch_sub(1);
  return 1;
}

TEST(ProgressKickThreads, CallbackIsNeverEnteredTwiceAtOnce) {
  // Its value is unused, but the user pointer must not be null or the kicks would be suppressed.
  int token = 0;
  // The total is far above the 4000 kicks, so the fall-back to half never sets in and the final
  // position equals the number of kicks.
  progressInit(exclusive, &token, 1000000, 1);
  zv::parallelFor(0, 4000, [](int) { progressKick(); });
  EXPECT_EQ(g_calls.load(), 4000);
  EXPECT_EQ(g_overlaps.load(), 0);
  EXPECT_EQ(progressState().current, 4000);
  progressReset();
}

// The callback runs under the base lock, which the tiler's hand-out and saves also take.
int lockHeld(int, int, void*) {
  if (!zv::baseLock().try_lock()) return 1;
  zv::baseLock().unlock();
  return 2;
}

TEST(ProgressKickThreads, CallbackRunsUnderTheBaseLock) {
  int token = 0;
  progressInit(lockHeld, &token, 100, 10);
  EXPECT_EQ(progressKick(), 1);
  progressReset();
}

struct AdvanceCase {
  const char* name;
  int current, total, step;
  bool withCallback, withUser;
  int expectedCurrent, expectedResult, calls;
};

class ProgressAdvance : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(ProgressAdvance, AddsCapsAndCalls) {
  const AdvanceCase& c = GetParam();
  Recorder r;
  // 7 can be told apart from the 1 that progressAdvance answers when it makes no call.
  r.answer = 7;
  ProgressInfo p{0, c.total, c.withCallback ? record : nullptr, c.withUser ? &r : nullptr, c.current};
  EXPECT_EQ(progressAdvance(&p, c.step), c.expectedResult);
  EXPECT_EQ(p.current, c.expectedCurrent);
  EXPECT_EQ(int(r.done.size()), c.calls);
  // Without a call the list is empty and has no first entry to read.
  if (c.calls) {
    EXPECT_EQ(r.done[0], c.expectedCurrent);
  }
}

// For hugeStep a plain 5 + 2147483647 would overflow an int, so the cap has to work without
// forming that sum. Without a callback or user the position still moves on to 10, unlike
// progressKick, which leaves it alone.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressAdvance,
                         ::testing::Values(AdvanceCase{"adds", 100, 1000, 50, true, true, 150, 7, 1},
                                           AdvanceCase{"capsAtTotal", 990, 1000, 50, true, true, 1000, 7, 1},
                                           AdvanceCase{"hugeStep", 5, 100000, 2147483647, true, true, 100000, 7, 1},
                                           AdvanceCase{"noCallback", 0, 1000, 10, false, true, 10, 1, 0},
                                           AdvanceCase{"noUser", 0, 1000, 10, true, false, 10, 1, 0}),
                         zvtest::ParamName());

TEST(ProgressAdvanceNull, NullRecordAnswersOne) { EXPECT_EQ(progressAdvance(nullptr, 5), 1); }

}  // namespace
