// The framework's main window: layout, wiring, OK/Cancel, keys, zoom, side panes,
// progress and help menu. The image data and the parameter panel are the product's
// models; the window holds little state of its own.
#include "ui/zv_main_window.h"

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidgetItem>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "plugin/trace/zvtrace.h"
#include "ui/preferences_dialog.h"
#include "ui/preset_file.h"
#include "ui/zv_app.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_errors.h"
#include "ui/zv_header_button.h"
#include "ui/zv_image.h"
#include "ui/zv_image_view.h"
#include "ui/zv_nav_view.h"
#include "ui/zv_second_shortcut.h"
#include "ui/zv_style.h"
#include "ui/zv_zoom_bar.h"

namespace {

// Runs the product's dialog: it builds the panes, connects view, navigator, panel, presets and
// image data, and turns clicks and keys into preview runs. The constructor makes the image data
// and panel first, since layout and wiring use them. No preview starts in doViewChanged() until
// doPreProcessing() has succeeded; from then on zooming, panning and resizing reach the engine
// through it. Parameter changes travel to the image data as signals, and the history's status
// comes back to the undo buttons. OK, Cancel and failed preprocessing set m_mayClose before
// closing, because closeEvent() refuses otherwise.
bool isJapanese() { return zvui::systemLocaleName() == QLatin1String("ja_JP"); }

QFrame* styledPanel(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameShape(QFrame::StyledPanel);
  f->setFrameShadow(QFrame::Raised);
  return f;
}

QToolButton* viewButton(QWidget* parent, const QString& text, const char* icon, const QString& tip,
                        const char* keys, int width) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setCheckable(true);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setIcon(QIcon(QLatin1String(icon)));
  b->setFixedSize(width, 24);
  b->setToolTip(tip);
  b->setShortcut(QKeySequence(QLatin1String(keys)));
  ZvStyle::showCheckedPlainly(b);
  return b;
}

}  // namespace

ZvMainWindow::ZvMainWindow(const ZvProductInfo& product, const ZvWindowParts& parts, const ZvWindowImage& image,
                           const piParam* record)
    : QDialog(nullptr),
      m_product(product),
      m_hostPixels(image.hostPixels),
      m_hostRowBytes(image.hostRowBytes),
      m_pixelType(image.pixelType) {
  TraceText("ZQ-MainWindow::MainWindow()", "begin");
  // Set ahead of the steps below, since some of them can show a message box.
  zvui::setUntitledBoxTitle(QString::fromLatin1(m_product.untitledBoxTitle));
  // The factory receives a window that is still being built. It may keep the owner pointer but
  // must not ask it for parameters yet: currentParams() goes through m_panel, which is created
  // afterwards.
  m_imageData = parts.makeImageData(this);
  // Has to precede setupUI(), which dereferences the display image for the preset thumbnail and
  // passes the image pointers to the view and the navigator.
  m_imageData->setImage(image.width, image.height, image.displayBits, image.bytesPerLine, image.hostPixels,
                        image.hostRowBytes, image.pixelType);
  m_panel = parts.makePanel();
  m_makePresets = parts.makePresets;

  m_resizeTimer = new QTimer(this);
  // Single shot, because resizeEvent() restarts the timer and one refresh should follow the last
  // event.
  m_resizeTimer->setSingleShot(true);

  setupUI();
  createMenu();
  setupConnections();

  // The hints name no close button, so the title bar offers minimising and maximising, and the
  // user leaves through OK or Cancel.
  setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint);
  setWindowTitle(tr(m_product.windowTitle));

  restoreSettings();

  m_undo->setEnabled(false);
  m_redo->setEnabled(false);
  // Mode 4 goes with the open hand, the same pair that handToolButtonClicked() sets.
  m_toolMode = 4;
  imageWidget()->setToolMode(4);
  imageWidget()->setCursor(Qt::OpenHandCursor);
  m_viewMode = 1;

  // The local array keeps the default bytes alive while initParams() reads them through the
  // pointer; they are used only when the caller passed no record.
  const QByteArray defaults = m_product.defaultRecord();
  m_panel->initParams(record ? record : reinterpret_cast<const piParam*>(defaults.constData()));

  imageWidget()->setScale(0);
  // Brings the zoom controls and the panel in line with the scale. The preview part of the call
  // stays idle as long as m_preProcessingDone is false.
  handleResizeTimerEvent();

  // The preset list gets its owner and image data before loadPresetFolder() fills it.
  m_presets->setOwner(this, this);
  m_presets->setImageData(m_imageData.get());
  loadPresetFolder();
  TracePtr("ZQ-MainWindow::mainWindow() - end", this);
}

ZvMainWindow::~ZvMainWindow() {
  // The image data's owner is this window: drop it while the window is still whole.
  m_imageData.reset();
}

