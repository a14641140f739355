// Noise panel: sections and sliders, map and record, reset, re-apply and presets.
#include "frontends/hushel/hushel_param_panel.h"

#include <cstring>

#include <QSettings>
#include <QVBoxLayout>

#include "plugin/trace/zvtrace.h"
#include "ui/preset_item.h"
#include "ui/zv_header_button.h"
#include "ui/zv_slider.h"

namespace hushel {

namespace {

constexpr const char* kSectionKeys[kSectionCount] = {"tab1Sliders", "tab2Sliders"};
constexpr bool kSectionDefaults[kSectionCount] = {true, false};
constexpr const char* kModeKey = "RMD";

}  // namespace

ParamPanel::ParamPanel(QWidget* parent) : ZvParamPanel(parent) {
  setObjectName(QStringLiteral("paramPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  struct SectionSpec {
    Section section;
    const char* header;
    const char* codes[6];
  };
  const SectionSpec specs[kSectionCount] = {
      {Section::NoiseReduction, "&Noise Reduction", {"MST", "ASN", "AHN", "NRB", "NGD", "ACC"}},
      {Section::DetailRecovery, "&Detail Recovery", {"MAG", "MDB", "AAG", nullptr, nullptr, nullptr}}};
  for (const SectionSpec& spec : specs) {
    const SectionParts parts = makeSection(spec.header, 14, 2);
    m_headers[static_cast<std::size_t>(spec.section)] = parts.header;
    auto* layout = static_cast<QVBoxLayout*>(parts.frame->layout());
    for (const char* code : spec.codes) {
      const ParamInfo* p = code ? paramInfo(code) : nullptr;
      if (!p)
        continue;
      auto* s = new ZvSlider(parts.frame, trw(p->label), QLatin1String(p->code), p->minimum, p->maximum, 0.0,
                             QStringLiteral("%5.2f"), false);
      s->setToolTip(trw(p->toolTip));
      connect(s, &ZvSlider::sliderChanged, this, &ParamPanel::doSliderChange);
      m_sliders[static_cast<std::size_t>(p->slot)] = s;
      layout->addWidget(s);
    }
    column->addWidget(parts.header);
    column->addWidget(parts.frame);
  }
  column->addStretch();
  m_map[QLatin1String(kModeKey)] = 0.0;
  for (const ParamInfo& p : params()) m_map[QLatin1String(p.code)] = 0.0;
  mapToParams();
}

void ParamPanel::mapToParams() {
  m_record.mode = static_cast<std::int32_t>(m_map.value(QLatin1String(kModeKey)));
  for (const ParamInfo& p : params()) m_record.setValue(p.code, m_map.value(QLatin1String(p.code)));
}

void ParamPanel::setDefaultParams() {
  for (auto it = m_map.begin(); it != m_map.end(); ++it) it.value() = 0.0;
  mapToParams();
  emit requestUndoRedo(1);
}

void ParamPanel::setParams(const piParam* record) {
  if (!record)
    return;
  Record r;
  std::memcpy(static_cast<void*>(&r), record, sizeof r);
  m_map[QLatin1String(kModeKey)] = r.mode;
  for (const ParamInfo& p : params()) m_map[QLatin1String(p.code)] = r.value(p.code);
  mapToParams();
  updateSliders();
}

void ParamPanel::initParams(const piParam* record) {
  setParams(record);
  emit requestUndoRedo(1);
}

void ParamPanel::updateSliders() {
  for (const ParamInfo& p : params())
    m_sliders[static_cast<std::size_t>(p.slot)]->setDoubleValue(m_map.value(QLatin1String(p.code)));
}

bool ParamPanel::presetRecord(const PresetItem& preset, QByteArray* record) const {
  TraceText("ZQ-MainWindow::applyPreset()", "begin");
  if (preset.record.size() < kRecordSize)
    return false;
  Record given, applied;
  std::memcpy(&given, preset.record.constData(), sizeof given);
  applied = given;
  if (given.mode != kModeAbsolute)
    toAbsoluteParams(given, &applied, m_estimate ? *m_estimate : NoiseEstimate{});
  *record = QByteArray(reinterpret_cast<const char*>(&applied), kRecordSize);
  return true;
}

void ParamPanel::restoreSettings(QSettings& settings, QWidget* window) {
  restoreSections(settings, window, m_headers.data(), kSectionKeys, kSectionDefaults, kSectionCount);
}

void ParamPanel::saveSettings(QSettings& settings, const QWidget* window) const {
  saveSections(settings, window, m_headers.data(), kSectionKeys, kSectionCount);
}

bool ParamPanel::handleKey(int key) {
  switch (key) {
    case Qt::Key_N: header(Section::NoiseReduction)->click(); return true;
    case Qt::Key_D: header(Section::DetailRecovery)->click(); return true;
    default: return false;
  }
}

ZvSlider* ParamPanel::slider(const QString& code) const {
  const ParamInfo* info = paramInfo(code.toStdString());
  return info ? m_sliders[static_cast<std::size_t>(info->slot)] : nullptr;
}

void ParamPanel::doSliderChange(ZvSlider* changed) {
  TraceText("ZQ-MainWindow::doSliderChange()", "begin");
  if (changed && paramInfo(changed->name().toStdString())) {
    m_map[changed->name()] = changed->value();
    mapToParams();
    publish();
  }
}

void ParamPanel::doResetAll() {
  TraceText("ZQ-MainWindow::doResetAll()", "begin");
  setDefaultParams();
  updateSliders();
  emit paramsChanged(record());
  if (viewMode() == 0)
    emit previewClickRequested();
}

void ParamPanel::doRandParams() {
  TraceText("ZQ-MainWindow::doRandParams()", "begin");
  const Record copy = m_record;
  setParams(reinterpret_cast<const piParam*>(&copy));
  publish();
  TraceText("ZQ-MainWindow::doRandParams()", "end");
}

}  // namespace hushel
