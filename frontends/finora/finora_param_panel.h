// The detail product's parameter panel: the table-driven panel with four collapsible
// sections (Detail, Tone, Deblur, Color) of eighteen sliders, the deblur zoom warning,
// the product's random settings and its older preset format.
#pragma once

#include "frontends/finora/finora_record.h"
#include "ui/zv_table_panel.h"

namespace finora {

class ParamPanel : public ZvTablePanel {
  Q_OBJECT

public:
  // Sections "detailSliders" (default expanded), "toneSliders", "deblurSliders" and
  // "colorSliders", clicked by D, T, B and C; deblurring works at full size only.
  explicit ParamPanel(QWidget* parent = nullptr);

  // Format 1 presets force DI 0 and DR 0.85.
  bool presetRecord(const PresetItem& preset, QByteArray* record) const override;

  ZvHeaderButton* header(Section s) const { return ZvTablePanel::header(int(s)); }
};

}  // namespace finora
