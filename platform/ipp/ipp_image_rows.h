// Private helpers of the colour, geometry and signal families: row addressing and the
// argument checks every image primitive starts with.
#pragma once

#include <cstddef>

#include "platform/ipp/ippdefs.h"

namespace zvipp {

template <typename T>
inline T* rowAt(T* base, int stepBytes, int y) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(base) + static_cast<std::ptrdiff_t>(stepBytes) * y);
}
template <typename T>
inline const T* rowAt(const T* base, int stepBytes, int y) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(base) + static_cast<std::ptrdiff_t>(stepBytes) * y);
}

// Size error for an empty ROI, step error when a row step is shorter than a row.
[[nodiscard]] inline IppStatus checkRoi(IppiSize roi) {
  return (roi.width <= 0 || roi.height <= 0) ? ippStsSizeErr : ippStsNoErr;
}
[[nodiscard]] inline IppStatus checkStep(int stepBytes, int width, int bytesPerPixel) {
  return (stepBytes < width * bytesPerPixel) ? ippStsStepErr : ippStsNoErr;
}

}  // namespace zvipp
