// Reading ahead and writing behind: frames, stream information and a reader's problem come
// through in order whatever the depth; what a reader or writer throws reaches the caller;
// a frame that cannot be written fails a later write or the finish, and nothing after it
// is written; leaving early does not wait for the input's end.
#include "tools/video/frame_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/tools/video/counted_reader.h"

namespace {

using zvvideo::RgbFrame;
using zvvideo_test::CountedReader;

// Keeps the first sample of each frame; fails (or throws) at frame `failAt`.
class KeepingWriter final : public zvvideo::FrameWriter {
 public:
  // The default -1 never equals a count of kept frames, so a writer made without arguments takes
  // every frame.
  explicit KeepingWriter(int failAt = -1, bool throws = false) : failAt_(failAt), throws_(throws) {}
  bool write(const RgbFrame& f, std::string* error) override {
    // The count kept is the index of the frame offered: with failAt 2, frames 0 and 1 are kept and
    // the third call fails. A failed frame is not counted, so a further call would fail too.
    if (int(kept.size()) == failAt_) {
      if (throws_) throw std::runtime_error("writer broke");
      *error = "disk full";
      return false;
    }
    kept.push_back(f.samples[0]);
    return true;
  }
  bool finish(std::string*) override {
    finished = true;
    return true;
  }
  std::vector<int> kept;
  bool finished = false;

 private:
  int failAt_;
  bool throws_;
};

// Every sample holds k, so the one sample the writer keeps tells which frame arrived.
RgbFrame frameOf(int k) {
  RgbFrame f(2, 2, 8);
  for (auto& s : f.samples) s = std::uint16_t(k);
  return f;
}

struct PipeRow {
  std::string name;
  int frames, depth;
  bool endsEarly;
};

class ReadAheadOrder : public ::testing::TestWithParam<PipeRow> {};

TEST_P(ReadAheadOrder, HandsOutTheFramesTheirInformationAndTheProblem) {
  const PipeRow& r = GetParam();
  CountedReader in(r.frames, r.endsEarly);
  zvvideo::ReadAhead ahead(in, r.depth);
  RgbFrame f;
  int k = 0;
  for (; ahead.next(&f); ++k) {
    EXPECT_EQ(k, f.samples[0]);
    // The reader may already be several frames further on, so the information has to travel with
    // its frame.
    EXPECT_EQ(k + 1, ahead.info().frameRate.num) << "the information as it stood after the frame";
    // Counts the k + 1 frames handed out, the depth waiting and one more in the reader's hand: at
    // depth 4, at most 6 after frame 0.
    EXPECT_LE(in.read, k + 1 + r.depth + 1) << "reads no further ahead than asked";
  }
  EXPECT_EQ(r.frames, k);
  // Asking again after the end must still give no frame.
  EXPECT_FALSE(ahead.next(&f));
  EXPECT_EQ(r.endsEarly ? "cut short" : "", ahead.problem());
}

TEST_P(ReadAheadOrder, WritesEveryFrameInOrder) {
  const PipeRow& r = GetParam();
  KeepingWriter out;
  zvvideo::WriteBehind behind(out, r.depth);
  std::string error;
  for (int k = 0; k < r.frames; ++k) ASSERT_TRUE(behind.write(frameOf(k), &error));
  ASSERT_TRUE(behind.finish(&error)) << error;
  EXPECT_TRUE(out.finished);
  std::vector<int> expected;
  for (int k = 0; k < r.frames; ++k) expected.push_back(k);
  EXPECT_EQ(expected, out.kept);
}

// The rows cover an empty clip, the shallowest depth, and a depth of 16 that 3 frames can never
// fill.
INSTANTIATE_TEST_SUITE_P(Depths, ReadAheadOrder,
                         ::testing::Values(PipeRow{"none", 0, 1, false}, PipeRow{"one_deep", 9, 1, false},
                                           PipeRow{"deep", 9, 4, true}, PipeRow{"deeper_than_the_clip", 3, 16, true}),
                         zvtest::ParamName());

TEST(ReadAhead, RethrowsWhatTheReaderThrowsAfterTheFramesBefore) {
  CountedReader in(9, false, 3);
  zvvideo::ReadAhead ahead(in, 4);
  RgbFrame f;
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(ahead.next(&f));
  EXPECT_THROW(ahead.next(&f), std::runtime_error);
}

TEST(ReadAhead, LeavingEarlyStopsTheReading) {
  CountedReader in(1000000, false);
  {
    zvvideo::ReadAhead ahead(in, 2);
    RgbFrame f;
    ASSERT_TRUE(ahead.next(&f));
  }
  // Looked at once the inner scope has destroyed the read-ahead. One frame handed out, two waiting
  // and one in hand make 4, so 5 leaves one to spare.
  EXPECT_LE(in.read, 5);
}

TEST(WriteBehind, AFailedFrameFailsALaterCallAndNothingAfterItIsWritten) {
  KeepingWriter out(2);
  std::string error;
  {
    zvvideo::WriteBehind behind(out, 1);
    bool refused = false;
    // Which call reports the failure depends on timing, so the loop goes on until a write is
    // refused, and otherwise the finish must fail.
    for (int k = 0; k < 50 && !refused; ++k) refused = !behind.write(frameOf(k), &error);
    if (!refused) {
      EXPECT_FALSE(behind.finish(&error));
    }
    EXPECT_EQ("disk full", error);
  }
  EXPECT_EQ((std::vector<int>{0, 1}), out.kept);
  EXPECT_FALSE(out.finished);
}

TEST(WriteBehind, RethrowsWhatTheWriterThrows) {
  KeepingWriter out(1, true);
  zvvideo::WriteBehind behind(out, 4);
  std::string error;
  EXPECT_TRUE(behind.write(frameOf(0), &error));
  // Frame 1 is the one that throws, but this call only queues it, so the exception is due at the
  // finish.
  EXPECT_TRUE(behind.write(frameOf(1), &error));
  EXPECT_THROW(behind.finish(&error), std::runtime_error);
  EXPECT_EQ((std::vector<int>{0}), out.kept);
}

}  // namespace
