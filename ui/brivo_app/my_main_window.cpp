// The adjustment product's main window: layout, wiring, OK/Cancel, keys, zoom, side
// panes, progress and help menu. The image data and the parameter panel are the models;
// the window holds little state of its own.
#include "ui/brivo_app/my_main_window.h"

#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFrame>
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
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "plugin/trace/zvtrace.h"
#include "ui/brivo/brivo_param_map.h"
#include "ui/preferences_dialog.h"
#include "ui/preset_file.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_errors.h"
#include "ui/zv_header_button.h"
#include "ui/zv_image.h"
#include "ui/zv_image_view.h"
#include "ui/zv_nav_view.h"

namespace {

constexpr const char* kInstallKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Brivo 4\\InstallPath";
constexpr const char* kMakerSite = "https://www.zelvolabs.example";

bool isJapanese() { return QLocale::system().name() == QLatin1String("ja_JP"); }

QFrame* styledPanel(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameShape(QFrame::StyledPanel);
  f->setFrameShadow(QFrame::Raised);
  return f;
}

QPushButton* zoomButton(QWidget* parent, const char* name, const char* icon, const char* fallbackText,
                        const QString& tip, const char* keys) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setFixedSize(24, 24);
  const QIcon pixmaps{QString::fromLatin1(icon)};
  // Without the picture the button still says what it does.
  if (pixmaps.availableSizes().isEmpty())
    b->setText(QString::fromUtf8(fallbackText));
  b->setIcon(pixmaps);
  b->setIconSize(QSize(22, 22));
  b->setToolTip(tip);
  b->setShortcut(QKeySequence(QLatin1String(keys)));
  b->setEnabled(false);
  return b;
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
  return b;
}

}  // namespace

MyMainWindow::MyMainWindow(int width, int height, unsigned char* displayBits, int bytesPerLine,
                           unsigned char* hostPixels, int hostRowBytes, int pixelType, const piParam* record)
    : QDialog(nullptr), m_hostPixels(hostPixels), m_hostRowBytes(hostRowBytes), m_pixelType(pixelType) {
  TraceText("ZQ-MainWindow::MainWindow()", "begin");
  m_imageData = std::make_unique<brivo::MyImageData>(this);
  m_imageData->setImage(width, height, displayBits, bytesPerLine, hostPixels, hostRowBytes, pixelType);

  m_resizeTimer = new QTimer(this);
  m_resizeTimer->setSingleShot(true);

  setupUI();
  createMenu();
  setupConnections();

  setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint);
  setWindowTitle(tr("Zelvo Brivo 4"));

  restoreSettings();

  m_undo->setEnabled(false);
  m_redo->setEnabled(false);
  m_toolMode = 4;
  imageWidget()->setToolMode(4);
  imageWidget()->setCursor(Qt::OpenHandCursor);
  m_viewMode = 1;

  m_panel->initParams(record ? record : brivo::Record::defaults().params());

  imageWidget()->setScale(0);
  handleResizeTimerEvent();

  m_presets->setOwner(this, this);
  m_presets->setImageData(m_imageData.get());
  loadPresetFolder();
  TracePtr("ZQ-MainWindow::mainWindow() - end", this);
}

MyMainWindow::~MyMainWindow() {
  // The image data's owner is this window: drop it while the window is still whole.
  m_imageData.reset();
}

// ------------------------------------------------------------------ layout

