// The modal progress dialog of long engine runs: when it opens and closes, what a press
// of Cancel answers, and the range of a run of several stages.
#include <QProgressDialog>
#include <gtest/gtest.h>

#include "tests/support/param_names.h"
#include "ui/zv_modal_progress.h"

namespace {

const ZvModalProgress::Texts kTexts{nullptr, "Progress", "Working ...", "Stop"};

TEST(ModalProgress, OpensShortOfTheTotalAndClosesAtIt) {
  ZvModalProgress progress(kTexts, {});
  EXPECT_EQ(progress.dialog(), nullptr);
  EXPECT_EQ(progress.report(3, 10), 1);
  ASSERT_NE(progress.dialog(), nullptr);
  EXPECT_TRUE(progress.dialog()->isModal());
  EXPECT_EQ(progress.dialog()->windowTitle(), QStringLiteral("Progress"));
  EXPECT_EQ(progress.dialog()->labelText(), QStringLiteral("Working ..."));
  EXPECT_EQ(progress.dialog()->width(), 480);
  EXPECT_EQ(progress.dialog()->maximum(), 10);
  EXPECT_EQ(progress.dialog()->value(), 3);
  EXPECT_EQ(progress.report(10, 10), 1);
  EXPECT_EQ(progress.dialog(), nullptr);
}

TEST(ModalProgress, CancelAnswersZeroAtTheNextReportAndCloses) {
  ZvModalProgress progress(kTexts, {false, true});
  ASSERT_EQ(progress.report(1, 10), 1);
  progress.dialog()->cancel();
  EXPECT_EQ(progress.report(2, 10), 0);
  EXPECT_EQ(progress.dialog(), nullptr);
}

struct StageCase {
  const char* name;
  bool rangeAfterEarlyEnd;
  int valueAfterSecondReport;  // -1: not started (the range was set instead)
};

class ModalProgressStages : public ::testing::TestWithParam<StageCase> {};

TEST_P(ModalProgressStages, AnEarlyEndSetsTheRangeOfTheNextStageOnlyWhenAsked) {
  const StageCase& c = GetParam();
  ZvModalProgress progress(kTexts, {c.rangeAfterEarlyEnd, false});
  EXPECT_EQ(progress.report(5, 5), 1);  // a stage that ended before the dialog opened
  EXPECT_EQ(progress.dialog(), nullptr);
  ASSERT_EQ(progress.report(4, 20), 1);
  EXPECT_EQ(progress.dialog()->maximum(), 20);
  EXPECT_EQ(progress.dialog()->value(), c.valueAfterSecondReport);
}

const StageCase kStages[] = {{"rangeAgain", true, -1}, {"valueAtOnce", false, 4}};
INSTANTIATE_TEST_SUITE_P(Stages, ModalProgressStages, ::testing::ValuesIn(kStages), zvtest::ParamName());

}  // namespace
