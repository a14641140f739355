// The noise record's table of controls and its conversions.
#include "frontends/hushel/hushel_record.h"

#include <algorithm>

namespace hushel {
namespace {

using S = Section;

// Tool tips as the product shows them.
constexpr ParamInfo kParams[kSlotCount - 1] = {
    {"MST", 1, S::NoiseReduction, "Overall Strength", 0, 1, 0,
     "Reduces overall image noise. Affects both luminance and color\nin all image areas.\n", "Overall_Strength"},
    {"NRB", 2, S::NoiseReduction, "Adjust Color - Red", -1, 1, 0,
     "Adjusts red color noise reduction relative to \"Overall Strength\"", "Adjust_Red"},
    {"NGD", 3, S::NoiseReduction, "Adjust Color - Blue", -1, 1, 0,
     "Adjusts blue color noise reduction relative to \"Overall Strength\"", "Adjust_Blue"},
    {"ASN", 4, S::NoiseReduction, "Adjust Shadow", -1, 1, 0,
     "Adjusts shadow noise reduction relative to \"Overlall Strength\".", "Adjust_Shadow"},
    {"AHN", 5, S::NoiseReduction, "Adjust Highlight", -1, 1, 0,
     "Adjusts highlight noise reduction relative to \"Overall Strength\".", "Adjust_Highlight"},
    {"ACC", 6, S::NoiseReduction, "Clean Color", 0, 1, 0,
     "Clean color noise residue.\nUseful for reducing big clumps of color noise residue.", "Clean_Color"},
    {"MAG", 7, S::DetailRecovery, "Recover Detail", 0, 1, 0, "Brings original details and texture back.",
     "Recover_Detail"},
    {"MDB", 8, S::DetailRecovery, "Reduce Blur", 0, 1, 0, "Corrects blurry or soft edges after removing noise.",
     "Reduce_Blur"},
    {"AAG", 9, S::DetailRecovery, "Add Grain", 0, 1, 0,
     "Adds fine monochrome grain to the image. May make produce more natural looking result", "Add_Grain"},
};

// Each enumerator is one less than the slot number in kParams, because slot 0 is the mode: MST is
// slot 1 but values[0]. The order here and the slots in the table must change together.
enum Slot { MST = 0, NRB, NGD, ASN, AHN, ACC, MAG, MDB, AAG };  // index into Record::values

float clampUnit(float v) { return std::clamp(v, -1.0f, 1.0f); }

// Shadow and highlight levels relative to the luma level, as the conversions use them.
float shadowRatio(const NoiseEstimate& n) { return n.level[3] / (n.level[0] + 0.0000001f) + 0.0001f; }
float highlightRatio(const NoiseEstimate& n) { return n.level[4] / (n.level[0] + 0.0000001f) + 0.0001f; }

}  // namespace

std::span<const ParamInfo> params() { return kParams; }

const ParamInfo* paramInfo(std::string_view code) { return findByCode(params(), code); }

// "RMD" is answered before the lookup because the table has no row for it. An unknown code gives
// 0.
double Record::value(std::string_view code) const {
  if (code == "RMD")
    return mode;
  const ParamInfo* p = paramInfo(code);
  return p ? values[p->slot - 1] : 0.0;
}

// The mode is cut toward zero, so 1.9 becomes 1. Slider values are stored as given, without
// holding them to the control's range, and an unknown code changes nothing.
void Record::setValue(std::string_view code, double v) {
  if (code == "RMD") {
    mode = static_cast<std::int32_t>(v);
    return;
  }
  if (const ParamInfo* p = paramInfo(code))
    values[p->slot - 1] = v;
}

// Turns a slider position into a factor on the overall strength: -1 gives 0, 0 gives 1, 0.5 gives
// 2.5 and 1 gives 4. Positions below -1 stay at 0, so a noise level never turns negative through
// it.
float f3(float x) { return x >= 0.0f ? 3.0f * x + 1.0f : std::max(0.0f, x + 1.0f); }
float f7(float x) { return x >= 0.0f ? 7.0f * x + 1.0f : std::max(0.0f, x + 1.0f); }
// Undoes f3: 2.5 gives back 0.5, and 0.5 gives -0.5. Large factors lead to results above 1, which
// is why toAbsoluteParams clamps them.
float g3(float y) { return y >= 1.0f ? (y - 1.0f) / 3.0f : y - 1.0f; }
float g7(float y) { return y >= 1.0f ? (y - 1.0f) / 7.0f : y - 1.0f; }

void toEngineParams(const Record& r, float out[6]) {
  const double* v = r.values;
  const float s = float(v[MST]) * 0.15f;
  out[0] = s;
  // NGD comes before NRB here, the reverse of their order in the record, matching levels 1 and 2
  // of the estimate. With MST 0.5, s is 0.075, and NGD 0.5 makes this level 0.075 x 2.5 = 0.1875.
  out[1] = s * f3(float(v[NGD]));
  out[2] = s * f3(float(v[NRB]));
  out[3] = s * f7(float(v[ASN]));
  out[4] = s * f7(float(v[AHN]));
  out[5] = float(v[MAG] * 1.5);
}

void toRelativeParams(const Record& in, Record* out, const NoiseEstimate& n) {
  const double* v = in.values;
  const float s = float(v[MST]) * 0.15f;
  out->mode = kModeRelative;
  // A ratio, not a slider position: s 0.075 against a luma level of 0.029 gives 0.075 / 0.03 =
  // 2.5. The same 0.001 is added in toAbsoluteParams, and the two must agree for a preset to come
  // back unchanged on the same estimate.
  out->values[MST] = s / (n.level[0] + 0.001f);
  out->values[NGD] = s * f3(float(v[NGD])) / (n.level[1] + 0.001f);
  out->values[NRB] = s * f3(float(v[NRB])) / (n.level[2] + 0.001f);
  // Shadow and highlight are already factors on s, so they are divided by a ratio of levels and s
  // does not enter.
  out->values[ASN] = f7(float(v[ASN])) / shadowRatio(n);
  out->values[AHN] = f7(float(v[AHN])) / highlightRatio(n);
}

void toAbsoluteParams(const Record& in, Record* out, const NoiseEstimate& n) {
  const double* v = in.values;
  // The product in double, then single precision, then the offset that keeps s above 0.
  const float s = float(double(n.level[0] + 0.001f) * v[MST]) + 1e-12f;
  // Back to the slider's scale: a stored 2.5 with a luma level of 0.029 gives s 0.075 and strength
  // 0.5. A noisier image may push it past 1, where it is held.
  float strength = s / 0.15f;
  if (strength > 1.0f)
    strength = 1.0f;
  // The negated test also turns a NaN into 0, which a plain comparison with 0 would let through.
  if (!(strength > 0.0f))
    strength = 0.0f;
  out->mode = kModeAbsolute;
  out->values[MST] = strength;
  // Divides by s as it was before the strength was held to 1, so the colour factor keeps its
  // relation to the unheld product.
  out->values[NGD] = clampUnit(g3((n.level[1] + 0.001f) * float(v[NGD]) / s));
  out->values[NRB] = clampUnit(g3((n.level[2] + 0.001f) * float(v[NRB]) / s));
  out->values[ASN] = clampUnit(g7(shadowRatio(n) * float(v[ASN])));
  out->values[AHN] = clampUnit(g7(highlightRatio(n) * float(v[AHN])));
}

// Both comparisons are strict, so an amount equal to a threshold falls to the lower mode.
int medianModeFor(float chromaAmount) { return chromaAmount > 0.02f ? 2 : chromaAmount > 0.01f ? 1 : 0; }

EngineArguments engineArgumentsFor(const Record& r) {
  EngineArguments a{};
  toEngineParams(r, a.levels);
  a.lumaSmooth = 0.0f;
  a.deblur = float(r.values[MDB]);
  // Formed in double and rounded once: 0.2 x 0.05 is then exactly the threshold 0.01f.
  const float v = float(r.values[ACC] * 0.05);
  // ACC 0.2 gives mode 0, 0.3 gives 0.015 and mode 1, and 0.5 gives 0.025 and mode 2.
  a.medianMode = medianModeFor(v);
  a.chromaAmount = v;
  a.grain = float(r.values[AAG] * 0.015);
  a.qualityMode = 0;
  return a;
}

}  // namespace hushel
