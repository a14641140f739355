// The noise-reduction product's parameter panel: the "&Noise Reduction" and "&Detail
// Recovery" sections of nine sliders, the parameter map and the current (absolute)
// record. Presets holding values relative to the noise estimate are made absolute with
// the estimate of the open image.
#pragma once

#include <array>

#include <QMap>
#include <QString>

#include "frontends/hushel/hushel_record.h"
#include "ui/zv_param_panel.h"

class ZvHeaderButton;
class ZvSlider;

namespace hushel {

class ParamPanel : public ZvParamPanel {
  Q_OBJECT

public:
  explicit ParamPanel(QWidget* parent = nullptr);

  const piParam* record() const override { return reinterpret_cast<const piParam*>(&m_record); }
  void setParams(const piParam* record) override;
  void initParams(const piParam* record) override;
  // A relative preset (mode slot not 0) is converted with the current noise estimate.
  bool presetRecord(const PresetItem& preset, QByteArray* record) const override;
  // "tab1Sliders" (default expanded) and "tab2Sliders", and the window's "geometry".
  void restoreSettings(QSettings& settings, QWidget* window = nullptr) override;
  void saveSettings(QSettings& settings, const QWidget* window = nullptr) const override;
  // No control depends on the zoom.
  void setPreviewScale(double) override {}
  // N and D click the section headers.
  bool handleKey(int key) override;

  // The estimate presets are converted with (the window's; must outlive the panel).
  void setNoiseEstimate(const NoiseEstimate* estimate) { m_estimate = estimate; }

  // Map -> record (the mode truncated to an integer).
  void mapToParams();
  // Every map entry 0, record from it, one history push; the sliders are not touched.
  void setDefaultParams();
  void updateSliders();
  const QMap<QString, double>& paramMap() const { return m_map; }
  const Record& currentRecord() const { return m_record; }

  ZvSlider* slider(const QString& code) const;
  ZvHeaderButton* header(Section s) const { return m_headers[static_cast<std::size_t>(s)]; }

public slots:
  void doSliderChange(ZvSlider* slider);
  void doResetAll() override;
  // Re-applies the current record (no control of this product reaches it).
  void doRandParams() override;

private:
  QMap<QString, double> m_map;
  Record m_record;
  std::array<ZvSlider*, kSlotCount> m_sliders{};  // by slot; slot 0 has none
  std::array<ZvHeaderButton*, kSectionCount> m_headers{};
  const NoiseEstimate* m_estimate = nullptr;
};

}  // namespace hushel