// ------------------------------------------------------------------ layout

void ZvMainWindow::setupUI() {
  auto* top = new QHBoxLayout(this);
  top->setContentsMargins(2, 7, 2, 7);
  top->setSpacing(2);

  m_leftArrow = new QToolButton(this);
  m_leftArrow->setArrowType(Qt::LeftArrow);
  m_leftArrow->setMaximumWidth(12);
  m_leftArrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  m_rightArrow = new QToolButton(this);
  m_rightArrow->setArrowType(Qt::RightArrow);
  m_rightArrow->setMaximumWidth(12);
  m_rightArrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

  m_splitter = new QSplitter(Qt::Horizontal, this);
  top->addWidget(m_leftArrow);
  top->addWidget(m_splitter);
  top->addWidget(m_rightArrow);

  // Pane 0: the presets column.
  m_leftPane = styledPanel(m_splitter);
  m_leftPane->setMaximumWidth(264);
  m_leftPane->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* leftLayout = new QVBoxLayout(m_leftPane);
  leftLayout->setContentsMargins(9, 7, 9, 0);
  // A product without the thumbnail view creates no widget here, so a makePresets factory must
  // accept a missing thumbnail.
  if (m_product.window.presetThumbnailView) {
    m_thumb = new PresetThumb(*m_imageData->displayImage(), m_leftPane);
    m_thumb->setToolTip(tr("Preset Thumbnail View"));
    m_thumb->setWhatsThis(tr(
        "The preset thumbnail view displays a thumbnail view of the effect of a preset when the preset is applied."));
  }
  m_presets = m_makePresets ? m_makePresets(m_thumb, m_leftPane, m_product.presetSchema())
                            : new ZvPresets(m_thumb, m_leftPane, m_product.presetSchema());
  m_presets->setBackgroundRole(QPalette::Window);
  m_presets->setWhatsThis(
      tr("The Presets displays a list of pre-defined parameter settings that can be easily recalled and applied."));
  if (m_thumb)
    leftLayout->addWidget(m_thumb);
  leftLayout->addWidget(m_presets, 1);

  // Pane 1: view switch, preview, bottom bar.
  auto* centre = new QFrame(m_splitter);
  auto* centreLayout = new QVBoxLayout(centre);
  centreLayout->setContentsMargins(0, 0, 0, 0);
  centreLayout->setSpacing(0);

  auto* switchRow = new QHBoxLayout;
  switchRow->setSpacing(0);
  // The Japanese label needs more room, 110 pixels against 72, because the button's size is fixed
  // and does not follow its text.
  m_original = viewButton(centre, tr("Original"), ":resources/Original.png", tr("(1) Original image view."),
                          "Ctrl+1", isJapanese() ? 110 : 72);
  m_original->setWhatsThis(tr("Displays the original image"));
  m_preview = viewButton(centre, tr("Preview"), ":resources/Preview.png", tr("(2) Preview of the processed result."),
                         "Ctrl+2", isJapanese() ? 92 : 72);
  m_preview->setWhatsThis(tr("Displays the preview of the processed images"));
  m_preview->setChecked(true);
  m_viewGroup = new QButtonGroup(this);
  m_viewGroup->setExclusive(true);
  // The ids double as view modes, 0 for Original and 1 for Preview. The group's idClicked signal
  // passes them to previewButtonClicked(), which stores the id in m_viewMode, so they must keep
  // matching ZvImageData::ViewMode.
  m_viewGroup->addButton(m_original, 0);
  m_viewGroup->addButton(m_preview, 1);
  auto* logo = new QLabel(centre);
  logo->setMaximumSize(60, 24);
  logo->setPixmap(QPixmap(QStringLiteral(":/resources/zvlogo.png")));
  logo->setContentsMargins(0, 0, 1, 2);
  switchRow->addWidget(m_original);
  switchRow->addWidget(m_preview);
  switchRow->addStretch();
  switchRow->addWidget(logo);
  centreLayout->addLayout(switchRow);

  auto* previewFrame = styledPanel(centre);
  auto* previewLayout = new QVBoxLayout(previewFrame);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  m_imageView = new ImageView(m_imageData->viewImage(), previewFrame);
  m_imageView->setWhatsThis(tr("The Preview area displays the original and processed preview of the image. The view "
                               "tabs offer multiple ways to view your image in the Preview area."));
  previewLayout->addWidget(m_imageView);
  centreLayout->addWidget(previewFrame, 1);

  auto* bottom = styledPanel(centre);
  bottom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(9, 3, 9, 3);
  m_menuButton = new QToolButton(bottom);
  m_menuButton->setText(tr("Menu..."));
  m_menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_menuButton->setPopupMode(QToolButton::InstantPopup);
  m_menuButton->setIcon(QIcon(QStringLiteral(":/resources/menu.png")));
  m_menuButton->setFixedSize(isJapanese() ? 92 : 72, 21);
  m_menuButton->setToolTip(tr("More options"));
  m_menuButton->setShortcut(QKeySequence(QStringLiteral("O")));
  m_progressBar = new QProgressBar(bottom);
  m_progressBar->setMinimumWidth(200);
  // Bar and label start hidden; the progress display made at the end of this pane works on both.
  m_progressBar->hide();
  m_statusLabel = new QLabel(bottom);
  m_statusLabel->hide();
  m_cancel = new QPushButton(QIcon(QStringLiteral(":/resources/cancel.png")), tr("Cancel"), bottom);
  m_cancel->setFixedSize(isJapanese() ? 92 : 72, 27);
  m_cancel->setToolTip(tr(m_product.cancelToolTip));
  m_cancel->setShortcut(QKeySequence(QStringLiteral("Esc")));
  m_cancel->setAutoDefault(false);
  m_ok = new QPushButton(QIcon(QStringLiteral(":/resources/ok.png")), tr("OK"), bottom);
  m_ok->setFixedSize(72, 27);
  m_ok->setToolTip(tr(m_product.okToolTip));
  m_ok->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
  // Push buttons in a QDialog are auto-default, which lets a plain Return press them. With that
  // off, Return alone cannot start the final pass; the shortcut is Ctrl+Return.
  m_ok->setAutoDefault(false);
  bottomLayout->addWidget(m_menuButton);
  bottomLayout->addStretch();
  bottomLayout->addWidget(m_progressBar);
  bottomLayout->addWidget(m_statusLabel);
  bottomLayout->addStretch();
  bottomLayout->addWidget(m_cancel);
  bottomLayout->addWidget(m_ok);
  centreLayout->addWidget(bottom);
  m_progress = std::make_unique<ZvProgressDisplay>(m_progressBar, m_statusLabel);

  // Pane 2: navigator, zoom bar, undo/redo, parameters.
  m_rightPane = styledPanel(m_splitter);
  m_rightPane->setMaximumWidth(262);
  m_rightPane->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* right = m_rightColumn = new QVBoxLayout(m_rightPane);
  right->setContentsMargins(9, 7, 9, 0);
  right->setSpacing(1);

  auto* navBlock = new QVBoxLayout;
  navBlock->setSpacing(0);
  m_nav = new NavView(m_imageData->displayImage(), m_rightPane);
  m_nav->setToolTip(tr("Preview Navigator"));
  m_nav->setWhatsThis(tr("The Preview Navigator displays the region of the preview currently being focused on, and "
                         "it is used to pan the preview image by moving the red navigation rectangle."));
  navBlock->addWidget(m_nav);

  ZvZoomBar::Steps steps;
  steps.fitButton = m_product.window.zoomFitButton;
  steps.wholeSteps = m_product.window.wholeZoomSteps;
  // imageWidget() goes through m_imageView, so the centre pane must be built before this one.
  m_zoomBar = new ZvZoomBar(imageWidget(), ZvZoomBar::Look{}, steps, m_rightPane);
  navBlock->addWidget(m_zoomBar);
  right->addLayout(navBlock);
  right->addSpacing(5);

  const bool groupBox = m_product.window.historyGroupBox;
  QWidget* undoBar = nullptr;
  if (groupBox) {
    undoBar = new QGroupBox(m_rightPane);
    undoBar->setFixedSize(240, 44);
  } else {
    auto* bar = new QFrame(m_rightPane);
    bar->setFixedSize(240, 32);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Light);
    undoBar = bar;
  }
  auto* undoLayout = new QHBoxLayout(undoBar);
  undoLayout->setContentsMargins(0, 0, 0, 0);
  m_historyBar = undoBar;
  m_historyLayout = undoLayout;
  auto makeHistoryButton = [undoBar, groupBox](const QString& text, const char* icon, const QString& tip,
                                               const char* keys) {
    auto* b = new QToolButton(undoBar);
    b->setText(text);
    b->setIcon(QIcon(QLatin1String(icon)));
    b->setIconSize(QSize(20, 16));
    // The group box is 44 pixels high and has room for the text below a 16-pixel icon; the plain
    // bar has only 32, so there the text goes beside it.
    b->setToolButtonStyle(groupBox ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setShortcut(QKeySequence(QLatin1String(keys)));
    return b;
  };
  m_undo = makeHistoryButton(tr("Undo"), ":/resources/undo.png", tr("(Ctrl-Z) Undo"), "Ctrl+Z");
  m_redo = makeHistoryButton(tr("Redo"), ":/resources/redo.png", tr("(Ctrl-Shift-Z) Redo"), "Ctrl+Shift+Z");
  // A button holds a single shortcut, and setting another would replace Ctrl+Shift+Z, so the
  // second key goes through a helper.
  addSecondShortcut(m_redo, QKeySequence(QStringLiteral("Ctrl+Y")));
  undoLayout->addWidget(m_undo);
  undoLayout->addWidget(m_redo);
  right->addWidget(undoBar);
  right->addSpacing(7);

  auto* scroll = new QScrollArea(m_rightPane);
  scroll->setFixedWidth(240);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setWidgetResizable(true);
  scroll->setWhatsThis(tr("Displays the parameter controls that users can use to adjust the various effects."));
  m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  // The scroll area becomes the panel's parent and deletes it along with itself; m_panel is from
  // here on a plain reference.
  scroll->setWidget(m_panel);
  right->addWidget(scroll, 1);

  auto* buttonsRow = new QHBoxLayout;
  buttonsRow->setContentsMargins(0, 3, 0, 3);
  m_resetAll = new QPushButton(QIcon(QStringLiteral(":/resources/resetall.png")), tr("Reset All"), m_rightPane);
  m_resetAll->setFixedHeight(27);
  m_resetAll->setToolTip(tr("(Ctrl-Alt-R) Reset all parameters to their default values."));
  m_resetAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+R")));
  m_resetAll->setAutoDefault(false);
  buttonsRow->addWidget(m_resetAll);
  if (m_product.window.luckyButton) {
    m_lucky = new QPushButton(QIcon(QStringLiteral(":/resources/tumbling_dice.png")), tr("I Feel Lucky!"), m_rightPane);
    m_lucky->setFixedHeight(27);
    m_lucky->setToolTip(tr("Apply randomly generated parameters to the image."));
    m_lucky->setAutoDefault(false);
    buttonsRow->addWidget(m_lucky);
  }
  right->addLayout(buttonsRow);

  // The order of these calls fixes the pane indices 0, 1 and 2 that the stretch factors below
  // refer to. With factor 1 on the centre alone, extra window width goes to the preview while the
  // side panes keep theirs.
  m_splitter->addWidget(m_leftPane);
  m_splitter->addWidget(centre);
  m_splitter->addWidget(m_rightPane);
  m_splitter->setStretchFactor(0, 0);
  m_splitter->setStretchFactor(1, 1);
  m_splitter->setStretchFactor(2, 0);
}

