// Table-driven panel: sections and sliders from the tables, map and record, reset, random
// settings, presets and section keys.
#include "ui/zv_table_panel.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <QLabel>
#include <QSettings>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "plugin/trace/zvtrace.h"
#include "ui/preset_item.h"
#include "ui/zv_header_button.h"
#include "ui/zv_slider.h"

namespace {

// Keeps three forms of the same settings in step: the map from code to value, the record with one
// double per slot, and the sliders. A slider move goes into the map, from there into the record,
// and is then published. A record from outside goes the other way, into the map first, and the
// record and sliders are then rebuilt from it. Reset and random settings use the same paths, so a
// new way to change a value should go through the map too.
std::uint32_t timeOfDaySeed() { return static_cast<std::uint32_t>(QTime::currentTime().msec()); }

}  // namespace

ZvTablePanel::ZvTablePanel(std::span<const ZvSliderSpec> sliders, std::span<const ZvSectionSpec> sections,
                           RandomSettings random, QWidget* parent)
    : ZvParamPanel(parent), m_specs(sliders), m_sections(sections), m_random(std::move(random)), m_seed(timeOfDaySeed) {
  setObjectName(QStringLiteral("paramPanel"));
  // Sized by the highest slot, not the number of specs: slots 0, 1 and 4 give five entries, and
  // the unnamed ones hold 0.0 and a null slider.
  int slotCount = 0;
  for (const ZvSliderSpec& s : m_specs) slotCount = std::max(slotCount, s.slot + 1);
  m_values.assign(std::size_t(slotCount), 0.0);
  m_sliders.assign(std::size_t(slotCount), nullptr);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  for (const ZvSectionSpec& section : m_sections) {
    const SectionParts parts = makeSection(section.header, section.topMargin, section.spacing);
    m_headers.push_back(parts.header);
    m_frames.push_back(parts.frame);
    auto* layout = static_cast<QVBoxLayout*>(parts.frame->layout());
    if (section.fullSizeOnly && !m_warningIcon)
      addWarningRow(parts.frame, &m_warningIcon, &m_warningLabel);
    for (const char* code : section.codes) {
      const ZvSliderSpec* p = spec(QLatin1String(code));
      // A code missing from the table, or one stored as an integer, gets no slider; its slot in
      // m_sliders stays null.
      if (!p || p->int32Slot)
        continue;
      auto* slider = new ZvSlider(parts.frame, trw(p->label), QLatin1String(p->code), p->minimum, p->maximum,
                                  p->defaultValue, QLatin1String(p->format), false);
      slider->setToolTip(trw(p->toolTip));
      connect(slider, &ZvSlider::sliderChanged, this, &ZvTablePanel::doSliderChange);
      m_sliders[std::size_t(p->slot)] = slider;
      layout->addWidget(slider);
    }
    column->addWidget(parts.header);
    column->addWidget(parts.frame);
  }
  column->addStretch();
  for (const ZvSliderSpec& p : m_specs) m_map[QLatin1String(p.code)] = p.defaultValue;
  mapToParams();
  // Called from a constructor, this runs the version here and not a derived panel's override, so a
  // derived panel has to fill its own controls.
  updateSliders();
  if (m_warningIcon)
    setPreviewScale(1.0);
}

const ZvSliderSpec* ZvTablePanel::spec(const QString& code) const {
  return findSlider(m_specs, code.toStdString());
}

void ZvTablePanel::mapToParams() {
  for (const ZvSliderSpec& p : m_specs) {
    double& slot = m_values[std::size_t(p.slot)];
    const double v = m_map.value(QLatin1String(p.code));
    if (p.int32Slot) {
      // The cast drops the fraction, so 2.9 is stored as 2. The integer takes the slot's first
      // four bytes; the zero after it clears the other four unless the spec keeps them.
      const std::int32_t whole[2] = {static_cast<std::int32_t>(v), 0};
      std::memcpy(&slot, whole, p.keepsUpperBytes ? sizeof whole[0] : sizeof slot);
    } else {
      slot = v;
    }
  }
}

// Leaves the sliders as they were; doResetAll updates them afterwards.
void ZvTablePanel::setDefaultParams() {
  for (const ZvSliderSpec& p : m_specs) m_map[QLatin1String(p.code)] = p.defaultValue;
  mapToParams();
  emit requestUndoRedo(1);
}

