// Terminology resource: one suite with one event whose parameters are the
// product's scripting keys.
#include "plugin/params/terminology.h"

#include <cstring>

namespace zv {

namespace {

// Builds the terminology resource as one growing byte vector. buildTerminology drives a Writer
// from top to bottom, and since nothing is padded or patched afterwards, the order of the calls is
// the layout itself. Each count must match the items written after it.
class Writer {
public:
  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void code(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Null gives a lone zero length byte, and text past 255 bytes is cut because the length must fit
  // in one byte; "abc" becomes 03 61 62 63.
  void pstring(const char* s) {
    std::size_t n = s ? std::strlen(s) : 0;
    if (n > 255) n = 255;
    u8(static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) u8(static_cast<std::uint8_t>(s[i]));
  }
  std::vector<std::uint8_t> bytes;
};

}  // namespace

std::vector<std::uint8_t> buildTerminology(const ProductParamSet& set) {
  Writer w;
  for (std::uint8_t b : {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}) w.u8(b);
  w.u16(1);  // suites
  w.pstring("Zelvo Labs");
  w.pstring(set.suiteDescription);
  w.code(set.suiteCode);
  w.u16(1);  // level
  w.u16(1);  // version
  w.u16(1);  // events
  w.pstring(set.productName);
  w.pstring(set.eventDescription);
  w.code(set.suiteCode);  // event class
  w.code(set.suiteCode);  // event ID
  w.code(zvFourCC("null"));
  w.pstring("");
  w.u16(0);
  w.code(zvFourCC("#ImR"));
  w.pstring("");
  w.u16(0xB000);
  w.u16(static_cast<std::uint16_t>(set.terminologyOrder.size()));
  // A key without a slot still writes a full entry, with empty texts and the float type, so that
  // the count above stays true.
  for (DescriptorKeyID key : set.terminologyOrder) {
    const ParamSlot* slot = set.find(key);
    w.pstring(slot ? slot->name : "");
    w.code(key);
    w.code(slot && slot->kind == SlotKind::Int32 ? typeInteger : typeFloat);
    w.pstring(slot ? slot->description : "");
    w.u16(0);
  }
  w.u16(0);  // classes
  w.u16(0);  // comparison operators
  w.u16(0);  // enumerations
  return w.bytes;
}

}  // namespace zv