void ZvMainWindow::createMenu() {
  m_menu = new ZvHelpMenu(m_product, this);
  m_menuButton->setMenu(m_menu);
}

void ZvMainWindow::setupConnections() {
  ZvImage* view = imageWidget();
  ZvImageData* data = m_imageData.get();

  // Processing the whole image runs the engine, which may fail.
  connect(m_ok, &QPushButton::clicked, this, [this] { runSlotGuarded([this] { okClicked(); }); });
  connect(m_cancel, &QPushButton::clicked, this, &ZvMainWindow::cancelClicked);
  connect(m_viewGroup, &QButtonGroup::idClicked, this, &ZvMainWindow::previewButtonClicked);
  connect(m_undo, &QToolButton::clicked, this, &ZvMainWindow::undoToolButtonClicked);
  connect(m_redo, &QToolButton::clicked, this, &ZvMainWindow::redoToolButtonClicked);
  connect(zoomInButton(), &QPushButton::clicked, this, &ZvMainWindow::zoomIn);
  connect(zoomOutButton(), &QPushButton::clicked, this, &ZvMainWindow::zoomOut);
  // The button is optional: a product whose zoomFitButton setting is off has none to connect.
  if (zoomFitButton())
    connect(zoomFitButton(), &QPushButton::clicked, this, &ZvMainWindow::zoomFit);
  connect(zoom100Button(), &QPushButton::clicked, this, &ZvMainWindow::zoom100);
  view->setWheelNavigation(true);
  connect(view, &ZvImage::wheelZoom, this, &ZvMainWindow::wheelZoom);
  connect(m_resetAll, &QPushButton::clicked, m_panel, &ZvParamPanel::doResetAll);
  if (m_lucky)
    connect(m_lucky, &QPushButton::clicked, m_panel, &ZvParamPanel::doRandParams);
  connect(m_leftArrow, &QToolButton::clicked, this, &ZvMainWindow::moveLeftSplitter);
  connect(m_rightArrow, &QToolButton::clicked, this, &ZvMainWindow::moveRightSplitter);

  connect(m_imageView, &ImageView::requestUpdate, data, &ZvImageData::requestUpdate);
  connect(view, &ZvImage::setRoi, data, &ZvImageData::setRoi);
  connect(view, &ZvImage::setRoi, m_nav, &NavView::setRoi);
  // One signal feeds both the navigator and the image data, so the rectangle shown in the one and
  // the region used by the other come from the same view state.
  connect(view, &ZvImage::viewRectChanged, m_nav, &NavView::displayImageRect);
  connect(view, &ZvImage::viewRectChanged, data, &ZvImageData::setInRectDec);
  connect(data, &ZvImageData::updateView, view, &ZvImage::updateView);
  // The window sends its requests as signals of its own, which lets the panel's signals be chained
  // onto them below and reach the image data by the same route.
  connect(this, &ZvMainWindow::requestUpdate, data, &ZvImageData::requestUpdate);
  connect(this, &ZvMainWindow::modeChange, data, &ZvImageData::modeChange);
  connect(this, &ZvMainWindow::paramsChanged, data, &ZvImageData::doParamChanged);
  connect(this, &ZvMainWindow::requestUndoRedo, data, &ZvImageData::historyRequest);
  connect(data, &ZvImageData::historyStatusChange, this, &ZvMainWindow::setEnableUndoReDo);
  connect(m_nav, &NavView::moveOrig, view, &ZvImage::updateOrigPositionWithOffset);
  connect(m_nav, &NavView::panningCompleted, this, &ZvMainWindow::doViewChanged);
  connect(view, &ZvImage::viewChanged, this, &ZvMainWindow::doViewChanged);
  connect(view, &ZvImage::mousePressedOnImage, this, &ZvMainWindow::doDisplayOriginal);
  connect(view, &ZvImage::smallMouseMovement, data, &ZvImageData::setNeedsUpd);
  connect(m_splitter, &QSplitter::splitterMoved, this, &ZvMainWindow::handleSplitterMoved);
  connect(m_resizeTimer, &QTimer::timeout, this, &ZvMainWindow::handleResizeTimerEvent);

  // The panel announces its own changes; the window passes them on as its own.
  connect(m_panel, &ZvParamPanel::paramsChanged, this, &ZvMainWindow::paramsChanged);
  connect(m_panel, &ZvParamPanel::requestUndoRedo, this, &ZvMainWindow::requestUndoRedo);
  connect(m_panel, &ZvParamPanel::previewClickRequested, m_preview, &QToolButton::click);
  // The panel asks for the mode whenever it needs it instead of keeping a copy that could go out
  // of date.
  m_panel->setViewModeSource([this] { return m_viewMode; });
}

