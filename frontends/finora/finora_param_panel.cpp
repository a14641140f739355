// Detail panel: sections and sliders from the record table, map and record, reset,
// random parameters, presets and the deblur warning.
#include "frontends/finora/finora_param_panel.h"

#include <cstring>

#include <QLabel>
#include <QSettings>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "plugin/trace/zvtrace.h"
#include "ui/preset_item.h"
#include "ui/zv_header_button.h"
#include "ui/zv_slider.h"

namespace finora {

namespace {

constexpr const char* kSectionKeys[kSectionCount] = {"detailSliders", "toneSliders", "deblurSliders",
                                                      "colorSliders"};
constexpr bool kSectionDefaults[kSectionCount] = {true, false, false, false};

std::uint32_t timeOfDaySeed() { return static_cast<std::uint32_t>(QTime::currentTime().msec()); }

}  // namespace

ParamPanel::ParamPanel(QWidget* parent) : ZvParamPanel(parent), m_seed(timeOfDaySeed) {
  setObjectName(QStringLiteral("paramPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  struct SectionSpec {
    Section section;
    const char* header;
    int topMargin;
  };
  const SectionSpec specs[kSectionCount] = {{Section::Detail, "&Detail", 14},
                                            {Section::Tone, "&Tone", 14},
                                            {Section::Deblur, "De&blur", 7},
                                            {Section::Color, "&Color", 14}};
  for (const SectionSpec& spec : specs) {
    const SectionParts parts = makeSection(spec.header, spec.topMargin, 2);
    m_headers[static_cast<std::size_t>(spec.section)] = parts.header;
    auto* layout = static_cast<QVBoxLayout*>(parts.frame->layout());
    if (spec.section == Section::Deblur)
      addWarningRow(parts.frame, &m_warningIcon, &m_warningLabel);
    for (const ParamInfo& p : params()) {
      if (p.section != spec.section)
        continue;
      auto* s = new ZvSlider(parts.frame, trw(p.label), QLatin1String(p.code), p.minimum, p.maximum, p.defaultValue,
                             QStringLiteral("%5.2f"), false);
      s->setToolTip(trw(p.toolTip));
      connect(s, &ZvSlider::sliderChanged, this, &ParamPanel::doSliderChange);
      m_sliders[static_cast<std::size_t>(p.slot)] = s;
      layout->addWidget(s);
    }
    column->addWidget(parts.header);
    column->addWidget(parts.frame);
  }
  column->addStretch();
  for (const ParamInfo& p : params()) m_map[QLatin1String(p.code)] = p.defaultValue;
  mapToParams();
  updateSliders();
  setPreviewScale(1.0);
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
    m_sliders[static_cast<std::size_t>(p.slot)]->setDoubleValue(m_map.value(QLatin1String(p.code)));
}

bool ParamPanel::presetRecord(const PresetItem& preset, QByteArray* record) const {
  if (preset.record.size() < kRecordSize)
    return false;
  Record r;
  std::memcpy(r.values, preset.record.constData(), sizeof r.values);
  applyPresetFormat(&r, preset.format);
  *record = QByteArray(reinterpret_cast<const char*>(r.values), kRecordSize);
  return true;
}

void ParamPanel::restoreSettings(QSettings& settings, QWidget* window) {
  restoreSections(settings, window, m_headers.data(), kSectionKeys, kSectionDefaults, kSectionCount);
}

void ParamPanel::saveSettings(QSettings& settings, const QWidget* window) const {
  saveSections(settings, window, m_headers.data(), kSectionKeys, kSectionCount);
}

void ParamPanel::setPreviewScale(double scale) {
  const bool usable = scale > 0.5;
  slider(QStringLiteral("DI"))->setEnabled(usable);
  slider(QStringLiteral("DR"))->setEnabled(usable);
  m_warningIcon->setVisible(!usable);
  m_warningLabel->setVisible(!usable);
}

bool ParamPanel::handleKey(int key) {
  switch (key) {
    case Qt::Key_D: header(Section::Detail)->click(); return true;
    case Qt::Key_T: header(Section::Tone)->click(); return true;
    case Qt::Key_B: header(Section::Deblur)->click(); return true;
    case Qt::Key_C: header(Section::Color)->click(); return true;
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
  Record r = m_record;
  makeRandomParams(&r, m_seed ? m_seed() : timeOfDaySeed());
  setParams(reinterpret_cast<const piParam*>(r.values));
  publish();
}

}  // namespace finora
