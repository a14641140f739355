// A parameter panel made from tables: each slider's code, record slot, label, display
// format, range, default and tool tip, and the collapsible sections that hold them (header
// text, settings key, whether it starts expanded, its shortcut key, its sliders top to
// bottom). The record is one double per slot (or a 32-bit integer, for a slot without a
// slider); the map from code to value is the panel's model. Products whose panel is
// nothing more than that use it as it is, with their own random settings; the others
// derive their `ParamPanel` from it and add what is their own.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include <QMap>
#include <QString>

#include "ui/zv_param_panel.h"
#include "ui/zv_slider_table.h"

class QFrame;
class QLabel;
class QToolButton;
class ZvHeaderButton;
class ZvSlider;

class ZvTablePanel : public ZvParamPanel {
  Q_OBJECT

public:
  // Fills values (one double per slot) with random settings for a seed.
  using RandomSettings = std::function<void(std::span<double> values, std::uint32_t seed)>;
  // The random settings of a product's record function, which draws into a Record laid
  // out as the panel's record (the current values on entry). A Record larger than the
  // panel's slots draws nothing.
  template <class Record>
  static RandomSettings randomSettings(void (*draw)(Record* record, std::uint32_t seed)) {
    return [draw](std::span<double> values, std::uint32_t seed) {
      if (values.size_bytes() < sizeof(Record)) return;
      Record r;
      std::memcpy(static_cast<void*>(&r), values.data(), sizeof r);
      draw(&r, seed);
      std::memcpy(values.data(), static_cast<const void*>(&r), sizeof r);
    };
  }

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
  // The sliders of full-size-only sections are usable above 50 %, the warning rows shown
  // at 50 % and below.
  void setPreviewScale(double scale) override;
  // A section's shortcut key clicks its header.
  bool handleKey(int key) override;

  // Map -> record, codes in record order.
  void mapToParams();
  // Map to defaults, record from it, one history push.
  void setDefaultParams();
  // Every control from the map, without announcing (a product's own controls too).
  virtual void updateSliders();
  // A control's new value: map, record, then announced as the user's change.
  void changeValue(const QString& code, double value);
  const QMap<QString, double>& paramMap() const { return m_map; }
  int recordSize() const { return int(m_values.size() * sizeof(double)); }

  // Seed of the random parameters; by default the millisecond part of the time of day.
  void setSeedSource(std::function<std::uint32_t()> source) { m_seed = std::move(source); }

  ZvSlider* slider(const QString& code) const;
  ZvHeaderButton* header(int section) const { return m_headers[std::size_t(section)]; }
  // The frame under a section's header, where a product may add its own controls.
  QFrame* sectionFrame(int section) const { return m_frames[std::size_t(section)]; }
  // The zoom warning of the first full-size-only section (null without one).
  QToolButton* warningIcon() const { return m_warningIcon; }
  QLabel* warningLabel() const { return m_warningLabel; }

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
  std::vector<QFrame*> m_frames;
  QToolButton* m_warningIcon = nullptr;
  QLabel* m_warningLabel = nullptr;
  std::function<std::uint32_t()> m_seed;
};
