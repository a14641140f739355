// The JPEG-artefact product's parameter record: ten doubles (80 bytes) in the filter
// module's slot order, each shown as one slider labelled with the module's terminology
// name, and the one table that turns the record into the arguments of zvEnhJpegRGB.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/zv_slider_table.h"

namespace koblet {

inline constexpr int kParamCount = 10;
inline constexpr int kRecordSize = 8 * kParamCount;

// All ten, in record order (mdj_, MCM_, msp_, mrd_, mns_, acb_, aer_, aec_, ans_, mag_).
std::span<const ZvSliderSpec> params();
const ZvSliderSpec* paramInfo(std::string_view code);
// One section, "&Artifacts" ("kobletSliders", expanded), the sliders in record order.
std::span<const ZvSectionSpec> sections();

// Record::defaults(): the module's defaults, 0, 2, 1, 0.8, 0, 0, 0.5, 0.05, 1, 0.
struct Record : ZvSlotRecord<Record, ZvSliderSpec, kParamCount, &params> {};
static_assert(sizeof(Record) == kRecordSize);

// Random settings from the 15-bit generator seeded with seed: each slot uniform in its
// slider's range, two decimals, in record order.
void makeRandomParams(Record* r, std::uint32_t seed);

// The arguments of zvEnhJpegRGB after the job.
struct EngineArguments {
  float strength;
  int subsampling;
  float lumaShrink, lumaScale;
  float edgeGain1, radius, edgeGain2;
  float guideShrink, chroma1Shrink, chroma2Shrink, chromaScale;
  float chromaRadius, chromaThreshold;
  float saturation, grain;
};

// The mapping (every slot used; values outside a slider's range or not finite are first
// held to the range, non-finite ones to the default):
//   mdj_ "Reduce Artifacts" 0..1   -> strength (re-compression; JPEG quality 100 - 90 x it)
//   MCM_ "Smooth Color"     0..5   -> chromaScale = MCM_ / 10
//   msp_ "Sharpen"          1..3   -> edgeGain1 = msp_ (1 is off: the edge step, and with it the
//                                     chroma realignment, runs only above 1)
//   mrd_ "Sharp Radius"     0.3..3 -> radius
//   mns_ "Luma Noise"       0..1   -> lumaShrink = mns_ / 10
//   acb_ "Color Noise"      0..1   -> chroma1Shrink = chroma2Shrink = guideShrink = acb_ / 10
//   aer_ "Color Edge Radius" 0..2  -> chromaRadius = 3 x aer_
//   aec_ "Edge Treshold"    0..0.5 -> chromaThreshold = aec_ / 5
//   ans_ "Saturation"       0..2   -> saturation
//   mag_ "Add Grain"        0..1   -> grain
// and fixed: subsampling 2 (4:1:1, as camera JPEGs), lumaScale 0, edgeGain2 1.
// Every slider at its minimum, or at its neutral value (Saturation 1), is off; "Smooth
// Color", "Color Edge Radius" and "Edge Treshold" shape the colour steps of the others. So
// the defaults leave a photograph as it is but for the engine's colour round trip, which
// always runs (samples move by at most one level); "Reduce Artifacts" turns the re-compression
// average on, "Sharpen" the edge step with its chroma realignment.
EngineArguments engineArgumentsFor(const Record& r);

}  // namespace koblet
