// The JPEG-artefact record's table of slots, its random settings and its mapping onto the
// engine's arguments.
#include "frontends/koblet/koblet_record.h"

#include <algorithm>
#include <cmath>

#include "ui/zv_numeric.h"

namespace koblet {
namespace {

// Ranges chosen for the sliders: each covers what the engine argument can usefully take
// through the mapping of engineArgumentsFor, and each slider's minimum turns its step off.
const ZvSliderSpec kParams[kParamCount] = {
    {"mdj_", 0, "Reduce Artifacts", "%5.2f", 0, 1, 0, "Strength of the removal of blocks and ringing."},
    {"MCM_", 1, "Smooth Color", "%5.2f", 0, 5, 2.0, "How strongly color noise is smoothed."},
    {"msp_", 2, "Sharpen", "%5.2f", 1, 3, 1.0, "Sharpening of edges after the cleaning; 1 is off."},
    {"mrd_", 3, "Sharp Radius", "%5.2f", 0.3, 3, 0.8, "Radius of the sharpening in pixels."},
    {"mns_", 4, "Luma Noise", "%5.2f", 0, 1, 0, "Removal of noise in brightness."},
    {"acb_", 5, "Color Noise", "%5.2f", 0, 1, 0, "Removal of noise in color."},
    {"aer_", 6, "Color Edge Radius", "%5.2f", 0, 2, 0.5,
     "Reach of the color realignment with the sharpened edges (with Sharpen above 1)."},
    {"aec_", 7, "Edge Treshold", "%5.2f", 0, 0.5, 0.05, "Edges weaker than this keep their color."},
    {"ans_", 8, "Saturation", "%5.2f", 0, 2, 1.0, "Color saturation of the result."},
    {"mag_", 9, "Add Grain", "%5.2f", 0, 1, 0, "Film grain added to the result."},
};

const ZvSectionSpec kSections[] = {
    {"&Artifacts", "kobletSliders", true, 0,
     {"mdj_", "MCM_", "msp_", "mrd_", "mns_", "acb_", "aer_", "aec_", "ans_", "mag_"}},
};

// The value held to its slider's range; not finite: the default.
double held(const Record& r, const char* code) {
  const ZvSliderSpec* p = paramInfo(code);
  const double v = r.values[p->slot];
  return std::isfinite(v) ? std::clamp(v, p->minimum, p->maximum) : p->defaultValue;
}

}  // namespace

std::span<const ZvSliderSpec> params() { return kParams; }
const ZvSliderSpec* paramInfo(std::string_view code) { return findSlider(kParams, code); }
std::span<const ZvSectionSpec> sections() { return kSections; }

void makeRandomParams(Record* r, std::uint32_t seed) {
  ZvRand15 rng(seed);
  for (const ZvSliderSpec& p : kParams) {
    const double u = rng.next() / double(ZvRand15::kMax);
    const double v = p.minimum + u * (p.maximum - p.minimum);
    r->values[p.slot] = std::clamp(double(int(v * 100.0 + 0.5)) / 100.0, p.minimum, p.maximum);
  }
}

EngineArguments engineArgumentsFor(const Record& r) {
  EngineArguments a{};
  a.strength = float(held(r, "mdj_"));
  a.subsampling = 2;
  a.lumaShrink = float(held(r, "mns_") / 10.0);
  a.lumaScale = 0.0f;
  // At its minimum of 1 the gain stays below the engine's threshold: no edge step.
  a.edgeGain1 = float(held(r, "msp_"));
  a.radius = float(held(r, "mrd_"));
  a.edgeGain2 = 1.0f;
  a.chroma1Shrink = a.chroma2Shrink = float(held(r, "acb_") / 10.0);
  // The luma guide lifts the chroma gain wherever luma has structure; a guide threshold of
  // 0 lifts it everywhere to its maximum and the chroma thresholds do nothing. Taking it
  // with the chroma threshold lets colour noise go on flat luma and keeps colour edges.
  a.guideShrink = a.chroma1Shrink;
  a.chromaScale = float(held(r, "MCM_") / 10.0);
  a.chromaRadius = float(3.0 * held(r, "aer_"));
  a.chromaThreshold = float(held(r, "aec_") / 5.0);
  a.saturation = float(held(r, "ans_"));
  a.grain = float(held(r, "mag_"));
  return a;
}

}  // namespace koblet
