// The adjustment product's parameter panel: four collapsible sections of sliders and
// check boxes under their headers, the parameter map and the current record that the
// rest of the program reads. The main window places the panel in its parameter area,
// answers currentParams() with record(), and wires the signals: paramsChanged to the
// image data's doParamChanged, requestUndoRedo to its historyRequest and
// previewClickRequested to its Preview button.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "ui/brivo/brivo_param_map.h"
#include "ui/zv_param_panel.h"

class QCheckBox;
class QFrame;
class QLabel;
class QSettings;
class QToolButton;
class ZvHeaderButton;
class ZvSlider;

namespace brivo {

class ParamPanel : public ZvParamPanel {
  Q_OBJECT

public:
  explicit ParamPanel(QWidget* parent = nullptr);

  // Sections expanded as stored ("exposureSliders", ... ; Exposure by default); with a
  // window, also its geometry ("geometry").
  void restoreSettings(QSettings& settings, QWidget* window = nullptr) override;
  void saveSettings(QSettings& settings, const QWidget* window = nullptr) const override;

  // Parameter map -> current record.
  void mapToParams();
  // Map to defaults, record from it, then one history push.
  void setDefaultParams();
  // Record -> map, record and sliders, then one history push (the start record).
  void initParams(const piParam* record) override;
  // Record -> map, record and sliders; announces nothing.
  void setParams(const piParam* record) override;
  // A preset's record when it holds the whole record.
  bool presetRecord(const PresetItem& preset, QByteArray* record) const override;
  // E, D, C and N click the section headers.
  bool handleKey(int key) override;
  // Every slider and both check boxes from the map, without announcing.
  void updateSliders();

  const piParam* record() const override { return m_record.params(); }
  const ParamMap& paramMap() const { return m_map; }

  // Seed of "I Feel Lucky!"; by default the millisecond part of the time of day.
  void setSeedSource(std::function<std::uint32_t()> source) { m_seed = std::move(source); }

  // The NT and NK sliders are usable above half size; otherwise the warning shows.
  void setPreviewScale(double scale) override;

  ZvSlider* slider(const QString& code) const;
  QCheckBox* modeCheckBox() const { return m_modeCheck; }
  QCheckBox* hushelCheckBox() const { return m_hushelCheck; }
  ZvHeaderButton* header(Section s) const { return m_headers[static_cast<std::size_t>(s)]; }
  QFrame* section(Section s) const { return m_sections[static_cast<std::size_t>(s)]; }
  QToolButton* warningIcon() const { return m_warningIcon; }
  QLabel* warningLabel() const { return m_warningLabel; }

public slots:
  void doSliderChange(ZvSlider* slider);
  void doMODEchkChange(bool checked);
  void doNMchkChange(bool checked);
  void doResetAll() override;
  void doRandParams() override;

private:
  void setupParamPanel();
  QFrame* makeSection(Section s, const char* headerText, int topMargin, int spacing);

  ParamMap m_map;
  Record m_record = Record::defaults();
  std::array<ZvSlider*, kParamCount> m_sliders{};  // by slot; null for the check boxes
  QCheckBox* m_modeCheck = nullptr;
  QCheckBox* m_hushelCheck = nullptr;
  std::array<ZvHeaderButton*, kSectionCount> m_headers{};
  std::array<QFrame*, kSectionCount> m_sections{};
  QToolButton* m_warningIcon = nullptr;
  QLabel* m_warningLabel = nullptr;
  std::function<std::uint32_t()> m_seed;
};

}  // namespace brivo