void MyMainWindow::setupUI() {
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
  m_thumb = new PresetThumb(*m_imageData->displayImage(), m_leftPane);
  m_thumb->setToolTip(tr("Preset Thumbnail View"));
  m_thumb->setWhatsThis(
      tr("The preset thumbnail view displays a thumbnail view of the effect of a preset when the preset is applied."));
  m_presets = new ZvPresets(m_thumb, m_leftPane);
  m_presets->setBackgroundRole(QPalette::Window);
  m_presets->setWhatsThis(
      tr("The Presets displays a list of pre-defined parameter settings that can be easily recalled and applied."));
  leftLayout->addWidget(m_thumb);
  leftLayout->addWidget(m_presets, 1);

  // Pane 1: view switch, preview, bottom bar.
  auto* centre = new QFrame(m_splitter);
  auto* centreLayout = new QVBoxLayout(centre);
  centreLayout->setContentsMargins(0, 0, 0, 0);
  centreLayout->setSpacing(0);

  auto* switchRow = new QHBoxLayout;
  switchRow->setSpacing(0);
  m_original = viewButton(centre, tr("Original"), ":resources/Original.png", tr("(1) Original image view."),
                          "Ctrl+1", isJapanese() ? 110 : 72);
  m_original->setWhatsThis(tr("Displays the original image"));
  m_preview = viewButton(centre, tr("Preview"), ":resources/Preview.png", tr("(2) Preview of the processed result."),
                         "Ctrl+2", isJapanese() ? 92 : 72);
  m_preview->setWhatsThis(tr("Displays the preview of the processed images"));
  m_preview->setChecked(true);
  m_viewGroup = new QButtonGroup(this);
  m_viewGroup->setExclusive(true);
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
  m_progressBar->hide();
  m_statusLabel = new QLabel(bottom);
  m_statusLabel->hide();
  m_cancel = new QPushButton(QIcon(QStringLiteral(":/resources/cancel.png")), tr("Cancel"), bottom);
  m_cancel->setFixedSize(isJapanese() ? 92 : 72, 27);
  m_cancel->setToolTip(tr("(Esc) Cancel Zelvo Brivo and do not save changes."));
  m_cancel->setShortcut(QKeySequence(QStringLiteral("Esc")));
  m_cancel->setAutoDefault(false);
  m_ok = new QPushButton(QIcon(QStringLiteral(":/resources/ok.png")), tr("OK"), bottom);
  m_ok->setFixedSize(72, 27);
  m_ok->setToolTip(tr("(Ctrl-Enter) Close Zelvo Brivo and apply the result."));
  m_ok->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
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
  auto* right = new QVBoxLayout(m_rightPane);
  right->setContentsMargins(9, 7, 9, 0);
  right->setSpacing(1);

  auto* navBlock = new QVBoxLayout;
  navBlock->setSpacing(0);
  m_nav = new NavView(m_imageData->displayImage(), m_rightPane);
  m_nav->setToolTip(tr("Preview Navigator"));
  m_nav->setWhatsThis(tr("The Preview Navigator displays the region of the preview currently being focused on, and "
                         "it is used to pan the preview image by moving the red navigation rectangle."));
  navBlock->addWidget(m_nav);

  auto* zoomBar = new QFrame(m_rightPane);
  zoomBar->setFrameShape(QFrame::NoFrame);
  zoomBar->setFixedSize(240, 24);
  zoomBar->setWhatsThis(tr("The Zoom tools allow you to zoom in and out of specific areas of your image to allow for "
                           "more precise selections."));
  auto* zoomLayout = new QHBoxLayout(zoomBar);
  zoomLayout->setSizeConstraint(QLayout::SetFixedSize);
  zoomLayout->setContentsMargins(0, 0, 0, 0);
  m_zoomOut = zoomButton(zoomBar, "zoomOutButton", ":/resources/zoomout.png", "\u2212", tr("(-) Zoom out of the image."), "Ctrl+-");
  m_zoomIn = zoomButton(zoomBar, "zoomInButton", ":/resources/zoomin.png", "+", tr("(+) Zoom into the image."), "Ctrl+=");
  m_zoomFit = zoomButton(zoomBar, "zoomFitButton", ":/resources/zoomfit.png", "\u2922", tr("(Ctrl-0) Fit image to window."),
                         "Ctrl+0");
  m_zoom100 = zoomButton(zoomBar, "zoom100Button", ":/resources/zoom11.png", "1:1",
                         tr("(Ctrl-Alt-0) Zoom to 100%"),
                         "Ctrl+Alt+0");
  m_zoomLabel = new QLabel(zoomBar);
  m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
  QFont small = m_zoomLabel->font();
  small.setPointSize(9);
  m_zoomLabel->setFont(small);
  zoomLayout->addWidget(m_zoomOut);
  zoomLayout->addWidget(m_zoomIn);
  zoomLayout->addWidget(m_zoomFit);
  zoomLayout->addWidget(m_zoom100);
  zoomLayout->addWidget(m_zoomLabel);
  navBlock->addWidget(zoomBar);
  right->addLayout(navBlock);
  right->addSpacing(5);

  auto* undoBar = new QFrame(m_rightPane);
  undoBar->setFixedSize(240, 32);
  undoBar->setAutoFillBackground(true);
  undoBar->setBackgroundRole(QPalette::Light);
  auto* undoLayout = new QHBoxLayout(undoBar);
  undoLayout->setContentsMargins(0, 0, 0, 0);
  auto makeHistoryButton = [undoBar](const QString& text, const char* icon, const QString& tip, const char* keys) {
    auto* b = new QToolButton(undoBar);
    b->setText(text);
    b->setIcon(QIcon(QLatin1String(icon)));
    b->setIconSize(QSize(20, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setShortcut(QKeySequence(QLatin1String(keys)));
    return b;
  };
  m_undo = makeHistoryButton(tr("Undo"), ":/resources/undo.png", tr("(Ctrl-Z) Undo"), "Ctrl+Z");
  m_redo = makeHistoryButton(tr("Redo"), ":/resources/redo.png", tr("(Ctrl-Shift-Z) Redo"), "Ctrl+Shift+Z");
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
  m_panel = new brivo::ParamPanel;
  m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  scroll->setWidget(m_panel);
  right->addWidget(scroll, 1);

  auto* buttonsRow = new QHBoxLayout;
  buttonsRow->setContentsMargins(0, 3, 0, 3);
  m_resetAll = new QPushButton(QIcon(QStringLiteral(":/resources/resetall.png")), tr("Reset All"), m_rightPane);
  m_resetAll->setFixedHeight(27);
  m_resetAll->setToolTip(tr("(Ctrl-Alt-R) Reset all parameters to their default values."));
  m_resetAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+R")));
  m_resetAll->setAutoDefault(false);
  m_lucky = new QPushButton(QIcon(QStringLiteral(":/resources/tumbling_dice.png")), tr("I Feel Lucky!"), m_rightPane);
  m_lucky->setFixedHeight(27);
  m_lucky->setToolTip(tr("Apply randomly generated parameters to the image."));
  m_lucky->setAutoDefault(false);
  buttonsRow->addWidget(m_resetAll);
  buttonsRow->addWidget(m_lucky);
  right->addLayout(buttonsRow);

  m_splitter->addWidget(m_leftPane);
  m_splitter->addWidget(centre);
  m_splitter->addWidget(m_rightPane);
  m_splitter->setStretchFactor(0, 0);
  m_splitter->setStretchFactor(1, 1);
  m_splitter->setStretchFactor(2, 0);
}

void MyMainWindow::createMenu() {
  m_menu = new QMenu(this);
  m_menu->addAction(QWhatsThis::createAction(m_menu));
  m_menu->addAction(tr("Users Guide..."), this, &MyMainWindow::getUserGuide);
  m_menu->addAction(tr("Tech Support..."), this, &MyMainWindow::goToSupportUrl);
  m_menu->addAction(tr("Product Info..."), this, &MyMainWindow::goToProductUrl);
  m_menu->addAction(tr("Gallery ..."), this, &MyMainWindow::goToGalleryUrl);
  m_menu->addAction(tr("MyZelvo ..."), this, &MyMainWindow::goToForumUrl);
  m_menu->addAction(tr("Tutorial ..."), this, &MyMainWindow::goToTutorialUrl);
  m_menu->addAction(tr("About..."), this, &MyMainWindow::doAbout);
  m_menuButton->setMenu(m_menu);
}

void MyMainWindow::setupConnections() {
  ZvImage* view = imageWidget();
  brivo::MyImageData* data = m_imageData.get();

  connect(m_ok, &QPushButton::clicked, this, &MyMainWindow::okClicked);
  connect(m_cancel, &QPushButton::clicked, this, &MyMainWindow::cancelClicked);
  connect(m_viewGroup, &QButtonGroup::idClicked, this, &MyMainWindow::previewButtonClicked);
  connect(m_undo, &QToolButton::clicked, this, &MyMainWindow::undoToolButtonClicked);
  connect(m_redo, &QToolButton::clicked, this, &MyMainWindow::redoToolButtonClicked);
  connect(m_zoomIn, &QPushButton::clicked, this, &MyMainWindow::zoomIn);
  connect(m_zoomOut, &QPushButton::clicked, this, &MyMainWindow::zoomOut);
  connect(m_zoomFit, &QPushButton::clicked, this, &MyMainWindow::zoomFit);
  connect(m_zoom100, &QPushButton::clicked, this, &MyMainWindow::zoom100);
  connect(m_resetAll, &QPushButton::clicked, m_panel, &brivo::ParamPanel::doResetAll);
  connect(m_lucky, &QPushButton::clicked, m_panel, &brivo::ParamPanel::doRandParams);
  connect(m_leftArrow, &QToolButton::clicked, this, &MyMainWindow::moveLeftSplitter);
  connect(m_rightArrow, &QToolButton::clicked, this, &MyMainWindow::moveRightSplitter);

  connect(m_imageView, &ImageView::requestUpdate, data, &ZvImageData::requestUpdate);
  connect(view, &ZvImage::setRoi, data, &ZvImageData::setRoi);
  connect(view, &ZvImage::setRoi, m_nav, &NavView::setRoi);
  connect(view, &ZvImage::viewRectChanged, m_nav, &NavView::displayImageRect);
  connect(view, &ZvImage::viewRectChanged, data, &ZvImageData::setInRectDec);
  connect(data, &ZvImageData::updateView, view, &ZvImage::updateView);
  connect(this, &MyMainWindow::requestUpdate, data, &ZvImageData::requestUpdate);
  connect(this, &MyMainWindow::modeChange, data, &ZvImageData::modeChange);
  connect(this, &MyMainWindow::paramsChanged, data, &ZvImageData::doParamChanged);
  connect(this, &MyMainWindow::requestUndoRedo, data, &ZvImageData::historyRequest);
  connect(data, &ZvImageData::historyStatusChange, this, &MyMainWindow::setEnableUndoReDo);
  connect(m_nav, &NavView::moveOrig, view, &ZvImage::updateOrigPositionWithOffset);
  connect(m_nav, &NavView::panningCompleted, this, &MyMainWindow::doViewChanged);
  connect(view, &ZvImage::viewChanged, this, &MyMainWindow::doViewChanged);
  connect(view, &ZvImage::mousePressedOnImage, this, &MyMainWindow::doDisplayOriginal);
  connect(view, &ZvImage::smallMouseMovement, data, &ZvImageData::setNeedsUpd);
  connect(m_splitter, &QSplitter::splitterMoved, this, &MyMainWindow::handleSplitterMoved);
  connect(m_resizeTimer, &QTimer::timeout, this, &MyMainWindow::handleResizeTimerEvent);

  // The panel announces its own changes; the window passes them on as its own.
  connect(m_panel, &brivo::ParamPanel::paramsChanged, this, &MyMainWindow::paramsChanged);
  connect(m_panel, &brivo::ParamPanel::requestUndoRedo, this, &MyMainWindow::requestUndoRedo);
  connect(m_panel, &brivo::ParamPanel::previewClickRequested, m_preview, &QToolButton::click);
  m_panel->setViewModeSource([this] { return m_viewMode; });
}

// ------------------------------------------------------------------ settings, presets

void MyMainWindow::restoreSettings() {
  QSettings settings;
  m_panel->restoreSettings(settings, this);
}

void MyMainWindow::saveSettings() {
  QSettings settings;
  m_panel->saveSettings(settings, this);
}

void MyMainWindow::loadPresetFolder() {
  QString folder;
  if (!presetsFolderFromRegistry(kInstallKey, &folder))
    zvui::showBox(zvui::BoxKind::Information, tr("Brivo 4"), tr("Cannot find preset folder.  Please re-install."));
  m_presets->loadPresets(folder, QStringLiteral("ZelvoBrivo"));
}

// ------------------------------------------------------------------ ZvOwner

const piParam* MyMainWindow::currentParams() const { return m_panel->record(); }

void MyMainWindow::setParams(const piParam* record) { m_panel->setParams(record); }

void MyMainWindow::showProgress(int done, int total) {
  m_statusLabel->setText(m_statusText);
  m_progress->showProgress(done, total);
}

QAbstractButton* MyMainWindow::originalButton() const { return m_original; }
QAbstractButton* MyMainWindow::previewButton() const { return m_preview; }
ZvImage* MyMainWindow::imageWidget() const { return m_imageView->imageView(); }

// ------------------------------------------------------------------ runs

bool MyMainWindow::doPreProcessing(bool interactive) {
  TraceText("ZQ-MainWindow::doPreProcessing()", "begin");
  if (!m_imageData->doPreProc()) {
    m_result = 1;
    m_mayClose = true;
    close();
    return false;
  }
  if (interactive)
    m_presets->generateThumbnails(true);
  m_preProcessingDone = true;
  if (interactive) {
    m_imageData->setup();
    doViewChanged();
  }
  return true;
}

void MyMainWindow::doViewChanged() {
  TraceText("ZQ-MainWindow::doViewChanged()", "begin");
  if (m_preProcessingDone) {
    if (m_viewMode == 1) {
      ++m_viewChangeRuns;
      m_imageData->doProc(currentParams());
    } else {
      emit requestUpdate(imageWidget()->getViewRect());
    }
  }
  TraceInt("ZQ-MainWindow::doViewChanged() - end", m_preProcessingDone ? 1 : 0);
}

void MyMainWindow::okClicked() {
  TraceText("ZQ-MainWindow::okClicked()", "begin");
  // Throws when the engine does not finish the whole image: the host must then not
  // receive the partly written pixels as a result.
  m_imageData->procWholeImage(currentParams(), true);
  saveSettings();
  m_result = 0;
  m_mayClose = true;
  close();
  TraceText("ZQ-MainWindow::okClicked()", "end");
}

void MyMainWindow::cancelClicked() {
  saveSettings();
  m_result = 1;
  m_mayClose = true;
  close();
}

// ------------------------------------------------------------------ history, view mode

void MyMainWindow::setEnableUndoReDo(int histStatus) {
  m_histStatus = histStatus;
  updateUndoRedoButtons();
}

void MyMainWindow::updateUndoRedoButtons() {
  if (m_previewActive) {
    m_undo->setEnabled(m_histStatus & 1);
    m_redo->setEnabled(m_histStatus & 2);
    imageWidget()->setToolMode(m_toolMode);
  } else {
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    imageWidget()->setToolMode(4);
  }
}

void MyMainWindow::undoToolButtonClicked() { emit requestUndoRedo(2); }
void MyMainWindow::redoToolButtonClicked() { emit requestUndoRedo(3); }

void MyMainWindow::selectToolButtonClicked() {
  m_toolMode = 3;
  imageWidget()->setToolMode(3);
  imageWidget()->setCursor(Qt::CrossCursor);
}

void MyMainWindow::handToolButtonClicked() {
  m_toolMode = 4;
  imageWidget()->setToolMode(4);
  imageWidget()->setCursor(Qt::OpenHandCursor);
}

void MyMainWindow::previewButtonClicked(int id) {
  const QRect r = imageWidget()->getViewRect();
  m_previewActive = true;
  m_viewMode = id;
  if (id == 1) {
    emit modeChange(r, 1);
  } else if (id == 0) {
    emit modeChange(r, 0);
    m_previewActive = false;
  } else {
    return;
  }
  updateUndoRedoButtons();
}

void MyMainWindow::doDisplayOriginal(bool mousePressed) {
  if (mousePressed)
    m_original->click();
  else
    m_preview->click();
}

void MyMainWindow::applyPreset(QListWidgetItem* item) {
  if (!item || item->type() != PresetItem::kItemType)
    return;
  const auto* preset = static_cast<const PresetItem*>(item);
  // A record shorter than the product's is not applied rather than read past its end.
  if (preset->record.size() < brivo::kRecordSize)
    return;
  applyPresetRecord(preset->params());
}

void MyMainWindow::applyPresetRecord(const piParam* record) {
  TraceText("ZQ-MainWindow::applyPreset()", "begin");
  const brivo::Record copy = brivo::Record::fromParams(record);
  setParams(copy.params());
  emit paramsChanged(currentParams());
  emit requestUndoRedo(1);
  if (m_viewMode == 0)
    m_preview->click();
  TraceText("ZQ-MainWindow::applyPreset()", "end");
}

// ------------------------------------------------------------------ zoom

void MyMainWindow::zoomIn() {
  const double s = imageWidget()->scale();
  if (s < 4.0) {
    imageWidget()->setScale(ZvImage::zoomInScale(s));
    handleResizeTimerEvent();
  }
}

void MyMainWindow::zoomOut() {
  const double s = imageWidget()->scale();
  const double fit = imageWidget()->fitScale();
  if (s > fit) {
    imageWidget()->setScale(ZvImage::zoomOutScale(s, fit));
    handleResizeTimerEvent();
  }
}

void MyMainWindow::zoom100() {
  const double s = imageWidget()->scale();
  if (s < 0.999 || s > 1.001) {
    imageWidget()->setScale(1.0);
    handleResizeTimerEvent();
  }
}

void MyMainWindow::zoomFit() {
  const double s = imageWidget()->scale();
  const double fit = imageWidget()->fitScale();
  if (s - 0.001 > fit || fit > s + 0.001) {
    imageWidget()->setScale(0);
    handleResizeTimerEvent();
  }
}

void MyMainWindow::handleResizeTimerEvent() {
  const double s = imageWidget()->scale();
  const double fit = imageWidget()->fitScale();
  m_zoomIn->setEnabled(true);
  m_zoomOut->setEnabled(true);
  m_zoomFit->setEnabled(true);
  m_zoom100->setEnabled(true);
  if (s <= fit + 1e-5) {
    m_zoomOut->setEnabled(false);
    m_zoomFit->setEnabled(false);
  }
  if (s >= 3.9999)
    m_zoomIn->setEnabled(false);
  if (s >= 0.999 && s <= 1.001)
    m_zoom100->setEnabled(false);
  m_zoomLabel->setText(QStringLiteral("%1%").arg(s * 100.0, 5, 'f', 1));
  m_panel->setPreviewScale(s);
  doViewChanged();
}

// ------------------------------------------------------------------ side panes

void MyMainWindow::moveRightSplitter() {
  if (m_rightHidden) {
    m_rightPane->show();
    m_rightArrow->setArrowType(Qt::RightArrow);
    m_rightHidden = false;
  } else {
    const int paneWidth = m_rightPane->width();
    m_rightPane->hide();
    m_rightArrow->setArrowType(Qt::LeftArrow);
    m_rightHidden = true;
    m_imageView->resize(m_imageView->width() + paneWidth, m_imageView->height());
    doViewChanged();
  }
}

void MyMainWindow::moveLeftSplitter() {
  if (m_leftHidden) {
    m_leftPane->show();
    m_leftArrow->setArrowType(Qt::LeftArrow);
    m_leftHidden = false;
  } else {
    const int paneWidth = m_leftPane->width();
    m_leftPane->hide();
    m_leftArrow->setArrowType(Qt::RightArrow);
    m_leftHidden = true;
    m_imageView->resize(m_imageView->width() + paneWidth, m_imageView->height());
    doViewChanged();
  }
}

void MyMainWindow::handleSplitterMoved(int pos1, int pos2) {
  std::printf("Splitter moved from %d to %d\n", pos1, pos2);
  std::fflush(stdout);
}

// ------------------------------------------------------------------ events

bool MyMainWindow::event(QEvent* e) { return QWidget::event(e); }

void MyMainWindow::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_1: m_original->click(); break;
    case Qt::Key_2: m_preview->click(); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomIn(); break;
    case Qt::Key_Minus: zoomOut(); break;
    case Qt::Key_E: m_panel->header(brivo::Section::Exposure)->click(); break;
    case Qt::Key_D: m_panel->header(brivo::Section::Details)->click(); break;
    case Qt::Key_C: m_panel->header(brivo::Section::Color)->click(); break;
    case Qt::Key_N: m_panel->header(brivo::Section::Noise)->click(); break;
    // Plain widget handling: no default button, Escape reaches Cancel by its shortcut.
    default: QWidget::keyPressEvent(e); break;
  }
}

