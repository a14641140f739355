// The masking main window: layout of the panels, the connections between view, navigator,
// model and window, the tool and view-mode state, zoom, compute, OK and Cancel, settings.
#include "frontends/matuk/matuk_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "frontends/matuk/mask_image_data.h"
#include "frontends/matuk/matuk_product.h"
#include "frontends/matuk/trimap_view.h"
#include "ui/preferences_dialog.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_image_view.h"
#include "ui/zv_main_window.h"
#include "ui/zv_nav_view.h"
#include "ui/zv_second_shortcut.h"
#include "ui/zv_wheel_focus.h"

namespace matuk {

namespace {

// Class of the brush or fill of each tool id (0..2 brushes, 3..5 fills): KEEP, CUT, COMPUTE.
constexpr int kToolClass[3] = {TRIMAP_CLASS_KEEP, TRIMAP_CLASS_CUT, TRIMAP_CLASS_COMPUTE};

// The font arrives by value, so callers can pass a label's own font and get back the same face
// with only its point size changed.
QFont pointSize(QFont font, int points) {
  font.setPointSize(points);
  return font;
}

// Builds the small icon button shared by the tool row and the Brushes, Fills and Reset panels. An
// empty shortcut leaves the button without a key, which is how the Reset buttons are made. Buttons
// that are not checkable (undo, redo, reset) act once on a click; the checkable ones show the
// selected tool through the exclusive group they join later.
QToolButton* toolButton(QWidget* parent, const char* icon, const QString& tip, const QString& shortcut,
                        bool checkable) {
  auto* b = new QToolButton(parent);
  b->setIcon(QIcon(QString::fromLatin1(icon)));
  b->setIconSize(QSize(24, 24));
  b->setFixedSize(32, 32);
  b->setAutoRaise(true);
  b->setCheckable(checkable);
  b->setToolTip(tip);
  if (!shortcut.isEmpty())
    b->setShortcut(QKeySequence(shortcut));
  return b;
}

// The box is created without a parent and gets one when a layout takes it in. Its fixed width of
// 152 matches the tool row and the zoom bar, so the left column stays aligned; change all three
// together.
QGroupBox* panel(const QString& title, const QString& whatsThis) {
  auto* box = new QGroupBox(title);
  box->setFixedWidth(152);
  box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  box->setWhatsThis(whatsThis);
  return box;
}

}  // namespace

// Turns the slider's size into a radius around the centre pixel by integer division, so
// neighbouring sizes can share a radius: 1 and 2 both give 0, 30 gives 14 and 100 gives 49.
int brushRadiusForSize(int size) { return (size - 1) / 2; }

// Raising the hardness narrows the band of soft mask values from both ends: 0 gives keep 255 and
// cut 0, 50 gives 205 and 25, 100 gives 155 and 50. Because of the clamp, keep stays above cut by
// at least 105, so the two levels cannot meet or swap, and both fit an unsigned char.
HardnessLevels hardnessLevels(int gain) {
  const int g = std::clamp(gain, 0, 100);
  return {255 - g, g / 2};
}

QString zoomText(double scale) { return ZvZoomBar::scaleText(scale); }

// Brings the window up in a fixed order: model, widgets, connections, stored settings, then the
// starting tool. The later steps use pointers the earlier ones set, so moving one up can reach a
// widget or model that does not exist yet.
MyMainWindow::MyMainWindow(ZvImProc& engine, int width, int height, unsigned char* colourBits, int colourBytesPerLine,
                           unsigned char* maskBits, int maskBytesPerLine)
    : QDialog(nullptr), m_engine(engine) {
  m_data = std::make_unique<ZvImageData>(engine, this);
  // The images must be in the model before setupUI(), which hands the model's view image to the
  // preview and its colour image to the navigator.
  m_data->setImage(width, height, colourBits, colourBytesPerLine, maskBits, maskBytesPerLine);
  setupUI();
  // Connected before restoreSettings(), so that the slider values set there already reach
  // setBrushSize() and setCompGain().
  setupConnections();
  // These flags leave the title bar without a close button; the window is meant to be left through
  // OK or Cancel, which set the result code.
  setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
  setWindowTitle(tr(productInfo().windowTitle));
  restoreSettings();

  m_undo->setEnabled(false);
  m_redo->setEnabled(false);
  // setChecked() only changes the look of the button: the group's idClicked signal comes from
  // clicks alone. That is why the matching tool mode, class and cursor are set by hand below.
  m_toolGroup->button(ComputeBrush)->setChecked(true);
  // Called directly because a slider emits valueChanged only when its value changes. A stored size
  // of 1 equals the slider's starting value, so without this call the label would still read 10
  // and the view would not get its radius.
  setBrushSize(m_brushSlider->value());
  m_olvexBox->setEnabled(false);
  m_toolMode = 1;
  m_view->setToolMode(1);
  m_view->setTrimapClass(TRIMAP_CLASS_COMPUTE);
  m_view->setToolCursor(1);
  m_savedToolId = ComputeBrush;
  m_editingEnabled = true;
  m_historyStatus = 0;
  // Applies the editing flag and history status set just above, so both must have their values
  // first. With status 0, undo and redo come out disabled.
  updateToolState();
  setViewScale(0);
  updateZoomControls();
}

MyMainWindow::~MyMainWindow() = default;

// The whole image in image coordinates, used wherever a full redraw is asked for. Without a colour
// image it is an empty rectangle.
QRect MyMainWindow::imageRect() const {
  const QImage* colour = m_data->colourImage();
  return colour ? QRect(0, 0, colour->width(), colour->height()) : QRect();
}

QAbstractButton* MyMainWindow::undoButton() const { return m_undo; }
QAbstractButton* MyMainWindow::redoButton() const { return m_redo; }

// ------------------------------------------------------------------ layout

void MyMainWindow::setupUI() {
  // The view comes first: the zoom bar in the left panel steps it.
  m_view = new ZvImage(m_data->viewImage());
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(7, 7, 7, 7);
  layout->setSpacing(7);
  layout->addWidget(makeLeftPanel());
  layout->addWidget(makeRightColumn());
}

// Builds the navigator, zoom bar, tool row and four tool panels, then joins the tools into one
// exclusive group. The group comes last because it collects buttons that the panel functions have
// created.
QWidget* MyMainWindow::makeLeftPanel() {
  auto* left = new QFrame(this);
  left->setFrameShape(QFrame::StyledPanel);
  left->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(left);

  auto* navigation = new QVBoxLayout;
  navigation->setSpacing(0);
  m_nav = new NavView(m_data->colourImage(), navigatorLayout(), left);
  m_nav->setWhatsThis(tr("The Preview Navigator displays the region of the preview currently being focused on, and "
                         "it is used to pan the preview image by moving the red navigation rectangle."));
  navigation->addWidget(m_nav);
  navigation->addWidget(makeZoomPanel());
  column->addLayout(navigation);

  auto* tools = new QVBoxLayout;
  tools->setSpacing(8);
  auto* toolRow = new QFrame(left);
  toolRow->setFrameShape(QFrame::NoFrame);
  toolRow->setFixedSize(152, 32);
  auto* row = new QHBoxLayout(toolRow);
  row->setContentsMargins(0, 0, 0, 0);
  m_undo = toolButton(toolRow, ":/resources/undo.png", tr("(Ctrl-Z) Undo"), QStringLiteral("Ctrl+Z"), false);
  m_redo = toolButton(toolRow, ":/resources/redo.png", tr("(Ctrl-Shift-Z) Redo"), QStringLiteral("Ctrl+Shift+Z"), false);
  // A button holds one shortcut of its own, so the second redo key is attached separately.
  addSecondShortcut(m_redo, QKeySequence(QStringLiteral("Ctrl+Y")));
  m_selection = toolButton(toolRow, ":/resources/selection.png", tr("(M) Select an area of interest"),
                           QStringLiteral("M"), true);
  m_selection->setWhatsThis(tr("The Selection tool allows you to select a region of interest to isoloate your work "
                               "area to the selected area only. This can speed up the refinement process"));
  m_hand = toolButton(toolRow, ":/resources/hand_point.png", tr("(H) Pan the image"), QStringLiteral("H"), true);
  m_hand->setWhatsThis(tr("The Hand tool allows you to pan the preview image. You can also pan the preview image by "
                          "holding down the spacebar key and moving your mouse, or by using the preview navigator."));
  for (QToolButton* b : {m_undo, m_redo, m_selection, m_hand}) row->addWidget(b);
  tools->addWidget(toolRow);

  auto* panels = new QFrame(left);
  panels->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* stack = new QVBoxLayout(panels);
  // Only the style's bottom margin is kept; the other three are zeroed so the panels line up with
  // the tool row above.
  const QMargins m = stack->contentsMargins();
  stack->setContentsMargins(0, 0, 0, m.bottom());
  stack->setSpacing(6);
  stack->addWidget(makeBrushesPanel());
  stack->addWidget(makeFillsPanel());
  stack->addWidget(makeResetPanel());
  stack->addWidget(makeComputePanel());
  stack->addStretch();
  tools->addWidget(panels);
  column->addLayout(tools);

  m_toolGroup = new QButtonGroup(this);
  // Exclusive across brushes, fills, selection and hand: checking one unchecks the others, so
  // checkedId() names the one current tool. Undo and redo stay out of the group because they are
  // actions, not tools.
  m_toolGroup->setExclusive(true);
  // The buttons are found again by the object name given in the panel functions, in the order they
  // were created there. Renaming them there would leave these lists empty and make the at(i) calls
  // below fail.
  const QList<QAbstractButton*> brushes = m_brushes->findChildren<QAbstractButton*>(QStringLiteral("toolButton"));
  const QList<QAbstractButton*> fills = m_fills->findChildren<QAbstractButton*>(QStringLiteral("toolButton"));
  // Position becomes meaning here: the first button gets KeepBrush, the next two the ids after it,
  // and toolButtonClicked() turns those ids into classes through kToolClass. The button tables in
  // the panel functions must therefore stay in the order keep, cut, compute.
  for (int i = 0; i < 3; ++i) m_toolGroup->addButton(brushes.at(i), KeepBrush + i);
  for (int i = 0; i < 3; ++i) m_toolGroup->addButton(fills.at(i), KeepFill + i);
  m_toolGroup->addButton(m_selection, SelectionTool);
  m_toolGroup->addButton(m_hand, HandTool);
  return left;
}

// Needs m_view to exist, because the bar acts on the view it is given. The bar only provides the
// buttons; setupConnections() routes their clicks through this window's zoom slots.
ZvZoomBar* MyMainWindow::makeZoomPanel() {
  // The frame's bar, narrower and with smaller buttons under the masking navigator.
  ZvZoomBar::Look look;
  look.barSize = QSize(152, 20);
  look.buttonSide = 20;
  look.stepIconSide = 0;
  look.jumpIconSide = 18;
  look.textWithoutIcon = false;
  look.fixedLayout = false;
  m_zoomBar = new ZvZoomBar(m_view, look, ZvZoomBar::Steps{}, this);
  return m_zoomBar;
}

QGroupBox* MyMainWindow::makeBrushesPanel() {
  m_brushes = panel(tr("Brushes"),
                    tr("<p>The brush tools allow you to select the elements in the image that you want to keep, cut, "
                       "and compute. Brush sizes range from 1 to 100 pixels.</p><p>The Zelvo Olvex Brush tool (which "
                       "becomes enabled after you select Compute) allows you to make intricate detail eliminations and "
                       "recoveries to selected parts of your image. It will only affect the blue area.</p>"));
  auto* outer = new QVBoxLayout(m_brushes);
  outer->setContentsMargins(5, 5, 5, 5);
  outer->setSpacing(5);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  // The order green, red, blue is part of the contract with makeLeftPanel(), which numbers the
  // buttons by position. QT_TR_NOOP only marks the tips for the translation tools; the tr() call
  // in the loop does the lookup.
  const struct {
    const char* icon;
    const char* tip;
    const char* key;
  } brushes[] = {{":/resources/brush_green.png", QT_TR_NOOP("(Q) KEEP brush"), "Q"},
                 {":/resources/brush_red.png", QT_TR_NOOP("(W) CUT brush"), "W"},
                 {":/resources/brush_blue.png", QT_TR_NOOP("(E) COMPUTE brush"), "E"}};
  for (const auto& b : brushes) {
    QToolButton* button = toolButton(m_brushes, b.icon, tr(b.tip), QString::fromLatin1(b.key), true);
    button->setObjectName(QStringLiteral("toolButton"));
    row->addWidget(button);
  }
  outer->addLayout(row);

  auto* size = new QVBoxLayout;
  size->setContentsMargins(6, 1, 6, 1);
  size->setSpacing(5);
  auto* caption = new QHBoxLayout;
  auto* sizeLabel = new QLabel(tr("Brush Size"), m_brushes);
  sizeLabel->setFont(pointSize(sizeLabel->font(), 8));
  // A starting text only; setBrushSize() replaces it before the constructor ends.
  m_brushSizeNumber = new QLabel(QStringLiteral("10"), m_brushes);
  m_brushSizeNumber->setFont(pointSize(m_brushSizeNumber->font(), 8));
  caption->addWidget(sizeLabel);
  caption->addStretch();
  caption->addWidget(m_brushSizeNumber);
  size->addLayout(caption);
  m_brushSlider = new QSlider(Qt::Horizontal, m_brushes);
  // The lower bound of 1 also moves the slider's starting value from 0 to 1, and setValue() calls
  // from the settings or the bracket keys are held within the range.
  m_brushSlider->setRange(1, 100);
  zvui::wheelOnlyWithFocus(m_brushSlider);
  m_brushSlider->setToolTip(tr("Change the brush size"));
  sizeLabel->setBuddy(m_brushSlider);
  size->addWidget(m_brushSlider);
  m_olvexBox = new QCheckBox(tr("Zelvo Olvex Brush"), m_brushes);
  m_olvexBox->setFont(pointSize(m_olvexBox->font(), 8));
  // Stays disabled until the first successful compute, when computeClicked() enables it and
  // switches it on.
  m_olvexBox->setEnabled(false);
  size->addWidget(m_olvexBox);
  outer->addLayout(size);
  return m_brushes;
}

QGroupBox* MyMainWindow::makeFillsPanel() {
  m_fills = panel(tr("Fills"), tr("The fill tools allow you to flood fill all of your image or just a portion of your "
                                  "image with the selected tri-map color. The selected area needs to be an enclosed area."));
  auto* row = new QHBoxLayout(m_fills);
  row->setContentsMargins(5, 5, 5, 5);
  // Same order as the brushes: makeLeftPanel() gives these buttons the ids from KeepFill upward,
  // and toolButtonClicked() subtracts KeepFill to get the class index.
  const struct {
    const char* icon;
    const char* tip;
    const char* key;
  } fills[] = {{":/resources/drink_green.png", QT_TR_NOOP("(A) Flood Fill to KEEP"), "A"},
               {":/resources/drink_red.png", QT_TR_NOOP("(S) Flood Fill to CUT"), "S"},
               {":/resources/drink_blue.png", QT_TR_NOOP("(D) Flood fill to COMPUTE"), "D"}};
  for (const auto& f : fills) {
    QToolButton* button = toolButton(m_fills, f.icon, tr(f.tip), QString::fromLatin1(f.key), true);
    button->setObjectName(QStringLiteral("toolButton"));
    row->addWidget(button);
  }
  return m_fills;
}

QGroupBox* MyMainWindow::makeResetPanel() {
  m_reset = panel(tr("Reset"), tr("The reset tools allow you to reset your entire image to the selected tri-map color. "
                                  "Using this feature will erase any previous selections made."));
  auto* row = new QHBoxLayout(m_reset);
  row->setContentsMargins(5, 5, 5, 5);
  // A group of its own, used only to number the clicks. Its buttons are not checkable, so
  // resetting the image leaves the selected brush or fill as it is.
  m_fillAllGroup = new QButtonGroup(this);
  const struct {
    const char* icon;
    const char* tip;
  } sets[] = {{":/resources/set_green.png", QT_TR_NOOP("Fill All with KEEP")},
              {":/resources/set_red.png", QT_TR_NOOP("Fill All with CUT")},
              {":/resources/set_blue.png", QT_TR_NOOP("Fill All with COMPUTE")}};
  // The ids 0, 1 and 2 index kToolClass in fillAllButtonClicked(), so the table above must keep
  // the order keep, cut, compute.
  int id = 0;
  for (const auto& s : sets) {
    QToolButton* button = toolButton(m_reset, s.icon, tr(s.tip), QString(), false);
    m_fillAllGroup->addButton(button, id++);
    row->addWidget(button);
  }
  return m_reset;
}

// Builds the split compute button with its quality menu and the hardness slider. Clicking the
// button itself computes in the current quality; a menu entry sets the quality and computes at
// once.
QGroupBox* MyMainWindow::makeComputePanel() {
  m_computeBox = panel(
      tr("Compute"),
      tr("<p>The Compute tool is what will process the tri-map selections you made and create your image mask.</p><p>The "
         "Compute Mode gives you the option of selecting speed or quality when it comes to processing larger images "
         "only. It has no effect on small images.</p><p>Using the Draft Quality (fast) mode will process your large "
         "images faster, however your could see blurring or distortion of fine edges.</p><p>Using the High Quality "
         "(slow) mode will process your large images slower, but your final processed image will have better "
         "quality.</p><p>After computing the mask, you can use the Mark Hardness slider to adjust the softness or "
         "hardness of the edges of the mask.</p>"));
  auto* column = new QVBoxLayout(m_computeBox);
  column->setContentsMargins(11, 5, 11, 7);
  column->setSpacing(1);
  m_computeButton = new QToolButton(m_computeBox);
  m_computeButton->setText(tr("Compute Mask"));
  m_computeButton->setIcon(QIcon(QStringLiteral(":/resources/compute.png")));
  m_computeButton->setIconSize(QSize(20, 24));
  m_computeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_computeButton->setAutoRaise(true);
  m_computeButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Splits the button: the main part emits clicked, which runs computeClicked(), while the arrow
  // opens the quality menu.
  m_computeButton->setPopupMode(QToolButton::MenuButtonPopup);
  if (zvui::systemLocaleName() == QLatin1String("ja_JP"))
    m_computeButton->setFont(pointSize(m_computeButton->font(), 8));
  m_computeButton->setToolTip(tr("(Enter) Compute Mask for the whole image based on current trimap"));
  // Set after the text, because setText() on a button replaces its shortcut with the one the text
  // implies, or with none.
  m_computeButton->setShortcut(QKeySequence(QStringLiteral("Return")));
  auto* quality = new QMenu(m_computeButton);
  // The panel's help only says "larger images": the menu says what each mode does and
  // when the two differ (the engine's memory budget decides the solving size).
  quality->setToolTipsVisible(true);
  // The same text serves as tool tip and as What's This help.
  const auto explain = [](QAction* action, const QString& text) {
    action->setToolTip(text);
    action->setWhatsThis(text);
  };
  explain(quality->addAction(tr("Draft quality (fast)"), this, &MyMainWindow::doQuickCompute),
          tr("Solves the mask in one pass. The box around the blue pixels is solved at full size when it fits the "
             "memory the engine may use (up to about 2.9 megapixels and 1.8 million blue pixels with 4.5 GB free); "
             "a larger box is solved at half size or smaller and enlarged along the image's edges, which can soften "
             "fine strands."));
  explain(quality->addAction(tr("High quality (slow)"), this, &MyMainWindow::doHQCompute),
          tr("Solves like draft; when the box had to be solved below full size, the next finer size is solved once "
             "more in overlapping tiles, which keeps fine edges and takes longer. When the box fits at full size, "
             "both modes give the same mask."));
  m_computeButton->setMenu(quality);
  column->addWidget(m_computeButton);

  auto* caption = new QHBoxLayout;
  auto* label = new QLabel(tr("Mask Hardness:"), m_computeBox);
  label->setFont(pointSize(label->font(), 9));
  m_hardnessNumber = new QLabel(QStringLiteral("50"), m_computeBox);
  m_hardnessNumber->setFont(pointSize(m_hardnessNumber->font(), 9));
  caption->addWidget(label);
  caption->addStretch();
  caption->addWidget(m_hardnessNumber);
  column->addLayout(caption);
  m_hardnessSlider = new QSlider(Qt::Horizontal, m_computeBox);
  zvui::wheelOnlyWithFocus(m_hardnessSlider);
  m_hardnessSlider->setRange(0, 100);
  // A starting value only, set before the slider is connected. restoreSettings() moves it to the
  // stored hardness, or to 10 when none is stored.
  m_hardnessSlider->setValue(50);
  m_hardnessSlider->setToolTip(tr("Adjust the hardness of the edges on the mask"));
  label->setBuddy(m_hardnessSlider);
  column->addWidget(m_hardnessSlider);
  return m_computeBox;
}

// Builds the view tabs, the preview and the bottom bar with menu, progress, Cancel and OK. It
// relies on m_view from setupUI(), which it places inside the scrolling ImageView.
QWidget* MyMainWindow::makeRightColumn() {
  auto* right = new QWidget(this);
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->setAlignment(Qt::AlignLeft);

  auto* top = new QHBoxLayout;
  auto* views = new QHBoxLayout;
  views->setSpacing(0);
  views->setAlignment(Qt::AlignLeft);
  m_viewGroup = new QButtonGroup(this);
  const struct {
    int id;
    const char* text;
    const char* tip;
    const char* whatsThis;
    const char* key;
    bool fixed;
  } modes[] = {
      {ImageViewId, QT_TR_NOOP("Image"), QT_TR_NOOP("(1) Original image view."),
       QT_TR_NOOP("Displays the original image without any selections, fills, or masks"), "Ctrl+1", false},
      {TrimapViewId, QT_TR_NOOP("Trimap"), QT_TR_NOOP("(2) Trimap image view."),
       QT_TR_NOOP("Displays the Green (keep), Red (cut), and Blue (compute) color selections."), "Ctrl+2", false},
      {MaskViewId, QT_TR_NOOP("Mask"), QT_TR_NOOP("(3) Mask view."),
       QT_TR_NOOP("Displays the results of your mask after you have processed your selections."), "Ctrl+3", true},
      {KeepViewId, QT_TR_NOOP("Keep"), QT_TR_NOOP("(4) View of the kept image elements."),
       QT_TR_NOOP("Displays the results of your keep selection after processing."), "Ctrl+4", true},
      {CutViewId, QT_TR_NOOP("Cut"), QT_TR_NOOP("(5) View of the removed image elements."),
       QT_TR_NOOP("Displays the results of your cut selection after processing."), "Ctrl+5", true}};
  // Each button carries an explicit view id, so the row can be reordered without changing what a
  // tab shows. The Ctrl+digit keys are button shortcuts; the bare digits are handled in
  // keyPressEvent().
  for (const auto& m : modes) {
    auto* b = new QToolButton(right);
    b->setText(tr(m.text));
    b->setToolTip(tr(m.tip));
    b->setWhatsThis(tr(m.whatsThis));
    b->setShortcut(QKeySequence(QString::fromLatin1(m.key)));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (m.fixed)
      b->setFixedSize(54, 24);
    else
      b->setFixedHeight(24);
    m_viewGroup->addButton(b, m.id);
    views->addWidget(b);
  }
  // Marks the tab only. No idClicked is emitted, so previewButtonClicked() does not run for it.
  m_viewGroup->button(TrimapViewId)->setChecked(true);
  top->addLayout(views);
  top->addStretch();
  auto* logoBox = new QHBoxLayout;
  logoBox->setContentsMargins(0, 0, 1, 2);
  logoBox->setAlignment(Qt::AlignRight);
  m_logo = new QLabel(right);
  m_logo->setPixmap(QPixmap(QStringLiteral(":/resources/zvlogo.png")));
  m_logo->setMaximumSize(60, 24);
  logoBox->addWidget(m_logo);
  top->addLayout(logoBox);
  column->addLayout(top);

  auto* preview = new QFrame(right);
  preview->setFrameShape(QFrame::StyledPanel);
  auto* previewLayout = new QVBoxLayout(preview);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  m_imageView = new ImageView(m_view, preview);
  m_imageView->setWhatsThis(tr("The Preview area displays the original and processed preview of the image. The view "
                               "tabs offer multiple ways to view your image in the Preview area."));
  previewLayout->addWidget(m_imageView);
  column->addWidget(preview);

  auto* bottom = new QFrame(right);
  bottom->setFrameShape(QFrame::StyledPanel);
  bottom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(bottom);
  const QMargins m = row->contentsMargins();
  row->setContentsMargins(m.left(), 3, m.right(), 2);
  m_menuButton = new QToolButton(bottom);
  m_menuButton->setText(tr("Menu..."));
  m_menuButton->setFixedHeight(21);
  m_menuButton->setToolTip(tr("More options"));
  m_menuButton->setShortcut(QKeySequence(QStringLiteral("O")));
  m_menuButton->setPopupMode(QToolButton::InstantPopup);
  m_menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  m_menuButton->setAutoRaise(true);
  // The product's own item heads the help menu every product window shares.
  m_menu = new ZvHelpMenu(productInfo(), m_menuButton);
  // Remembered before anything is inserted, so that both the background item and the separator
  // after it land in front of the help items. On an empty menu value(0) is null, and inserting
  // before null appends.
  QAction* firstHelpItem = m_menu->actions().value(0);
  auto* background = new QAction(tr("Set Background Color ..."), m_menu);
  connect(background, &QAction::triggered, this, &MyMainWindow::doChangeBGColor);
  m_menu->insertAction(firstHelpItem, background);
  m_menu->insertSeparator(firstHelpItem);
  m_menuButton->setMenu(m_menu);
  m_progress = new QProgressBar(bottom);
  // Hidden until showProgress() gets its first report.
  m_progress->hide();
  m_cancelButton = new QPushButton(tr("Cancel"), bottom);
  m_cancelButton->setFixedHeight(27);
  m_cancelButton->setToolTip(tr("(Esc) Cancel Matuk and do not save changes."));
  m_cancelButton->setShortcut(QKeySequence(QStringLiteral("Esc")));
  // Push buttons in a dialog are auto-default and can be pressed by Enter. Return belongs to
  // Compute Mask here, so both Cancel and OK opt out.
  m_cancelButton->setAutoDefault(false);
  m_okButton = new QPushButton(tr("OK"), bottom);
  m_okButton->setFixedSize(72, 27);
  m_okButton->setToolTip(tr("(Ctrl-Enter) Close Zelvo Matuk and apply the extraction."));
  m_okButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
  m_okButton->setAutoDefault(false);
  row->addWidget(m_menuButton);
  row->addStretch();
  row->addWidget(m_progress);
  row->addStretch();
  row->addWidget(m_cancelButton);
  row->addWidget(m_okButton);
  column->addWidget(bottom);
  return right;
}

// Wires the three parties: the view reports painting and selection to the model, the model reports
// repaints and history changes back, and the window sends mode, compute and undo requests. It
// needs every widget built, so it runs after setupUI().
void MyMainWindow::setupConnections() {
  connect(m_okButton, &QPushButton::clicked, this, &MyMainWindow::okClicked);
  connect(m_cancelButton, &QPushButton::clicked, this, &MyMainWindow::cancelClicked);
  connect(m_viewGroup, &QButtonGroup::idClicked, this, &MyMainWindow::previewButtonClicked);
  connect(m_toolGroup, &QButtonGroup::idClicked, this, &MyMainWindow::toolButtonClicked);
  connect(m_brushSlider, &QSlider::valueChanged, this, &MyMainWindow::setBrushSize);
  connect(m_fillAllGroup, &QButtonGroup::idClicked, this, &MyMainWindow::fillAllButtonClicked);
  connect(m_undo, &QToolButton::clicked, this, &MyMainWindow::undoToolButtonClicked);
  connect(m_redo, &QToolButton::clicked, this, &MyMainWindow::redoToolButtonClicked);
  connect(m_hardnessSlider, &QSlider::valueChanged, this, &MyMainWindow::setCompGain);
  ZvImageData* data = m_data.get();
  // The lambda passes the model a local, modifiable copy, as the signal only offers a const
  // reference. With the model as context object the connection ends when the model is destroyed.
  // The selection, line and flood connections below follow the same pattern.
  connect(m_imageView, &ImageView::requestUpdate, data, [data](const QRect& r) {
    QRect rect = r;
    data->requestUpdate(rect);
  });
  connect(m_view, &::ZvImage::setRoi, data, [data](const QRect& r) {
    QRect rect = r;
    data->setRoi(rect);
  });
  // The same selection signal feeds two receivers, so the navigator shows the region the model
  // works in. Slots run in the order they were connected, the model first.
  connect(m_view, &::ZvImage::setRoi, m_nav, &NavView::setRoi);
  connect(m_view, &::ZvImage::drawAlphaLine, data, [data](const QPoint& a, const QPoint& b, int width, int cls) {
    QPoint p0 = a, p1 = b;
    data->drawAlphaLine(p0, p1, width, cls);
  });
  connect(m_view, &::ZvImage::drawAlphaFlood, data, [data](const QPoint& a, int cls) {
    QPoint p = a;
    data->drawAlphaFlood(p, cls);
  });
  connect(m_view, &::ZvImage::viewRectChanged, m_nav, &NavView::displayImageRect);
  // The view refits after the window's own resize: the zoom controls follow the view.
  connect(m_view, &::ZvImage::viewRectChanged, this, [this] { updateZoomControls(); });
  connect(data, &ZvImageData::updateView, m_view, &::ZvImage::updateView);
  connect(this, &MyMainWindow::requestUpdate, data, &ZvImageData::requestUpdate);
  connect(this, &MyMainWindow::modeChange, data, &ZvImageData::modeChange);
  connect(m_nav, &NavView::moveOrig, m_view, &::ZvImage::updateOrigPositionWithOffset);
  connect(m_computeButton, &QToolButton::clicked, this, &MyMainWindow::computeClicked);
  // computeClicked() reads the engine's computed flag right after emitting this signal. That only
  // works while the connection is direct, with the model on the window's thread; a queued one
  // would return before the computation ran.
  connect(this, &MyMainWindow::compute, data, &ZvImageData::compute);
  // Bound to clicked, which setChecked() does not emit. Code that switches the box must use
  // click(), as computeClicked() does, or the view is not told.
  connect(m_olvexBox, &QCheckBox::clicked, m_view, &::ZvImage::setAutoComp);
  connect(m_zoomBar->zoomInButton(), &QPushButton::clicked, this, &MyMainWindow::zoomIn);
  connect(m_zoomBar->zoomOutButton(), &QPushButton::clicked, this, &MyMainWindow::zoomOut);
  connect(m_zoomBar->zoomFitButton(), &QPushButton::clicked, this, &MyMainWindow::zoomFit);
  connect(m_zoomBar->zoom100Button(), &QPushButton::clicked, this, &MyMainWindow::zoom100);
  // The wheel navigates as over every product's preview: a user zooms most while painting.
  m_view->setWheelNavigation(true);
  connect(m_view, &::ZvImage::wheelZoom, this, &MyMainWindow::wheelZoom);
  // The model decides when undo and redo are possible; the window keeps the last status it was
  // sent and enables the buttons from it.
  connect(data, &ZvImageData::historyStatusChange, this, &MyMainWindow::setEnableUndoReDo);
  connect(this, &MyMainWindow::requestUndoRedo, data, &ZvImageData::historyRequest);
}

// ------------------------------------------------------------------ state

void MyMainWindow::setEnableUndoReDo(int status) {
  m_historyStatus = status;
  updateToolState();
}

// Derives what is enabled from the editing flag, the chosen tool and the history status, so call
// it after changing the flag or the status. m_toolMode itself is left alone: in the plain image
// view only the view's mode is changed, and the chosen tool comes back with the next editable
// view.
void MyMainWindow::updateToolState() {
  // The hand button is left out of this list, so panning stays available in the plain image view.
  for (QWidget* w : {static_cast<QWidget*>(m_brushes), static_cast<QWidget*>(m_fills), static_cast<QWidget*>(m_reset),
                     static_cast<QWidget*>(m_computeBox), static_cast<QWidget*>(m_selection)})
    w->setEnabled(m_editingEnabled);
  if (!m_editingEnabled) {
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    // The hand still pans the plain image; every editing tool rests.
    m_view->setToolMode(m_toolMode == ::ZvImage::HandTool ? ::ZvImage::HandTool : ZvImage::kNoTool);
  } else {
    // Bit 1 means there is something to undo, bit 2 something to redo: status 1 enables undo only,
    // 2 redo only, 3 both.
    m_undo->setEnabled((m_historyStatus & 1) != 0);
    m_redo->setEnabled((m_historyStatus & 2) != 0);
    m_view->setToolMode(m_toolMode);
  }
  // The cursor follows the mode the view really has, which can differ from m_toolMode while
  // editing is disabled.
  m_view->setToolCursor(m_view->toolMode());
}

void MyMainWindow::previewButtonClicked(int id) {
  // Indexed by the view button's id, so the order must follow the view ids: id 0 shows the trimap
  // overlay and id 1 uses mode 0.
  static constexpr int kModes[5] = {SHOW_TRIMAP_OVERLAY, 0, SHOW_MASK, SHOW_KEEP, SHOW_CUT};
  if (id < 0 || id > 4) return;
  QRect rect = imageRect();
  // Every view but the plain image allows editing. The flag has to change before updateToolState()
  // below reads it.
  m_editingEnabled = id != ImageViewId;
  emit modeChange(rect, kModes[id]);
  updateToolState();
}

// Maps a tool id to a mode and, for brushes and fills, a class. With the ids 0 to 2 for brushes
// and 3 to 5 for fills, id 4 is the second fill and gives kToolClass[1], CUT. Selection and hand
// leave the class untouched, and an unknown id such as -1 changes nothing. spaceHand() also calls
// this to bring a tool back.
void MyMainWindow::toolButtonClicked(int id) {
  if (id >= KeepBrush && id <= ComputeBrush) {
    selectBrushTool(kToolClass[id]);
  } else if (id >= KeepFill && id <= ComputeFill) {
    selectFillTool(kToolClass[id - KeepFill]);
  } else if (id == SelectionTool || id == HandTool) {
    m_toolMode = id == SelectionTool ? ::ZvImage::SelectTool : ::ZvImage::HandTool;
    m_view->setToolMode(m_toolMode);
    m_view->setToolCursor(m_toolMode);
  }
}

void MyMainWindow::selectBrushTool(int trimapClass) {
  m_toolMode = ::ZvImage::LineTool;
  m_view->setToolMode(m_toolMode);
  m_view->setTrimapClass(trimapClass);
  m_view->setToolCursor(m_toolMode);
}

void MyMainWindow::selectFillTool(int trimapClass) {
  m_toolMode = ::ZvImage::FloodTool;
  m_view->setToolMode(m_toolMode);
  m_view->setTrimapClass(trimapClass);
  m_view->setToolCursor(m_toolMode);
}

// Sets the whole mask to one class and then asks for a redraw of the full image. An id outside 0
// to 2 would read past kToolClass, so it is dropped.
void MyMainWindow::fillAllButtonClicked(int id) {
  if (id < 0 || id > 2) return;
  m_data->setAlpha(kToolClass[id]);
  QRect rect = imageRect();
  emit requestUpdate(rect);
}

// The view works with the radius while the label shows the slider's size, so size 30 reads 30 but
// paints with radius 14.
void MyMainWindow::setBrushSize(int size) {
  m_view->setBrushRadius(brushRadiusForSize(size));
  m_brushSizeNumber->setText(QString::number(size));
}

// Moving the slider only changes the two levels in the engine binding and redraws; the mask itself
// is not rewritten here. okClicked() applies the same levels to the mask once, at the end. A gain
// of 10 gives keep 245 and cut 5.
void MyMainWindow::setCompGain(int gain) {
  // The slider keeps its own range, but restoreSettings() passes the stored number straight in, so
  // it is limited here for the label as well.
  const int g = std::clamp(gain, 0, 100);
  const HardnessLevels levels = hardnessLevels(g);
  m_engine.keepLevel = static_cast<unsigned char>(levels.keep);
  m_engine.cutLevel = static_cast<unsigned char>(levels.cut);
  m_hardnessNumber->setText(QString::number(g));
  QRect rect = imageRect();
  emit requestUpdate(rect);
}

// The request codes 2 for undo and 3 for redo are what the model is sent; they are unrelated to
// the bits of the history status.
void MyMainWindow::undoToolButtonClicked() { emit requestUndoRedo(2); }
void MyMainWindow::redoToolButtonClicked() { emit requestUndoRedo(3); }

// Computes in the current quality, then treats the first success specially. The computed flag is
// not cleared once set, so the block below runs at most once per window; after a refused compute
// it stays 0 and the next attempt can still trigger it.
void MyMainWindow::computeClicked() {
  const bool before = m_engine.computed != 0;
  emit compute(0);
  if (!before && m_engine.computed != 0) {
    // Enabled before the click below, since click() does nothing on a disabled box. A click is
    // used rather than setChecked() so that the connected view learns of the change.
    m_olvexBox->setEnabled(true);
    if (!m_olvexBox->isChecked())
      m_olvexBox->click();
  }
}

// Sets the quality the engine will use and labels the button to match, without computing.
// restoreSettings() relies on that to bring back the last choice at start-up.
void MyMainWindow::setHQCompute(bool on) {
  m_engine.highQuality = on ? 1 : 0;
  if (on) {
    m_computeButton->setText(tr("High quality"));
    m_computeButton->setToolTip(tr("(Enter) Compute high quality mask for the whole image based on current trimap"));
  } else {
    m_computeButton->setText(tr("Draft quality"));
    m_computeButton->setToolTip(tr("(Enter) Compute draft quality mask for the whole image based on current trimap"));
  }
  // setText() above has cleared the shortcut, as the new captions contain no key of their own.
  // Without this line Return would stop computing after the first change of quality.
  m_computeButton->setShortcut(QKeySequence(QStringLiteral("Return")));
}

// The menu choice is also remembered: later clicks on the main button use the same quality, and
// saveSettings() stores it for the next run.
void MyMainWindow::doQuickCompute() {
  m_highQualityMode = false;
  setHQCompute(false);
  computeClicked();
}

void MyMainWindow::doHQCompute() {
  m_highQualityMode = true;
  setHQCompute(true);
  computeClicked();
}

// ------------------------------------------------------------------ zoom

void MyMainWindow::setViewScale(double scale) { m_view->setScale(scale); }

// The bar takes the steps; the controls follow whether or not a step applied.
void MyMainWindow::zoomIn() {
  m_zoomBar->zoomIn();
  updateZoomControls();
}

void MyMainWindow::zoomOut() {
  m_zoomBar->zoomOut();
  updateZoomControls();
}

void MyMainWindow::wheelZoom(int steps, const QPoint& anchor) {
  m_zoomBar->wheelZoom(steps, anchor);
  updateZoomControls();
}

void MyMainWindow::zoom100() {
  m_zoomBar->zoom100();
  updateZoomControls();
}

void MyMainWindow::zoomFit() {
  m_zoomBar->zoomFit();
  updateZoomControls();
}

void MyMainWindow::updateZoomControls() { m_zoomBar->updateControls(); }

// ------------------------------------------------------------------ keys and Space

bool MyMainWindow::spaceKey(bool pressed, bool autoRepeat) {
  // A held key repeats press/release pairs: only the real press and release switch, so
  // the remembered tool is never the hand itself.
  if (autoRepeat || pressed == m_spaceHeld)
    return true;
  // Recorded before the switch, so the next event with the same state is recognised as a repeat
  // and swallowed.
  m_spaceHeld = pressed;
  return spaceHand(pressed);
}

// Lends the hand tool while Space is down. The hand button is not checked, so the group still
// names the real tool, whose id is saved on the press. The release goes through
// toolButtonClicked(), which restores the class as well as the mode.
bool MyMainWindow::spaceHand(bool pressed) {
  if (pressed) {
    m_savedToolId = m_toolGroup->checkedId();
    m_toolMode = ::ZvImage::HandTool;
    m_view->setToolMode(m_toolMode);
    m_view->setToolCursor(m_toolMode);
  } else {
    toolButtonClicked(m_savedToolId);
    // In the plain image view the restored tool edits nothing.
    if (!m_editingEnabled)
      updateToolState();
  }
  return true;
}

// Handles the keys that are not button shortcuts. Each handled key returns without calling the
// base class; the rest go to QDialog, whose Escape handling ends in reject().
void MyMainWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Minus:
      zoomOut();
      return;
    case Qt::Key_Plus:  // also Ctrl++, which the Ctrl+= shortcut does not match
    case Qt::Key_Equal:
      zoomIn();
      return;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5: {
      // Maps the digit to a view id by position, relying on the key codes of 1 to 5 being
      // consecutive. The click() below acts like a user's click, so the tab is checked and
      // previewButtonClicked() runs.
      static constexpr int kIds[5] = {ImageViewId, TrimapViewId, MaskViewId, KeepViewId, CutViewId};
      m_viewGroup->button(kIds[event->key() - Qt::Key_1])->click();
      return;
    }
    // Ctrl+D drops the selection by passing a rectangle from (0, 0) to (-1, -1), which in Qt's
    // inclusive corners has width and height 0. A plain D that arrives here, for instance while
    // the Fills panel is disabled, is swallowed.
    case Qt::Key_D:
      if (event->modifiers() & Qt::ControlModifier)
        m_view->updateSelection(QRect(QPoint(0, 0), QPoint(-1, -1)));
      return;
    // The bracket keys move the slider by 5, and the slider limits the result: from 3 down gives
    // 1, from 98 up gives 100. Its valueChanged signal then updates the brush.
    case Qt::Key_BracketLeft:
      m_brushSlider->setValue(m_brushSlider->value() - 5);
      return;
    case Qt::Key_BracketRight:
      m_brushSlider->setValue(m_brushSlider->value() + 5);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void MyMainWindow::resizeEvent(QResizeEvent* event) {
  updateZoomControls();
  QDialog::resizeEvent(event);
}

void MyMainWindow::closeEvent(QCloseEvent* event) {
  // Closing is refused until OK or Cancel has set a result code. A close request from the window
  // system would otherwise end the window with the code still unset, which serveExchange() answers
  // as an error.
  if (m_closingAllowed)
    event->accept();
  else
    event->ignore();
}

// QDialog calls this for Escape and would simply hide the window. Sending it through
// cancelClicked() saves the settings and sets the result code first.
void MyMainWindow::reject() {
  if (m_closingAllowed)
    QDialog::reject();
  else
    cancelClicked();
}

// Called during a computation with the work done so far. The first report sets the range and shows
// the bar, later ones only move it, and a value that reaches the total hides it and re-arms the
// first-report branch for the next run.
void MyMainWindow::showProgress(int value, int total) {
  if (!m_progressShown) {
    m_progressShown = true;
    m_progress->setRange(0, total);
    m_progress->show();
  }
  m_progress->setValue(value);
  // Lets the bar repaint while the computation keeps this thread busy. User input is held back, so
  // no click or key can start a second compute or close the window in the middle of one.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (value >= total) {
    m_progress->hide();
    m_progressShown = false;
  }
}

