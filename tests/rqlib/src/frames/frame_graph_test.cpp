// On-demand computation of the frame graph with counting frames: reuse within the
// tolerance, exchanges instead of reads, the choice of the entry to overwrite, missing
// and failing sources, invalidation of a two-level graph, and times next to TIME_NONE.
#include "frames/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "frames/frame_codes.h"
#include "imgbuf/img_exceptions.h"

namespace {

// The defaulted equality compares both members, so a single vector comparison checks which frames
// were computed, at which times and in which order.
struct Read {
  int frame;  // the counting frame's id
  int32_t time;
  friend bool operator==(const Read&, const Read&) = default;
};

// Lets GoogleTest print a failed comparison as, say, #3@400. It stands in the namespace of Read so
// that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Read& r) { return os << "#" << r.frame << "@" << r.time; }

// Records every computeFrame call in a shared log; answers the code that answerFor
// gives for the time (0 by default).
class CountingFrame : public Frame {
public:
  // The log is borrowed and can be shared by a whole graph, which makes the order of calls across
  // its frames visible.
  CountingFrame(int frameId, int32_t frameTolerance, std::vector<Read>* readLog)
      : Frame(frameTolerance), id(frameId), log(readLog) {}

  // Reads time, so computeAt must have stored the requested time before it calls this. The call is
  // logged ahead of the throw or the error code, so failed attempts show up in the log too.
  int computeFrame() override {
    log->push_back({id, time});
    if (throwAt == time) throw MemoryException();
    return answerAt == time ? answer : 0;
  }

  int id;
  std::vector<Read>* log;
  // TIME_NONE as the trigger switches the special answer off, because computeAt answers a request
  // for that time without calling computeFrame.
  int32_t answerAt = TIME_NONE;
  int answer = 0;
  int32_t throwAt = TIME_NONE;
};

// A target over seven source frames with the 2x rule of period 40, tolerance 5.
class TwoXGraph : public ::testing::Test {
protected:
  static constexpr int kTargetId = 100;

  // For a request at 400 the rule asks for seven times, three periods to either side: 400 - 3 * 40
  // = 280 up to 400 + 3 * 40 = 520. The list has one entry for each of them.
  TwoXGraph() : rule(40), target(kTargetId, 5, &log) {
    list.count = 7;
    for (int i = 0; i < 7; ++i) {
      sources.push_back(std::make_unique<CountingFrame>(i, 5, &log));
      // The list borrows the frame. The unique_ptr owns it and keeps its address fixed while the
      // vector grows.
      list.frames[i] = sources.back().get();
    }
    target.sources = &list;
    target.depend = &rule;
  }

  std::vector<Read> sourceReads() const {
    std::vector<Read> out;
    for (const Read& r : log) {
      if (r.frame != kTargetId) out.push_back(r);
    }
    return out;
  }
  std::vector<int32_t> listTimes() const {
    std::vector<int32_t> out;
    for (int i = 0; i < list.count; ++i) out.push_back(list.frames[i]->time);
    return out;
  }
  std::vector<int> listIds() const {
    std::vector<int> out;
    // The downcast holds because the constructor puts nothing but CountingFrame objects into the
    // list.
    for (int i = 0; i < list.count; ++i) out.push_back(static_cast<CountingFrame*>(list.frames[i])->id);
    return out;
  }

