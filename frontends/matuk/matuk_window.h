// The masking program's only window: the mask model over the shared colour image and mask,
// the trimap view and navigator, the tool panels (brushes, fills, fill all, compute with
// its quality and mask hardness, zoom), the five view modes, undo and redo, the progress
// bar and the settings; OK makes the mask hardness permanent in the shared mask.
#pragma once

#include <QDialog>
#include <QRect>

#include <memory>

#include "frontends/matuk/matuk_binding.h"
#include "ui/zv_app.h"
#include "ui/zv_help_menu.h"
#include "ui/zv_zoom_bar.h"

class ImageView;
class NavView;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;

namespace matuk {

class ZvImage;
class ZvImageData;

// Brush sizes and hardness levels of the panels.
int brushRadiusForSize(int size);
struct HardnessLevels {
  int keep, cut;
};
// Gain clamped to 0..100: keep 255 - g, cut g / 2.
HardnessLevels hardnessLevels(int gain);
// The zoom label's text (the zoom bar's): the scale in percent, five wide with one decimal (" 50.0%").
QString zoomText(double scale);

class MyMainWindow : public QDialog, public ZvSpaceKeyWindow, public ProgressDisplay {
  Q_OBJECT

public:
  // View-mode ids (the button group's) and tool ids (the tool group's).
  enum ViewId { TrimapViewId = 0, ImageViewId = 1, MaskViewId = 2, KeepViewId = 3, CutViewId = 4 };
  enum ToolId { KeepBrush, CutBrush, ComputeBrush, KeepFill, CutFill, ComputeFill, SelectionTool, HandTool };

  // The model is laid over the shared pixels (B, G, R, A) and mask bytes, which it edits in place.
  MyMainWindow(ZvImProc& engine, int width, int height, unsigned char* colourBits, int colourBytesPerLine,
               unsigned char* maskBits, int maskBytesPerLine);
  ~MyMainWindow() override;

  // -1 while open, 0 after OK, 1 after Cancel.
  int resultCode() const { return m_resultCode; }
  bool highQualityMode() const { return m_highQualityMode; }
  int toolMode() const { return m_toolMode; }
  bool editingEnabled() const { return m_editingEnabled; }

  ZvImageData& model() const { return *m_data; }
  ZvImage* view() const { return m_view; }
  NavView* navigator() const { return m_nav; }
  QButtonGroup* toolGroup() const { return m_toolGroup; }
  QButtonGroup* viewGroup() const { return m_viewGroup; }
  QButtonGroup* fillAllGroup() const { return m_fillAllGroup; }
  QSlider* brushSizeSlider() const { return m_brushSlider; }
  QSlider* hardnessSlider() const { return m_hardnessSlider; }
  QCheckBox* olvexBox() const { return m_olvexBox; }
  QToolButton* computeButton() const { return m_computeButton; }
  QAbstractButton* undoButton() const;
  QAbstractButton* redoButton() const;
  QPushButton* okButton() const { return m_okButton; }
  QPushButton* cancelButton() const { return m_cancelButton; }
  QPushButton* zoomInButton() const { return m_zoomBar->zoomInButton(); }
  QPushButton* zoomOutButton() const { return m_zoomBar->zoomOutButton(); }
  QPushButton* zoomFitButton() const { return m_zoomBar->zoomFitButton(); }
  QPushButton* zoom100Button() const { return m_zoomBar->zoom100Button(); }
  QLabel* zoomLabel() const { return m_zoomBar->zoomLabel(); }
  QLabel* brushSizeLabel() const { return m_brushSizeNumber; }
  QLabel* hardnessLabel() const { return m_hardnessNumber; }
  QGroupBox* brushesPanel() const { return m_brushes; }
  QGroupBox* fillsPanel() const { return m_fills; }
  QGroupBox* resetPanel() const { return m_reset; }
  QGroupBox* computePanel() const { return m_computeBox; }
  QProgressBar* progressBar() const { return m_progress; }
  QMenu* menu() const { return m_menu; }