// ------------------------------------------------------------------ settings, presets

void ZvMainWindow::restoreSettings() {
  // A default-constructed QSettings takes its location from the application's organisation and
  // application names, so these must be set before the window is built. The panel decides which
  // keys are read.
  QSettings settings;
  m_panel->restoreSettings(settings, this);
}

void ZvMainWindow::saveSettings() {
  QSettings settings;
  m_panel->saveSettings(settings, this);
}

void ZvMainWindow::loadPresetFolder() {
  QString folder;
  if (!presetsFolderFromRegistry(m_product.installKey, &folder))
    zvui::showBox(zvui::BoxKind::Information, tr(m_product.presetsCaption),
                  tr("Cannot find preset folder.  Please re-install."));
  // A preset folder that was not found is reported but does not stop the window: the user's own
  // folder is still set and the list still loaded.
  m_presets->setUserFolder(userPresetsFolder(m_product.installKey));
  m_presets->loadPresets(folder, m_product.presetSchema()->productElement);
}

// ------------------------------------------------------------------ ZvOwner

const piParam* ZvMainWindow::currentParams() const { return m_panel->record(); }

void ZvMainWindow::setParams(const piParam* record) { m_panel->setParams(record); }

void ZvMainWindow::showProgress(int done, int total) {
  // The text is set again at each step, so a changed m_statusText appears with the next progress
  // call. An engine job whose user pointer is this window arrives here through progressProc().
  m_statusLabel->setText(m_statusText);
  m_progress->showProgress(done, total);
}