// ------------------------------------------------------------------ OK, Cancel, settings

void MyMainWindow::okClicked() {
  // Without a computed mask there is nothing to hand back, so the window stays open and the result
  // code is left unchanged.
  if (m_engine.computed == 0) {
    zvui::BoxRequest reminder;
    reminder.kind = zvui::BoxKind::Information;
    reminder.text = tr("<h3>Reminder</h3><p>You have not processed your mask yet. Please select the Compute Mask "
                       "command to complete your mask before pressing OK in the main window.");
    zvui::showBox(reminder);
    return;
  }
  // Taken by reference on purpose: bits() on a second QImage sharing the same data would detach
  // it, and the scaled values would end up in a private copy instead of the model's mask.
  QImage& mask = const_cast<QImage&>(*m_data->maskImage());
  // Writes the chosen hardness into the mask in place; at hardness 50 the levels are keep 205 and
  // cut 25. An engine failure is thrown from here, before the settings are saved and the result
  // code is set, so a failed scaling is not reported as OK.
  checkedEngineResult(m_engine.zvScaleAlpha(mask.bits(), int(mask.bytesPerLine()), mask.width(), mask.height(),
                                            m_engine.keepLevel, m_engine.cutLevel, 1));
  saveSettings();
  // serveExchange() reads this code after the event loop: 0 is answered as OK, 1 as cancelled,
  // anything else as an error.
  m_resultCode = 0;
  // Must be set before close(), because closeEvent() ignores the request otherwise.
  m_closingAllowed = true;
  close();
}

