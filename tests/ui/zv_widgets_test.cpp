// Section headers, the progress display, the message-box hook and the numeric helpers.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/param_names.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_header_button.h"
#include "ui/zv_numeric.h"
#include "ui/zv_progress.h"

namespace {

// Each test drives a small UI piece through its public calls and checks the outcome: a header
// toggling a section, a bar and label following progress reports, boxes answered by an installed
// handler. Widgets sit in a window that is shown first, because Qt reports a child as invisible
// while its window is hidden. The box and dialog handlers are shared state, so the test that
// replaces them puts the earlier ones back. Text flattening, rounding and random numbers are
// checked without any window.
TEST(HeaderButton, OneClickShowsOrHidesTheSectionAndFlipsTheArrow) {
  QWidget panel;
  ZvHeaderButton header(&panel);
  QWidget section(&panel);
  header.attachSection(&section);
  panel.show();
  EXPECT_TRUE(header.isCheckable());
  EXPECT_EQ(header.arrowType(), Qt::RightArrow);
  // A child made before its parent is shown normally appears with it, so false here means
  // attachSection hid the section explicitly.
  EXPECT_FALSE(section.isVisible());
  const struct {
    bool visible;
    Qt::ArrowType arrow;
  } after[] = {{true, Qt::DownArrow}, {false, Qt::RightArrow}, {true, Qt::DownArrow}};
  for (const auto& a : after) {
    header.click();
    EXPECT_EQ(section.isVisible(), a.visible);
    EXPECT_EQ(header.arrowType(), a.arrow);
  }
}

TEST(ProgressDisplay, ShownFromTheFirstReportUntilTheLast) {
  QWidget window;
  auto* bar = new QProgressBar(&window);
  auto* label = new QLabel(&window);
  // Hidden before the window opens; otherwise both would appear with it and the first report could
  // not be seen to show them.
  bar->hide();
  label->hide();
  window.show();
  ZvProgressDisplay progress(bar, label);
  const struct {
    int done, total;
    bool shown;
    int value;
  } steps[] = {{0, 4, true, 0}, {1, 4, true, 1}, {3, 4, true, 3}, {4, 4, false, 4}, {0, 2, true, 0}, {2, 2, false, 2}};
  // One display serves two runs: 4 of 4 hides the widgets but leaves the value at 4, then 0 of 2
  // shows them again with the maximum lowered to 2.
  for (const auto& s : steps) {
    progress.showProgress(s.done, s.total);
    EXPECT_EQ(bar->isVisible(), s.shown) << s.done << "/" << s.total;
    EXPECT_EQ(label->isVisible(), s.shown);
    EXPECT_EQ(progress.isShown(), s.shown);
    EXPECT_EQ(bar->maximum(), s.total);
    EXPECT_EQ(bar->value(), s.value);
  }
}

// Posted (non-input) events are delivered during a report, so the window keeps painting.
class EventCounter : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User)
      ++delivered;
    return QObject::event(e);
  }
  int delivered = 0;
};

TEST(ProgressDisplay, ReportsLetPendingEventsThrough) {
  EventCounter counter;
  ZvProgressDisplay progress(nullptr, nullptr);
  // The event queue takes ownership of the event, so it must come from the heap.
  QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
  EXPECT_EQ(counter.delivered, 0);
  progress.showProgress(1, 3);
  EXPECT_EQ(counter.delivered, 1);
}