QAbstractButton* ZvMainWindow::originalButton() const { return m_original; }
QAbstractButton* ZvMainWindow::previewButton() const { return m_preview; }
ZvImage* ZvMainWindow::imageWidget() const { return m_imageView->imageView(); }

// ------------------------------------------------------------------ runs

bool ZvMainWindow::doPreProcessing(bool interactive) {
  TraceText("ZQ-MainWindow::doPreProcessing()", "begin");
  // A refusal closes the window with result 1, the value Cancel gives. m_mayClose has to be true
  // before close(), and unlike finish() this way out does not save the settings.
  if (!m_imageData->doPreProc()) {
    m_result = 1;
    m_mayClose = true;
    close();
    return false;
  }
  // A run that is not interactive skips what only a visible window needs: the thumbnails, the
  // display conversion and the first preview.
  if (interactive)
    m_presets->generateThumbnails(true);
  if (m_product.highlightFirstPreset && m_presets->list()->count() > 0)
    m_presets->doPresetEntered(m_presets->list()->item(0));
  // Opens the gate in doViewChanged(). Set any later, the first preview in the branch below would
  // be skipped; the preset applied just above still finds the gate closed.
  m_preProcessingDone = true;
  if (interactive) {
    m_imageData->setup();
    // Each branch asks for one preview: handleResizeTimerEvent() ends in doViewChanged() after
    // updating the zoom controls and the panel for the new scale, while the other branch keeps the
    // scale and calls it directly.
    if (m_product.startScale > 0.0) {
      imageWidget()->setScale(m_product.startScale);
      handleResizeTimerEvent();
    } else {
      doViewChanged();
    }
  }
  TraceText("ZQ-MainWindow::doPreProcessing()", "end");
  return true;
}

