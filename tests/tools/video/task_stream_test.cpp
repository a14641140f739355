// The stream of tasks over a clip: every part of every frame is worked on once from the frames
// around it (the ends repeated), outputs come out in the tasks' order whatever order they
// finish in, the frames held stay bounded on a long clip, and a task, an emission or the
// reader that fails stops the stream after the outputs before it, none after; the items a
// task shares out are taken by the threads out of tasks.
#include "tools/video/task_stream.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/tools/video/counted_reader.h"

namespace {

using zvvideo::RgbFrame;
using zvvideo::TaskFrames;
using zvvideo_test::CountedReader;

// Frame k of the reader holds k; what it is prepared into, 2k.
void prepareDouble(zvvideo::StreamFrame& f) { f.prepared.assign(1, static_cast<unsigned char>(2 * f.frame.samples[0])); }

// A task's output: its frame, its part and the sum of the frames it reads (and of their
// prepared values), after some work that differs from task to task so they finish out of order.
RgbFrame outputOf(const TaskFrames& frames, int k, int q, int before, int after) {
  int sum = 0, prepared = 0;
  for (int i = k - before; i <= k + after; ++i) {
    sum += frames.at(i).frame.samples[0];
    prepared += frames.at(i).prepared.at(0);
  }
  volatile unsigned spin = 0;
  for (int i = 0; i < ((k * 7 + q * 3) % 5) * 20000; ++i) spin = spin + unsigned(i);
  RgbFrame f(1, 1, 8);
  f.samples = {std::uint16_t(k), std::uint16_t(q), std::uint16_t(sum)};
  EXPECT_EQ(2 * sum, prepared);
  return f;
}

struct Emitted {
  int k, q, sum;
  bool operator==(const Emitted&) const = default;
};

std::vector<Emitted> expected(int frames, int before, int after, int parts, int tasks) {
  std::vector<Emitted> e;
  for (int i = 0; i < tasks; ++i) {
    const int k = i / parts;
    int sum = 0;
    for (int j = k - before; j <= k + after; ++j) sum += std::clamp(j, 0, frames - 1);
    e.push_back({k, i % parts, sum});
  }
  return e;
}

struct StreamRow {
  std::string name;
  int frames, before, after, parts, threads;
};

class TaskStreamRun : public ::testing::TestWithParam<StreamRow> {};

TEST_P(TaskStreamRun, EveryTaskOnceInOrderFromItsFramesWithinBoundedFrames) {
  const StreamRow& r = GetParam();
  CountedReader reader(r.frames, false);
  zvvideo::TaskStream stream(reader, r.before, r.after, r.parts, r.threads, prepareDouble);
  ASSERT_TRUE(stream.start());
  EXPECT_EQ(0, stream.first().samples[0]);
  EXPECT_EQ(std::min(r.frames, r.after + 1), reader.read) << "start reads only the first task's frames";
  std::vector<Emitted> got;
  std::mutex mutex;
  std::vector<int> retired(std::size_t(r.threads), 0);
  bool threadsInRange = true, taskAfterRetiring = false;
  stream.onRetire([&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++retired.at(std::size_t(omp_get_thread_num()));
  });
  const auto task = [&](const TaskFrames& frames, int k, int q, int thread, std::vector<RgbFrame>* out,
                        std::string*) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      threadsInRange = threadsInRange && thread >= 0 && thread < r.threads;
      taskAfterRetiring = taskAfterRetiring || (threadsInRange && retired[std::size_t(thread)] > 0);
    }
    out->push_back(outputOf(frames, k, q, r.before, r.after));
    return true;
  };
  const auto emit = [&](const TaskFrames& frames, int k, int q, std::vector<RgbFrame>& outs, std::string*) {
    EXPECT_EQ(k, frames.at(k).frame.samples[0]) << "the emission finds the task's own frame";
    for (const RgbFrame& f : outs) got.push_back({f.samples[0], f.samples[1], f.samples[2]});
    EXPECT_EQ(k, got.back().k);
    EXPECT_EQ(q, got.back().q);
    return true;
  };
  std::string error;
  ASSERT_TRUE(stream.run(task, emit, &error)) << error;
  EXPECT_EQ(expected(r.frames, r.before, r.after, r.parts, r.frames * r.parts), got);
  EXPECT_TRUE(threadsInRange);
  EXPECT_FALSE(taskAfterRetiring) << "a thread that retired ran no task again";
  EXPECT_LE(*std::max_element(retired.begin(), retired.end()), 1) << "each thread retires once at most";
  EXPECT_EQ(r.frames, stream.framesRead());
  const int lead = 2 * ((r.threads + r.parts - 1) / r.parts) + 1;
  EXPECT_LE(stream.mostHeld(), r.before + r.after + lead + 2);
}