TEST(Dialogs, HandlersAnswerBoxesAndDialogs) {
  std::vector<zvui::BoxRequest> boxes;
  auto previousBox = zvui::setBoxHandler([&](const zvui::BoxRequest& r) {
    boxes.push_back(r);
    return QMessageBox::No;
  });
  auto previousDialog = zvui::setDialogHandler([](QDialog& d) { return d.objectName() == "save" ? 1 : 0; });
  EXPECT_EQ(zvui::showBox(zvui::BoxKind::Question, "Brivo 4", "Overwrite?", QMessageBox::Yes | QMessageBox::No),
            QMessageBox::No);
  QDialog save;
  save.setObjectName("save");
  QDialog other;
  EXPECT_EQ(zvui::execDialog(save), 1);
  EXPECT_EQ(zvui::execDialog(other), 0);
  // The box handler refers to the local boxes, so it must not outlive this test. Restoring comes
  // before the ASSERT, which would leave the test on failure and skip it.
  zvui::setBoxHandler(previousBox);
  zvui::setDialogHandler(previousDialog);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, zvui::BoxKind::Question);
  EXPECT_EQ(boxes[0].title, "Brivo 4");
  EXPECT_EQ(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
}

struct BoxLineCase {
  const char* name;
  const char* text;
  const char* line;
};
void PrintTo(const BoxLineCase& c, std::ostream* os) { *os << c.name; }
class BoxTextLine : public ::testing::TestWithParam<BoxLineCase> {};

// A box's text on a terminal: no markup, one line, heading and paragraphs as sentences.
TEST_P(BoxTextLine, MarkupDroppedOneLine) {
  EXPECT_EQ(zvui::boxTextLine(QString::fromUtf8(GetParam().text)).toStdString(), GetParam().line);
}

// A stop is added only where a block ends without punctuation: "Cannot Compute" gains one, "First
// one!" and "Second:" keep their own, and empty text stays empty. Escaped angle brackets must
// survive as text, not be dropped as a tag.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoxTextLine,
    ::testing::Values(
        BoxLineCase{"heading_and_paragraph",
                    "<h3>Cannot Compute</h3><p>Please make sure you have marked enough pixels as KEEP (green) and "
                    "CUT (red) in the selected region.",
                    "Cannot Compute. Please make sure you have marked enough pixels as KEEP (green) and CUT (red) in "
                    "the selected region."},
        BoxLineCase{"paragraphs_with_their_own_stops", "<p>First one!</p><p>Second:</p><p>third</p>",
                    "First one! Second: third."},
        BoxLineCase{"entities_and_breaks", "<p>KEEP &amp; CUT<br>are &lt;marks&gt;</p>", "KEEP & CUT are <marks>."},
        BoxLineCase{"plain_text_kept", "Cannot load processing engine.  Plug-in\nwill terminate.",
                    "Cannot load processing engine. Plug-in will terminate."},
        BoxLineCase{"empty", "", ""}),
    zvtest::ParamName());

struct RoundCase {
  double x;
  int expected;
};

class ZvRoundHalves : public ::testing::TestWithParam<RoundCase> {};

// Halves go towards plus infinity, as floor(x + 0.5) would give: -2.5 becomes -2, where std::round
// gives -3.
TEST_P(ZvRoundHalves, GoUp) { EXPECT_EQ(zvRound(GetParam().x), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Values, ZvRoundHalves,
                         ::testing::Values(RoundCase{2.5, 3}, RoundCase{-2.5, -2}, RoundCase{-0.5, 0},
                                           RoundCase{0.49999, 0}, RoundCase{-1.5, -1}, RoundCase{1.5, 2},
                                           RoundCase{-2.51, -3}, RoundCase{7.0, 7}), zvtest::ParamName());

TEST(ZvRand15Sequence, FifteenBitsAndReproducible) {
  ZvRand15 a(12345), b(12345), c(54321);
  bool differs = false;
  int highBitSeen = 0;
  for (int i = 0; i < 2000; ++i) {
    const int va = a.next();
    ASSERT_GE(va, 0);
    ASSERT_LE(va, ZvRand15::kMax);
    ASSERT_EQ(va, b.next());
    // The |= operator does not short-circuit, so c advances once per round, in step with a and b.
    differs |= va != c.next();
    highBitSeen |= va & 0x4000;
  }
  EXPECT_TRUE(differs);
  EXPECT_TRUE(highBitSeen);
  a.seed(1);
  ZvRand15 fresh;
  EXPECT_EQ(a.next(), fresh.next());
}

}  // namespace