void ZvMainWindow::doViewChanged() {
  TraceText("ZQ-MainWindow::doViewChanged()", "begin");
  if (m_preProcessingDone) {
    // Preview mode runs the engine with the panel's current record. The original needs no
    // processing, so the image data is only asked to refresh the visible rectangle.
    if (m_viewMode == 1) {
      ++m_viewChangeRuns;
      m_imageData->doProc(currentParams());
    } else {
      emit requestUpdate(imageWidget()->getViewRect());
    }
  }
  TraceInt("ZQ-MainWindow::doViewChanged() - end", m_preProcessingDone ? 1 : 0);
}

void ZvMainWindow::okClicked() {
  TraceText("ZQ-MainWindow::okClicked()", "begin");
  // If this throws, finish() is not reached: the window stays open, nothing is saved, and the
  // guard around the slot in setupConnections() gets the exception.
  processWholeImage();
  finish(0);
  TraceText("ZQ-MainWindow::okClicked()", "end");
}

// Result 1 tells the caller that the user gave up. The settings are saved all the same, since
// finish() does so for both results.
void ZvMainWindow::cancelClicked() { finish(1); }

void ZvMainWindow::processHostPixelsInPlace(const char* failureText) {
  const int w = imageData()->width(), h = imageData()->height();
  // Source and destination are the same host rows with the same stride, so this suits only engines
  // that can work in place. It runs at decimation 1 with progress shown.
  const int rc = imageData()->procImData(currentParams(), pixelType(), w, h, hostPixels(), hostRowBytes(),
                                         hostPixels(), hostRowBytes(), 1, true, ZvImageData::FullQuality);
  // Only 1 counts as success. The -1 that callEngine() returns for a missing engine, export or
  // record therefore throws too, as 0 would.
  if (rc != 1)
    throw ZvTextError(failureText);
}

// The common way out for OK and Cancel. m_mayClose must be set before close(), because
// closeEvent() runs inside that call and ignores the event without it.
void ZvMainWindow::finish(int result) {
  saveSettings();
  m_result = result;
  m_mayClose = true;
  close();
}

// ------------------------------------------------------------------ history, view mode

void ZvMainWindow::setEnableUndoReDo(int histStatus) {
  // The status is stored even while the original is shown, so that a return to the preview can
  // restore the buttons without asking the history again.
  m_histStatus = histStatus;
  updateUndoRedoButtons();
}

void ZvMainWindow::updateUndoRedoButtons() {
  if (m_previewActive) {
    // The status is a bit set: bit 1 allows undo and bit 2 redo. A status of 3 enables both
    // buttons, 2 only redo and 0 neither.
    m_undo->setEnabled(m_histStatus & 1);
    m_redo->setEnabled(m_histStatus & 2);
    imageWidget()->setToolMode(m_toolMode);
  } else {
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    // The original view works with tool mode 4, but m_toolMode is left alone, so the branch above
    // brings the chosen tool back with the preview.
    imageWidget()->setToolMode(4);
  }
}

// The numbers here and in the redo slot are ZvImageData::HistoryCommand values, 2 for Undo and 3
// for Redo; applyPresetRecord() sends 1, a Push.
void ZvMainWindow::undoToolButtonClicked() { emit requestUndoRedo(2); }
void ZvMainWindow::redoToolButtonClicked() { emit requestUndoRedo(3); }

void ZvMainWindow::selectToolButtonClicked() {
  // Remembered as well as applied, because updateUndoRedoButtons() sets the view's tool again from
  // m_toolMode on each change of history or view mode.
  m_toolMode = 3;
  imageWidget()->setToolMode(3);
  imageWidget()->setCursor(Qt::CrossCursor);
}

void ZvMainWindow::handToolButtonClicked() {
  m_toolMode = 4;
  imageWidget()->setToolMode(4);
  imageWidget()->setCursor(Qt::OpenHandCursor);
}

