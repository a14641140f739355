// Frame times: signed 32-bit values in the caller's units, with one value reserved for
// "holds nothing". Tolerance tests run in 64 bits so that no difference wraps around.
#pragma once

#include <cstdint>

inline constexpr int32_t TIME_NONE = -1073741824;  // 0xc0000000: an empty frame or an unfilled slot

// True when a frame holding `held` serves a request for `wanted`: both are real times
// and -tolerance <= wanted - held <= tolerance. An empty slot never serves.
inline bool withinTolerance(int32_t wanted, int32_t held, int32_t tolerance) {
  if (wanted == TIME_NONE || held == TIME_NONE) return false;
  const int64_t d = static_cast<int64_t>(wanted) - held;
  return -static_cast<int64_t>(tolerance) <= d && d <= tolerance;
}