void MyMainWindow::keyReleaseEvent(QKeyEvent* e) { QWidget::keyReleaseEvent(e); }

void MyMainWindow::resizeEvent(QResizeEvent* e) {
  if (m_resizeTimer->isActive())
    m_resizeTimer->stop();
  m_resizeTimer->start(1000);
  QDialog::resizeEvent(e);
}

void MyMainWindow::closeEvent(QCloseEvent* e) {
  if (m_mayClose) {
    e->accept();
    emit closed();
  } else {
    e->ignore();
  }
}

// ------------------------------------------------------------------ help

void MyMainWindow::openUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

void MyMainWindow::doPreferences() {
  ZvPreferencesDialog dialog;
  // The dialog's keys are its own while it is open.
  const bool spaceAllowed = m_spaceToggleAllowed;
  m_spaceToggleAllowed = false;
  zvui::execDialog(dialog);
  m_spaceToggleAllowed = spaceAllowed;
}

void MyMainWindow::checkForUpdate() {
  const QUrl url(QString::fromLatin1(kMakerSite) + QStringLiteral("/updates/zvbrivo4.txt"));
  if (!url.isValid()) {
    zvui::showBox(zvui::BoxKind::Information, QString(),
                  tr("<h3>Check For Update Failed</h3><p>Could not access update information."));
  }
}