// Null changes nothing. Otherwise the record must hold at least recordSize() bytes. It isn't
// announced here, so callers publish or push history themselves.
void ZvTablePanel::setParams(const piParam* record) {
  if (!record)
    return;
  std::vector<double> values(m_values.size());
  std::memcpy(values.data(), record, values.size() * sizeof(double));
  for (const ZvSliderSpec& p : m_specs) {
    double v = values[std::size_t(p.slot)];
    if (p.int32Slot) {
      // mapToParams writes just the first four bytes of such a slot, so the incoming upper bytes
      // must be put in place before it runs.
      if (p.keepsUpperBytes)
        m_values[std::size_t(p.slot)] = values[std::size_t(p.slot)];
      std::int32_t whole = 0;
      std::memcpy(&whole, &values[std::size_t(p.slot)], sizeof whole);
      v = whole;
    }
    m_map[QLatin1String(p.code)] = v;
  }
  mapToParams();
  updateSliders();
}

void ZvTablePanel::initParams(const piParam* record) {
  setParams(record);
  emit requestUndoRedo(1);
}

void ZvTablePanel::updateSliders() {
  for (const ZvSliderSpec& p : m_specs)
    if (ZvSlider* s = m_sliders[std::size_t(p.slot)])
      s->setDoubleValue(m_map.value(QLatin1String(p.code)));
}

// A preset shorter than the record is refused and the output left untouched; a longer one is cut
// to size.
bool ZvTablePanel::presetRecord(const PresetItem& preset, QByteArray* record) const {
  if (preset.record.size() < recordSize())
    return false;
  *record = preset.record.left(recordSize());
  return true;
}

void ZvTablePanel::restoreSettings(QSettings& settings, QWidget* window) {
  std::vector<const char*> keys;
  // A plain array, because std::vector<bool> packs its bits and can't give the bool pointer passed
  // below.
  std::unique_ptr<bool[]> defaults(new bool[m_sections.size()]);
  for (std::size_t i = 0; i < m_sections.size(); ++i) {
    keys.push_back(m_sections[i].settingsKey);
    defaults[i] = m_sections[i].expandedByDefault;
  }
  restoreSections(settings, window, m_headers.data(), keys.data(), defaults.get(), int(keys.size()));
}

void ZvTablePanel::saveSettings(QSettings& settings, const QWidget* window) const {
  std::vector<const char*> keys;
  for (const ZvSectionSpec& s : m_sections) keys.push_back(s.settingsKey);
  saveSections(settings, window, m_headers.data(), keys.data(), int(keys.size()));
}

void ZvTablePanel::setPreviewScale(double scale) {
  if (!m_warningIcon)
    return;
  std::vector<QWidget*> controls;
  for (const ZvSectionSpec& section : m_sections)
    if (section.fullSizeOnly)
      for (const char* code : section.codes)
        controls.push_back(slider(QLatin1String(code)));
  applyFullSizeOnly(scale, controls, m_warningIcon, m_warningLabel);
}

bool ZvTablePanel::handleKey(int key) {
  // A key of 0 means the section has no shortcut. If two sections share a key, the first one takes
  // it.
  for (std::size_t i = 0; i < m_sections.size(); ++i)
    if (m_sections[i].shortcutKey != 0 && m_sections[i].shortcutKey == key) {
      m_headers[i]->click();
      return true;
    }
  return false;
}

// Null for an unknown code and for one that has no slider.
ZvSlider* ZvTablePanel::slider(const QString& code) const {
  const ZvSliderSpec* p = spec(code);
  return p ? m_sliders[std::size_t(p->slot)] : nullptr;
}

// The record is rebuilt before publishing, so listeners find the new value in it. A code outside
// the table stays in the map and reaches no slot.
void ZvTablePanel::changeValue(const QString& code, double value) {
  m_map[code] = value;
  mapToParams();
  publish();
}

void ZvTablePanel::doSliderChange(ZvSlider* changed) {
  TraceText("ZQ-MainWindow::doSliderChange()", "begin");
  if (changed && spec(changed->name()))
    changeValue(changed->name(), changed->value());
  TraceText("ZQ-MainWindow::doSliderChange()", "end");
}

void ZvTablePanel::doResetAll() {
  TraceText("ZQ-MainWindow::doResetAll()", "begin");
  // The history push comes first, so the pushed record already holds the defaults.
  setDefaultParams();
  updateSliders();
  announceReset();
  TraceText("ZQ-MainWindow::doResetAll()", "end");
}

void ZvTablePanel::doRandParams() {
  TraceText("ZQ-MainWindow::doRandParams()", "begin");
  if (m_random) {
    // The draw works on a copy, which setParams then carries into map, record and sliders. An
    // empty seed source falls back to the clock.
    std::vector<double> values = m_values;
    m_random(values, m_seed ? m_seed() : timeOfDaySeed());
    setParams(reinterpret_cast<const piParam*>(values.data()));
    publish();
  }
  TraceText("ZQ-MainWindow::doRandParams()", "end");
}
