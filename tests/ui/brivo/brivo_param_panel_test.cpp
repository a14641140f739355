// The parameter panel: sections and their controls, slider ranges and defaults, record
// values outside a slider's range, check boxes, publishing, Reset All, random
// parameters, the noise controls at small previews and the stored section states.
#include "ui/brivo/brivo_param_panel.h"

#include <cstring>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/support/param_names.h"
#include "ui/zv_header_button.h"
#include "ui/zv_slider.h"

namespace {

using brivo::ParamPanel;
using brivo::Record;
using brivo::Section;

// Order of the panel's announcements.
struct SignalLog {
  // The lambdas hold this and the panel by reference, so a log must not be copied or moved, and
  // the panel must not announce anything once the log is gone. Tests create it after their set-up
  // calls when those should stay out of the list.
  explicit SignalLog(ParamPanel& panel) {
    QObject::connect(&panel, &ParamPanel::paramsChanged, [this, &panel](const piParam* r) {
      events.push_back("params");
      EXPECT_EQ(r, panel.record()) << "the panel's own record is announced";
      // Keeps a copy, since the pointer leads to the panel's live record, which later changes
      // overwrite.
      seen = Record::fromParams(r);
    });
    // Stores what the panel's record holds at the moment of the push. The panel has to update its
    // record before it asks for a push, or the history would receive the old state.
    QObject::connect(&panel, &ParamPanel::requestUndoRedo, [this, &panel](int cmd) {
      events.push_back("push" + std::to_string(cmd));
      pushed.push_back(Record::fromParams(panel.record()));
    });
    QObject::connect(&panel, &ParamPanel::previewClickRequested, [this] { events.push_back("preview"); });
  }
  std::vector<std::string> events;
  std::vector<Record> pushed;
  Record seen;
};

// Compares raw bytes, unused halves of integer slots included, so a must point at a full record of
// kRecordSize bytes.
bool sameRecord(const piParam* a, const Record& b) { return std::memcmp(a, b.bytes, brivo::kRecordSize) == 0; }

// ---- sections ----------------------------------------------------------------------

struct SectionCase {
  Section section;
  const char* header;
  std::vector<const char*> rows;  // sliders by code and check boxes by code, top to bottom
  // Only the top margin and the row spacing differ between sections; the test fixes the side
  // margins at 7 and the bottom at 14.
  int top, spacing;
};
// GoogleTest finds this by argument lookup and prints the header text for a failing case instead
// of a dump of the struct's bytes.
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.header; }

class PanelSections : public ::testing::TestWithParam<SectionCase> {};

// Checks a section in its collapsed start state, then collects its rows from the layout, and last
// clicks the header twice to see frame and arrow change together.
TEST_P(PanelSections, HeaderFrameAndRowsInOrder) {
  const SectionCase& c = GetParam();
  ParamPanel panel;
  ZvHeaderButton* header = panel.header(c.section);
  QFrame* frame = panel.section(c.section);
  ASSERT_TRUE(header && frame);
  EXPECT_EQ(header->text(), QString::fromLatin1(c.header));
  EXPECT_EQ(header->size(), QSize(205, 28));
  EXPECT_TRUE(header->isCheckable());
  EXPECT_FALSE(header->isChecked());
  EXPECT_EQ(header->arrowType(), Qt::RightArrow);
  // The panel is never shown, so isVisible() would be false for an expanded frame too. isHidden()
  // reports only whether the frame itself was hidden, and the tests here rely on it for that
  // reason.
  EXPECT_TRUE(frame->isHidden()) << "sections start collapsed";
  EXPECT_EQ(frame->width(), 205);
  EXPECT_EQ(frame->layout()->contentsMargins(), QMargins(7, c.top, 7, 14));
  EXPECT_EQ(frame->layout()->spacing(), c.spacing);

  // The controls of the section in layout order (the noise warning row is skipped).
  std::vector<QString> rows;
  for (int i = 0; i < frame->layout()->count(); ++i) {
    // The widget is null for layout items such as spacers or nested layouts; the cast then gives
    // null as well, no check box matches, and the item is skipped.
    QWidget* w = frame->layout()->itemAt(i)->widget();
    if (auto* s = qobject_cast<ZvSlider*>(w))
      rows.push_back(s->name());
    else if (w == panel.modeCheckBox())
      rows.push_back("MODE");
    else if (w == panel.hushelCheckBox())
      rows.push_back("NM");
  }
  // Must stop the test on a mismatch, because the loop below indexes c.rows by the number of rows
  // found.
  ASSERT_EQ(rows.size(), c.rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i], QString::fromLatin1(c.rows[i])) << "row " << i;

  // A click shows the frame and turns the arrow; a second one hides it again.
  header->click();
  EXPECT_FALSE(frame->isHidden());
  EXPECT_EQ(header->arrowType(), Qt::DownArrow);
  header->click();
  EXPECT_TRUE(frame->isHidden());
  EXPECT_EQ(header->arrowType(), Qt::RightArrow);
}

