// The tables a table-driven parameter panel is made from (no toolkit needed, so that a
// product's record and its command-line tools can share them): each slider's code, record
// slot, label, display format, range, default and tool tip, and each collapsible section's
// header, settings key, start state, shortcut key and sliders.
#pragma once

#include <span>
#include <string_view>
#include <vector>

struct ZvSliderSpec {
  const char* code;
  int slot;  // record offset / 8
  const char* label;
  const char* format;  // "%5.2f"; "%5.0f" shows whole numbers
  double minimum, maximum, defaultValue;
  const char* toolTip;
  // The slot holds a 32-bit integer (the value truncated) and four zero bytes; it has no
  // slider even when a section names it.
  bool int32Slot = false;
  // Such a slot's upper four bytes stay as the record brought them instead of zero.
  bool keepsUpperBytes = false;
};

struct ZvSectionSpec {
  const char* header;       // "&Clean"
  const char* settingsKey;  // "tab1Sliders": expanded or not
  bool expandedByDefault;
  int shortcutKey;          // a Qt key code that clicks the header; 0: none
  std::vector<const char*> codes;  // the section's sliders, top to bottom
  int topMargin = 14;              // above the first row of the section's frame
  // The section's sliders work at full size only: above 50 % they are usable, at 50 % and
  // below they are disabled and the row "Preview must be greater than 50% !" shows at the
  // top of the section.
  bool fullSizeOnly = false;
  int spacing = 2;  // between the rows of the section's frame
};

// The row of a code in a table of rows with a `code`, or null.
template <class Row>
const Row* findByCode(std::span<const Row> table, std::string_view code) {
  for (const Row& row : table)
    if (code == row.code) return &row;
  return nullptr;
}

// The slider of a code, or null.
inline const ZvSliderSpec* findSlider(std::span<const ZvSliderSpec> table, std::string_view code) {
  return findByCode(table, code);
}

// A record row of a product whose rows name their section: code, slot, section, label,
// range, default, tool tip and, where the product's preset files name the value so, its
// attribute there.
template <class Section>
struct ZvParamRow {
  const char* code;
  int slot;
  Section section;
  const char* label;
  double minimum;
  double maximum;
  double defaultValue;
  const char* toolTip;
  const char* presetAttribute = nullptr;
};

// The sliders of such rows, every one shown in format.
template <class Row>
std::vector<ZvSliderSpec> sliderSpecsOf(std::span<const Row> rows, const char* format) {
  std::vector<ZvSliderSpec> sliders;
  for (const Row& p : rows)
    sliders.push_back({p.code, p.slot, p.label, format, p.minimum, p.maximum, p.defaultValue, p.toolTip});
  return sliders;
}

// The codes of a section's rows, in row order.
template <class Row, class Section>
std::vector<const char*> sectionCodesOf(std::span<const Row> rows, Section section) {
  std::vector<const char*> codes;
  for (const Row& p : rows)
    if (p.section == section)
      codes.push_back(p.code);
  return codes;
}

// A product record of one double per slot, its rows (code, slot, defaultValue) given by
// Table. A product's `Record` derives from it, naming itself as Derived, so that
// `Record::defaults()` gives a `Record`; the layout stays the plain array of doubles.
template <class Derived, class Row, int Count, std::span<const Row> (*Table)()>
struct ZvSlotRecord {
  double values[Count] = {};

  static Derived defaults() {
    Derived r;
    for (const Row& p : Table()) r.values[p.slot] = p.defaultValue;
    return r;
  }
  // 0 for a code the table does not hold.
  double value(std::string_view code) const {
    const Row* p = findByCode(Table(), code);
    return p ? values[p->slot] : 0.0;
  }
  void setValue(std::string_view code, double v) {
    if (const Row* p = findByCode(Table(), code)) values[p->slot] = v;
  }
};