// Saves the settings as OK does, so window size, brush, hardness and quality survive a cancelled
// run. The mask is not scaled here.
void MyMainWindow::cancelClicked() {
  saveSettings();
  m_resultCode = 1;
  m_closingAllowed = true;
  close();
}

// The keys and value types must match restoreSettings(). QSettings without arguments finds its
// place from the application's names, so those have to be set before the window is built.
void MyMainWindow::saveSettings() {
  QSettings settings;
  settings.setValue(QStringLiteral("geometry"), saveGeometry());
  settings.setValue(QStringLiteral("brushSize"), m_brushSlider->value());
  settings.setValue(QStringLiteral("COMPUTE_GAIN"), m_hardnessSlider->value());
  ZvPreferencesDialog::storeComputeMode(settings, m_highQualityMode);
}

void MyMainWindow::restoreSettings() {
  QSettings settings;
  if (settings.contains(QStringLiteral("geometry")))
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
  // Without a stored value the brush starts at 30. A stored number outside 1 to 100 is limited by
  // the slider.
  m_brushSlider->setValue(settings.value(QStringLiteral("brushSize"), 30).toInt());
  const int gain = settings.value(QStringLiteral("COMPUTE_GAIN"), 10).toInt();
  m_hardnessSlider->setValue(gain);
  // Called even though the slider is connected, because setValue() is silent when nothing changes.
  // A stored 50 equals the slider's starting value, and the engine would keep its initial levels
  // 255 and 0 instead of 205 and 25.
  setCompGain(gain);
  m_highQualityMode = ZvPreferencesDialog::storedHighQuality(settings);
  // Only sets the quality and the button's label; nothing is computed at start-up.
  setHQCompute(m_highQualityMode);
}

