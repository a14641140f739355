// Tests of the ordered parallel walk: reads and writes in item order and never at once,
// a slot holds its item from read to write, reads that a write needs come first, a
// refused start stops the walk, and a failing or throwing hook ends it.
#include "zvutils/threading/ordered_walk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/param_names.h"

namespace {

// One walk to run: the number of items, the slots they share, the threads, the read demand and
// which thread may call the start hook.
struct WalkCase {
  const char* name;
  int count, slots, threads;
  int readAhead;  // readsBefore(i) = i + 1 + readAhead (0: no demand)
  zv::OrderedWalkStarts starts = zv::OrderedWalkStarts::AnyWorker;
};

// Records what the hooks saw; every check happens under the walk's own ordering.
struct Recorder {
  // Slots begin at -1, which is no item's index, so processing or writing from a slot that was
  // never read into counts as a clash.
  explicit Recorder(int count, int slots) : slotItem(std::size_t(slots), -1) { (void)count; }
  // These vectors have no lock: they depend on the walk never running two starts, or two reads or
  // writes, at once.
  std::vector<int> starts, reads, writes;
  std::vector<int> slotItem;             // item held by each slot
  std::atomic<int> inIo{0};              // reads and writes under way
  std::atomic<int> processing{0}, mostAtOnce{0};
  std::atomic<bool> slotClash{false}, ioClash{false};
};

class OrderedWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(OrderedWalk, ReadsAndWritesInOrderWithTheirOwnSlots) {
  const WalkCase& c = GetParam();
  Recorder r(c.count, c.slots);
  // Gets one entry per write, so entry i belongs to item i once the writes are known to be in item
  // order.
  std::vector<int> readsAtWrite;
  const std::thread::id caller = std::this_thread::get_id();
  bool startedElsewhere = false;
  // Wraps the body of both the read and the write hook. fetch_add returns the count before the
  // addition, so anything but 0 means that another read or write is still under way. The result
  // goes into a flag that is checked after the walk, on the calling thread.
  auto io = [&](auto&& body) {
    if (r.inIo.fetch_add(1) != 0) r.ioClash = true;
    body();
    r.inIo.fetch_sub(1);
  };
  const zv::OrderedWalkEnd end = zv::orderedParallelWalk(
      c.count, c.slots, c.threads,
      [&](int i) {
        r.starts.push_back(i);
        if (std::this_thread::get_id() != caller) startedElsewhere = true;
        return true;
      },
      [&](int i, int slot) {
        io([&] {
          r.reads.push_back(i);
          r.slotItem[std::size_t(slot)] = i;
        });
        return true;
      },
      [&](int i, int slot, int) {
        // fetch_add returns the old count, so 1 is added to include this item.
        const int now = r.processing.fetch_add(1) + 1;
        int most = r.mostAtOnce.load();
        // Raises the maximum without a lock. A failed exchange reloads most, so the loop ends
        // either when this thread has stored its count or when another has stored one at least as
        // large.
        while (now > most && !r.mostAtOnce.compare_exchange_weak(most, now)) {
        }
        // Sleeps 200, 350 or 500 microseconds by item, so that neighbours tend to finish out of
        // order: item 2 takes 500 and item 3 only 200, which gives item 3 the chance to be ready
        // first. Writes must still follow item order.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + 150 * (i % 3)));
        // Checked after the sleep, so a slot handed to another item while this one is still being
        // processed is noticed.
        if (r.slotItem[std::size_t(slot)] != i) r.slotClash = true;
        r.processing.fetch_sub(1);
        return true;
      },
      [&](int i, int slot) {
        io([&] {
          if (r.slotItem[std::size_t(slot)] != i) r.slotClash = true;
          r.writes.push_back(i);
          // Taken inside the guarded body, so no read can be changing the vector while its size is
          // used, as long as reads and writes exclude each other.
          readsAtWrite.push_back(int(r.reads.size()));
        });
        return true;
      },
      [&](int i) { return c.readAhead > 0 ? i + 1 + c.readAhead : 0; }, c.starts);

