// The edge-smoothing record's table of slots, its random settings and its mapping onto the
// engine's arguments.
#include "frontends/glemo/glemo_record.h"

#include <algorithm>
#include <cmath>

#include "ui/zv_numeric.h"

namespace glemo {
namespace {

// Describes the sliders and their sections, draws random settings and converts a record into
// engine arguments. The code strings tie these parts together: sections, random settings and the
// conversion all address a value by its code, so a renamed code must change in each place. Random
// values stay within the slider ranges, while the conversion also copes with records holding
// values outside some of them.
const ZvSliderSpec kParams[kParamCount] = {
    {"CIT", 0, "Strength", "%5.0f", 0, 8, 0,
     "Overal strength of the effect. Affects both image clarity and edge smoothness."},
    {"CRD", 1, "Radius", "%5.0f", 4, 25, 8,
     "Radius of effect in pixels. A higher value will produce a flatter effect. \nUsed together with Strength and "
     "Threshold."},
    {"CTH", 2, "Threshold", "%5.2f", 0, 1.5, 0.5,
     "Features weaker than this value are removed. A higher value produces cleaner images."},
    {"ESP", 3, "Sharpness", "%5.2f", 0, 3, 1.0,
     "Sharpness of edges. Higher values produce more pronounced edges."},
    {"ERD", 4, "Radius", "%5.2f", 0.7, 4, 1.5,
     "Size of edge processing. Larger values produce thicker edges."},
    {"ELA", 5, "Accent", "%5.0f", 0, 5, 0,
     "Strength of edge smoothness. A higher value produces a curly effect."},
    {"TKT", 6, "Texture", "%5.2f", 0, 1, 0, "Determines how much original texture is preserved."},
    {"TBT", 7, "Boost", "%5.2f", 0.25, 4, 1.0,
     "A value >1 boosts small texture. A value <1 suppresses \nweak texture while keep the strong unchanged."},
    {"TRN", 8, "Size", "%5.2f", 0.8, 6, 2.0, "Sets the fineness of texture (in pixels)."},
};

// Qt::Key_C, Qt::Key_E, Qt::Key_T (the letters' codes).
const ZvSectionSpec kSections[kSectionCount] = {
    {"&Clean", "tab1Sliders", true, 'C', {"CIT", "CTH", "CRD"}},
    {"&Edges", "tab2Sliders", false, 'E', {"ELA", "ERD", "ESP"}},
    {"&Texture", "tab3Sliders", false, 'T', {"TKT", "TBT", "TRN"}},
};

constexpr double kMinBoost = 0.25;  // the Boost slider's minimum

// Integer part, kept where an int holds it and the engine can use it.
int wholePart(double v) {
  // NaN must be caught here: it would fail the comparison with 64 below and reach the int
  // conversion, which is undefined for it.
  if (std::isnan(v) || v <= 0.0) return 0;
  // The limit is tested before converting, so 7.99 gives 7 and 1e300 gives 64.
  return v >= 64.0 ? 64 : int(v);
}

}  // namespace

std::span<const ZvSliderSpec> params() { return kParams; }

const ZvSliderSpec* paramInfo(std::string_view code) { return findSlider(kParams, code); }

std::span<const ZvSectionSpec> sections() { return kSections; }

// The enumerator's value is the row index, so Section and kSections must keep the same order.
std::span<const char* const> sectionCodes(Section s) { return kSections[int(s)].codes; }

// All draws share one generator, so moving, adding or removing one changes every value drawn after
// it for the same seed.
void makeRandomParams(Record* r, std::uint32_t seed) {
  ZvRand15 rng(seed);
  auto u = [&rng] { return rng.next() / double(ZvRand15::kMax); };
  auto coin = [&u] { return u() > 0.5; };
  // Rounds half up, which suits the non-negative values drawn here: 0.125 becomes 13 hundredths,
  // 0.13.
  auto twoDecimals = [](double v) { return double(int(v * 100.0 + 0.5)) / 100.0; };
  // Each coin is drawn before its value.
  auto split = [&](double aboveScale, double aboveBase, double belowScale, double belowBase) {
    const bool above = coin();
    const double x = u();
    return above ? aboveScale * x + aboveBase : belowScale * x + belowBase;
  };
  r->setValue("CIT", twoDecimals(8.0 * u()));
  r->setValue("CTH", twoDecimals(split(1.0, 0.5, 0.5, 0.0)));
  // Both ranges meet at the default 8. With x = 0.5 the upper one gives 17 * 0.5 + 8 = 16.5, the
  // lower one 4 * 0.5 + 4 = 6.
  r->setValue("CRD", twoDecimals(split(17.0, 8.0, 4.0, 4.0)));
  r->setValue("ESP", twoDecimals(split(2.0, 1.0, 1.0, 0.0)));
  r->setValue("ERD", twoDecimals(split(2.5, 1.5, 0.8, 0.7)));
  r->setValue("ELA", twoDecimals(5.0 * u()));
  r->setValue("TKT", twoDecimals(u()));
  r->setValue("TBT", twoDecimals(split(3.0, 1.0, 0.75, 0.25)));
  r->setValue("TRN", twoDecimals(split(4.0, 2.0, 1.2, 0.8)));
}

EngineArguments engineArgumentsFor(const Record& r) {
  EngineArguments a{};
  a.mode = 1;
  a.passes = wholePart(r.value("CIT"));
  const float threshold = float(r.value("CTH")) * 0.1f;
  a.thresholds[0] = a.thresholds[1] = a.thresholds[2] = threshold;
  const double radius = r.value("CRD");
  // NaN is replaced first because std::clamp would return it unchanged.
  a.radius = float(std::isnan(radius) ? 0.8 : std::clamp(radius, 0.8, 200.0));
  a.weights[0] = a.weights[1] = a.weights[2] = 1.0f;
  a.edgeRadius = float(r.value("ERD"));
  a.edgeSharpness = float(r.value("ESP"));
  // The offset moves the step to three quarters: 4.74 gives 4, 4.75 gives 5.
  a.accent = wholePart(r.value("ELA") + 0.25);
  a.edgeEps = 0.025f;
  a.texture = float(r.value("TKT"));
  const double boost = r.value("TBT");
  // Written so that NaN fails the comparison and also takes the minimum. A boost of 4 gives 0.25,
  // and 0 gives 1 / 0.25 = 4.
  a.textureExponent = float(1.0 / (boost >= kMinBoost ? boost : kMinBoost));
  a.textureSize = float(r.value("TRN"));
  return a;
}

}  // namespace glemo
