// The in-memory JPEG decoder: a stream's parameters, then (for streams of a size a
// filter tile can have) its pixels, in both colour codings the callers ask for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ijl/ijl.h"

namespace {

constexpr long long kMaxPixels = 1 << 20;

void decode(const std::uint8_t* data, std::size_t size, int colour) {
  JPEG_CORE_PROPERTIES p{};
  if (ijlInit(&p) != IJL_OK) __builtin_trap();
  p.JPGBytes = const_cast<std::uint8_t*>(data);
  p.JPGSizeBytes = std::int64_t(size);
  if (ijlRead(&p, IJL_JBUFF_READPARAMS) == IJL_OK && p.JPGWidth > 0 && p.JPGHeight > 0 &&
      (long long)p.JPGWidth * p.JPGHeight <= kMaxPixels) {
    const int pad = colour == IJL_RGB ? 0 : 3;
    std::vector<std::uint8_t> pixels((std::size_t(p.JPGWidth) * 3 + pad) * std::size_t(p.JPGHeight));
    p.DIBBytes = pixels.data();
    p.DIBWidth = p.JPGWidth;
    p.DIBHeight = p.JPGHeight;
    p.DIBPadBytes = pad;
    p.DIBChannels = 3;
    p.DIBColor = IJL_RGB;
    p.JPGColor = colour;
    // A damaged stream is refused with an error code: any answer will do, only a crash or
    // a finding of the sanitizers is a fault.
    (void)ijlRead(&p, IJL_JBUFF_READWHOLEIMAGE);
  }
  if (ijlFree(&p) != IJL_OK) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  decode(data, size, IJL_YCBCR);
  decode(data, size, IJL_RGB);
  return 0;
}