INSTANTIATE_TEST_SUITE_P(Streams, TaskStreamRun,
                         ::testing::Values(StreamRow{"field_times", 20, 2, 2, 2, 8},
                                           StreamRow{"frames_of_seven", 20, 3, 3, 1, 8},
                                           StreamRow{"three_threads", 9, 2, 2, 2, 3},
                                           StreamRow{"one_thread", 7, 2, 2, 2, 1},
                                           StreamRow{"clip_shorter_than_its_window", 2, 3, 3, 1, 4},
                                           StreamRow{"one_frame", 1, 2, 2, 2, 8},
                                           StreamRow{"long_clip", 90, 2, 2, 2, 8}),
                         zvtest::ParamName());

class TaskStreamStall : public ::testing::TestWithParam<StreamRow> {};

// The first task stalls (a thread the system put aside) while the others could run ahead:
// the finished outputs waiting behind it stay within a task a thread and one frame's parts,
// whatever the clip's length. The stall ends once the others have run far ahead, or after a
// while when they are held back as they should be.
TEST_P(TaskStreamStall, FinishedOutputsWaitingStayBounded) {
  const StreamRow& r = GetParam();
  CountedReader reader(r.frames, false);
  zvvideo::TaskStream stream(reader, r.before, r.after, r.parts, r.threads);
  ASSERT_TRUE(stream.start());
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0, emitted = 0, mostWaiting = 0;
  const auto task = [&](const TaskFrames&, int k, int q, int, std::vector<RgbFrame>* out, std::string*) {
    std::unique_lock<std::mutex> lock(mutex);
    ++started;
    mostWaiting = std::max(mostWaiting, started - emitted);
    changed.notify_all();
    if (k == 0 && q == 0)
      changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return started > 4 * r.threads; });
    out->emplace_back(1, 1, 8);
    return true;
  };
  const auto emit = [&](const TaskFrames&, int, int, std::vector<RgbFrame>&, std::string*) {
    std::lock_guard<std::mutex> lock(mutex);
    ++emitted;
    return true;
  };
  std::string error;
  ASSERT_TRUE(stream.run(task, emit, &error)) << error;
  EXPECT_EQ(r.frames * r.parts, emitted);
  EXPECT_LE(mostWaiting, r.threads + r.parts);
}

INSTANTIATE_TEST_SUITE_P(Streams, TaskStreamStall,
                         ::testing::Values(StreamRow{"field_times", 60, 2, 2, 2, 8},
                                           StreamRow{"frames_of_seven", 60, 3, 3, 1, 8},
                                           StreamRow{"three_threads", 40, 2, 2, 2, 3}),
                         zvtest::ParamName());

// Items shared out by a task: each runs once; the threads out of tasks take part (the clip's
// last task here, one frame on four threads); the first exception an item throws fails the
// task after every item has run; outside a stream the caller runs them all.
struct SharedRun {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> runs;
  std::vector<int> threads;  // of the items started
  explicit SharedRun(int items) : runs(std::size_t(items), 0) {}
  // Item i, whichever thread runs it; the first waits (at most a minute) until a second
  // thread has started one.
  void item(int i) {
    std::unique_lock<std::mutex> lock(mutex);
    ++runs[std::size_t(i)];
    const int me = omp_get_thread_num();
    if (std::find(threads.begin(), threads.end(), me) == threads.end()) threads.push_back(me);
    changed.notify_all();
    if (threads.size() == 1 && threads.front() == me)
      changed.wait_for(lock, std::chrono::seconds(60), [&] { return threads.size() > 1; });
  }
};

TEST(TaskStreamSharing, IdleThreadsTakeTheItemsOfTheLastTask) {
  CountedReader reader(1, false);
  zvvideo::TaskStream stream(reader, 2, 2, 1, 4);
  ASSERT_TRUE(stream.start());
  SharedRun shared(64);
  const auto task = [&](const TaskFrames&, int, int, int, std::vector<RgbFrame>* out, std::string*) {
    zvvideo::shareOut(64, [&](int i) { shared.item(i); });
    out->emplace_back(1, 1, 8);
    return true;
  };
  const auto emit = [](const TaskFrames&, int, int, std::vector<RgbFrame>&, std::string*) { return true; };
  std::string error;
  ASSERT_TRUE(stream.run(task, emit, &error)) << error;
  EXPECT_EQ(std::vector<int>(64, 1), shared.runs);
  EXPECT_GT(shared.threads.size(), 1u);
}

