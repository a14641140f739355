// Checks of exchange figures read from another process.
#include "plugin/ipc/ipc_layout.h"

// The order matters: the size calculation at the end relies on the signs and row length checked
// before it.
const char* ipcCheckPixels(std::int32_t width, std::int32_t height, std::int32_t rowBytes,
                           std::int32_t bytesPerChannel, std::uint64_t pixelBlockCount) {
  if (width < 1 || height < 1) return "empty image";
  if (bytesPerChannel != 1 && bytesPerChannel != 2) return "unsupported sample size";
  // Computed in 64 bits so a large width cannot overflow; width 100 at 2 bytes needs 600.
  if (std::int64_t{rowBytes} < std::int64_t{width} * 3 * bytesPerChannel) return "row bytes too small";
  // The 64 trailing bytes count too: 608 row bytes by 10 rows need 6144.
  if (ipcPixelBlockCount(rowBytes, height) > pixelBlockCount) return "pixel block too small";
  return nullptr;
}

const char* ipcCheckProfile(std::int32_t iccSize, std::uint64_t profileBlockCount) {
  // A negative size would turn into a huge number in the cast below. Zero, meaning no profile,
  // passes with any block.
  if (iccSize < 0) return "negative profile size";
  if (static_cast<std::uint64_t>(iccSize) > profileBlockCount) return "profile block too small";
  return nullptr;
}

const char* ipcCheckMask(std::int32_t width, std::int32_t height, std::int32_t colourRowBytes,
                         std::int32_t maskRowBytes, std::uint64_t maskBlockCount,
                         std::uint64_t colourBlockCount) {
  if (width < 1 || height < 1) return "empty image";
  // Colour rows must match exactly, while mask rows may be padded: width 5 needs 20 colour bytes
  // and accepts 8 mask bytes.
  if (std::int64_t{colourRowBytes} != std::int64_t{width} * 4) return "colour row bytes do not match";
  if (maskRowBytes < width) return "mask row bytes too small";
  if (std::uint64_t(std::uint32_t(maskRowBytes)) * std::uint32_t(height) > maskBlockCount) return "mask block too small";
  if (std::uint64_t(std::uint32_t(colourRowBytes)) * std::uint32_t(height) > colourBlockCount)
    return "colour block too small";
  return nullptr;
}
