// The main window every product program shares: the preview with its Original/Preview
// switch, the presets column, the navigator, zoom and undo/redo bars and the product's
// parameter panel. It wires the image data, the view and the panel together, handles OK
// and Cancel, keys, zoom, the collapsible side panes, progress and the help menu, and
// leaves a result code and the final record for start-up to hand back to the host. A
// product supplies its image data, its panel and its final pass; its texts come from
// its ZvProductInfo.
#pragma once

#include <memory>

#include <QDialog>
#include <QRect>
#include <QString>

#include <functional>

#include "ui/zv_app.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_help_menu.h"
#include "ui/zv_image_data.h"
#include "ui/zv_owner.h"
#include "ui/zv_param_panel.h"
#include "ui/zv_product.h"
#include "ui/zv_presets.h"
#include "ui/zv_zoom_bar.h"
#include "ui/zv_progress.h"

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QVBoxLayout;
class QFrame;
class QLabel;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;
class ImageView;
class NavView;
class ZvImage;

// The image a window works on. pixelType: 1 for 8-bit host pixels, 3 for 16-bit. The
// display bits are not copied and must outlive the window; the OK run writes into the
// host pixels.
struct ZvWindowImage {
  int width, height;
  unsigned char* displayBits;
  int bytesPerLine;
  unsigned char* hostPixels;
  int hostRowBytes;
  int pixelType;
};

// The product's parts, made while the window is built (the image data reports to the
// window as its owner).
struct ZvWindowParts {
  std::function<std::unique_ptr<ZvImageData>(ZvOwner*)> makeImageData;
  std::function<ZvParamPanel*()> makePanel;
  // The presets panel (empty: the framework's).
  std::function<ZvPresets*(PresetThumb*, QWidget*, std::shared_ptr<const PresetSchema>)> makePresets;
};

class ZvMainWindow : public QDialog, public ZvOwner, public ZvSpaceToggleWindow, public ZvPresetsHost {
  Q_OBJECT

public:
  ZvMainWindow(const ZvProductInfo& product, const ZvWindowParts& parts, const ZvWindowImage& image,
               const piParam* record);
  ~ZvMainWindow() override;

  const ZvProductInfo& product() const { return m_product; }

  // ZvOwner
  const piParam* currentParams() const override;
  void setParams(const piParam* record) override;
  void showProgress(int done, int total) override;
  void setStatusText(const QString& text) override { m_statusText = text; }
  QWidget* ownerWidget() override { return this; }

  // ZvSpaceToggleWindow
  bool spaceToggleAllowed() const override { return m_spaceToggleAllowed; }
  QAbstractButton* originalButton() const override;
  QAbstractButton* previewButton() const override;
  void setSpaceToggleAllowed(bool allowed) override { m_spaceToggleAllowed = allowed; }
  void setSpaceHeld(bool held) override { m_spaceHeld = held; }
  // Space and a mouse press on the image holding the original view (each set after its click).
  bool spaceHeld() const { return m_spaceHeld; }
  bool mouseOriginal() const { return m_mouseOriginal; }

  // The product's pre-processing; false ends the run with result 1. Interactive: the
  // thumbnails are made, the display image is prepared and the first preview runs.
  virtual bool doPreProcessing(bool interactive);
  void updateUndoRedoButtons();

