// Parameter history: statuses after sequences of pushes, undos and redos, and the
// capacity.
#include "tests/support/param_names.h"
#include "ui/param_history.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Drives ParamHistory with small tagged records and checks its status, its two counts and the
// current record. The current record stays on the undo stack, so undo needs at least two records
// there and the first can't be undone. The expected status is 1 when only undo is possible, 2 when
// only redo is, 3 for both and 0 for neither.
constexpr int kRecord = 160;

struct Record {
  unsigned char bytes[kRecord];
  // Fills the record with the tag's low byte, then lays the whole int over the front. Tag 42
  // therefore also leaves 42 in the last byte, which the copy test reads.
  explicit Record(int tag) { std::memset(bytes, tag & 0xff, kRecord), std::memcpy(bytes, &tag, sizeof tag); }
  const piParam* p() const { return reinterpret_cast<const piParam*>(bytes); }
};

int tagOf(const piParam* p) {
  int tag;
  std::memcpy(&tag, p, sizeof tag);
  return tag;
}

// For "pppuur" the tags 0, 1 and 2 are pushed, two undos go back to 0 and the redo brings 1 again.
// That leaves two records to undo, one to redo and status 3.
struct SequenceCase {
  const char* label;
  const char* ops;  // p: push next tag, u: undo, r: redo
  int status;
  int undo;
  int redo;
  int currentTag;   // -1: none
};

class HistorySequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(HistorySequence, StatusAndStacks) {
  const SequenceCase& c = GetParam();
  ParamHistory history(nullptr, kRecord);
  int next = 0;
  for (const char* op = c.ops; *op; ++op) {
    if (*op == 'p') {
      Record r(next++);
      history.push(r.p());
    } else if (*op == 'u') {
      history.undo();
    } else {
      history.redo();
    }
  }
  EXPECT_EQ(history.status(), c.status);
  EXPECT_EQ(history.undoCount(), c.undo);
  EXPECT_EQ(history.redoCount(), c.redo);
  if (c.currentTag < 0)
    EXPECT_EQ(history.current(), nullptr);
  else
    EXPECT_EQ(tagOf(history.current()), c.currentTag);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistorySequence,
    ::testing::Values(SequenceCase{"empty", "", 0, 0, 0, -1},
                      SequenceCase{"undoEmptyNothing", "ur", 0, 0, 0, -1},
                      SequenceCase{"oneRecord", "p", 0, 1, 0, 0},
                      SequenceCase{"oneRecordUndoNothing", "pu", 0, 1, 0, 0},
                      SequenceCase{"twoRecords", "pp", 1, 2, 0, 1},
                      SequenceCase{"undoOfTwoRedoOnly", "ppu", 2, 1, 1, 0},
                      SequenceCase{"redoBack", "ppur", 1, 2, 0, 1},
                      SequenceCase{"undoStopsAtFirst", "pppuuu", 2, 1, 2, 0},
                      SequenceCase{"bothWays", "pppu", 3, 2, 1, 1},
                      SequenceCase{"redoOrderLastUndoneFirst", "pppuur", 3, 2, 1, 1},
                      SequenceCase{"pushEmptiesRedo", "pppuup", 1, 2, 0, 3},
                      SequenceCase{"redoEmptyNothing", "ppr", 1, 2, 0, 1}),
    zvtest::ParamName());

TEST(HistoryCapacity, FullStackDropsPushesButStillClearsRedo) {
  ParamHistory history(nullptr, kRecord);
  for (int i = 0; i < 1000; ++i)
    history.push(Record(i).p());
  ASSERT_EQ(history.undoCount(), 1000);
  history.push(Record(5000).p());
  EXPECT_EQ(history.undoCount(), 1000);
  EXPECT_EQ(tagOf(history.current()), 999);

  ASSERT_TRUE(history.undo());
  EXPECT_EQ(history.status(), 3);
  history.push(Record(6000).p());  // room again: recorded, redo emptied
  EXPECT_EQ(history.redoCount(), 0);
  EXPECT_EQ(tagOf(history.current()), 6000);
  history.push(Record(7000).p());  // full: dropped
  EXPECT_EQ(tagOf(history.current()), 6000);

  // Two undos bring the count from 1000 to 998, so the next push makes 999.
  ASSERT_TRUE(history.undo());
  ASSERT_TRUE(history.undo());
  history.push(Record(8000).p());  // a push at capacity-1 is kept and clears redo
  EXPECT_EQ(history.redoCount(), 0);
  EXPECT_EQ(history.undoCount(), 999);

  int undos = 0;
  while (history.undo())
    ++undos;
  // The 999 records allow 998 undos, because the oldest one, tag 0, stays current.
  EXPECT_EQ(undos, 998);
  EXPECT_EQ(tagOf(history.current()), 0);
}

TEST(HistoryCapacity, RecordsAreCopies) {
  ParamHistory history(nullptr, kRecord);
  Record r(42);
  history.push(r.p());
  // Changes both ends of the caller's record after the push, so a history that kept only the
  // pointer, or copied only the front, would show it.
  r.bytes[0] = 7;
  r.bytes[kRecord - 1] = 9;
  EXPECT_EQ(tagOf(history.current()), 42);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(history.current())[kRecord - 1], 42);
}

}  // namespace
