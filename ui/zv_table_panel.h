// A parameter panel made from tables: each slider's code, record slot, label, display
// format, range, default and tool tip, and the collapsible sections that hold them (header
// text, settings key, whether it starts expanded, its shortcut key, its sliders top to
// bottom). The record is one double per slot; the map from code to value is the panel's
// model. Products whose panel is nothing more than that use it as it is, with their own
// random settings.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QMap>
#include <QString>

#include "ui/zv_param_panel.h"
#include "ui/zv_slider_table.h"

class ZvHeaderButton;
class ZvSlider;

class ZvTablePanel : public ZvParamPanel {
  Q_OBJECT

public:
  // Fills values (one double per slot) with random settings for a seed.
  using RandomSettings = std::function<void(double* values, std::uint32_t seed)>;

  // The tables must outlive the panel.
  ZvTablePanel(std::span<const ZvSliderSpec> sliders, std::span<const ZvSectionSpec> sections,
               RandomSettings random, QWidget* parent = nullptr);

  const piParam* record() const override { return reinterpret_cast<const piParam*>(m_values.data()); }
  void setParams(const piParam* record) override;
  void initParams(const piParam* record) override;
  // The preset's record as it is (its first record-size bytes).
  bool presetRecord(const PresetItem& preset, QByteArray* record) const override;
  void restoreSettings(QSettings& settings, QWidget* window = nullptr) override;
  void saveSettings(QSettings& settings, const QWidget* window = nullptr) const override;
  // Every control works at every zoom.
  void setPreviewScale(double) override {}
  // A section's shortcut key clicks its header.
  bool handleKey(int key) override;

  // Map -> record, codes in record order.
  void mapToParams();
  // Map to defaults, record from it, one history push.
  void setDefaultParams();
  void updateSliders();
  const QMap<QString, double>& paramMap() const { return m_map; }
  int recordSize() const { return int(m_values.size() * sizeof(double)); }

  // Seed of the random parameters; by default the millisecond part of the time of day.
  void setSeedSource(std::function<std::uint32_t()> source) { m_seed = std::move(source); }

  ZvSlider* slider(const QString& code) const;
  ZvHeaderButton* header(int section) const { return m_headers[std::size_t(section)]; }

public slots:
  void doSliderChange(ZvSlider* slider);
  void doResetAll() override;
  void doRandParams() override;

private:
  const ZvSliderSpec* spec(const QString& code) const;

  std::span<const ZvSliderSpec> m_specs;
  std::span<const ZvSectionSpec> m_sections;
  RandomSettings m_random;
  QMap<QString, double> m_map;
  std::vector<double> m_values;
  std::vector<ZvSlider*> m_sliders;  // by slot
  std::vector<ZvHeaderButton*> m_headers;
  std::function<std::uint32_t()> m_seed;
};