  // Declared ahead of the frames that keep its address, so it is destroyed after them.
  std::vector<Read> log;
  DependTimes2X rule;
  FrameList list;
  // computeAt reorders list.frames but not this vector, so sources[i] remains the frame with id i
  // wherever the list has moved it.
  std::vector<std::unique_ptr<CountingFrame>> sources;
  CountingFrame target;
};

TEST_F(TwoXGraph, FirstRequestReadsTheWholeWindowInOrder) {
  ASSERT_EQ(target.computeAt(400), 0);
  EXPECT_EQ(target.time, 400);
  // The target comes last because its computation needs the seven sources to be settled first.
  const std::vector<Read> expected = {{0, 280}, {1, 320}, {2, 360}, {3, 400}, {4, 440},
                                      {5, 480}, {6, 520}, {kTargetId, 400}};
  EXPECT_EQ(log, expected);
}

TEST_F(TwoXGraph, StepByOnePeriodReadsOneSourceAndMovesSixByExchange) {
  ASSERT_EQ(target.computeAt(400), 0);
  log.clear();
  ASSERT_EQ(target.computeAt(440), 0);
  const std::vector<Read> reads = {{0, 560}};
  EXPECT_EQ(sourceReads(), reads);  // the frame that held 280 is read again, for 560
  // The window is now 320 to 560. Place 0 swaps in frame 1, place 1 swaps in frame 2 and so on;
  // each swap pushes frame 0 one place back, until it stands last, where 560 is needed.
  EXPECT_EQ(listIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
  EXPECT_EQ(listTimes(), (std::vector<int32_t>{320, 360, 400, 440, 480, 520, 560}));
  EXPECT_EQ(log.back(), (Read{kTargetId, 440}));
}

TEST_F(TwoXGraph, RequestWithinToleranceComputesNothing) {
  ASSERT_EQ(target.computeAt(400), 0);
  log.clear();
  EXPECT_EQ(target.computeAt(400), 0);
  // The tolerance is inclusive: 405 and 395 both lie exactly 5 from the held 400.
  EXPECT_EQ(target.computeAt(405), 0);
  EXPECT_EQ(target.computeAt(395), 0);
  EXPECT_TRUE(log.empty());
  // Serving a request leaves the held time alone. Had the request for 405 moved it, the one for
  // 395 would have been 10 away and would have been computed.
  EXPECT_EQ(target.time, 400);
  ASSERT_EQ(target.computeAt(406), 0);  // outside the tolerance: the target alone recomputes
  EXPECT_TRUE(sourceReads().empty());
  EXPECT_EQ(log, (std::vector<Read>{{kTargetId, 406}}));
}

TEST_F(TwoXGraph, SourceWithinToleranceServesTheNeededTime) {
  ASSERT_EQ(target.computeAt(400), 0);
  log.clear();
  ASSERT_EQ(target.computeAt(403), 0);  // needs 283 .. 523: every source lies within 5
  EXPECT_TRUE(sourceReads().empty());
  // The sources keep the times they were read at, not the slightly different times they now serve.
  EXPECT_EQ(listTimes(), (std::vector<int32_t>{280, 320, 360, 400, 440, 480, 520}));
}

TEST_F(TwoXGraph, AnEmptyLaterEntryIsOverwrittenFirst) {
  ASSERT_EQ(target.computeAt(400), 0);
  // A frame counts as empty when its time is TIME_NONE, so this drops the content for 440 without
  // touching the list.
  sources[4]->time = TIME_NONE;
  log.clear();
  ASSERT_EQ(target.computeAt(440), 0);
  // The frame that held 280 is pushed along by exchanges until it reaches the last place;
  // the empty frame takes 440 on the way.
  EXPECT_EQ(sourceReads(), (std::vector<Read>{{4, 440}, {0, 560}}));
  EXPECT_EQ(listIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
}

TEST_F(TwoXGraph, TheEntryFarthestOutsideTheWindowIsOverwrittenTiesKeepTheEarlier) {
  const std::array<int32_t, 7> held = {1000, 100, 700, 900, 900, 320, 360};
  // Setting the times directly makes the frames look computed, so the first request finds a list
  // in arbitrary order.
  for (int i = 0; i < 7; ++i) sources[i]->time = held[i];
  ASSERT_EQ(target.computeAt(400), 0);  // needs 280 .. 520
  // Outside 280 to 520, frames 3 and 4 lie 380 away (900 - 520) and frames 1 and 2 both 180, so
  // each tie goes to the earlier one. Frame 0 is farther still with 1000, yet is read last: it
  // stands at the place being filled, where a later entry is preferred, and is swapped along until
  // nothing follows it.
  const std::vector<Read> expected = {{3, 280}, {4, 400}, {1, 440}, {2, 480}, {0, 520}};
  EXPECT_EQ(sourceReads(), expected);
  EXPECT_EQ(listIds(), (std::vector<int>{3, 5, 6, 4, 1, 2, 0}));
  EXPECT_EQ(listTimes(), (std::vector<int32_t>{280, 320, 360, 400, 440, 480, 520}));
}

TEST_F(TwoXGraph, MissingSourceStaysEmptyAndTheRequestSucceeds) {
  sources[2]->answerAt = 360;
  // From a source this code means absent content, not failure: the entry stays empty and the
  // target is still computed, unlike with REZ_SOURCE_FAILED.
  sources[2]->answer = REZ_NO_FRAME;
  ASSERT_EQ(target.computeAt(400), 0);
  EXPECT_EQ(target.time, 400);
  EXPECT_TRUE(sources[2]->empty());
  EXPECT_EQ(log.back(), (Read{kTargetId, 400}));
}

TEST_F(TwoXGraph, TargetWithoutContentIsEmptyButSucceeds) {
  target.answerAt = 400;
  target.answer = REZ_NO_FRAME;
  // A return of 0 does not promise content, so a caller has to ask empty() as well.
  EXPECT_EQ(target.computeAt(400), 0);
  EXPECT_TRUE(target.empty());
  EXPECT_EQ(sources[0]->time, 280);  // the sources keep what they read
}

TEST_F(TwoXGraph, FailingSourceEmptiesTheTargetAndTheRetryRecomputes) {
  ASSERT_EQ(target.computeAt(400), 0);
  sources[0]->answerAt = 560;
  sources[0]->answer = REZ_SOURCE_FAILED;
  log.clear();
  // The first six places are settled by exchange before frame 0 is asked for 560 and fails, and
  // the target's own computation is then skipped.
  EXPECT_EQ(target.computeAt(440), REZ_SOURCE_FAILED);
  EXPECT_TRUE(target.empty());
  EXPECT_TRUE(sources[0]->empty());
  // Positions already settled keep their exchanged frames.
  EXPECT_EQ(listTimes(), (std::vector<int32_t>{320, 360, 400, 440, 480, 520, TIME_NONE}));
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const Read& r) { return r.frame == kTargetId; }));

