// The noise window, its final pass, snapshots, preview modes and keys.
#include "frontends/hushel/hushel_window.h"

#include <cstring>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "frontends/hushel/hushel_binding.h"
#include "frontends/hushel/hushel_preferences_dialog.h"
#include "frontends/hushel/hushel_presets.h"
#include "plugin/trace/zvtrace.h"
#include "ui/param_history.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_image.h"
#include "ui/zv_improc.h"

namespace hushel {

// The three lambdas are factories for the image data, the noise panel and the preset list. The
// order in the body matters: restoreOwnSettings() dereferences the brightness group, so it must
// follow setupPreviewModeGroups().
MyMainWindow::MyMainWindow(const ZvWindowImage& image, const piParam* record)
    : ZvProductWindow(productInfo(),
                      ZvWindowParts{[this](ZvOwner* owner) {
                                      // The window itself is the link: through it the image data
                                      // can ask for the checked preview mode and brightness and
                                      // report progress of the final pass.
                                      return std::make_unique<MyImageData>(owner, static_cast<NoiseWindowLink*>(this));
                                    },
                                    [] { return new ParamPanel; },
                                    [](PresetThumb* thumb, QWidget* parent,
                                       std::shared_ptr<const PresetSchema> schema) {
                                      return new ZvPresets(thumb, parent, std::move(schema));
                                    }},
                      image, record),
      m_progressDialog_p({nullptr, "Progress", "The plug-in is processing the image ...", nullptr},
                         {/*rangeAfterEarlyEnd*/ false, /*processEvents*/ true}) {
  // Panel and presets get the address of the one estimate this window owns, because the noise is
  // measured only later, when doPreProcessing() writes into the same object.
  paramPanel()->setNoiseEstimate(&m_noiseEstimate);
  static_cast<ZvPresets*>(presets())->setNoiseEstimate(&m_noiseEstimate);
  setupSnapshotButtons();
  setupPreviewModeGroups();
  setupMenu();
  connect(this, &MyMainWindow::previewModeChanged, ZvMainWindow::imageData(), &ZvImageData::doPreviewModeChanged);
  restoreOwnSettings();
}

MyMainWindow::~MyMainWindow() = default;

// ------------------------------------------------------------------ widgets

void MyMainWindow::setupSnapshotButtons() {
  QWidget* bar = historyBar();
  // Builds one button of the history bar, which owns it as its Qt parent. A null keys leaves the
  // button without a shortcut.
  auto make = [bar](const QString& text, const char* icon, const QString& tip, const char* keys) {
    auto* b = new QToolButton(bar);
    b->setText(text);
    b->setIcon(QIcon(QLatin1String(icon)));
    b->setIconSize(QSize(20, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    if (keys)
      b->setShortcut(QKeySequence(QLatin1String(keys)));
    return b;
  };
  // No shortcut is set here, because keyPressEvent() turns the S key into a click on this button.
  m_snap = make(tr("Snap"), ":/resources/camera.png", tr("(S) Capture a snapshot of the current settings."), nullptr);
  m_prevSnap = make(tr("Prev"), ":/resources/camera_undo.png", tr("(Ctrl-Shift-P) Recall previous snapshot."),
                    "Ctrl+Shift+P");
  m_nextSnap = make(tr("Next"), ":/resources/camera_redo.png", tr("(Ctrl-Shift-N) Recall next snapshot."),
                    "Ctrl+Shift+N");
  // Both stay off until captureSnapshot() gives them something to recall.
  m_prevSnap->setEnabled(false);
  m_nextSnap->setEnabled(false);
  // Room for the longest caption the numbered snapshots reach, so that none is cut.
  m_snap->setText(tr("Snap-") + QString::number(kMaxSnapshots));
  // The hint must be read while the long caption is still set; the minimum width then holds after
  // the text goes back to the short one.
  m_snap->setMinimumWidth(m_snap->sizeHint().width());
  m_snap->setText(tr("Snap"));
  historyLayout()->addWidget(m_snap);
  historyLayout()->addWidget(m_prevSnap);
  historyLayout()->addWidget(m_nextSnap);
  connect(m_snap, &QToolButton::clicked, this, &MyMainWindow::captureSnapshot);
  connect(m_prevSnap, &QToolButton::clicked, this, &MyMainWindow::gotoPrevSnap);
  connect(m_nextSnap, &QToolButton::clicked, this, &MyMainWindow::gotoNextSnap);
}

void MyMainWindow::setupPreviewModeGroups() {
  struct Choice {
    const char* caption;
    const char* tip;
  };
  // Builds a box of exclusive radio buttons whose group ids are their indices in choices. Those
  // ids are what the click slots receive, so the order of the array is part of the contract.
  auto makeGroup = [this](const QString& title, const Choice* choices, int count, QMargins margins,
                          QButtonGroup** group) {
    auto* box = new QGroupBox(title, rightPane());
    box->setFixedWidth(240);
    // Three to a row: five captions side by side do not fit the column's 240 pixels.
    auto* row = new QGridLayout(box);
    row->setContentsMargins(margins);
    row->setVerticalSpacing(0);
    *group = new QButtonGroup(this);
    (*group)->setExclusive(true);
    for (int id = 0; id < count; ++id) {
      // The array holds plain literals, so the translation is looked up here, when the button is
      // made.
      auto* b = new QRadioButton(tr(choices[id].caption), box);
      b->setToolTip(tr(choices[id].tip));
      // The first choice starts checked, which agrees with m_previewMode and m_brightness both
      // starting at 0.
      b->setChecked(id == 0);
      // For example, id 2 lands in row 0, column 2, and id 3 in row 1, column 0.
      row->addWidget(b, id / 3, id % 3);
      (*group)->addButton(b, id);
    }
    return box;
  };
  // The position is the mode number sent with previewModeChanged, and keyPressEvent() uses the
  // same numbers 0 to 4. A reordering here must be matched there.
  static constexpr Choice kModes[5] = {{"RGB", "(A) Preview displays in normal RGB mode."},
                                       {"Luma", "(L) Preview displays luminance only."},
                                       {"Color", "(C) Preview displays color only."},
                                       {"Red", "(R) Preview displays red channel only."},
                                       {"Blue", "(B) Preview displays blue channel only."}};
  static constexpr Choice kLevels[3] = {{"Off", "(X) Auto brightness off"},
                                        {"Normal", "(Y) Normal auto brightness level"},
                                        {"Strong", "(Z) Strong auto brightness level"}};
  QGroupBox* modes = makeGroup(tr("Preview Mode"), kModes, 5, QMargins(2, 1, 0, 2), &m_previewModeGroup_p);
  QGroupBox* levels = makeGroup(tr("Auto Brightness"), kLevels, 3, QMargins(3, 1, 3, 2), &m_brightnessGroup_p);
  levels->setToolTip(
      tr("Automatically adjust the brightness of the preview.  \nIt does not affect final result, only affects "
         "preview."));
  // Between the navigator's block and the history group, 5 pixels apart.
  QVBoxLayout* column = rightColumn();
  // Each insertion pushes the history bar down by one. If it was at index 2, the modes take 2, a
  // gap 3, the levels 4, a gap 5, and the history bar ends at 6.
  const int at = column->indexOf(historyBar());
  column->insertWidget(at, modes);
  column->insertSpacing(at + 1, 5);
  column->insertWidget(at + 2, levels);
  column->insertSpacing(at + 3, 5);
  connect(m_previewModeGroup_p, &QButtonGroup::idClicked, this, &MyMainWindow::doModeChange);
  connect(m_brightnessGroup_p, &QButtonGroup::idClicked, this, &MyMainWindow::doBrightnessChange);
}

void MyMainWindow::setupMenu() {
  QMenu* menu = helpMenu();
  // The menu is emptied first, so that it holds just the entries below, in this order.
  menu->clear();
  menu->addAction(tr("Preferences..."), this, &MyMainWindow::doPreferences);
  menu->addSeparator();
  menu->addAction(QWhatsThis::createAction(this));
  menu->addAction(tr("Users Guide..."), this, &ZvMainWindow::getUserGuide);
  menu->addAction(tr("Tech Support..."), this, &ZvMainWindow::goToSupportUrl);
  menu->addAction(tr("Product Info..."), this, &ZvMainWindow::goToProductUrl);
  menu->addAction(tr("MyZelvo ..."), this, &ZvMainWindow::goToForumUrl);
  menu->addAction(tr("Tutorial ..."), this, &ZvMainWindow::goToTutorialUrl);
  menu->addAction(tr("About..."), this, &ZvMainWindow::doAbout);
}

// ------------------------------------------------------------------ settings

void MyMainWindow::restoreOwnSettings() {
  QSettings settings;
  // The level is set directly, and checking a button in code does not emit idClicked, so restoring
  // it sends no previewModeChanged.
  m_brightness = settings.value(QStringLiteral("AutoBrightness"), 0).toInt();
  // Another value checks nothing (and is kept as the level last sent).
  if (QAbstractButton* level = m_brightnessGroup_p->button(m_brightness))
    level->setChecked(true);
  // A missing key reads as false, so without stored settings both panes stay as they were built.
  if (settings.value(QStringLiteral("rightPanelHidden"), false).toBool())
    moveRightSplitter();
  if (settings.value(QStringLiteral("leftPanelHidden"), false).toBool())
    moveLeftSplitter();
}

void MyMainWindow::saveSettings() {
  ZvMainWindow::saveSettings();
  QSettings settings;
  // The id of the checked button is stored, not m_brightness. A stored value without a button, say
  // 7, leaves "Off" checked and is written back as 0.
  settings.setValue(QStringLiteral("AutoBrightness"), m_brightnessGroup_p->checkedId());
  settings.setValue(QStringLiteral("rightPanelHidden"), rightPaneHidden());
  settings.setValue(QStringLiteral("leftPanelHidden"), leftPaneHidden());
}

void MyMainWindow::doPreferences() {
  ZvPreferencesDialog dialog;
  // The dialog's keys are its own while it is open.
  const bool spaceAllowed = spaceToggleAllowed();
  setSpaceToggleAllowed(false);
  zvui::execDialog(dialog);
  // The earlier value is put back rather than plain true, so a toggle that was already off stays
  // off.
  setSpaceToggleAllowed(spaceAllowed);
}

// ------------------------------------------------------------------ start and final pass

bool MyMainWindow::doPreProcessing(bool interactive) {
  TraceText("ZQ-MainWindow::doPreProcessing()", "begin");
  // Describes the host's own buffer without copying a pixel; the measurement reads the image where
  // it lies.
  PSImage host{};
  host.type = pixelType();
  host.data = hostPixels();
  host.rowBytes = hostRowBytes();
  host.width = imageData()->width();
  host.height = imageData()->height();
  ZvImProc* holder = ZvImProc::instance();
  // Without an engine holder, or when it yields no such entry, the measurement is skipped and
  // m_noiseEstimate keeps the values it had.
  if (auto estimate = holder ? holder->entry<ZvHu4NoiseEstFn>("zvHu4NoiseEst") : nullptr) {
    Hu4NoiseEstimate measured{};
    (void)estimate(&host, &measured);  // on failure the engine's defaults stay
    copyEngineNoise(measured, m_noiseEstimate.level);
  }
  // This has to come after the measurement, because the conversion uses the estimate for this
  // image.
  if (record().mode == kModeRelative) {
    // Starting from a full copy keeps the fields that the conversion does not touch.
    Record absolute = record();
    toAbsoluteParams(record(), &absolute, m_noiseEstimate);
    setParams(reinterpret_cast<const piParam*>(&absolute));
    // The history starts from the absolute form too, so that no undo brings back
    // relative values as if they were absolute.
    if (ParamHistory* history = imageData()->history())
      history->replaceCurrent(currentParams());
  }
  // The framework's part: first preset highlighted, and interactive the display image
  // and the first preview at the product's start zoom (200 %).
  return ZvMainWindow::doPreProcessing(interactive);
}

int MyMainWindow::processInPlace() {
  // The size is taken before cleanup(), so that it does not depend on anything released there.
  const int w = imageData()->width(), h = imageData()->height();
  hide();
  imageData()->cleanup();
  // Source and destination are the same host buffer with the same row length, so the result
  // replaces the input pixels.
  return imageData()->reduceNoise(currentParams(), pixelType(), w, h, hostPixels(), hostRowBytes(), hostPixels(),
                                  hostRowBytes(), 1, true, 1);
}

// Runs the same pass for callers that need no result code. Unlike okClicked() it converts no
// record and does not call finish().
void MyMainWindow::processWholeImage() { (void)processInPlace(); }

void MyMainWindow::okClicked() {
  TraceText("ZQ-MainWindow::okClicked()", "begin");
  const int rc = processInPlace();
  // Stays -1 for any engine answer other than 1 or 0.
  int result = -1;
  if (rc == 1) {
    result = 0;
    // Hand back values relative to this image's noise when the preference asks for it.
    if (QSettings().value(QLatin1String(kStartupModeKey), 0).toInt() == 1 && record().mode == kModeAbsolute) {
      // The engine has already run with the absolute values, so this changes only the record left
      // behind, not the pixels. The mode test above keeps a record that is already relative from
      // being converted twice.
      Record relative = record();
      toRelativeParams(record(), &relative, m_noiseEstimate);
      setParams(reinterpret_cast<const piParam*>(&relative));
    }
  } else if (rc == 0) {
    result = 1;
  }
  TraceInt("ZQ-MainWindow::okClicked(), rc", rc);
  finish(result);
}

int MyMainWindow::showProcessProgress(int done, int total) { return m_progressDialog_p.report(done, total); }

// ------------------------------------------------------------------ snapshots

void MyMainWindow::showSnapCaption() { m_snap->setText(tr("Snap-") + QString::number(m_snapIndex + 1)); }

void MyMainWindow::captureSnapshot() {
  // Guards calls that do not come through the button, which is disabled once the list is full.
  if (m_snapshots.size() >= kMaxSnapshots)
    return;
  m_snapshots.append(record());
  if (m_snapshots.size() >= kMaxSnapshots)
    m_snap->setEnabled(false);
  // A capture goes to the end and becomes the current one, even after stepping back; later
  // snapshots are not dropped. With three stored and index 0 current, the next capture gets index
  // 3 and the caption "Snap-4".
  m_snapIndex = int(m_snapshots.size()) - 1;
  showSnapCaption();
  m_prevSnap->setEnabled(true);
  m_nextSnap->setEnabled(false);
}

void MyMainWindow::applySnapshot(int index) {
  if (index < 0 || index >= m_snapshots.size())
    return;
  // A copy is passed on, so the pointer stays valid whatever happens to the list while the new
  // settings take effect.
  const Record copy = m_snapshots[index];
  setParams(reinterpret_cast<const piParam*>(&copy));
  emit paramsChanged(currentParams());
  emit requestUndoRedo(1);
}

void MyMainWindow::gotoPrevSnap() {
  if (m_snapshots.isEmpty())
    return;
  // With a single snapshot there is nothing earlier to step to, so Prev applies that one again and
  // stays enabled. This brings it back after the sliders have moved.
  if (m_snapshots.size() == 1) {
    applySnapshot(m_snapIndex);
    return;
  }
  if (m_snapIndex <= 0)
    return;
  // Steps first, then applies. With three snapshots and index 2 current, the first Prev recalls
  // index 1 and the second recalls index 0 and disables the button.
  if (--m_snapIndex == 0)
    m_prevSnap->setEnabled(false);
  m_nextSnap->setEnabled(true);
  showSnapCaption();
  applySnapshot(m_snapIndex);
}

void MyMainWindow::gotoNextSnap() {
  // Also covers the empty list: the index is then 0, and 1 >= 0 returns.
  if (m_snapIndex + 1 >= m_snapshots.size())
    return;
  if (++m_snapIndex == m_snapshots.size() - 1)
    m_nextSnap->setEnabled(false);
  m_prevSnap->setEnabled(true);
  showSnapCaption();
  applySnapshot(m_snapIndex);
}

// ------------------------------------------------------------------ view switch and preview modes

int MyMainWindow::checkedPreviewMode() const {
  // Before the group exists the answer is 0, the id of the button that starts checked.
  return m_previewModeGroup_p ? m_previewModeGroup_p->checkedId() : 0;
}

int MyMainWindow::checkedBrightness() const {
  return m_brightnessGroup_p ? m_brightnessGroup_p->checkedId() : 0;
}

void MyMainWindow::doModeChange(int id) {
  // A click on the radio button that is already checked still emits idClicked; this test saves a
  // needless new preview.
  if (id == m_previewMode)
    return;
  m_previewMode = id;
  // The signal carries both settings along with the visible rectangle, so a change of one keeps
  // the other in force.
  emit previewModeChanged(imageWidget()->getViewRect(), m_previewMode, m_brightness);
}

void MyMainWindow::doBrightnessChange(int id) {
  if (id == m_brightness)
    return;
  m_brightness = id;
  emit previewModeChanged(imageWidget()->getViewRect(), m_previewMode, m_brightness);
}

// ------------------------------------------------------------------ keys

void MyMainWindow::keyPressEvent(QKeyEvent* e) {
  // A key acts as a click on the button, so the checked state and the slot follow the same path as
  // with the mouse.
  auto clickMode = [this](int id) { m_previewModeGroup_p->button(id)->click(); };
  auto clickLevel = [this](int id) { m_brightnessGroup_p->button(id)->click(); };
  switch (e->key()) {
    case Qt::Key_A: clickMode(0); break;
    case Qt::Key_L: clickMode(1); break;
    case Qt::Key_C: clickMode(2); break;
    case Qt::Key_R: clickMode(3); break;
    case Qt::Key_B: clickMode(4); break;
    case Qt::Key_X: clickLevel(0); break;
    case Qt::Key_Y: clickLevel(1); break;
    case Qt::Key_Z: clickLevel(2); break;
    // click() does nothing on a disabled button, so S has no effect once the list is full.
    case Qt::Key_S: m_snap->click(); break;
    // Keys not listed above go to the framework's window; the listed ones do not reach it.
    default: ZvMainWindow::keyPressEvent(e); break;
  }
}

}  // namespace hushel
