// Detail panel: the record's table as sliders and sections, its random settings and the
// deblur settings that format 1 presets lack.
#include "frontends/finora/finora_param_panel.h"

#include <cstring>
#include <vector>

#include "ui/preset_item.h"

namespace finora {

namespace {

std::span<const ZvSliderSpec> sliders() {
  static const std::vector<ZvSliderSpec> table = sliderSpecsOf(params(), "%5.2f");
  return table;
}

std::vector<const char*> codesOf(Section s) { return sectionCodesOf(params(), s); }

std::span<const ZvSectionSpec> sections() {
  // Qt::Key_D, Qt::Key_T, Qt::Key_B, Qt::Key_C (the letters' codes).
  static const ZvSectionSpec table[kSectionCount] = {
      {"&Detail", "detailSliders", true, 'D', codesOf(Section::Detail)},
      {"&Tone", "toneSliders", false, 'T', codesOf(Section::Tone)},
      {"De&blur", "deblurSliders", false, 'B', codesOf(Section::Deblur), 7, true},
      {"&Color", "colorSliders", false, 'C', codesOf(Section::Color)},
  };
  return table;
}

}  // namespace

ParamPanel::ParamPanel(QWidget* parent)
    : ZvTablePanel(sliders(), sections(), randomSettings(&makeRandomParams), parent) {}

bool ParamPanel::presetRecord(const PresetItem& preset, QByteArray* record) const {
  if (!ZvTablePanel::presetRecord(preset, record))
    return false;
  Record r;
  std::memcpy(r.values, record->constData(), sizeof r.values);
  applyPresetFormat(&r, preset.format);
  *record = QByteArray(reinterpret_cast<const char*>(r.values), kRecordSize);
  return true;
}

}  // namespace finora
