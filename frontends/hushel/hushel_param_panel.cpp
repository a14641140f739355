// Noise panel: the record's controls as sliders and sections, and the presets relative
// to the noise estimate.
#include "frontends/hushel/hushel_param_panel.h"

#include <cstring>
#include <vector>

#include "plugin/trace/zvtrace.h"
#include "ui/preset_item.h"

namespace hushel {

namespace {

// The table is built once, on the first call, and kept in a static, because the returned span only
// points into it.
std::span<const ZvSliderSpec> sliders() {
  static const std::vector<ZvSliderSpec> table = [] {
    std::vector<ZvSliderSpec> rows = sliderSpecsOf(params(), "%5.2f");
    // The mode takes the front row, as it takes slot 0 of the record; the nine controls follow in
    // slot order.
    rows.insert(rows.begin(), {"RMD", 0, "", "", 0, 0, 0, "", true});
    return rows;
  }();
  return table;
}

// Qt::Key_N and Qt::Key_D (the letters' codes).
const ZvSectionSpec kSections[kSectionCount] = {
    {"&Noise Reduction", "tab1Sliders", true, 'N', {"MST", "ASN", "AHN", "NRB", "NGD", "ACC"}},
    {"&Detail Recovery", "tab2Sliders", false, 'D', {"MAG", "MDB", "AAG"}},
};

}  // namespace

ParamPanel::ParamPanel(QWidget* parent)
    : ZvTablePanel(sliders(), kSections, [](std::span<double>, std::uint32_t) {}, parent) {}

bool ParamPanel::presetRecord(const PresetItem& preset, QByteArray* record) const {
  TraceText("ZQ-MainWindow::applyPreset()", "begin");
  // The copy below reads a full 80 bytes, so a shorter record is refused and *record stays
  // untouched. A longer one passes, and only its first 80 bytes count.
  if (preset.record.size() < kRecordSize)
    return false;
  Record given, applied;
  std::memcpy(&given, preset.record.constData(), sizeof given);
  // The conversion writes only the mode and the first five values; ACC, MAG, MDB and AAG reach the
  // result through this copy.
  applied = given;
  // Any mode but 0 counts as relative. With no estimate set, the default levels of NoiseEstimate
  // stand in.
  if (given.mode != kModeAbsolute)
    toAbsoluteParams(given, &applied, m_estimate ? *m_estimate : NoiseEstimate{});
  *record = QByteArray(reinterpret_cast<const char*>(&applied), kRecordSize);
  return true;
}

}  // namespace hushel
