// The noise-reduction product's parameter panel: the table-driven panel with the
// "&Noise Reduction" and "&Detail Recovery" sections of nine sliders and the record's
// mode slot (no slider). Presets holding values relative to the noise estimate are made
// absolute with the estimate of the open image.
#pragma once

#include "frontends/hushel/hushel_record.h"
#include "ui/zv_table_panel.h"

namespace hushel {

class ParamPanel : public ZvTablePanel {
  Q_OBJECT

public:
  // Sections "tab1Sliders" (default expanded) and "tab2Sliders", clicked by N and D;
  // every value starts (and resets) at 0; "I Feel Lucky!" re-applies the current record
  // (no control of this product reaches it).
  explicit ParamPanel(QWidget* parent = nullptr);

  // A relative preset (mode slot not 0) is converted with the current noise estimate.
  bool presetRecord(const PresetItem& preset, QByteArray* record) const override;

  // The estimate presets are converted with (the window's; must outlive the panel).
  void setNoiseEstimate(const NoiseEstimate* estimate) { m_estimate = estimate; }

  // The current (absolute) record; its mode is the map's "RMD" truncated to an integer.
  const Record& currentRecord() const { return *reinterpret_cast<const Record*>(record()); }
  ZvHeaderButton* header(Section s) const { return ZvTablePanel::header(int(s)); }

private:
  const NoiseEstimate* m_estimate = nullptr;
};

}  // namespace hushel