void ZvMainWindow::previewButtonClicked(int id) {
  // By the time idClicked arrives, the exclusive group has already checked the clicked button, so
  // refusing the change also means checking the old one again. setChecked() does not emit clicked,
  // so this slot is not entered a second time.
  if (m_product.holdOriginalGuard && m_spaceHeld && m_mouseOriginal) {
    // The other hold still shows the original: its button stays checked.
    if (QAbstractButton* shown = m_viewGroup->button(m_viewMode))
      shown->setChecked(true);
    return;
  }
  // The rectangle is read before the mode change is announced, so the image data gets the part of
  // the image that was visible at the click.
  const QRect r = imageWidget()->getViewRect();
  m_previewActive = true;
  m_viewMode = id;
  if (id == 1) {
    emit modeChange(r, 1);
  } else if (id == 0) {
    emit modeChange(r, 0);
    // Must be settled before updateUndoRedoButtons() below, which reads it to switch undo and redo
    // off while the original is shown.
    m_previewActive = false;
  } else {
    return;
  }
  updateUndoRedoButtons();
}

void ZvMainWindow::doDisplayOriginal(bool mousePressed) {
  // click() rather than setChecked(): it emits the group's idClicked, so holding the mouse takes
  // the same path through previewButtonClicked() as pressing the button.
  if (mousePressed)
    m_original->click();
  else
    m_preview->click();
  // Updated after the click on purpose. When the mouse is released, the preview click is handled
  // while this flag is still true, so with Space also held and the product's guard on,
  // previewButtonClicked() keeps the original on screen.
  m_mouseOriginal = mousePressed;
}

void ZvMainWindow::applyPreset(QListWidgetItem* item) {
  // The type test is what makes the static_cast below valid, as the list may also hold items that
  // are not PresetItem objects. A null item is ignored.
  if (!item || item->type() != PresetItem::kItemType)
    return;
  QByteArray record;
  // When the panel cannot form a record from the item, the current parameters and the history stay
  // as they are.
  if (!m_panel->presetRecord(*static_cast<const PresetItem*>(item), &record))
    return;
  applyPresetRecord(reinterpret_cast<const piParam*>(record.constData()));
}

void ZvMainWindow::applyPresetRecord(const piParam* record) {
  TraceText("ZQ-MainWindow::applyPreset()", "begin");
  // A copy: the record may be the window's own or an item's that the history replaces.
  const int size = int(zv::recordSize(m_product.product));
  const QByteArray copy(reinterpret_cast<const char*>(record), size);
  // Taken before setParams(), since the panel's record is overwritten there and the comparison
  // below needs the old bytes.
  const QByteArray before(reinterpret_cast<const char*>(currentParams()), size);
  setParams(reinterpret_cast<const piParam*>(copy.constData()));
  // Sent even for an unchanged preset, whereas the history push below depends on a byte
  // comparison. That comparison uses what the panel holds after setParams(), not the preset's own
  // bytes, so a value the panel adjusted counts as adjusted.
  emit paramsChanged(currentParams());
  // The preset already applied, clicked again, changes nothing: no undo step that would
  // undo nothing.
  if (std::memcmp(before.constData(), currentParams(), std::size_t(size)) != 0)
    emit requestUndoRedo(1);
  // A preset chosen while the original is on view switches to the preview, so that its effect can
  // be seen.
  if (m_viewMode == 0)
    m_preview->click();
  TraceText("ZQ-MainWindow::applyPreset()", "end");
}

// ------------------------------------------------------------------ zoom

// The bar takes the steps; a new scale refreshes the controls, the panel and the preview.
void ZvMainWindow::zoomIn() {
  if (m_zoomBar->zoomIn())
    handleResizeTimerEvent();
}

void ZvMainWindow::zoomOut() {
  if (m_zoomBar->zoomOut())
    handleResizeTimerEvent();
}

// One preview for the whole turn of the wheel.
void ZvMainWindow::wheelZoom(int steps, const QPoint& anchor) {
  if (m_zoomBar->wheelZoom(steps, anchor))
    handleResizeTimerEvent();
}

void ZvMainWindow::zoom100() {
  if (m_zoomBar->zoom100())
    handleResizeTimerEvent();
}

void ZvMainWindow::zoomFit() {
  if (m_zoomBar->zoomFit())
    handleResizeTimerEvent();
}

void ZvMainWindow::handleResizeTimerEvent() {
  // The shared end of each change of scale and of the resize delay. Controls and panel are updated
  // first, because doViewChanged() may start a preview from the panel's record.
  m_zoomBar->updateControls();
  m_panel->setPreviewScale(imageWidget()->scale());
  doViewChanged();
}

// ------------------------------------------------------------------ side panes