TEST(TaskStreamSharing, AnItemsExceptionFailsItsTaskAfterEveryItemRan) {
  CountedReader reader(3, false);
  zvvideo::TaskStream stream(reader, 1, 1, 1, 4);
  ASSERT_TRUE(stream.start());
  std::mutex mutex;
  std::vector<int> runs(32, 0);
  const auto task = [&](const TaskFrames&, int k, int, int, std::vector<RgbFrame>* out, std::string*) {
    if (k == 1)
      zvvideo::shareOut(32, [&](int i) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          ++runs[std::size_t(i)];
        }
        if (i == 7) throw std::runtime_error("item broke");
      });
    out->emplace_back(1, 1, 8);
    return true;
  };
  int emitted = 0;
  const auto emit = [&](const TaskFrames&, int, int, std::vector<RgbFrame>&, std::string*) {
    ++emitted;
    return true;
  };
  std::string error;
  try {
    stream.run(task, emit, &error);
    ADD_FAILURE() << "the item's exception did not reach the caller";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("item broke", e.what());
  }
  EXPECT_EQ(std::vector<int>(32, 1), runs);
  EXPECT_EQ(1, emitted);
}

TEST(TaskStreamSharing, OutsideAStreamTheCallerRunsEveryItem) {
  std::vector<int> order;
  zvvideo::shareOut(5, [&](int i) { order.push_back(i); });
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
}

TEST(TaskStream, StartAnswersFalseForAnEmptyInput) {
  CountedReader reader(0, false);
  zvvideo::TaskStream stream(reader, 2, 2, 2, 4);
  EXPECT_FALSE(stream.start());
}

struct FailureRow {
  std::string name;
  int failingTask;  // -1: none
  bool taskThrows;
  int failingEmit;     // -1: none
  int readerThrowsAt;  // -1: never
  bool endsEarly;
  int emittedBefore;  // tasks emitted before the stream stops
  std::string why;    // what a refusing task or emission says
};

class TaskStreamFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(TaskStreamFailure, StopsAfterTheOutputsBeforeTheFailure) {
  const FailureRow& r = GetParam();
  const int frames = 12, before = 2, after = 2, parts = 2, threads = 4;
  CountedReader reader(frames, r.endsEarly, r.readerThrowsAt);
  zvvideo::TaskStream stream(reader, before, after, parts, threads, prepareDouble);
  ASSERT_TRUE(stream.start());
  std::vector<Emitted> got;
  int emitCalls = 0;
  const auto task = [&](const TaskFrames& frames, int k, int q, int, std::vector<RgbFrame>* out, std::string* why) {
    if (k * parts + q == r.failingTask) {
      if (r.taskThrows) throw std::runtime_error("task broke");
      *why = r.why;
      return false;
    }
    out->push_back(outputOf(frames, k, q, before, after));
    return true;
  };
  const auto emit = [&](const TaskFrames&, int k, int q, std::vector<RgbFrame>& outs, std::string* why) {
    ++emitCalls;
    if (k * parts + q == r.failingEmit) {
      *why = r.why;
      return false;
    }
    for (const RgbFrame& f : outs) got.push_back({f.samples[0], f.samples[1], f.samples[2]});
    return true;
  };
  std::string error;
  if (r.taskThrows || r.readerThrowsAt >= 0) {
    EXPECT_THROW(stream.run(task, emit, &error), std::runtime_error);
  } else if (r.failingTask >= 0 || r.failingEmit >= 0) {
    EXPECT_FALSE(stream.run(task, emit, &error));
    if (!r.why.empty()) EXPECT_EQ(r.why, error);
    else EXPECT_FALSE(error.empty()) << "a failure without a message still says something";
  } else {
    EXPECT_TRUE(stream.run(task, emit, &error)) << error;
    EXPECT_EQ(r.endsEarly ? "cut short" : "", reader.problem());
  }
  EXPECT_EQ(expected(frames, before, after, parts, r.emittedBefore), got);
  EXPECT_EQ(r.emittedBefore + (r.failingEmit >= 0 ? 1 : 0), emitCalls) << "nothing emitted after a failure";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TaskStreamFailure,
    ::testing::Values(FailureRow{"task_refuses", 7, false, -1, -1, false, 7, "task refused"},
                      FailureRow{"task_throws", 7, true, -1, -1, false, 7, ""},
                      FailureRow{"first_task_refuses", 0, false, -1, -1, false, 0, "task refused"},
                      FailureRow{"task_refuses_silently", 3, false, -1, -1, false, 3, ""},
                      FailureRow{"emission_fails", -1, false, 5, -1, false, 5, "disk full"},
                      FailureRow{"emission_fails_silently", -1, false, 5, -1, false, 5, ""},
                      // Frames 0 .. 5 read: the tasks of frames 0 .. 3 have all their frames.
                      FailureRow{"reader_throws", -1, false, -1, 6, false, 8, ""},
                      FailureRow{"input_ends_early", -1, false, -1, -1, true, 24, ""}),
    zvtest::ParamName());

}  // namespace
