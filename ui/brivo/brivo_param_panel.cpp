// Parameter panel of the adjustment product: sections, controls, settings and the
// operations between sliders, parameter map and record.
#include "ui/brivo/brivo_param_panel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include "plugin/trace/zvtrace.h"
#include "ui/preset_item.h"
#include "ui/zv_header_button.h"
#include "ui/zv_slider.h"

namespace brivo {

namespace {

constexpr const char* kSectionKeys[kSectionCount] = {"exposureSliders", "detailsSliders", "colorSliders",
                                                      "noiseSliders"};
constexpr bool kSectionDefaults[kSectionCount] = {true, false, false, false};

}  // namespace

ParamPanel::ParamPanel(QWidget* parent) : ZvParamPanel(parent), m_seed(timeOfDaySeed) {
  setObjectName(QStringLiteral("paramPanel"));
  setupParamPanel();
  mapToParams();
  updateSliders();
}

QFrame* ParamPanel::makeSection(Section s, const char* headerText, int topMargin, int spacing) {
  const SectionParts parts = ZvParamPanel::makeSection(headerText, topMargin, spacing);
  m_headers[static_cast<std::size_t>(s)] = parts.header;
  m_sections[static_cast<std::size_t>(s)] = parts.frame;
  return parts.frame;
}

void ParamPanel::setupParamPanel() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);

  struct SectionSpec {
    Section section;
    const char* header;
    int topMargin;
    int spacing;
  };
  const SectionSpec specs[kSectionCount] = {{Section::Exposure, "&Exposure", 14, 2},
                                            {Section::Details, "&Details", 14, 4},
                                            {Section::Color, "&Color", 14, 2},
                                            {Section::Noise, "&Noise", 7, 8}};
  for (const SectionSpec& spec : specs) {
    QFrame* frame = makeSection(spec.section, spec.header, spec.topMargin, spec.spacing);
    auto* layout = static_cast<QVBoxLayout*>(frame->layout());

    if (spec.section == Section::Noise)
      addWarningRow(frame, &m_warningIcon, &m_warningLabel);

    for (const ParamInfo& p : params()) {
      if (p.section != spec.section)
        continue;
      if (p.isInt) {
        auto* box = new QCheckBox(trw(p.label), frame);
        box->setFont(pointFont(box, 9));
        if (*p.toolTip)
          box->setToolTip(trw(p.toolTip));
        if (p.slot == 0) {
          m_modeCheck = box;
          connect(box, &QCheckBox::clicked, this, &ParamPanel::doMODEchkChange);
        } else {
          m_hushelCheck = box;
          connect(box, &QCheckBox::clicked, this, &ParamPanel::doNMchkChange);
        }
        continue;  // placed after the section's sliders
      }
      auto* slider = new ZvSlider(frame, trw(p.label), QLatin1String(p.code), p.minimum, p.maximum, p.defaultValue,
                                  QLatin1String(p.format), false);
      slider->setToolTip(trw(p.toolTip));
      connect(slider, &ZvSlider::sliderChanged, this, &ParamPanel::doSliderChange);
      m_sliders[static_cast<std::size_t>(p.slot)] = slider;
      layout->addWidget(slider);
    }
    if (spec.section == Section::Details)
      layout->addWidget(m_modeCheck);
    if (spec.section == Section::Noise)
      layout->addWidget(m_hushelCheck);

    column->addWidget(header(spec.section));
    column->addWidget(frame);
  }
  column->addStretch();
  setPreviewScale(1.0);
}

void ParamPanel::restoreSettings(QSettings& settings, QWidget* window) {
  restoreSections(settings, window, m_headers.data(), kSectionKeys, kSectionDefaults, kSectionCount);
}

void ParamPanel::saveSettings(QSettings& settings, const QWidget* window) const {
  saveSections(settings, window, m_headers.data(), kSectionKeys, kSectionCount);
}

void ParamPanel::mapToParams() { m_map.toRecord(m_record.params()); }

void ParamPanel::setDefaultParams() {
  m_map.setDefaults();
  mapToParams();
  emit requestUndoRedo(1);
}

void ParamPanel::initParams(const piParam* record) {
  setParams(record);
  emit requestUndoRedo(1);
}

void ParamPanel::setParams(const piParam* record) {
  if (!record)
    return;
  // The integer slots' upper bytes stay as received.
  m_record = Record::fromParams(record);
  m_map.fromRecord(record);
  mapToParams();
  updateSliders();
}

void ParamPanel::updateSliders() {
  auto setSection = [this](Section s) {
    for (const ParamInfo& p : params())
      if (p.section == s && !p.isInt)
        m_sliders[static_cast<std::size_t>(p.slot)]->setDoubleValue(m_map.value(QLatin1String(p.code)));
  };
  // Setting a check state emits no clicked().
  setSection(Section::Exposure);
  setSection(Section::Details);
  m_modeCheck->setChecked(m_map.value(QStringLiteral("MODE")) != 0.0);
  setSection(Section::Color);
  setSection(Section::Noise);
  m_hushelCheck->setChecked(m_map.value(QStringLiteral("NM")) != 0.0);
}

void ParamPanel::setPreviewScale(double scale) {
  QWidget* const noise[] = {slider(QStringLiteral("NT")), slider(QStringLiteral("NK"))};
  applyFullSizeOnly(scale, noise, m_warningIcon, m_warningLabel);
}

ZvSlider* ParamPanel::slider(const QString& code) const {
  const ParamInfo* info = paramInfo(code);
  return info ? m_sliders[static_cast<std::size_t>(info->slot)] : nullptr;
}


void ParamPanel::doSliderChange(ZvSlider* changed) {
  TraceText("ZQ-MainWindow::doSliderChange()", "begin");
  if (changed && paramInfo(changed->name())) {
    m_map.setValue(changed->name(), changed->value());
    mapToParams();
    publish();
  }
  TraceText("ZQ-MainWindow::doSliderChange()", "end");
}

void ParamPanel::doMODEchkChange(bool checked) {
  m_map.setValue(QStringLiteral("MODE"), checked ? 1.0 : 0.0);
  mapToParams();
  publish();
}

void ParamPanel::doNMchkChange(bool checked) {
  m_map.setValue(QStringLiteral("NM"), checked ? 1.0 : 0.0);
  mapToParams();
  publish();
}

void ParamPanel::doResetAll() {
  TraceText("ZQ-MainWindow::doResetAll()", "begin");
  // The history push comes first, so the pushed record already holds the defaults.
  setDefaultParams();
  updateSliders();
  announceReset();
  TraceText("ZQ-MainWindow::doResetAll()", "end");
}

void ParamPanel::doRandParams() {
  TraceText("ZQ-MainWindow::doRandParams()", "begin");
  Record copy = m_record;
  makeRandomParams(copy.params(), m_seed ? m_seed() : timeOfDaySeed());
  setParams(copy.params());
  publish();
  TraceText("ZQ-MainWindow::doRandParams()", "end");
}

bool ParamPanel::presetRecord(const PresetItem& preset, QByteArray* record) const {
  // A record shorter than the product's is not applied rather than read past its end.
  if (preset.record.size() < kRecordSize)
    return false;
  *record = preset.record.left(kRecordSize);
  return true;
}

bool ParamPanel::handleKey(int key) {
  switch (key) {
    case Qt::Key_E: header(Section::Exposure)->click(); return true;
    case Qt::Key_D: header(Section::Details)->click(); return true;
    case Qt::Key_C: header(Section::Color)->click(); return true;
    case Qt::Key_N: header(Section::Noise)->click(); return true;
    default: return false;
  }
}

}  // namespace brivo