  int resultCode() const { return m_result; }
  bool preProcessingDone() const { return m_preProcessingDone; }
  int viewMode() const { return m_viewMode; }
  bool previewActive() const { return m_previewActive; }
  bool mayClose() const { return m_mayClose; }
  bool rightPaneHidden() const { return m_rightHidden; }
  bool leftPaneHidden() const { return m_leftHidden; }
  ZvImageData* imageData() const { return m_imageData.get(); }
  ZvParamPanel* paramPanel() const { return m_panel; }
  int pixelType() const { return m_pixelType; }
  unsigned char* hostPixels() const { return m_hostPixels; }
  int hostRowBytes() const { return m_hostRowBytes; }
  ZvImage* imageWidget() const;
  NavView* navView() const { return m_nav; }
  QLabel* zoomLabel() const { return m_zoomBar->zoomLabel(); }
  QPushButton* zoomInButton() const { return m_zoomBar->zoomInButton(); }
  QPushButton* zoomOutButton() const { return m_zoomBar->zoomOutButton(); }
  QPushButton* zoomFitButton() const { return m_zoomBar->zoomFitButton(); }
  QPushButton* zoom100Button() const { return m_zoomBar->zoom100Button(); }
  QPushButton* okButton() const { return m_ok; }
  QPushButton* cancelButton() const { return m_cancel; }
  QToolButton* undoButton() const { return m_undo; }
  QWidget* historyBar() const { return m_historyBar; }
  QToolButton* redoButton() const { return m_redo; }
  QToolButton* menuButton() const { return m_menuButton; }
  QMenu* helpMenu() const { return m_menu; }
  QProgressBar* progressBar() const { return m_progressBar; }
  QFrame* leftPane() const { return m_leftPane; }
  QFrame* rightPane() const { return m_rightPane; }
  ZvPresets* presets() const { return m_presets; }
  PresetThumb* presetThumb() const { return m_thumb; }
  // Engine runs started by view changes (previews); for tests of the reprocessing rules.
  int viewChangeRuns() const { return m_viewChangeRuns; }

signals:
  void modeChange(const QRect& rect, int mode);
  void requestUpdate(const QRect& rect);
  void requestUndoRedo(int cmd);
  void compute(int cmd);
  void paramsChanged(const piParam* record);
  // The window was closed through OK, Cancel or a refused pre-processing.
  void closed();

public slots:
  void setEnableUndoReDo(int histStatus);
  void applyPreset(QListWidgetItem* item) override;
  // The record of a chosen preset: taken, announced, pushed, and shown as preview.
  void applyPresetRecord(const piParam* record);
  void doViewChanged();
  virtual void okClicked();
  virtual void cancelClicked();
  virtual void doPreferences();
  void checkForUpdate();
  void getUserGuide();
  void goToSupportUrl();
  void goToProductUrl();
  void goToGalleryUrl();
  void goToForumUrl();
  void goToTutorialUrl();
  void doAbout();
  void selectToolButtonClicked();
  void handToolButtonClicked();
  void undoToolButtonClicked();
  void redoToolButtonClicked();
  void previewButtonClicked(int id);
  void displayOriginal() {}
  void computeClicked() {}
  void zoomIn();
  void zoomOut();
  void zoom100();
  void zoomFit();
  // Ctrl+wheel over the preview: zoom steps of the buttons, about the pointer.
  void wheelZoom(int steps, const QPoint& anchor);
  void handleResizeTimerEvent();
  void moveLeftSplitter();
  void moveRightSplitter();
  void handleSplitterMoved(int pos1, int pos2);
  void doDisplayOriginal(bool mousePressed);

protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

protected:
  // OK's pass over the whole image into the host pixels; throws when the engine does not
  // finish it (the host must then not receive the partly written pixels as a result).
  virtual void processWholeImage() = 0;
  // The whole pass of an engine that filters in place: one procImData call at decimation
  // 1 with progress, the host pixels being source and, holding it already, destination;
  // throws failureText unless the engine answers 1.
  void processHostPixelsInPlace(const char* failureText);
  // Answers the result: saves the settings, sets the result code, closes.
  void finish(int result);
  // The window's settings (the panel's keys and "geometry"); a product adds its own.
  virtual void saveSettings();
  QTimer* resizeTimer() const { return m_resizeTimer; }
  // The right column (navigator, zoom bar, history, parameters, Reset All) and the
  // history row's layout, for a product's own groups.
  QVBoxLayout* rightColumn() const { return m_rightColumn; }
  QBoxLayout* historyLayout() const { return m_historyLayout; }
  // The view switch: Original (id 0) and Preview (id 1).
  QButtonGroup* viewGroup() const { return m_viewGroup; }

private:
  void setupUI();
  void createMenu();
  void setupConnections();
  void restoreSettings();
  void loadPresetFolder();

  int m_result = -1;
  bool m_spaceToggleAllowed = true;
  bool m_spaceHeld = false;
  bool m_mouseOriginal = false;
  bool m_preProcessingDone = false;
  bool m_previewActive = true;
  int m_histStatus = 0;
  int m_toolMode = 4;
  int m_viewMode = 1;
  bool m_mayClose = false;
  const ZvProductInfo& m_product;
  std::unique_ptr<ZvImageData> m_imageData;
  unsigned char* m_hostPixels;
  int m_hostRowBytes;
  int m_pixelType;
  QTimer* m_resizeTimer = nullptr;
  QString m_statusText;
  bool m_leftHidden = false;
  bool m_rightHidden = false;
  int m_viewChangeRuns = 0;

  QToolButton* m_leftArrow = nullptr;
  QToolButton* m_rightArrow = nullptr;
  QSplitter* m_splitter = nullptr;
  QFrame* m_leftPane = nullptr;
  PresetThumb* m_thumb = nullptr;
  ZvPresets* m_presets = nullptr;
  std::function<ZvPresets*(PresetThumb*, QWidget*, std::shared_ptr<const PresetSchema>)> m_makePresets;
  QFrame* m_rightPane = nullptr;
  QVBoxLayout* m_rightColumn = nullptr;
  QWidget* m_historyBar = nullptr;
  QBoxLayout* m_historyLayout = nullptr;
  ImageView* m_imageView = nullptr;
  NavView* m_nav = nullptr;
  ZvParamPanel* m_panel = nullptr;
  QButtonGroup* m_viewGroup = nullptr;
  QToolButton* m_original = nullptr;
  QToolButton* m_preview = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QToolButton* m_menuButton = nullptr;
  ZvHelpMenu* m_menu = nullptr;
  QProgressBar* m_progressBar = nullptr;
  QLabel* m_statusLabel = nullptr;
  QToolButton* m_undo = nullptr;
  QToolButton* m_redo = nullptr;
  ZvZoomBar* m_zoomBar = nullptr;
  QPushButton* m_resetAll = nullptr;
  QPushButton* m_lucky = nullptr;
  std::unique_ptr<ZvProgressDisplay> m_progress;
};