void ZvMainWindow::moveRightSplitter() {
  if (m_rightHidden) {
    m_rightPane->show();
    // The arrow shows where the next click moves the pane: right to hide it, left to bring it
    // back.
    m_rightArrow->setArrowType(Qt::RightArrow);
    m_rightHidden = false;
  } else {
    const int paneWidth = m_rightPane->width();
    m_rightPane->hide();
    m_rightArrow->setArrowType(Qt::LeftArrow);
    m_rightHidden = true;
    // Qt lays the splitter out again only later, so the view is widened by hand to let the preview
    // below cover the uncovered part. With a pane of 262 pixels, a view 690 wide becomes 952.
    m_imageView->resize(m_imageView->width() + paneWidth, m_imageView->height());
    doViewChanged();
  }
}

void ZvMainWindow::moveLeftSplitter() {
  // Mirrors moveRightSplitter() with the arrows reversed. The two hidden flags are independent, so
  // both panes can be folded away at once.
  if (m_leftHidden) {
    m_leftPane->show();
    m_leftArrow->setArrowType(Qt::LeftArrow);
    m_leftHidden = false;
  } else {
    const int paneWidth = m_leftPane->width();
    m_leftPane->hide();
    m_leftArrow->setArrowType(Qt::RightArrow);
    m_leftHidden = true;
    // The same early widening as on the right: the view must have its new width before
    // doViewChanged() uses the visible rectangle.
    m_imageView->resize(m_imageView->width() + paneWidth, m_imageView->height());
    doViewChanged();
  }
}

void ZvMainWindow::handleSplitterMoved(int pos1, int pos2) {
  std::printf("Splitter moved from %d to %d\n", pos1, pos2);
  std::fflush(stdout);
}

// ------------------------------------------------------------------ events

bool ZvMainWindow::event(QEvent* e) { return QWidget::event(e); }

void ZvMainWindow::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    // Space shares the action of key 1. Both click the button instead of setting the mode, so the
    // group, the image data and the undo buttons all follow.
    case Qt::Key_Space:
    case Qt::Key_1: m_original->click(); break;
    case Qt::Key_2: m_preview->click(); break;
    case Qt::Key_Plus:
      // Ctrl++ (typed with Shift on most keyboards) is the zoom-in button's Ctrl+= as
      // the user means it; a plain "+" zooms as the product says.
      if (m_product.plusZoomsIn || (e->modifiers() & Qt::ControlModifier))
        zoomIn();
      else
        QWidget::keyPressEvent(e);
      break;
    // Unlike plus, this key needs neither a modifier nor the product's consent.
    case Qt::Key_Equal: zoomIn(); break;
    case Qt::Key_Minus: zoomOut(); break;
    default:
      // The product's section keys; otherwise plain widget handling: no default button,
      // Escape reaches Cancel by its shortcut.
      if (!m_panel->handleKey(e->key()))
        QWidget::keyPressEvent(e);
      break;
  }
}

void ZvMainWindow::keyReleaseEvent(QKeyEvent* e) { QWidget::keyReleaseEvent(e); }

void ZvMainWindow::resizeEvent(QResizeEvent* e) {
  if (m_resizeTimer->isActive())
    m_resizeTimer->stop();
  // Each event starts the full delay anew. With a delay of 200 ms and events at 0, 50 and 100 ms,
  // the timer fires once, at 300 ms, so dragging the window edge does not run the engine at every
  // step.
  m_resizeTimer->start(m_product.resizeDelayMs);
  QDialog::resizeEvent(e);
}

void ZvMainWindow::closeEvent(QCloseEvent* e) {
  // A close request that arrives before m_mayClose is set, for example from the window manager, is
  // ignored and the window stays. closed() is emitted only for an accepted close.
  if (m_mayClose) {
    e->accept();
    emit closed();
  } else {
    e->ignore();
  }
}

// ------------------------------------------------------------------ help

void ZvMainWindow::doPreferences() {
  ZvPreferencesDialog dialog;
  // The dialog's keys are its own while it is open.
  const bool spaceAllowed = m_spaceToggleAllowed;
  m_spaceToggleAllowed = false;
  zvui::execDialog(dialog);
  // Puts back the earlier value rather than true, so that a toggle already switched off before the
  // dialog stays off.
  m_spaceToggleAllowed = spaceAllowed;
}

// The help items are the menu's; the window's slots keep their names for its callers.
void ZvMainWindow::checkForUpdate() { m_menu->checkForUpdate(); }
void ZvMainWindow::getUserGuide() { m_menu->getUserGuide(); }
void ZvMainWindow::goToSupportUrl() { m_menu->goToSupportUrl(); }
void ZvMainWindow::goToProductUrl() { m_menu->goToProductUrl(); }
void ZvMainWindow::goToGalleryUrl() { m_menu->goToGalleryUrl(); }
void ZvMainWindow::goToForumUrl() { m_menu->goToForumUrl(); }
void ZvMainWindow::goToTutorialUrl() { m_menu->goToTutorialUrl(); }
void ZvMainWindow::doAbout() { m_menu->doAbout(); }
