// The rows of a product's preset files from its columns and controls.
#include "ui/zv_preset_schema.h"

// Turns a preset column into a file row, either with the slot and range of a control or with an
// integer slot of its own. The attribute falls back from the column to the control, then to the
// code.
PresetParam presetParamOf(const ZvPresetColumn& column, const char* controlAttribute, int slot, double minimum,
                          double maximum, double defaultValue) {
  const char* attribute = column.attribute ? column.attribute : controlAttribute ? controlAttribute : column.code;
  PresetParam row{QString::fromLatin1(attribute), QString::fromLatin1(column.code), slot, false};
  // Otherwise the row keeps PresetParam's own initial limits.
  if (column.heldToRange) {
    row.minimum = minimum;
    row.maximum = maximum;
  }
  row.defaultValue = defaultValue;
  row.readAsInt = column.readAsInt;
  return row;
}

// An intMaximum of 3 gives the range 0 to 3 with default 0.
PresetParam presetParamOf(const ZvPresetColumn& column) {
  return PresetParam{QString::fromLatin1(column.attribute ? column.attribute : column.code),
                     QString::fromLatin1(column.code),
                     column.intSlot,
                     true,
                     0.0,
                     double(column.intMaximum),
                     0.0};
}
