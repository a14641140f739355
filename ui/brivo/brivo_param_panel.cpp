// Parameter panel of the adjustment product: its tables for the table-driven panel and
// the two check boxes.
#include "ui/brivo/brivo_param_panel.h"

#include <vector>

#include <QCheckBox>
#include <QFrame>
#include <QLayout>

#include "ui/zv_header_button.h"
#include "ui/zv_slider.h"

namespace brivo {
namespace {

// The sliders of the table, and its integer slots (the check boxes) as slots without one
// whose upper bytes stay as received.
std::span<const ZvSliderSpec> sliderSpecs() {
  static const std::vector<ZvSliderSpec> specs = [] {
    std::vector<ZvSliderSpec> v;
    for (const ParamInfo& p : params())
      v.push_back({.code = p.code,
                   .slot = p.slot,
                   .label = p.label,
                   .format = p.format,
                   .minimum = p.minimum,
                   .maximum = p.maximum,
                   .defaultValue = p.defaultValue,
                   .toolTip = p.toolTip,
                   .int32Slot = p.isInt,
                   .keepsUpperBytes = p.isInt});
    return v;
  }();
  return specs;
}

// Qt::Key_E, Qt::Key_D, Qt::Key_C, Qt::Key_N (the letters' codes). A section's integer
// slots have no slider; MODE and NM are the check boxes below.
std::span<const ZvSectionSpec> sectionSpecs() {
  static const ZvSectionSpec sections[kSectionCount] = {
      {.header = "&Exposure", .settingsKey = "exposureSliders", .expandedByDefault = true, .shortcutKey = 'E',
       .codes = sectionCodesOf(params(), Section::Exposure), .topMargin = 14, .spacing = 2},
      {.header = "&Details", .settingsKey = "detailsSliders", .expandedByDefault = false, .shortcutKey = 'D',
       .codes = sectionCodesOf(params(), Section::Details), .topMargin = 14, .spacing = 4},
      {.header = "&Color", .settingsKey = "colorSliders", .expandedByDefault = false, .shortcutKey = 'C',
       .codes = sectionCodesOf(params(), Section::Color), .topMargin = 14, .spacing = 2},
      {.header = "&Noise", .settingsKey = "noiseSliders", .expandedByDefault = false, .shortcutKey = 'N',
       .codes = sectionCodesOf(params(), Section::Noise), .topMargin = 7, .fullSizeOnly = true, .spacing = 8},
  };
  return sections;
}

void drawRandomParams(Record* r, std::uint32_t seed) { makeRandomParams(r->params(), seed); }

}  // namespace

ParamPanel::ParamPanel(QWidget* parent)
    : ZvTablePanel(sliderSpecs(), sectionSpecs(), randomSettings(&drawRandomParams), parent) {
  setupParamPanel();
  updateSliders();
}

void ParamPanel::setupParamPanel() {
  m_modeCheck = addCheckBox("MODE", &ParamPanel::doMODEchkChange);
  m_hushelCheck = addCheckBox("NM", &ParamPanel::doNMchkChange);
  // Tab reaches MODE first in its section, NM after the noise sliders.
  QWidget::setTabOrder(header(Section::Details), m_modeCheck);
}

QCheckBox* ParamPanel::addCheckBox(const char* code, void (ParamPanel::*changed)(bool)) {
  const ParamInfo& p = *paramInfo(QLatin1String(code));
  QFrame* frame = section(p.section);
  auto* box = new QCheckBox(trw(p.label), frame);
  box->setFont(pointFont(box, 9));
  if (*p.toolTip)
    box->setToolTip(trw(p.toolTip));
  connect(box, &QCheckBox::clicked, this, changed);
  // Under the section's sliders.
  frame->layout()->addWidget(box);
  return box;
}

void ParamPanel::updateSliders() {
  ZvTablePanel::updateSliders();
  // Setting a check state emits no clicked().
  if (m_modeCheck)
    m_modeCheck->setChecked(ZvTablePanel::paramMap().value(QStringLiteral("MODE")) != 0.0);
  if (m_hushelCheck)
    m_hushelCheck->setChecked(ZvTablePanel::paramMap().value(QStringLiteral("NM")) != 0.0);
}

ParamMap ParamPanel::paramMap() const {
  ParamMap map;
  map.fromRecord(record());
  return map;
}

void ParamPanel::doMODEchkChange(bool checked) { changeValue(QStringLiteral("MODE"), checked ? 1.0 : 0.0); }

void ParamPanel::doNMchkChange(bool checked) { changeValue(QStringLiteral("NM"), checked ? 1.0 : 0.0); }

}  // namespace brivo
