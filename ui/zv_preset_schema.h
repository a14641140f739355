// A product's preset files described from its table of controls: the file's header
// (element, version, record size, generations) as the product writes it, and the rows in
// the order the files carry them, each taking its slot, range and default from the
// control of its code. Every product's schema is made here, so the rows mean the same in
// each of them.
#pragma once

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/preset_item.h"
#include "ui/zv_slider_table.h"

// One row of a product's preset files.
struct ZvPresetColumn {
  const char* code;  // the control's code, as the older formats name the value
  // The current format's attribute; null: the control's own preset attribute where its
  // table has one, else the code.
  const char* attribute = nullptr;
  // Values read are held to the control's range (else kept as read).
  bool heldToRange = true;
  // A double slot whose file text is read as an integer.
  bool readAsInt = false;
  // A slot no control holds (a mode): a 32-bit integer 0..intMaximum at intSlot,
  // default 0; -1: the code names a control.
  int intSlot = -1;
  int intMaximum = 0;
};

// The row of a column for a control's slot, range and default (a control's attribute
// when the column names none).
PresetParam presetParamOf(const ZvPresetColumn& column, const char* controlAttribute, int slot, double minimum,
                          double maximum, double defaultValue);
// The row of a column with its own integer slot.
PresetParam presetParamOf(const ZvPresetColumn& column);

// format with its rows: one a column, in the columns' order. A column whose code no
// control holds throws std::invalid_argument (a product's table is wrong).
template <class Control>
std::shared_ptr<const PresetSchema> presetSchemaOf(PresetSchema format, std::span<const Control> controls,
                                                   std::span<const ZvPresetColumn> columns) {
  format.params.clear();
  for (const ZvPresetColumn& column : columns) {
    if (column.intSlot >= 0) {
      format.params.push_back(presetParamOf(column));
      continue;
    }
    const Control* c = findByCode(controls, column.code);
    if (!c)
      throw std::invalid_argument(std::string("preset column without a control: ") + column.code);
    const char* controlAttribute = nullptr;
    if constexpr (requires { c->presetAttribute; })
      controlAttribute = c->presetAttribute;
    PresetParam row = presetParamOf(column, controlAttribute, c->slot, c->minimum, c->maximum, c->defaultValue);
    // A control whose slot holds a 32-bit integer (a check box) says so.
    if constexpr (requires { c->isInt; })
      row.isInt = c->isInt;
    format.params.push_back(std::move(row));
  }
  return std::make_shared<const PresetSchema>(std::move(format));
}

// format with one row a control, in the table's order, each under its code.
template <class Control>
std::shared_ptr<const PresetSchema> presetSchemaOf(PresetSchema format, std::span<const Control> controls) {
  std::vector<ZvPresetColumn> columns;
  for (const Control& c : controls)
    columns.push_back({.code = c.code});
  return presetSchemaOf(std::move(format), controls, std::span<const ZvPresetColumn>(columns));
}