void MyMainWindow::getUserGuide() {
  QString install;
  if (!installFolderFromRegistry(kInstallKey, &install))
    zvui::showBox(zvui::BoxKind::Information, tr("Brivo"), tr("Cannot find User's Guide"));
  const QString guide = isJapanese() ? QStringLiteral("Docs/UsersGuide_jp.pdf") : QStringLiteral("Docs/UsersGuide.pdf");
  const QString path = QString(install + guide).replace(QLatin1Char('\\'), QLatin1Char('/'));
  // A local path becomes a proper file URL whether or not it starts with a slash.
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void MyMainWindow::goToSupportUrl() { openUrl(QString::fromLatin1(kMakerSite) + QStringLiteral("/support")); }
void MyMainWindow::goToProductUrl() { openUrl(QString::fromLatin1(kMakerSite) + QStringLiteral("/brivo")); }
void MyMainWindow::goToGalleryUrl() { openUrl(QString::fromLatin1(kMakerSite) + QStringLiteral("/gallery?product=brivo")); }
void MyMainWindow::goToForumUrl() { openUrl(QString::fromLatin1(kMakerSite) + QStringLiteral("/forum")); }
void MyMainWindow::goToTutorialUrl() { openUrl(QString::fromLatin1(kMakerSite) + QStringLiteral("/brivo/tutorials")); }

void MyMainWindow::doAbout() {
  zvui::showBox(zvui::BoxKind::About, tr("About Zelvo Brivo"),
                tr("<h3>Zelvo Brivo V4.0.3</h3><p>Zelvo Brivo adjusts exposure, detail, colour and noise of "
                   "photographs in one pass. Copyright Zelvo Labs. All rights reserved.</p>"));
}