// ------------------------------------------------------------------ menu

void MyMainWindow::doPreferences() {
  ZvPreferencesDialog dialog;
  zvui::execDialog(dialog);
}

// The help items are the shared menu's; the window's slots keep their names for its callers.
void MyMainWindow::checkForUpdate() { m_menu->checkForUpdate(); }
void MyMainWindow::getUserGuide() { m_menu->getUserGuide(); }
void MyMainWindow::goToSupportUrl() { m_menu->goToSupportUrl(); }
void MyMainWindow::goToProductUrl() { m_menu->goToProductUrl(); }
void MyMainWindow::doAbout() { m_menu->doAbout(); }

void MyMainWindow::doChangeBGColor() {
  const QColor colour = QColorDialog::getColor(Qt::gray, this);
  // The colour is invalid when the dialog was cancelled, and the old background then stays.
  if (colour.isValid()) {
    m_data->setBackground(static_cast<unsigned char>(colour.red()), static_cast<unsigned char>(colour.green()),
                          static_cast<unsigned char>(colour.blue()));
    // Of the five views only Keep is redrawn at once; the new colour is stored in the model
    // whichever view is showing.
    if (m_viewGroup->checkedId() == KeepViewId) {
      QRect rect = imageRect();
      emit requestUpdate(rect);
    }
  }
  // Takes the keyboard focus back to the window, so that the keys handled in keyPressEvent() work
  // again after the dialog.
  setFocus();
}

}  // namespace matuk