  sources[0]->answer = 0;
  log.clear();
  ASSERT_EQ(target.computeAt(440), 0);
  // The target was emptied, so 440 is computed again, but six sources still hold their times and
  // just the emptied one is read.
  EXPECT_EQ(log, (std::vector<Read>{{0, 560}, {kTargetId, 440}}));
}

TEST_F(TwoXGraph, FailingTargetReturnsItsCodeAndIsEmpty) {
  target.answerAt = 400;
  target.answer = REZ_BAD_CHROMA_MODE;
  EXPECT_EQ(target.computeAt(400), REZ_BAD_CHROMA_MODE);
  EXPECT_TRUE(target.empty());
  target.answer = 0;
  log.clear();
  ASSERT_EQ(target.computeAt(400), 0);
  // The first attempt had already read the sources, and they stay valid when the target itself
  // fails, so the retry logs the target alone.
  EXPECT_EQ(log, (std::vector<Read>{{kTargetId, 400}}));
}

TEST_F(TwoXGraph, ThrowingComputationLeavesTheFrameEmpty) {
  sources[3]->throwAt = 400;
  // The time is stored before computeFrame runs, so the exception path has to reset it; otherwise
  // a retry would take the half-made frame for a finished one.
  EXPECT_THROW(target.computeAt(400), MemoryException);
  EXPECT_TRUE(target.empty());
  EXPECT_TRUE(sources[3]->empty());
  EXPECT_EQ(sources[2]->time, 360);
  sources[3]->throwAt = TIME_NONE;
  log.clear();
  ASSERT_EQ(target.computeAt(400), 0);
  // Frames 0 to 2 were settled before the throw and are kept, while 4 to 6 had not been reached,
  // so the retry resumes at frame 3.
  EXPECT_EQ(log, (std::vector<Read>{{3, 400}, {4, 440}, {5, 480}, {6, 520}, {kTargetId, 400}}));
}