// The rows follow the layout from top to bottom, which isn't the Tab order: MODE is the last row
// of Details but the first stop for Tab after its header.
INSTANTIATE_TEST_SUITE_P(
    All, PanelSections,
    ::testing::Values(SectionCase{Section::Exposure, "&Exposure", {"LAEQ", "LAEQS", "LK", "LB", "LHT", "LSD"}, 14, 2},
                      SectionCase{Section::Details, "&Details", {"DK", "DG", "DT", "DS", "DSP", "MODE"}, 14, 4},
                      SectionCase{Section::Color, "&Color", {"SAEQ", "SAEQS", "SK", "SB", "HUE"}, 14, 2},
                      SectionCase{Section::Noise, "&Noise", {"NT", "NK", "NM"}, 7, 8}), zvtest::ParamName());

// ---- sliders -----------------------------------------------------------------------

class PanelSlider : public ::testing::TestWithParam<brivo::ParamInfo> {};

// Walks one slider through its life: start values, a record beyond each end of the range, a user
// change and a reset. The log counts up through the last two, so the steps depend on their order.
TEST_P(PanelSlider, RangeDefaultAndOutOfRangeRecordValues) {
  const brivo::ParamInfo& p = GetParam();
  ParamPanel panel;
  ZvSlider* s = panel.slider(p.code);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name(), QString::fromLatin1(p.code));
  EXPECT_DOUBLE_EQ(s->minimum(), p.minimum);
  EXPECT_DOUBLE_EQ(s->maximum(), p.maximum);
  EXPECT_DOUBLE_EQ(s->defaultValue(), p.defaultValue);
  EXPECT_DOUBLE_EQ(s->value(), p.defaultValue);
  // The table's printf format decides the display: only "%5.0f" means whole numbers. Wrapping it
  // in std::string compares the text and not two pointers.
  EXPECT_EQ(s->integerDisplay(), std::string(p.format) == "%5.0f");
  EXPECT_FALSE(s->toolTip().isEmpty());
  // The inner QSlider works in integer positions, so the real limits have to pass through
  // positionOf before they can be compared.
  EXPECT_EQ(s->slider()->minimum(), ZvSlider::positionOf(p.minimum));
  EXPECT_EQ(s->slider()->maximum(), ZvSlider::positionOf(p.maximum));

  // A record value above the range: the slider stops at its end, map and record keep it.
  SignalLog log(panel);
  Record r = Record::defaults();
  // For LAEQS, with a maximum of 50, this stores 60: the slider shows 50 while map and record keep
  // 60, so loading a record and passing it on doesn't alter it.
  const double above = p.maximum + 10.0;
  r.setValue(p.code, above);
  panel.setParams(r.params());
  // Loading a record must stay silent. If it pushed as well, a caller applying a record would add
  // a new history entry each time.
  EXPECT_TRUE(log.events.empty()) << "setParams announces nothing";
  EXPECT_DOUBLE_EQ(s->value(), p.maximum);
  EXPECT_DOUBLE_EQ(panel.paramMap().value(p.code), above);
  EXPECT_DOUBLE_EQ(Record::fromParams(panel.record()).value(p.code), above);
  // Below the range likewise.
  r.setValue(p.code, p.minimum - 10.0);
  panel.setParams(r.params());
  EXPECT_DOUBLE_EQ(s->value(), p.minimum);
  EXPECT_DOUBLE_EQ(Record::fromParams(panel.record()).value(p.code), p.minimum - 10.0);

  // The user's change stores the slider's value and announces it once.
  s->setDoubleValue(p.maximum);
  // Setting the value and releasing the slider together give one announcement, the record first
  // and then the push.
  s->doSliderReleased();
  EXPECT_DOUBLE_EQ(Record::fromParams(panel.record()).value(p.code), p.maximum);
  EXPECT_EQ(log.events, (std::vector<std::string>{"params", "push1"}));

  // A double click resets to the default and announces it.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  // sendEvent delivers at once and doesn't take ownership, so the event can live on the stack. It
  // goes to the ZvSlider itself, not to the QSlider inside it.
  QCoreApplication::sendEvent(s, &dbl);
  EXPECT_DOUBLE_EQ(Record::fromParams(panel.record()).value(p.code), p.defaultValue);
  // Two events from the release plus two from the reset, so the double click announces the record
  // and pushes just as a release does.
  EXPECT_EQ(log.events.size(), 4u);
}

