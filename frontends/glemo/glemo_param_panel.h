// The edge-smoothing product's parameter panel: three collapsible sections (Clean, Edges,
// Texture) of three sliders each, the parameter map and the current record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QMap>
#include <QString>

#include "frontends/glemo/glemo_record.h"
#include "ui/zv_param_panel.h"

class ZvHeaderButton;
class ZvSlider;

namespace glemo {

class ParamPanel : public ZvParamPanel {
  Q_OBJECT

public:
  explicit ParamPanel(QWidget* parent = nullptr);

  const piParam* record() const override { return reinterpret_cast<const piParam*>(m_record.values); }
  void setParams(const piParam* record) override;
  void initParams(const piParam* record) override;
  bool presetRecord(const PresetItem& preset, QByteArray* record) const override;
  // "tab1Sliders" (default expanded), "tab2Sliders", "tab3Sliders" and "geometry".
  void restoreSettings(QSettings& settings, QWidget* window = nullptr) override;
  void saveSettings(QSettings& settings, const QWidget* window = nullptr) const override;
  // Every control works at every zoom.
  void setPreviewScale(double) override {}
  // C, E and T click the section headers.
  bool handleKey(int key) override;

  // Map -> record, codes in record order.
  void mapToParams();
  // Map to defaults, record from it, one history push.
  void setDefaultParams();
  void updateSliders();
  const QMap<QString, double>& paramMap() const { return m_map; }

  // Seed of the random parameters; by default the millisecond part of the time of day.
  void setSeedSource(std::function<std::uint32_t()> source) { m_seed = std::move(source); }

  ZvSlider* slider(const QString& code) const;
  ZvHeaderButton* header(Section s) const { return m_headers[static_cast<std::size_t>(s)]; }

public slots:
  void doSliderChange(ZvSlider* slider);
  void doResetAll() override;
  void doRandParams() override;

private:
  QMap<QString, double> m_map;
  Record m_record = Record::defaults();
  std::array<ZvSlider*, kParamCount> m_sliders{};
  std::array<ZvHeaderButton*, kSectionCount> m_headers{};
  std::function<std::uint32_t()> m_seed;
};

}  // namespace glemo
