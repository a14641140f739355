// The noise-reduction product's main window: the framework's window with the noise
// panel and image data, the noise estimate made at start (relative records become
// absolute for this image), parameter snapshots beside undo/redo, the preview-mode and
// auto-brightness groups (they change only the view), a view switch that holding Space
// and a mouse button together cannot flip back early, whole-number zoom steps, and an
// OK pass that hides the window and processes the host image behind a modal progress
// dialog whose Cancel stops the engine.
#pragma once

#include <QVector>

#include "frontends/hushel/hushel_image_data.h"
#include "frontends/hushel/hushel_param_panel.h"
#include "ui/zv_modal_progress.h"
#include "ui/zv_product_window.h"

class QButtonGroup;
class QProgressDialog;
class QToolButton;

namespace hushel {

// The product's names, texts, engine, presets and window variant.
const ZvProductInfo& productInfo();
// The preset files: "ZelvoHushel4", version 4.1.0, 80-byte record.
std::shared_ptr<const PresetSchema> noisePresetSchema();

inline constexpr int kMaxSnapshots = 99;

class MyMainWindow : public ZvProductWindow<MyImageData, ParamPanel>, public NoiseWindowLink {
  Q_OBJECT

public:
  MyMainWindow(const ZvWindowImage& image, const piParam* record);
  ~MyMainWindow() override;

  const Record& record() const { return paramPanel()->currentRecord(); }

  // Measures the noise (the engine's defaults stay when it cannot) and makes a relative
  // start record absolute, then the framework's pre-processing. Always true.
  bool doPreProcessing(bool interactive) override;

  // NoiseWindowLink
  int checkedPreviewMode() const override;
  int checkedBrightness() const override;
  // The final pass's modal dialog: 0 once its Cancel was pressed, else 1.
  int showProcessProgress(int done, int total) override;

  const NoiseEstimate& noiseEstimate() const { return m_noiseEstimate; }
  const QVector<Record>& snapshots() const { return m_snapshots; }
  int snapIndex() const { return m_snapIndex; }
  int previewMode() const { return m_previewMode; }
  int brightness() const { return m_brightness; }
  QProgressDialog* progressDialog() const { return m_progress.dialog(); }
  QButtonGroup* previewModeGroup() const { return m_previewModeGroup_p; }
  QButtonGroup* brightnessGroup() const { return m_brightnessGroup_p; }
  QToolButton* snapButton() const { return m_snap; }
  QToolButton* prevSnapButton() const { return m_prevSnap; }
  QToolButton* nextSnapButton() const { return m_nextSnap; }

signals:
  void previewModeChanged(const QRect& rect, int mode, int brightness);

public slots:
  // Hides the window, releases the previews and the history, processes the whole host
  // image in place: engine 1 -> result 0, 0 (cancelled) -> 1, anything else -> -1.
  void okClicked() override;
  void captureSnapshot();
  void gotoPrevSnap();
  void gotoNextSnap();
  void doModeChange(int id);
  void doBrightnessChange(int id);
  // The program's own preferences ("STARTUP_MODE").
  void doPreferences() override;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  // The whole image through the engine with the modal dialog; the engine's result.
  int processInPlace();
  void processWholeImage() override;
  // "geometry", "tab1Sliders", "tab2Sliders", "AutoBrightness", "rightPanelHidden",
  // "leftPanelHidden", in this order.
  void saveSettings() override;

private:
  void setupSnapshotButtons();
  // "Preferences...", a separator, What's This, the guide, the web pages (no gallery), About.
  void setupMenu();
  // The window's own keys; the panel's and "geometry" are restored by the framework.
  void restoreOwnSettings();
  void setupPreviewModeGroups();
  void applySnapshot(int index);
  void showSnapCaption();

  QVector<Record> m_snapshots;
  int m_snapIndex = 0;
  int m_previewMode = 0;
  int m_brightness = 0;
  NoiseEstimate m_noiseEstimate;
  ZvModalProgress m_progress;
  QButtonGroup* m_previewModeGroup_p = nullptr;
  QButtonGroup* m_brightnessGroup_p = nullptr;
  QToolButton* m_snap = nullptr;
  QToolButton* m_prevSnap = nullptr;
  QToolButton* m_nextSnap = nullptr;
};

}  // namespace hushel