// Leaves out the integer parameters MODE and NM, which the panel shows as check boxes, so 18 of
// the 20 remain.
std::vector<brivo::ParamInfo> sliderParams() {
  std::vector<brivo::ParamInfo> v;
  for (const brivo::ParamInfo& p : brivo::params())
    if (!p.isInt)
      v.push_back(p);
  return v;
}

// The bare code is enough as a test name, since the parameter table holds no code twice.
INSTANTIATE_TEST_SUITE_P(EverySlider, PanelSlider, ::testing::ValuesIn(sliderParams()),
                         [](const auto& info) { return std::string(info.param.code); });

TEST(PanelSlider, RegionsSixtyStaysInTheRecordUntilTheSliderMoves) {
  ParamPanel panel;
  Record r = Record::defaults();
  r.setValue("LAEQS", 60);
  panel.setParams(r.params());
  // Only the display is held to the range; the 60 is still in the record, as the check after the
  // LK change proves.
  EXPECT_DOUBLE_EQ(panel.slider("LAEQS")->value(), 50.0);
  EXPECT_EQ(panel.slider("LAEQS")->edit()->text(), "50");
  // Another slider's change leaves the out-of-range value in place.
  panel.slider("LK")->setDoubleValue(1.0);
  panel.slider("LK")->doSliderReleased();
  EXPECT_DOUBLE_EQ(Record::fromParams(panel.record()).value("LAEQS"), 60.0);
  // The slider isn't moved here: the release alone writes the shown 50 over the stored 60.
  // Publishing from one slider thus stores that slider's value only, and LAEQS lost its 60 through
  // its own release, not through the one of LK.
  panel.slider("LAEQS")->doSliderReleased();
  EXPECT_DOUBLE_EQ(Record::fromParams(panel.record()).value("LAEQS"), 50.0);
}

struct ToolTipCase {
  const char* control;  // a code, "header" or "warning"
  const char* text;
};
void PrintTo(const ToolTipCase& c, std::ostream* os) { *os << c.control; }

class PanelToolTips : public ::testing::TestWithParam<ToolTipCase> {};

