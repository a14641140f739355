// The detail product's parameter record: eighteen doubles (144 bytes) under short codes,
// with each control's label, section, range, default and tool tip, and how the record
// becomes the arguments of one zvFinoraProc call. The detail program and the detail
// command-line driver both use it, so a setting means the same in both.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/zv_slider_table.h"

namespace finora {

inline constexpr int kParamCount = 18;
inline constexpr int kRecordSize = 8 * kParamCount;

enum class Section { Detail = 0, Tone = 1, Deblur = 2, Color = 3 };
inline constexpr int kSectionCount = 4;

using ParamInfo = ZvParamRow<Section>;

// All eighteen, in slot order.
std::span<const ParamInfo> params();
// The parameter of a code, or null.
const ParamInfo* paramInfo(std::string_view code);

// The record as it crosses the exchange block, the history and the preset files.
// Record::defaults(): every slot 0 but the deblur radius 0.85.
struct Record : ZvSlotRecord<Record, ParamInfo, kParamCount, &params> {};
static_assert(sizeof(Record) == kRecordSize);

// Random settings from the 15-bit generator seeded with seed, in slot order: the detail,
// tone and colour-to-tone slots and the colour slots -0.99..1, the protections 0..1
// (one draw skipped before each), two decimals truncated; no deblur (DI 0, DR 0.85).
void makeRandomParams(Record* r, std::uint32_t seed);

// A preset of format major version below 2 holds no deblur settings: DI 0, DR 0.85.
void applyPresetFormat(Record* r, int formatMajor);

// The arguments of zvFinoraProc after the engine handle, callbacks, image and region.
struct ProcArguments {
  float details[3];
  float boosts[3];
  float brightness, contrast;
  float protectShadow, protectHighlight;
  float colorToTone[3];
  float saturation, saturationBoost, hue;
  float deblurRadius;
  int deblurIterations;
};

// Every value as a float; hue x 0.2 (formed in double), radius at most 2, strength x 20
// truncated to whole iterations, at most 20.
ProcArguments procArgumentsFor(const Record& r);

}  // namespace finora
