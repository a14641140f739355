// Argument check and exception boundary shared by the mask exports: a plane is usable
// when it is given, its size is not negative and its row step holds a row (16-bit planes:
// an even address and step, as for host buffers); engine codes
// thrown inside, or recorded where they could not be thrown, become code - 1000, anything
// else -1000.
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
  zv::takeEngineError();  // a code left behind by an earlier call is not this call's
  try {
    const int rc = body();
    // Damage found where nothing may throw (a guard row checked as an image is destroyed)
    // fails the call all the same.
    if (const int recorded = zv::takeEngineError()) return zv::exportResultFor(recorded);
    return rc;
  } catch (int e) {
    zv::takeEngineError();
    return zv::exportResultFor(e);
  } catch (...) {
    zv::takeEngineError();
    return zv::kExportOtherFailure;
  }
}

}  // namespace zvmask