TEST_P(PanelToolTips, ExactTexts) {
  const ToolTipCase& c = GetParam();
  ParamPanel panel;
  // A std::string, so that the comparisons below look at the text; comparing the char pointers
  // would test addresses.
  const std::string control = c.control;
  QString tip;
  if (control == "header")
    tip = panel.header(Section::Color)->toolTip();
  else if (control == "warning")
    tip = panel.warningIcon()->toolTip();
  else if (control == "NM")
    tip = panel.hushelCheckBox()->toolTip();
  else if (control == "MODE")
    tip = panel.modeCheckBox()->toolTip();
  else
    tip = panel.slider(c.control)->toolTip();
  EXPECT_EQ(tip, QString::fromLatin1(c.text));
}

// The empty text for MODE states that this check box has no tool tip, while the slider test
// requires one on each slider.
INSTANTIATE_TEST_SUITE_P(
    Some, PanelToolTips,
    ::testing::Values(
        ToolTipCase{"LAEQS", "The number of regions to divide the image into for Adaptive Exposure processing. \nThe "
                             "larger this number is, the more localized detail you'll get."},
        ToolTipCase{"DSP", "Sharpening control. Use it to reduce image blur."},
        ToolTipCase{"HUE", "Minor hue correction control."},
        ToolTipCase{"NK", "The degree of noise suppression. \nA higher setting applies higher suppression to image "
                          "noise."},
        ToolTipCase{"NM", "Use high-quality but slow Zelvo Hushel technology."}, ToolTipCase{"MODE", ""},
        ToolTipCase{"header", "Click to expand/collapse the parameter view under the header."},
        ToolTipCase{"warning", "Preview must be greater than 50% !"}), zvtest::ParamName());

TEST(PanelLabels, CheckBoxTextsAndSliderLabels) {
  ParamPanel panel;
  EXPECT_EQ(panel.modeCheckBox()->text(), "Process details independent \nof exposure");
  EXPECT_EQ(panel.hushelCheckBox()->text(), "Use Zelvo Hushel");
  EXPECT_EQ(panel.slider("SAEQ")->label()->text(), "Adaptive Satuation");
  EXPECT_EQ(panel.slider("SAEQS")->label()->text(), "Regions");
  EXPECT_EQ(panel.slider("NT")->label()->text(), "Suppression");
  EXPECT_EQ(panel.modeCheckBox()->font().pointSize(), 9);
  EXPECT_EQ(panel.warningLabel()->font().pointSize(), 7);
  EXPECT_EQ(panel.warningIcon()->size(), QSize(30, 15));
}

// ---- focus chain -------------------------------------------------------------------

// The widget Tab moves to from w (the next one in the chain that takes Tab focus).
QWidget* nextTab(QWidget* w) {
  // Qt's focus chain is a ring, so the walk ends when it comes back to w and then returns null. It
  // looks at the focus policy alone and not at visibility. The real Tab key passes over hidden
  // widgets, but here the controls of collapsed sections must still be found.
  for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
    if (n->focusPolicy() & Qt::TabFocus)
      return n;
  return nullptr;
}

TEST(PanelFocus, TabReachesModeFirstInDetailsAndHushelAfterTheNoiseSliders) {
  ParamPanel panel;
  EXPECT_EQ(nextTab(panel.header(Section::Details)), panel.modeCheckBox());
  EXPECT_EQ(nextTab(panel.modeCheckBox()), panel.slider("DK")->slider());
  // The edit field is the last stop of a slider row. From the last slider of Details, Tab goes
  // straight on to the Color header, because MODE had its turn before DK.
  EXPECT_EQ(nextTab(panel.slider("DSP")->edit()), panel.header(Section::Color));
  EXPECT_EQ(nextTab(panel.slider("NK")->edit()), panel.hushelCheckBox());
}

// ---- check boxes -------------------------------------------------------------------

struct CheckCase {
  const char* code;
  int stored;
  bool checked;
  // After one click and after a second one.
  int afterClick, afterSecond;
};

class PanelCheckBox : public ::testing::TestWithParam<CheckCase> {};

