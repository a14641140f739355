// The detail record's table of slots and its mapping onto the engine's arguments.
#include "frontends/finora/finora_record.h"

#include <algorithm>
#include <cmath>

#include "ui/zv_numeric.h"

namespace finora {
namespace {

using S = Section;

constexpr ParamInfo kParams[kParamCount] = {
    {"DK", 0, S::Detail, "Small Detail", -1, 1, 0, "Increase or decrease the presence of fine details."},
    {"DG", 1, S::Detail, "Small Boost", -1, 1, 0, "Boost or suppress the intensity of the weaker fine details."},
    {"DK1", 2, S::Detail, "Medium Detail", -1, 1, 0, "Increase or decrease the presence of medium-sized details."},
    {"DG1", 3, S::Detail, "Medium Boost", -1, 1, 0,
     "Boost or suppress the intensity of the weaker medium-sized details."},
    {"DK2", 4, S::Detail, "Large Detail", -1, 1, 0, "Increase or decrease the presence of large-sized details."},
    {"DG2", 5, S::Detail, "Large Boost", -1, 1, 0,
     "Boost or suppress the intensity of the weaker large-sized details overall."},
    {"LB", 6, S::Tone, "Brightness", -1, 1, 0,
     "Increase or decrease brightness. A value greater than 0.0 increases the brightness."},
    {"LK", 7, S::Tone, "Contrast", -1, 1, 0,
     "Increase or decrease contrast. A value greater than 1.0 increases the contrast."},
    {"TCR", 8, S::Tone, "Cyan-Red", -1, 1, 0,
     "Strengthen or reduce the red light influence on the tone (brightness) of the image."},
    {"TCG", 9, S::Tone, "Magenta-Green", -1, 1, 0,
     "Strengthen or reduce the green light influence on the tone (brightness) of the image."},
    {"TCB", 10, S::Tone, "Yellow-Blue", -1, 1, 0,
     "Strengthen or reduce the blue light influence on the tone (brightness) of the image."},
    {"LSD", 11, S::Tone, "Protect Shadow", 0, 1, 0,
     "Protect from crushing the shadows. Increasing this parameter increases the range of shadows protected."},
    {"LHT", 12, S::Tone, "Protect Highlight", 0, 1, 0,
     "Protect from blowing out the highlights. Increasing this parameter increases the range of highlights "
     "protected."},
    {"DI", 13, S::Deblur, "Strength", 0, 1, 0, "Increase or decrease the strength of the debluring."},
    {"DR", 14, S::Deblur, "Radius", 0.6, 2.0, 0.85, "Increase of decrease the radius of the blur."},
    {"SK", 15, S::Color, "Saturation", -1, 1, 0, "Increase or decrease the overall saturation."},
    {"SB", 16, S::Color, "Saturation Boost", -1, 1, 0,
     "Increase or decrease the saturation intensity of the less saturated colors."},
    {"HUE", 17, S::Color, "Hue", -1, 1, 0, "Minor hue correction control."},
};

// Truncated toward zero, at most 20; values no int can hold (or NaN, from a damaged
// record) never reach the conversion.
int iterationsOf(double strength20) {
  if (std::isnan(strength20)) return 0;
  if (strength20 >= 20.0) return 20;
  return strength20 > -1e6 ? int(strength20) : -1000000;
}

}  // namespace

std::span<const ParamInfo> params() { return kParams; }

const ParamInfo* paramInfo(std::string_view code) { return findByCode(params(), code); }

void makeRandomParams(Record* r, std::uint32_t seed) {
  ZvRand15 rng(seed);
  auto u = [&rng] { return rng.next() / 32767.0; };
  // Two decimals, truncated toward zero after adding a half.
  auto twoDecimals = [](double v) { return double(int(v * 100.0 + 0.5)) / 100.0; };
  auto signedValue = [&] {
    const double s = u();
    return s > 0.5 ? u() : u() - 1.0;
  };
  for (int slot = 0; slot <= 10; ++slot) r->values[slot] = twoDecimals(signedValue());
  for (int slot = 11; slot <= 12; ++slot) {
    (void)rng.next();
    r->values[slot] = twoDecimals(u());
  }
  r->values[13] = 0.0;
  r->values[14] = 0.85;
  for (int slot = 15; slot <= 17; ++slot) r->values[slot] = twoDecimals(signedValue());
}

void applyPresetFormat(Record* r, int formatMajor) {
  if (formatMajor >= 2) return;
  r->values[13] = 0.0;
  r->values[14] = 0.85;
}

ProcArguments procArgumentsFor(const Record& r) {
  const double* v = r.values;
  ProcArguments a{};
  for (int i = 0; i < 3; ++i) {
    a.details[i] = float(v[2 * i]);
    a.boosts[i] = float(v[2 * i + 1]);
    a.colorToTone[i] = float(v[8 + i]);
  }
  a.brightness = float(v[6]);
  a.contrast = float(v[7]);
  a.protectShadow = float(v[11]);
  a.protectHighlight = float(v[12]);
  a.saturation = float(v[15]);
  a.saturationBoost = float(v[16]);
  a.hue = float(v[17] * 0.2);
  a.deblurRadius = std::min(float(v[14]), 2.0f);
  a.deblurIterations = iterationsOf(v[13] * 20.0);
  return a;
}

}  // namespace finora