TEST_F(TwoXGraph, FailingTimeRuleEmptiesTheTarget) {
  DependTimes base(7, 40);
  target.depend = &base;
  // The rule is asked before any source is touched, so its error code comes back with an empty
  // log.
  EXPECT_EQ(target.computeAt(400), REZ_NOT_IMPLEMENTED);
  EXPECT_TRUE(target.empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(TwoXGraph, ListShorterThanTheRuleIsRefused) {
  list.count = 5;
  // The rule yields seven times for five entries. The request is refused as a whole instead of
  // filling the five.
  EXPECT_EQ(target.computeAt(400), REZ_OUT_OF_RANGE);
  EXPECT_TRUE(target.empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(TwoXGraph, InvalidateEmptiesEverySourceAndTheNextRequestReadsThemAgain) {
  ASSERT_EQ(target.computeAt(400), 0);
  // Emptying the target passes on to the frames in its list, so one call at the top is enough.
  EXPECT_EQ(target.invalidate(), 0);
  EXPECT_TRUE(target.empty());
  for (const auto& s : sources) EXPECT_TRUE(s->empty());
  log.clear();
  ASSERT_EQ(target.computeAt(400), 0);
  EXPECT_EQ(sourceReads().size(), 7u);
}

// Times next to TIME_NONE: in 32-bit arithmetic t - TIME_NONE wraps for t >= 2^30, and
// an empty slot's time lies within a small tolerance of requests near -2^30.
TEST(FrameTime, EmptyFrameNeverServesARequest) {
  std::vector<Read> log;
  CountingFrame wide(1, 0x60000000, &log);
  // With TIME_NONE at -2^30 the true distance is 3 * 2^30 - 1. In 32 bits it wraps to -(2^30 + 1),
  // whose magnitude is below the tolerance of 0x60000000, so the empty frame would pass as a
  // match.
  ASSERT_EQ(wide.computeAt(std::numeric_limits<int32_t>::max()), 0);
  CountingFrame narrow(2, 10, &log);
  // This request lies 5 from the time of an empty frame and within the tolerance of 10, so
  // emptiness has to be tested apart from distance.
  ASSERT_EQ(narrow.computeAt(TIME_NONE + 5), 0);
  CountingFrame edge(3, 10, &log);
  // The distance is exactly 2^31, which wraps to the smallest 32-bit value. Negating that gives
  // the same negative number, which would compare below the tolerance.
  ASSERT_EQ(edge.computeAt(1 << 30), 0);
  EXPECT_EQ(log, (std::vector<Read>{{1, std::numeric_limits<int32_t>::max()}, {2, TIME_NONE + 5}, {3, 1 << 30}}));
  EXPECT_FALSE(withinTolerance(TIME_NONE, TIME_NONE, 10));
  EXPECT_FALSE(withinTolerance((1 << 30) + 7, TIME_NONE, std::numeric_limits<int32_t>::max()));
  // Neither time is TIME_NONE here, so the subtraction itself is on trial: 2^32 - 2 would wrap to
  // -2.
  EXPECT_FALSE(withinTolerance(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min() + 1,
                               std::numeric_limits<int32_t>::max()));
}

TEST(FrameTime, RequestForNoTimeEmptiesTheFrame) {
  std::vector<Read> log;
  CountingFrame f(1, 0, &log);
  ASSERT_EQ(f.computeAt(40), 0);
  // TIME_NONE is a valid request meaning no content: it succeeds and drops the frame held for 40
  // without a computation.
  EXPECT_EQ(f.computeAt(TIME_NONE), 0);
  EXPECT_TRUE(f.empty());
  EXPECT_EQ(log.size(), 1u);
}

TEST(FrameBase, ComputeFrameIsNotImplemented) {
  Frame f(3);
  EXPECT_EQ(f.computeFrame(), REZ_NOT_IMPLEMENTED);
  // A frame without sources or a rule goes straight to its own computation, and computeAt hands
  // that code on.
  EXPECT_EQ(f.computeAt(100), REZ_NOT_IMPLEMENTED);
  EXPECT_TRUE(f.empty());
}

TEST(FrameBase, DestroyedThroughTheBaseRunsTheOwnDestructor) {
  // Static because a member function of a local class cannot use an automatic variable of the
  // enclosing function.
  static int destroyed = 0;
  struct Owned : Frame {
    ~Owned() override { ++destroyed; }
  };
  std::unique_ptr<Frame> f = std::make_unique<Owned>();
  f.reset();
  EXPECT_EQ(destroyed, 1);
}

// The deinterlacing-then-2x shape: seven intermediate frames share one list of eleven
// source frames and one deinterlacing rule; the target steps by half a period.
class TwoLevelGraph : public ::testing::Test {
protected:
  TwoLevelGraph() : diRule(40), twoXRule(20), target(100, 2, &log) {
    sourceList.count = 11;
    for (int i = 0; i < 11; ++i) {
      // The ids are spaced so that isSource and isMid can tell the levels apart in the log: 0 to
      // 10 for sources, 50 to 56 for intermediate frames, 100 for the target.
      sources.push_back(std::make_unique<CountingFrame>(i, 2, &log));
      sourceList.frames[i] = sources.back().get();
    }
    midList.count = 7;
    for (int i = 0; i < 7; ++i) {
      mids.push_back(std::make_unique<CountingFrame>(50 + i, 2, &log));
      // The seven intermediate frames share one source list, so a source read for one of them can
      // serve its neighbours.
      mids.back()->sources = &sourceList;
      mids.back()->depend = &diRule;
      midList.frames[i] = mids.back().get();
    }
    target.sources = &midList;
    target.depend = &twoXRule;
  }

  int count(bool (*pick)(int id)) const {
    int n = 0;
    for (const Read& r : log) n += pick(r.frame) ? 1 : 0;
    return n;
  }

  std::vector<Read> log;
  DependTimesDI diRule;
  DependTimes2X twoXRule;
  FrameList sourceList;
  FrameList midList;
  std::vector<std::unique_ptr<CountingFrame>> sources;
  std::vector<std::unique_ptr<CountingFrame>> mids;
  CountingFrame target;
};

bool isSource(int id) { return id < 50; }
bool isMid(int id) { return id >= 50 && id < 100; }

TEST_F(TwoLevelGraph, HalfPeriodStepComputesOneIntermediateFrame) {
  ASSERT_EQ(target.computeAt(400), 0);
  EXPECT_EQ(count(isMid), 7);
  log.clear();
  ASSERT_EQ(target.computeAt(420), 0);
  EXPECT_EQ(count(isMid), 1);
  // The window moves from 340 .. 460 to 360 .. 480, so one intermediate frame is new. Its five
  // sources are 400 to 560, and the frame for 460 had already brought in those up to 520, which
  // leaves 560.
  EXPECT_EQ(count(isSource), 1);
}

TEST_F(TwoLevelGraph, InvalidateEmptiesTheWholeGraph) {
  ASSERT_EQ(target.computeAt(400), 0);
  // The call has to pass through two levels: the target empties the intermediate frames, and these
  // empty the shared sources.
  EXPECT_EQ(target.invalidate(), 0);
  EXPECT_TRUE(target.empty());
  for (const auto& m : mids) EXPECT_TRUE(m->empty());
  for (const auto& s : sources) EXPECT_TRUE(s->empty());
  log.clear();
  ASSERT_EQ(target.computeAt(400), 0);
  EXPECT_EQ(count(isMid), 7);
}

}  // namespace