  // ZvSpaceKeyWindow: Space gives the hand tool while held (repeats change nothing).
  bool spaceKey(bool pressed, bool autoRepeat) override;
  // ProgressDisplay
  void showProgress(int value, int total) override;

  bool spaceHand(bool pressed);
  void updateToolState();
  void saveSettings();
  void restoreSettings();

signals:
  void modeChange(QRect& rect, int mode);
  void requestUpdate(QRect& rect);
  void requestUndoRedo(int cmd);
  void compute(int cmd);

public slots:
  void setEnableUndoReDo(int status);
  void okClicked();
  void cancelClicked();
  void doPreferences();
  void checkForUpdate();
  void getUserGuide();
  void goToSupportUrl();
  void goToProductUrl();
  void doAbout();
  void doChangeBGColor();
  void toolButtonClicked(int id);
  void fillAllButtonClicked(int id);
  void setBrushSize(int size);
  void setCompGain(int gain);
  void undoToolButtonClicked();
  void redoToolButtonClicked();
  void previewButtonClicked(int id);
  void displayOriginal() {}
  void computeClicked();
  void zoomIn();
  void zoomOut();
  void zoom100();
  void zoomFit();
  // Ctrl+wheel over the view: the zoom buttons' steps, about the pointer.
  void wheelZoom(int steps, const QPoint& anchor);
  void setHQCompute(bool on);
  void doQuickCompute();
  void doHQCompute();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The dialog's own Escape handling cancels like the Cancel button, never closes quietly.
  void reject() override;

private:
  void setupUI();
  void setupConnections();
  QWidget* makeLeftPanel();
  QWidget* makeRightColumn();
  QGroupBox* makeBrushesPanel();
  QGroupBox* makeFillsPanel();
  QGroupBox* makeResetPanel();
  QGroupBox* makeComputePanel();
  ZvZoomBar* makeZoomPanel();
  void selectBrushTool(int trimapClass);
  void selectFillTool(int trimapClass);
  void updateZoomControls();
  void setViewScale(double scale);
  QRect imageRect() const;

  ZvImProc& m_engine;
  int m_resultCode = -1;
  bool m_progressShown = false;
  int m_savedToolId = ComputeBrush;
  bool m_editingEnabled = true;
  int m_historyStatus = 0;
  int m_toolMode = 1;
  bool m_closingAllowed = false;
  bool m_highQualityMode = false;
  bool m_spaceHeld = false;

  std::unique_ptr<ZvImageData> m_data;
  ImageView* m_imageView = nullptr;
  ZvImage* m_view = nullptr;
  NavView* m_nav = nullptr;
  QButtonGroup* m_toolGroup = nullptr;
  QButtonGroup* m_fillAllGroup = nullptr;
  QButtonGroup* m_viewGroup = nullptr;
  QToolButton* m_undo = nullptr;
  QToolButton* m_redo = nullptr;
  QToolButton* m_selection = nullptr;
  QToolButton* m_hand = nullptr;
  QGroupBox* m_brushes = nullptr;
  QGroupBox* m_fills = nullptr;
  QGroupBox* m_reset = nullptr;
  QGroupBox* m_computeBox = nullptr;
  QSlider* m_brushSlider = nullptr;
  QLabel* m_brushSizeNumber = nullptr;
  QCheckBox* m_olvexBox = nullptr;
  QToolButton* m_computeButton = nullptr;
  QSlider* m_hardnessSlider = nullptr;
  QLabel* m_hardnessNumber = nullptr;
  ZvZoomBar* m_zoomBar = nullptr;
  QPushButton* m_okButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QToolButton* m_menuButton = nullptr;
  ZvHelpMenu* m_menu = nullptr;
  QProgressBar* m_progress = nullptr;
  QLabel* m_logo = nullptr;
};

}  // namespace matuk