  EXPECT_EQ(end, zv::OrderedWalkEnd::Done);
  if (c.starts == zv::OrderedWalkStarts::CallingThread) {
    EXPECT_FALSE(startedElsewhere);
  }
  // The sequence 0 to count - 1. Comparing whole vectors catches a missing, repeated or misplaced
  // item in one step.
  std::vector<int> all(std::size_t(c.count));
  for (int i = 0; i < c.count; ++i) all[std::size_t(i)] = i;
  EXPECT_EQ(r.starts, all);
  EXPECT_EQ(r.reads, all);
  EXPECT_EQ(r.writes, all);
  EXPECT_FALSE(r.slotClash);
  EXPECT_FALSE(r.ioClash);
  // An item needs both a thread and a slot while it is processed, so the smaller number is the
  // limit: 8 threads with 3 slots may process at most 3 items at once.
  EXPECT_LE(r.mostAtOnce.load(), std::min(c.threads, c.slots));
  // With 24 items and a read-ahead of 4, the write of item 0 needs at least 5 reads done, while
  // for item 22 the demand of 27 is cut to the 24 that exist. Cases without a demand skip the
  // loop.
  for (int i = 0; i < c.count && c.readAhead > 0; ++i)
    EXPECT_GE(readsAtWrite[std::size_t(i)], std::min(c.count, i + 1 + c.readAhead)) << "item " << i;
}

// A slot stays taken until its item is written, so a read-ahead of 4 needs at least five slots:
// the item to be written and the four after it. The read-ahead cases have 9 and 6.
INSTANTIATE_TEST_SUITE_P(Cases, OrderedWalk,
                         ::testing::Values(WalkCase{"oneThread", 9, 4, 1, 0},
                                           WalkCase{"threadsBeyondSlots", 20, 3, 8, 0},
                                           WalkCase{"manySlots", 30, 12, 4, 0},
                                           WalkCase{"readAheadOneStrip", 24, 9, 4, 4},
                                           WalkCase{"readAheadOneThread", 12, 6, 1, 4},
                                           WalkCase{"singleItem", 1, 2, 8, 0},
                                           WalkCase{"callerStarts", 30, 12, 4, 0, zv::OrderedWalkStarts::CallingThread},
                                           WalkCase{"callerStartsFewSlots", 20, 3, 8, 0,
                                                    zv::OrderedWalkStarts::CallingThread},
                                           WalkCase{"callerStartsReadAhead", 24, 9, 4, 4,
                                                    zv::OrderedWalkStarts::CallingThread}),
                         zvtest::ParamName());

// refusedAt is the item whose start hook answers false, out of a walk of 12.
struct StopCase {
  const char* name;
  int refusedAt, threads;
  zv::OrderedWalkStarts starts = zv::OrderedWalkStarts::AnyWorker;
};
class OrderedWalkStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(OrderedWalkStop, NothingStartsOrIsWrittenAfterARefusedStart) {
  const StopCase& c = GetParam();
  std::vector<int> starts;
  std::atomic<int> processed{0};
  int written = 0;
  // Plain variables shared by the start and write hooks, so the test depends on the walk not
  // running those two hooks at the same moment.
  bool writtenAfterStop = false, stopped = false;
  const zv::OrderedWalkEnd end = zv::orderedParallelWalk(
      12, 6, c.threads,
      [&](int i) {
        starts.push_back(i);
        // The refused item is recorded before the answer is given, so a refusal at item 5 leaves
        // six starts, 0 to 5. A later start would make the vector longer and also clear the flag.
        stopped = i == c.refusedAt;
        return !stopped;
      },
      [](int, int) { return true; },
      [&](int, int, int) {
        processed.fetch_add(1);
        return true;
      },
      [&](int, int) {
        writtenAfterStop = writtenAfterStop || stopped;
        ++written;
        return true;
      },
      [](int) { return 0; }, c.starts);
  EXPECT_EQ(end, zv::OrderedWalkEnd::Stopped);
  ASSERT_EQ(int(starts.size()), c.refusedAt + 1);
  EXPECT_FALSE(writtenAfterStop);
  // Upper bounds only: items started before the refusal may be dropped instead of being processed
  // and written. With a refusal at item 0 both counts must be 0.
  EXPECT_LE(written, c.refusedAt);
  EXPECT_LE(processed.load(), c.refusedAt);
}

// Item 11 is the last of the 12, so lastOneThread requires the answer Stopped even though no item
// is left to hold back.
INSTANTIATE_TEST_SUITE_P(Cases, OrderedWalkStop,
                         ::testing::Values(StopCase{"firstOneThread", 0, 1}, StopCase{"firstFourThreads", 0, 4},
                                           StopCase{"middleFourThreads", 5, 4}, StopCase{"lastOneThread", 11, 1},
                                           StopCase{"callerStartsFirst", 0, 4, zv::OrderedWalkStarts::CallingThread},
                                           StopCase{"callerStartsMiddle", 5, 4, zv::OrderedWalkStarts::CallingThread}),
                         zvtest::ParamName());

// The processing hook fails at failingItem, either by throwing or by answering false; the walk
// must report the two differently.
struct FailCase {
  const char* name;
  int failingItem;
  bool throws;  // else the hook answers false
  int threads;
};
class OrderedWalkFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(OrderedWalkFailure, EndsTheWalkAndWritesNothingFromThere) {
  const FailCase& c = GetParam();
  std::vector<int> writes;
  // Kept as a callable so that the same walk can run inside either macro. Just one of the branches
  // below runs it, so writes holds the result of a single walk.
  auto walk = [&] {
    return zv::orderedParallelWalk(
        10, 5, c.threads, [](int) { return true; }, [](int, int) { return true; },
        [&](int i, int, int) {
          if (i != c.failingItem) return true;
          // An int is thrown, not a std::exception, so a walk that carried only standard
          // exceptions to the caller would not pass.
          if (c.throws) throw 108;
          return false;
        },
        [&](int i, int) {
          writes.push_back(i);
          return true;
        },
        [](int) { return 0; });
  };
  if (c.throws) {
    EXPECT_THROW(walk(), int);
  } else {
    EXPECT_EQ(walk(), zv::OrderedWalkEnd::Failed);
  }
  // Earlier items may or may not have been written when the walk ends, so their number is left
  // open. When item 0 fails, writes must be empty.
  for (int i : writes) EXPECT_LT(i, c.failingItem);
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderedWalkFailure,
                         ::testing::Values(FailCase{"answerFirstOneThread", 0, false, 1},
                                           FailCase{"answerMiddleThreads", 4, false, 4},
                                           FailCase{"throwFirstThreads", 0, true, 4},
                                           FailCase{"throwLastOneThread", 9, true, 1}),
                         zvtest::ParamName());

}  // namespace
