// Edge-smoothing panel: sections and sliders from the record table, map and record,
// reset, random parameters and presets.
#include "frontends/glemo/glemo_param_panel.h"

#include <cstring>

#include <QSettings>
#include <QTime>
#include <QVBoxLayout>

#include "plugin/trace/zvtrace.h"
#include "ui/preset_item.h"
#include "ui/zv_header_button.h"
#include "ui/zv_slider.h"

namespace glemo {

namespace {

constexpr const char* kSectionKeys[kSectionCount] = {"tab1Sliders", "tab2Sliders", "tab3Sliders"};
constexpr bool kSectionDefaults[kSectionCount] = {true, false, false};
constexpr const char* kSectionHeaders[kSectionCount] = {"&Clean", "&Edges", "&Texture"};

std::uint32_t timeOfDaySeed() { return static_cast<std::uint32_t>(QTime::currentTime().msec()); }

}  // namespace

ParamPanel::ParamPanel(QWidget* parent) : ZvParamPanel(parent), m_seed(timeOfDaySeed) {
  setObjectName(QStringLiteral("paramPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  for (int s = 0; s < kSectionCount; ++s) {
    const Section section = static_cast<Section>(s);
    const SectionParts parts = makeSection(kSectionHeaders[s], 14, 2);
    m_headers[std::size_t(s)] = parts.header;
    auto* layout = static_cast<QVBoxLayout*>(parts.frame->layout());
    for (const char* code : sectionCodes(section)) {
      const ParamInfo& p = *paramInfo(code);
      auto* slider = new ZvSlider(parts.frame, trw(p.label), QLatin1String(p.code), p.minimum, p.maximum,
                                  p.defaultValue, QLatin1String(p.format), false);
      slider->setToolTip(trw(p.toolTip));
      connect(slider, &ZvSlider::sliderChanged, this, &ParamPanel::doSliderChange);
      m_sliders[std::size_t(p.slot)] = slider;
      layout->addWidget(slider);
    }
    column->addWidget(parts.header);
    column->addWidget(parts.frame);
  }
  column->addStretch();
  for (const ParamInfo& p : params()) m_map[QLatin1String(p.code)] = p.defaultValue;
  mapToParams();
  updateSliders();
}

void ParamPanel::mapToParams() {
  for (const ParamInfo& p : params()) m_record.values[p.slot] = m_map.value(QLatin1String(p.code));
}

void ParamPanel::setDefaultParams() {
  for (const ParamInfo& p : params()) m_map[QLatin1String(p.code)] = p.defaultValue;
  mapToParams();
  emit requestUndoRedo(1);
}

void ParamPanel::setParams(const piParam* record) {
  if (!record)
    return;
  Record r;
  std::memcpy(r.values, record, sizeof r.values);
  for (const ParamInfo& p : params()) m_map[QLatin1String(p.code)] = r.values[p.slot];
  mapToParams();
  updateSliders();
}

void ParamPanel::initParams(const piParam* record) {
  setParams(record);
  emit requestUndoRedo(1);
}

void ParamPanel::updateSliders() {
  for (const ParamInfo& p : params())
    m_sliders[std::size_t(p.slot)]->setDoubleValue(m_map.value(QLatin1String(p.code)));
}

bool ParamPanel::presetRecord(const PresetItem& preset, QByteArray* record) const {
  if (preset.record.size() < kRecordSize)
    return false;
  *record = preset.record.left(kRecordSize);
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
    case Qt::Key_C: header(Section::Clean)->click(); return true;
    case Qt::Key_E: header(Section::Edges)->click(); return true;
    case Qt::Key_T: header(Section::Texture)->click(); return true;
    default: return false;
  }
}

ZvSlider* ParamPanel::slider(const QString& code) const {
  const ParamInfo* info = paramInfo(code.toStdString());
  return info ? m_sliders[std::size_t(info->slot)] : nullptr;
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
  Record r = m_record;
  makeRandomParams(&r, m_seed ? m_seed() : timeOfDaySeed());
  setParams(reinterpret_cast<const piParam*>(r.values));
  publish();
}

}  // namespace glemo
