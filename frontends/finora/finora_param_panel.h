// The detail product's parameter panel: four collapsible sections (Detail, Tone,
// Deblur, Color) of eighteen sliders, the deblur zoom warning, the parameter map and the
// current record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QMap>
#include <QString>

#include "frontends/finora/finora_record.h"
#include "ui/zv_param_panel.h"

class QLabel;
class QToolButton;
class ZvHeaderButton;
class ZvSlider;

namespace finora {

class ParamPanel : public ZvParamPanel {
  Q_OBJECT

public:
  explicit ParamPanel(QWidget* parent = nullptr);

  const piParam* record() const override { return reinterpret_cast<const piParam*>(m_record.values); }
  void setParams(const piParam* record) override;
  void initParams(const piParam* record) override;
  // Format 1 presets force DI 0 and DR 0.85.
  bool presetRecord(const PresetItem& preset, QByteArray* record) const override;
  // "detailSliders" (default expanded), "toneSliders", "deblurSliders", "colorSliders".
  void restoreSettings(QSettings& settings, QWidget* window = nullptr) override;
  void saveSettings(QSettings& settings, const QWidget* window = nullptr) const override;
  // Deblurring works at full size only: its sliders are usable above 50 %.
  void setPreviewScale(double scale) override;
  // D, T, B and C click the section headers.
  bool handleKey(int key) override;

  // Map -> record.
  void mapToParams();
  // Map to defaults, record from it, one history push.
  void setDefaultParams();
  void updateSliders();
  const QMap<QString, double>& paramMap() const { return m_map; }

  // Seed of the random parameters; by default the millisecond part of the time of day.
  void setSeedSource(std::function<std::uint32_t()> source) { m_seed = std::move(source); }

  ZvSlider* slider(const QString& code) const;
  ZvHeaderButton* header(Section s) const { return m_headers[static_cast<std::size_t>(s)]; }
  QToolButton* warningIcon() const { return m_warningIcon; }
  QLabel* warningLabel() const { return m_warningLabel; }

public slots:
  void doSliderChange(ZvSlider* slider);
  void doResetAll() override;
  void doRandParams() override;

private:

  QMap<QString, double> m_map;
  Record m_record = Record::defaults();
  std::array<ZvSlider*, kParamCount> m_sliders{};
  std::array<ZvHeaderButton*, kSectionCount> m_headers{};
  QToolButton* m_warningIcon = nullptr;
  QLabel* m_warningLabel = nullptr;
  std::function<std::uint32_t()> m_seed;
};

}  // namespace finora
