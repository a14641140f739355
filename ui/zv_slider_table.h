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
};

struct ZvSectionSpec {
  const char* header;       // "&Clean"
  const char* settingsKey;  // "tab1Sliders": expanded or not
  bool expandedByDefault;
  int shortcutKey;          // a Qt key code that clicks the header; 0: none
  std::vector<const char*> codes;  // the section's sliders, top to bottom
};

// The slider of a code, or null.
inline const ZvSliderSpec* findSlider(std::span<const ZvSliderSpec> table, std::string_view code) {
  for (const ZvSliderSpec& s : table)
    if (code == s.code) return &s;
  return nullptr;
}
