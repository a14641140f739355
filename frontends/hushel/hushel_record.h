// The noise-reduction product's parameter record: a 32-bit mode (absolute values, or
// values relative to the image's noise estimate) and nine doubles (80 bytes), the
// controls that edit it, and the conversions built on it: record -> the engine's six
// noise levels and call arguments, absolute <-> relative. All arithmetic is single
// precision on values converted from the record, as the stored records expect.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "ui/zv_slider_table.h"

namespace hushel {

inline constexpr int kSlotCount = 10;
inline constexpr int kRecordSize = 8 * kSlotCount;

enum class Section { NoiseReduction = 0, DetailRecovery = 1 };
inline constexpr int kSectionCount = 2;

// Slots 1..9 (the mode slot has no control); every default is 0.
using ParamInfo = ZvParamRow<Section>;

// The nine controls in slot order.
std::span<const ParamInfo> params();
const ParamInfo* paramInfo(std::string_view code);

inline constexpr int kModeAbsolute = 0;
inline constexpr int kModeRelative = 1;

// Slot 0 holds the mode as a 32-bit integer followed by four bytes of padding.
struct Record {
  std::int32_t mode = kModeAbsolute;
  std::int32_t padding = 0;
  double values[kSlotCount - 1] = {};  // MST, NRB, NGD, ASN, AHN, ACC, MAG, MDB, AAG

  static Record defaults() { return {}; }  // mode 0, every slider at 0

  double value(std::string_view code) const;  // "RMD" gives the mode
  void setValue(std::string_view code, double v);
};
static_assert(sizeof(Record) == kRecordSize);
// Records are copied to and from the host's parameter bytes.
static_assert(std::is_trivially_copyable_v<Record>);

// The six figures of the engine's noise estimate: luma, the two chroma levels (paired
// with NGD and NRB), shadow, highlight, and one the front-end does not use.
struct NoiseEstimate {
  float level[6] = {1e-5f, 1e-5f, 1e-5f, 1e-5f, 1e-5f, 0.3f};
};

float f3(float x);  // 3x + 1 above 0, else max(0, x + 1)
float f7(float x);
float g3(float y);  // inverses for y >= 0
float g7(float y);

// The six engine noise levels: s = MST x 0.15; s, s f3(NGD), s f3(NRB), s f7(ASN),
// s f7(AHN), MAG x 1.5.
void toEngineParams(const Record& r, float out[6]);
// Slots 0..5 of out become the relative form of the absolute record in; 6..9 untouched.
void toRelativeParams(const Record& in, Record* out, const NoiseEstimate& n);
// Slots 0..5 of out become the absolute form of the relative record in, held to the
// controls' ranges; 6..9 untouched.
void toAbsoluteParams(const Record& in, Record* out, const NoiseEstimate& n);

// The arguments of one zvHushelHu4 call after the progress record and the image.
struct EngineArguments {
  float levels[6];
  float lumaSmooth;    // 0
  float deblur;        // MDB
  int medianMode;      // 2, 1 or 0 for ACC x 0.05 above 0.02, above 0.01, otherwise
  float chromaAmount;  // ACC x 0.05
  float grain;         // AAG x 0.015
  int qualityMode;     // 0
};
EngineArguments engineArgumentsFor(const Record& r);
// The chroma median mode for a chroma amount: 2 above 0.02, 1 above 0.01, else 0.
int medianModeFor(float chromaAmount);

}  // namespace hushel
