// Argument check and exception boundary shared by the mask exports: a plane is usable
// when it is given, its size is not negative and its row step holds a row (16-bit planes:
// an even address and step, as for host buffers); engine codes
// thrown inside become code - 1000, anything else -1000.
#pragma once

#include <cstdint>

#include "zvutils/engine_errors.h"

namespace zvmask {

inline bool planeUsable(const void* plane, int step, int width, int height, int sampleBytes) {
  if (!plane || width < 0 || height < 0 || std::int64_t(step) < std::int64_t(width) * sampleBytes) return false;
  return sampleBytes == 1 || ((reinterpret_cast<std::uintptr_t>(plane) | std::uintptr_t(step)) & 1) == 0;
}

template <class Fn>
int exportResult(Fn&& body) noexcept {
  try {
    return body();
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}

}  // namespace zvmask
