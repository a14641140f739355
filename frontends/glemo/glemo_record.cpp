// The edge-smoothing record's table of slots, its random settings and its mapping onto the
// engine's arguments.
#include "frontends/glemo/glemo_record.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ui/zv_numeric.h"

namespace glemo {
namespace {

using S = Section;

constexpr ParamInfo kParams[kParamCount] = {
    {"CIT", 0, S::Clean, "Strength", "%5.0f", 0, 8, 0,
     "Overal strength of the effect. Affects both image clarity and edge smoothness."},
    {"CRD", 1, S::Clean, "Radius", "%5.0f", 4, 25, 8,
     "Radius of effect in pixels. A higher value will produce a flatter effect. \nUsed together with Strength and "
     "Threshold."},
    {"CTH", 2, S::Clean, "Threshold", "%5.2f", 0, 1.5, 0.5,
     "Features weaker than this value are removed. A higher value produces cleaner images."},
    {"ESP", 3, S::Edges, "Sharpness", "%5.2f", 0, 3, 1.0,
     "Sharpness of edges. Higher values produce more pronounced edges."},
    {"ERD", 4, S::Edges, "Radius", "%5.2f", 0.7, 4, 1.5,
     "Size of edge processing. Larger values produce thicker edges."},
    {"ELA", 5, S::Edges, "Accent", "%5.0f", 0, 5, 0,
     "Strength of edge smoothness. A higher value produces a curly effect."},
    {"TKT", 6, S::Texture, "Texture", "%5.2f", 0, 1, 0, "Determines how much original texture is preserved."},
    {"TBT", 7, S::Texture, "Boost", "%5.2f", 0.25, 4, 1.0,
     "A value >1 boosts small texture. A value <1 suppresses \nweak texture while keep the strong unchanged."},
    {"TRN", 8, S::Texture, "Size", "%5.2f", 0.8, 6, 2.0, "Sets the fineness of texture (in pixels)."},
};

constexpr const char* kClean[] = {"CIT", "CTH", "CRD"};
constexpr const char* kEdges[] = {"ELA", "ERD", "ESP"};
constexpr const char* kTexture[] = {"TKT", "TBT", "TRN"};

constexpr double kMinBoost = 0.25;  // the Boost slider's minimum

// Integer part, kept where an int holds it and the engine can use it.
int wholePart(double v) {
  if (std::isnan(v) || v <= 0.0) return 0;
  return v >= 64.0 ? 64 : int(v);
}

}  // namespace

std::span<const ParamInfo> params() { return kParams; }

const ParamInfo* paramInfo(std::string_view code) {
  const auto it =
      std::find_if(std::begin(kParams), std::end(kParams), [&](const ParamInfo& p) { return code == p.code; });
  return it == std::end(kParams) ? nullptr : it;
}

std::span<const char* const> sectionCodes(Section s) {
  switch (s) {
    case Section::Clean: return kClean;
    case Section::Edges: return kEdges;
    case Section::Texture: return kTexture;
  }
  return {};
}

Record Record::defaults() {
  Record r;
  for (const ParamInfo& p : kParams) r.values[p.slot] = p.defaultValue;
  return r;
}

double Record::value(std::string_view code) const {
  const ParamInfo* p = paramInfo(code);
  return p ? values[p->slot] : 0.0;
}

void Record::setValue(std::string_view code, double v) {
  if (const ParamInfo* p = paramInfo(code)) values[p->slot] = v;
}

void makeRandomParams(Record* r, std::uint32_t seed) {
  ZvRand15 rng(seed);
  auto u = [&rng] { return rng.next() / double(ZvRand15::kMax); };
  auto coin = [&u] { return u() > 0.5; };
  auto twoDecimals = [](double v) { return double(int(v * 100.0 + 0.5)) / 100.0; };
  // Each coin is drawn before its value.
  auto split = [&](double aboveScale, double aboveBase, double belowScale, double belowBase) {
    const bool above = coin();
    const double x = u();
    return above ? aboveScale * x + aboveBase : belowScale * x + belowBase;
  };
  r->setValue("CIT", twoDecimals(8.0 * u()));
  r->setValue("CTH", twoDecimals(split(1.0, 0.5, 0.5, 0.0)));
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
  a.radius = float(std::isnan(radius) ? 0.8 : std::clamp(radius, 0.8, 200.0));
  a.weights[0] = a.weights[1] = a.weights[2] = 1.0f;
  a.edgeRadius = float(r.value("ERD"));
  a.edgeSharpness = float(r.value("ESP"));
  a.accent = wholePart(r.value("ELA") + 0.25);
  a.edgeEps = 0.025f;
  a.texture = float(r.value("TKT"));
  const double boost = r.value("TBT");
  a.textureExponent = float(1.0 / (boost >= kMinBoost ? boost : kMinBoost));
  a.textureSize = float(r.value("TRN"));
  return a;
}

}  // namespace glemo