// Any non-zero value shows as checked, negative ones too, but loading doesn't turn it into 1. Only
// a click rewrites the slot, and then with 0 or 1.
TEST_P(PanelCheckBox, ShowsNonZeroAndStoresZeroOrOneWhenClicked) {
  const CheckCase& c = GetParam();
  ParamPanel panel;
  // Anything but MODE is taken as NM, so a new code in the cases needs its own branch here.
  QCheckBox* box = std::string(c.code) == "MODE" ? panel.modeCheckBox() : panel.hushelCheckBox();
  SignalLog log(panel);
  Record r = Record::defaults();
  r.setValue(c.code, c.stored);
  panel.setParams(r.params());
  EXPECT_EQ(box->isChecked(), c.checked);
  EXPECT_EQ(Record::fromParams(panel.record()).value(c.code), c.stored) << "kept until clicked";
  EXPECT_TRUE(log.events.empty());
  box->click();
  EXPECT_EQ(Record::fromParams(panel.record()).value(c.code), c.afterClick);
  box->click();
  EXPECT_EQ(Record::fromParams(panel.record()).value(c.code), c.afterSecond);
  // Each click announces the record and pushes by itself; two clicks aren't merged into one
  // history step.
  EXPECT_EQ(log.events, (std::vector<std::string>{"params", "push1", "params", "push1"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelCheckBox,
                         ::testing::Values(CheckCase{"MODE", 2, true, 0, 1}, CheckCase{"MODE", 0, false, 1, 0},
                                           CheckCase{"MODE", -1, true, 0, 1}, CheckCase{"NM", 1, true, 0, 1},
                                           CheckCase{"NM", 0, false, 1, 0}, CheckCase{"NM", 5, true, 0, 1}),
                         zvtest::ParamName());

// ---- publishing --------------------------------------------------------------------

struct PublishCase {
  const char* label;
  char op;  // s slider, m MODE, n NM, r Reset All, l I Feel Lucky!
  // The value the view mode source returns: 0 is the original view, from which a change also asks
  // for the preview, and 1 is the preview itself.
  int viewMode;
  std::vector<std::string> events;
};

class PanelPublish : public ::testing::TestWithParam<PublishCase> {};

TEST_P(PanelPublish, AnnouncesRecordHistoryAndPreview) {
  const PublishCase& c = GetParam();
  ParamPanel panel;
  // The lambda refers to the case by reference, which is fine since the parameter outlives the
  // panel of this test.
  panel.setViewModeSource([&c] { return c.viewMode; });
  // A fixed seed replaces the time of day, so the 'l' cases give the same record on each run.
  panel.setSeedSource([] { return 7u; });
  SignalLog log(panel);
  switch (c.op) {
    case 's':
      panel.slider("LB")->setDoubleValue(0.5);
      panel.slider("LB")->doSliderReleased();
      break;
    case 'm': panel.modeCheckBox()->click(); break;
    case 'n': panel.hushelCheckBox()->click(); break;
    case 'r': panel.doResetAll(); break;
    case 'l': panel.doRandParams(); break;
  }
  EXPECT_EQ(log.events, c.events);
  // Whatever was announced is the panel's record, and map and record agree.
  EXPECT_TRUE(sameRecord(panel.record(), log.seen));
  Record fromMap;
  // The record is filled from the panel first because toRecord leaves the upper half of the
  // integer slots untouched. In an uninitialised record those bytes would be arbitrary and the
  // comparison could fail though map and record agree.
  std::memcpy(fromMap.bytes, panel.record(), brivo::kRecordSize);
  panel.paramMap().toRecord(fromMap.params());
  EXPECT_TRUE(sameRecord(panel.record(), fromMap));
}

// Reset All is the one operation that pushes before it announces the record; the other four
// announce first. The request for the preview comes last in either order, and only with view mode
// 0, so a listener already has the new record when it switches.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelPublish,
    ::testing::Values(PublishCase{"sliderInPreview", 's', 1, {"params", "push1"}},
                      PublishCase{"sliderInOriginal", 's', 0, {"params", "push1", "preview"}},
                      PublishCase{"modeInOriginal", 'm', 0, {"params", "push1", "preview"}},
                      PublishCase{"hushelInPreview", 'n', 1, {"params", "push1"}},
                      PublishCase{"resetPushesFirst", 'r', 1, {"push1", "params"}},
                      PublishCase{"resetInOriginal", 'r', 0, {"push1", "params", "preview"}},
                      PublishCase{"luckyInPreview", 'l', 1, {"params", "push1"}},
                      PublishCase{"luckyInOriginal", 'l', 0, {"params", "push1", "preview"}}),
    zvtest::ParamName());

// Starts from values that a partial reset could miss: a MODE other than 0 or 1, a LAEQS above its
// slider's range and a checked NM.
TEST(PanelResetAll, DefaultsEverywhereAndOnePushHoldingThem) {
  ParamPanel panel;
  Record r = Record::defaults();
  r.setValue("MODE", 2);
  r.setValue("NM", 1);
  r.setValue("LAEQS", 60);
  r.setValue("HUE", 0.05);
  panel.setParams(r.params());
  // Created after setParams, so that the list holds what the reset alone produced.
  SignalLog log(panel);
  panel.doResetAll();
  const Record defaults = Record::defaults();
  EXPECT_TRUE(sameRecord(panel.record(), defaults));
  ASSERT_EQ(log.pushed.size(), 1u);
  // The push comes ahead of the paramsChanged signal, yet the record it captures already holds the
  // defaults. The history entry is therefore the state after the reset and not the one before it.
  EXPECT_TRUE(sameRecord(log.pushed[0].params(), defaults));
  EXPECT_FALSE(panel.modeCheckBox()->isChecked());
  EXPECT_FALSE(panel.hushelCheckBox()->isChecked());
  for (const brivo::ParamInfo& p : brivo::params()) {
    // Integer parameters have no slider to ask; their check boxes are tested above.
    if (!p.isInt) {
      EXPECT_DOUBLE_EQ(panel.slider(p.code)->value(), p.defaultValue) << p.code;
    }
  }
}

// Compares the panel with a direct call of makeRandomParams on the same start record and seed,
// which ties the button to that function without repeating its numbers.
TEST(PanelRandom, AppliesTheRandomRecordOfTheSeedToSlidersAndRecord) {
  ParamPanel panel;
  Record start = Record::defaults();
  start.setValue("MODE", 1);
  start.setValue("NT", 1.5);
  panel.setParams(start.params());
  panel.setSeedSource([] { return 1u; });
  panel.doRandParams();
  // Has to begin with the start record, not the defaults, because the random parameters keep slots
  // such as NT: its 1.5 must come through, while MODE goes from 1 to 0.
  Record expected = start;
  brivo::makeRandomParams(expected.params(), 1);
  EXPECT_TRUE(sameRecord(panel.record(), expected));
  // The same 3.43 that the map test expects from seed 1, here read from the slider to show that
  // the controls were refreshed as well.
  EXPECT_DOUBLE_EQ(panel.slider("LAEQS")->value(), 3.43);
  EXPECT_DOUBLE_EQ(panel.slider("NT")->value(), 1.5);
  EXPECT_FALSE(panel.modeCheckBox()->isChecked());
}

// initParams differs from both other ways in: setParams is silent and a user change sends two
// signals, whereas this sends only the push. The history thereby gets the start state as an entry
// to return to, without the record being announced as a change.
TEST(PanelInit, StartRecordIsPushedOnceAndNotAnnounced) {
  ParamPanel panel;
  SignalLog log(panel);
  Record r = Record::defaults();
  r.setValue("DK", 2.5);
  panel.initParams(r.params());
  EXPECT_EQ(log.events, (std::vector<std::string>{"push1"}));
  EXPECT_TRUE(sameRecord(log.pushed[0].params(), r));
  EXPECT_DOUBLE_EQ(panel.slider("DK")->value(), 2.5);
}

// ---- noise controls and preview scale ------------------------------------------------

struct ScaleCase {
  double scale;
  bool usable;
};

class PanelPreviewScale : public ::testing::TestWithParam<ScaleCase> {};

// The limit is strict: at exactly 0.5 the noise sliders are off, at 0.51 they are on. Only NT and
// NK depend on it; the NM check box stays usable at each scale tested.
TEST_P(PanelPreviewScale, NoiseSlidersOnlyAboveHalfSize) {
  const ScaleCase& c = GetParam();
  ParamPanel panel;
  // Goes below the limit first, so that the usable cases must switch the sliders back on and hide
  // the warning. Without this step a panel that ignored the scale could pass them with its start
  // state.
  panel.setPreviewScale(0.25);
  panel.setPreviewScale(c.scale);
  EXPECT_EQ(panel.slider("NT")->isEnabled(), c.usable);
  EXPECT_EQ(panel.slider("NK")->isEnabled(), c.usable);
  EXPECT_TRUE(panel.hushelCheckBox()->isEnabled());
  EXPECT_EQ(panel.warningIcon()->isHidden(), c.usable);
  EXPECT_EQ(panel.warningLabel()->isHidden(), c.usable);
  // The text is the same whether or not the label is hidden, so only its visibility follows the
  // scale.
  EXPECT_EQ(panel.warningLabel()->text(), "Preview must be greater than 50% !");
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelPreviewScale,
                         ::testing::Values(ScaleCase{0.5, false}, ScaleCase{0.51, true}, ScaleCase{0.1, false},
                                           ScaleCase{1.0, true}, ScaleCase{4.0, true}), zvtest::ParamName());

// ---- stored section states ----------------------------------------------------------

TEST(PanelSettings, FreshSettingsExpandExposureAndStatesComeBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("brivo.ini");
  {
    // The inner block matters: when it ends, the panel goes first and then the QSettings object,
    // whose destructor writes pending changes to the file that the second half reads.
    QSettings settings(file, QSettings::IniFormat);
    ParamPanel panel;
    // Nothing is stored yet, so this gives the defaults: Exposure open, the rest closed. A panel
    // on which restoreSettings isn't called keeps all four closed, as the section tests expect.
    panel.restoreSettings(settings);
    EXPECT_TRUE(panel.header(Section::Exposure)->isChecked());
    EXPECT_FALSE(panel.section(Section::Exposure)->isHidden());
    for (Section s : {Section::Details, Section::Color, Section::Noise}) {
      EXPECT_FALSE(panel.header(s)->isChecked());
      EXPECT_TRUE(panel.section(s)->isHidden());
    }
    // Both clicks go against the defaults, closing Exposure and opening Noise, so the second panel
    // can't reach the expected state by falling back to them.
    panel.header(Section::Exposure)->click();
    panel.header(Section::Noise)->click();
    panel.saveSettings(settings);
  }
  QSettings settings(file, QSettings::IniFormat);
  // A missing key would read as false here too. The new panel below tells the two apart, because
  // without a stored value it would open Exposure.
  EXPECT_FALSE(settings.value("exposureSliders").toBool());
  EXPECT_TRUE(settings.value("noiseSliders").toBool());
  ParamPanel panel;
  panel.restoreSettings(settings);
  EXPECT_FALSE(panel.header(Section::Exposure)->isChecked());
  EXPECT_TRUE(panel.section(Section::Exposure)->isHidden());
  EXPECT_TRUE(panel.header(Section::Noise)->isChecked());
  EXPECT_FALSE(panel.section(Section::Noise)->isHidden());
  // Restoring must set the arrow and the frame along with the checked state, as a click on the
  // header does.
  EXPECT_EQ(panel.header(Section::Noise)->arrowType(), Qt::DownArrow);
  // Details was never clicked, so its closed state has to survive the save and restore unchanged.
  EXPECT_FALSE(panel.header(Section::Details)->isChecked());
}

}  // namespace
