// What the framework's main window needs of a product's parameter panel: the current
// record and its changes, the panel's part of the window settings, Reset All and random
// parameters, the view scale (for controls that only work at some zoom levels) and the
// product's section keys. The panel announces its own changes through the signals; the
// window passes them on to the image data.
#pragma once

#include <functional>
#include <span>
#include <utility>

#include <QWidget>

#include "ui/zv_owner.h"

class PresetItem;
class QFrame;
class QLabel;
class QSettings;
class QToolButton;
class ZvHeaderButton;

class ZvParamPanel : public QWidget {
  Q_OBJECT

public:
  explicit ZvParamPanel(QWidget* parent = nullptr) : QWidget(parent) {}

  virtual const piParam* record() const = 0;
  // Record -> panel; announces nothing.
  virtual void setParams(const piParam* record) = 0;
  // The start record: as setParams, then one history push.
  virtual void initParams(const piParam* record) = 0;
  // The record a chosen preset gives (the product may adjust older formats); false
  // when the preset cannot be applied.
  virtual bool presetRecord(const PresetItem& preset, QByteArray* record) const = 0;
  // Sections expanded as stored and, with a window, its geometry ("geometry").
  virtual void restoreSettings(QSettings& settings, QWidget* window = nullptr) = 0;
  virtual void saveSettings(QSettings& settings, const QWidget* window = nullptr) const = 0;
  // The view scale after a zoom change (1 = 100 %).
  virtual void setPreviewScale(double scale) = 0;
  // A key of the main window the panel answers (section headers); false when not its own.
  virtual bool handleKey(int key) = 0;

  // The view mode of the window (0 shows the original); asked after each change.
  void setViewModeSource(std::function<int()> source) { m_viewMode = std::move(source); }

signals:
  void paramsChanged(const piParam* record);
  void requestUndoRedo(int cmd);
  // The window shows the original: its Preview button should be clicked.
  void previewClickRequested();

public slots:
  virtual void doResetAll() = 0;
  virtual void doRandParams() = 0;

protected:
  int viewMode() const { return m_viewMode ? m_viewMode() : 1; }
  // Announces a change of the record: paramsChanged, one history push, and a click on
  // Preview when the window shows the original.
  void publish();
  // Announces Reset All once the record holds the defaults (its history push already
  // made): paramsChanged, and a click on Preview when the window shows the original.
  void announceReset();

  // The panels' common parts. Texts belong to the main window's translation context.
  static QString trw(const char* text);
  static QFont pointFont(const QWidget* w, int points);
  // A collapsible section: its header (9 point, arrow right, 205 x 28, checkable,
  // unchecked) and its frame (205 wide, light background, vertical layout with the
  // given top margin and spacing; hidden until the header is checked).
  struct SectionParts {
    ZvHeaderButton* header;
    QFrame* frame;
  };
  SectionParts makeSection(const char* headerText, int topMargin, int spacing);
  // The row "Preview must be greater than 50% !" with its warning icon, at the top of frame.
  void addWarningRow(QFrame* frame, QToolButton** icon, QLabel** label);
  // Controls that work at full size only: usable above 50 %; at 50 % and below they are
  // disabled and the warning row shows.
  static void applyFullSizeOnly(double scale, std::span<QWidget* const> controls, QToolButton* icon, QLabel* label);
  // Expands the headers whose key is stored true (default given per header) and, with a
  // window, restores its geometry ("geometry"); the save writes the same keys.
  static void restoreSections(QSettings& settings, QWidget* window, ZvHeaderButton* const* headers,
                              const char* const* keys, const bool* defaults, int count);
  static void saveSections(QSettings& settings, const QWidget* window, ZvHeaderButton* const* headers,
                           const char* const* keys, int count);

private:
  std::function<int()> m_viewMode;
};
