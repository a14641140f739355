// Each product's parameter record (piParam): a run of 8-byte little-endian slots
// holding doubles or 32-bit integers, with its defaults, the four-character keys
// the host's scripting uses, the terminology names, the order in which the keys
// are written, and the order in which the terminology lists them.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "platform/hostapi/hostapi.h"
#include "plugin/params/product.h"

namespace zv {

enum class SlotKind : std::uint8_t {
  Float,        // double, exchanged with the float procedures
  Int32,        // 32-bit integer in the slot's first 4 bytes
  IntAsDouble,  // whole number kept as a double, exchanged as an integer
};

struct ParamSlot {
  DescriptorKeyID key;      // 0: a slot without a scripting key
  std::uint16_t offset;     // byte offset in the record
  SlotKind kind;
  const char* name;         // terminology name; null when the terminology omits it
  const char* description;  // terminology description
  double defaultValue;
  // The range of the product's control; values from outside are clamped to it.
  // Unbounded where the product has no such limit (or none is known).
  double minimum = -std::numeric_limits<double>::infinity();
  double maximum = std::numeric_limits<double>::infinity();
};

struct ProductParamSet {
  Product product;
  std::size_t recordSize;
  DescriptorKeyID firstKey;  // the key a reader asks for first; 0 when none
  const char* productName;   // "Zelvo Brivo 4"
  const char* suiteDescription;
  const char* eventDescription;
  std::uint32_t suiteCode;   // also the event class and ID
  std::span<const ParamSlot> slots;                 // in record order
  std::span<const DescriptorKeyID> writeOrder;      // descriptor write order
  std::span<const DescriptorKeyID> terminologyOrder;

  // The slot of a key, or null.
  const ParamSlot* find(DescriptorKeyID key) const;
};

const ProductParamSet& paramSet(Product product);

// Writes the product's defaults into a record of recordSize bytes (padding 0).
void LoadDefaultParams(const ProductParamSet& set, void* record);

// Reads and writes one slot as a double, whatever its kind.
double slotValue(const ParamSlot& slot, const void* record);
void setSlotValue(const ParamSlot& slot, void* record, double value);

// A value from outside the program (a played-back descriptor, a preset file) as a
// parameter may hold it: non-finite values give defaultValue, others are clamped to
// [minimum, maximum].
double clampParamValue(double value, double minimum, double maximum, double defaultValue);
inline double clampToSlotRange(const ParamSlot& slot, double value) {
  return clampParamValue(value, slot.minimum, slot.maximum, slot.defaultValue);
}

// An integer from a double the way the scripting exchange needs it: truncated
// toward zero, clamped to the 32-bit range, NaN as 0.
std::int32_t truncateToInt32(double value);

}  // namespace zv
