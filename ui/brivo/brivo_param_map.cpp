// Parameter table, record access, parameter map and random parameters of the
// adjustment product. Slot layout and the integer conversion come from the shared
// product parameter sets, so the program and the shim agree on every byte.
// Before any Qt header: the parameter sets have a member named like Qt's "slots" macro,
// so the slot table is reached here, ahead of the macro.
#include "plugin/params/param_sets.h"

namespace {
// Turns a parameter code into a typed read or write of its record slot, and back. The kParams
// table ties each code to a slot, range and default; paramInfo finds the row, slotOf its layout
// entry, and recordValue or setRecordValue converts through that entry. Record applies this to its
// own copy of the bytes, ParamMap to a map keyed by code, so edits to a map reach a record only
// through toRecord. makeRandomParams writes through the same calls, straight into the caller's
// record.
const zv::ParamSlot& brivoSlot(int index) {
  return zv::paramSet(zv::Product::Brivo).slots[static_cast<std::size_t>(index)];
}
}  // namespace

#include "ui/brivo/brivo_param_map.h"

#include <cmath>
#include <cstring>

#include <QTime>

namespace brivo {

namespace {

constexpr Section kE = Section::Exposure;
constexpr Section kD = Section::Details;
constexpr Section kC = Section::Color;
constexpr Section kN = Section::Noise;

// A row's position equals its slot number, and makeRandomParams counts on MODE being row 0. The
// minimums are more than slider limits: engineArgs raises LAEQS, SAEQS, DG and SB to them before
// dividing, so these four must stay above zero.
constexpr ParamInfo kParams[kParamCount] = {
    {"MODE", 0, true, kD, "Process details independent \nof exposure", 0, 1, 0, "", ""},
    {"LAEQ", 1, false, kE, "Adaptive Exposure", 0, 1, 0, "%5.2f",
     "Evens out the exposure of sections of the image. \nA setting of 0 disables adaptive exposure balancing "
     "\nwhile a setting of 1 applies full adaptive exposure balancing."},
    {"LAEQS", 2, false, kE, "Regions", 1, 50, 4, "%5.0f",
     "The number of regions to divide the image into for Adaptive Exposure processing. \nThe larger this number "
     "is, the more localized detail you'll get."},
    {"LK", 3, false, kE, "Contrast", -4, 4, 0, "%5.2f",
     "Increase or decrease contrast. \nValue greater than 1.0 increases the contrast."},
    {"LB", 4, false, kE, "Brightness", -4, 4, 0, "%5.2f",
     "Increase or decrease brightness. \nValue greater than 0.0 increases the brightness."},
    {"LHT", 5, false, kE, "Highlight", 0, 0.2, 0.02, "%5.2f",
     "Protect from blowing out the highlights. \nIncreasing this parameter increases the range of highlights "
     "protected."},
    {"LSD", 6, false, kE, "Shadow", 0, 0.2, 0.02, "%5.2f",
     "Protect from crushing the shadows. \nIncreasing this parameter increases the range of shadows protected."},
    {"DK", 7, false, kD, "Strength", 0, 4, 1, "%5.2f",
     "The degree of detail enhancement. \nHigher values will strengthen the details in the image."},
    {"DG", 8, false, kD, "Boost", 0.25, 4, 1, "%5.2f",
     "The degree of small details enhancement. \nHigher values will strengthen the small details in the image."},
    {"DT", 9, false, kD, "Threshold", 0.02, 0.25, 0.15, "%5.2f",
     "The threshold under which variation is considered a detail. \nA higher value will cause Zelvo Brivo to "
     "consider more image elements as details."},
    {"DS", 10, false, kD, "Radius", 10, 50, 25, "%5.2f",
     "The size of variation, in pixels, to be considered as details. \nA higher value will cause larger "
     "variations to be considered details."},
    {"DSP", 11, false, kD, "Sharpen", 0, 4, 1, "%5.2f", "Sharpening control. Use it to reduce image blur."},
    {"SAEQ", 12, false, kC, "Adaptive Satuation", 0, 1, 0, "%5.2f",
     "Evens out the color intensity of sections of the image. \nA setting of 0 disables Adaptive Saturation "
     "while a setting of 1 applies full strength."},
    {"SAEQS", 13, false, kC, "Regions", 1, 50, 1, "%5.0f",
     "The number of regions to divide the image into for purposes of Adaptive Saturation."},
    {"SK", 14, false, kC, "Saturation", 0, 4, 1, "%5.2f", "Increase or decrease the overall saturation."},
    {"SB", 15, false, kC, "Saturation Boost", 0.25, 4, 1, "%5.2f",
     "Increase or decrease the saturation intensity of the less saturated colors."},
    {"HUE", 16, false, kC, "Hue", -0.1, 0.1, 0, "%5.3f", "Minor hue correction control."},
    {"NT", 17, false, kN, "Suppression", 0, 4, 0, "%5.3f",
     "The threshold under which variation is considered noise. \nA higher threshold will suppress more noise "
     "but may also suppress details."},
    {"NK", 18, false, kN, "Amount", 0, 1, 0.75, "%5.2f",
     "The degree of noise suppression. \nA higher setting applies higher suppression to image noise."},
    {"NM", 19, true, kN, "Use Zelvo Hushel", 0, 1, 0, "", "Use high-quality but slow Zelvo Hushel technology."},
};

const zv::ParamSlot& slotOf(const ParamInfo& info) { return brivoSlot(info.slot); }

// The randomised parameters with their upper (u > 0.5) and lower ranges as
// {lower bound, width}.
struct RandomRange {
  // Must match a kParams code exactly, since makeRandomParams dereferences the lookup without a
  // null check.
  const char* code;
  double upperLow, upperWidth;
  double lowerLow, lowerWidth;
};

// The second number is a width, not an upper bound: LAEQS {4, 46} spans 4 to 50. Where the two
// ranges differ they meet at the parameter's default, so about half the draws fall on each side of
// it however unequal the widths. Row order matters, because each row uses the next two numbers of
// the generator.
constexpr RandomRange kRandomRanges[] = {
    {"LAEQ", 0, 1, 0, 1},         {"LAEQS", 4, 46, 1, 3},     {"LK", 0, 4, -4, 4},
    {"LB", 0, 4, -4, 4},          {"DK", 1, 3, 0, 1},         {"DG", 1, 3, 0.25, 0.75},
    {"DT", 0.15, 0.1, 0.02, 0.13}, {"DS", 25, 25, 10, 15},    {"SAEQ", 0, 1, 0, 1},
    {"SAEQS", 1, 49, 1, 49},      {"SK", 1, 3, 0, 1},         {"SB", 1, 3, 0.25, 0.75},
};

}  // namespace

std::span<const ParamInfo> params() { return kParams; }

// Linear, case-sensitive search. The pointer refers to the static table, so it stays valid and
// must not be freed.
const ParamInfo* paramInfo(const QString& code) {
  for (const ParamInfo& p : kParams)
    if (code == QLatin1String(p.code))
      return &p;
  return nullptr;
}

// Only info.slot is used; the shared layout entry, not isInt, decides how the bytes are read. Null
// records are turned away by the callers that may receive one.
double recordValue(const piParam* record, const ParamInfo& info) { return zv::slotValue(slotOf(info), record); }

void setRecordValue(piParam* record, const ParamInfo& info, double v) { zv::setSlotValue(slotOf(info), record, v); }

// Copies exactly kRecordSize bytes, so a non-null source must be at least that long. Null gives
// zeros rather than the defaults.
Record Record::fromParams(const piParam* record) {
  Record r;
  if (record)
    std::memcpy(r.bytes, record, kRecordSize);
  return r;
}

// Starts from zeroed bytes, so the upper halves of the integer slots are zero too.
Record Record::defaults() {
  Record r;
  for (const ParamInfo& p : kParams)
    setRecordValue(r.params(), p, p.defaultValue);
  return r;
}

// An unknown code reads as 0.0, which can't be told from a stored zero, so a misspelt code goes
// unnoticed.
double Record::value(const char* code) const {
  const ParamInfo* info = paramInfo(QLatin1String(code));
  return info ? recordValue(params(), *info) : 0.0;
}

void Record::setValue(const char* code, double v) {
  if (const ParamInfo* info = paramInfo(QLatin1String(code)))
    setRecordValue(params(), *info, v);
}

// Creates the entries that setValue later requires.
ParamMap::ParamMap() { setDefaults(); }

// A null record leaves the current values as they were, and values outside a slider's range are
// taken unclamped.
void ParamMap::fromRecord(const piParam* record) {
  if (!record)
    return;
  for (const ParamInfo& p : kParams)
    m_values[QLatin1String(p.code)] = recordValue(record, p);
}

void ParamMap::toRecord(piParam* record) const {
  if (!record)
    return;
  for (const ParamInfo& p : kParams)
    setRecordValue(record, p, m_values.value(QLatin1String(p.code)));
}

void ParamMap::setDefaults() {
  for (const ParamInfo& p : kParams)
    m_values[QLatin1String(p.code)] = p.defaultValue;
}

void ParamMap::setValue(const QString& code, double v) {
  // Only the twenty codes have entries.
  if (m_values.contains(code))
    m_values[code] = v;
}

// At most 1000 different seeds, hence at most 1000 different random settings.
std::uint32_t timeOfDaySeed() { return static_cast<std::uint32_t>(QTime::currentTime().msec()); }

void makeRandomParams(piParam* record, std::uint32_t seed) {
  if (!record)
    return;
  ZvRand15 rng(seed);
  setRecordValue(record, kParams[0], 0.0);  // MODE
  // Two draws per row, first the side and then the position within it; swapping them or skipping
  // one changes the result for a given seed.
  for (const RandomRange& r : kRandomRanges) {
    // The choice is drawn even where both ranges are the same.
    const double u = rng.next() / 32767.0;
    const double v = rng.next() / 32767.0;
    // For LAEQS with v = 0.5, u = 0.8 gives 4 + 46 * 0.5 = 27, while u = 0.3 gives 1 + 3 * 0.5 =
    // 2.5.
    const double x = u > 0.5 ? r.upperLow + r.upperWidth * v : r.lowerLow + r.lowerWidth * v;
    // For example 1.237 becomes 123.7, then 124.2, is cut to 124 and stored as 1.24.
    const double rounded = std::trunc(x * 100.0 + 0.5) / 100.0;
    setRecordValue(record, *paramInfo(QLatin1String(r.code)), rounded);
  }
}

}  // namespace brivo
