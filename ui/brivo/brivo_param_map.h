// The adjustment product's parameters as the user-interface program sees them: the
// table of the twenty record slots with their codes, controls and ranges, the 160-byte
// record, the parameter map that mirrors it under the short codes, and the random
// parameters of "I Feel Lucky!".
#pragma once

#include <cstdint>
#include <span>

#include <QMap>
#include <QMetaType>
#include <QString>

#include "ui/zv_numeric.h"
#include "ui/zv_owner.h"

namespace brivo {

inline constexpr int kRecordSize = 160;
inline constexpr int kParamCount = 20;

enum class Section { Exposure = 0, Details = 1, Color = 2, Noise = 3 };
inline constexpr int kSectionCount = 4;

// One parameter: its record slot (byte offset 8 * slot), whether the slot holds a
// 32-bit integer (check boxes) or a double (sliders), its section and the control's
// label, range, default, display format and tool tip (untranslated).
struct ParamInfo {
  const char* code;
  int slot;
  bool isInt;
  Section section;
  const char* label;
  double minimum;
  double maximum;
  double defaultValue;
  const char* format;   // empty for the check boxes
  const char* toolTip;  // empty for none
};

// All twenty, in slot order.
std::span<const ParamInfo> params();
// The parameter of a code, or null.
const ParamInfo* paramInfo(const QString& code);

// The record as bytes; integer slots keep their upper four bytes as received.
struct Record {
  alignas(8) unsigned char bytes[kRecordSize] = {};

  static Record fromParams(const piParam* record);
  static Record defaults();
  const piParam* params() const { return reinterpret_cast<const piParam*>(bytes); }
  piParam* params() { return reinterpret_cast<piParam*>(bytes); }
  // Slot value as a double (integer slots widened).
  double value(const char* code) const;
  void setValue(const char* code, double v);
};

// Slot value of a record of kRecordSize bytes, as a double.
double recordValue(const piParam* record, const ParamInfo& info);
// Stores v: integer slots truncated toward zero into their first four bytes.
void setRecordValue(piParam* record, const ParamInfo& info, double v);

// Ordered map from parameter code to value; every code has an entry.
class ParamMap {
public:
  ParamMap();  // defaults

  // Record -> map: doubles copied, integer slots widened.
  void fromRecord(const piParam* record);
  // Map -> record: all twenty slots.
  void toRecord(piParam* record) const;
  void setDefaults();

  double value(const QString& code) const { return m_values.value(code); }
  void setValue(const QString& code, double v);
  const QMap<QString, double>& values() const { return m_values; }

private:
  QMap<QString, double> m_values;
};

// Seed of the random parameters: the millisecond part (0..999) of the time of day.
std::uint32_t timeOfDaySeed();

// Overwrites MODE (0) and the twelve randomised slots of record with values drawn from
// a 15-bit generator seeded with seed, rounded to two decimals; the other slots stay.
void makeRandomParams(piParam* record, std::uint32_t seed);

}  // namespace brivo

