// The edge-smoothing product's parameter record: nine doubles (72 bytes) under short
// codes, with each slider's label, section, display format, range, default and tool tip,
// the random settings of "I Feel Lucky!" and how the record becomes the arguments of one
// zvGlemoRGB2 call.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/zv_slider_table.h"

namespace glemo {

inline constexpr int kParamCount = 9;
inline constexpr int kRecordSize = 8 * kParamCount;

enum class Section { Clean = 0, Edges = 1, Texture = 2 };
inline constexpr int kSectionCount = 3;

// All nine sliders, in record order (CIT, CRD, CTH, ESP, ERD, ELA, TKT, TBT, TRN).
std::span<const ZvSliderSpec> params();
// The slider of a code, or null.
const ZvSliderSpec* paramInfo(std::string_view code);
// The three sections in panel order: "&Clean" (CIT, CTH, CRD; "tab1Sliders", expanded at
// first start, key C), "&Edges" (ELA, ERD, ESP; "tab2Sliders", key E), "&Texture" (TKT,
// TBT, TRN; "tab3Sliders", key T).
std::span<const ZvSectionSpec> sections();
// The codes of a section, top to bottom in the panel.
std::span<const char* const> sectionCodes(Section s);

// Record::defaults(): {0, 8, 0.5, 1.0, 1.5, 0, 0, 1.0, 2.0}.
struct Record : ZvSlotRecord<Record, ZvSliderSpec, kParamCount, &params> {};
static_assert(sizeof(Record) == kRecordSize);

// Random settings from the 15-bit generator seeded with seed: drawn in the order CIT, CTH,
// CRD, ESP, ERD, ELA, TKT, TBT, TRN, a coin before each of CTH, CRD, ESP, ERD, TBT and TRN
// choosing the part below or above the default, two decimals.
void makeRandomParams(Record* r, std::uint32_t seed);

// The arguments of zvGlemoRGB2 after the job.
struct EngineArguments {
  int mode;               // 1
  int passes;             // integer part of CIT
  float thresholds[3];    // CTH x 0.1f
  float radius;           // CRD within 0.8..200
  float weights[3];       // 1, 1, 1
  float edgeRadius;       // ERD
  float edgeSharpness;    // ESP
  int accent;             // integer part of ELA + 0.25
  float edgeEps;          // 0.025
  float texture;          // TKT
  float textureExponent;  // 1 / TBT, TBT taken as at least 0.25
  float textureSize;      // TRN
};

// A TBT below the slider's minimum (presets without the attribute read 0) is taken as that
// minimum, so the exponent stays finite; integer parts of values no int holds (or NaN) are
// kept within 0..64.
EngineArguments engineArgumentsFor(const Record& r);

}  // namespace glemo
