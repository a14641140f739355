// Test support: a scalar model of the 8-bit BT.601 studio-range conversions, written
// from their integer definitions (16 fraction bits; forward rounded half up, inverse
// rounded down; luma alone with 12-bit weights rounded to nearest, then 16 added), every
// result saturated to 0..255. Tests compare the platform conversions and the frame
// readers and writers against it sample for sample.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace zvtest {

using Pixel8 = std::array<std::uint8_t, 3>;

namespace studio_detail {
inline long long floorDiv(long long n, long long d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
inline std::uint8_t sat(long long v) { return static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255)); }
// n / 65536 rounded to nearest, halves up.
inline long long roundHalfUp16(long long n) { return floorDiv(2 * n + 65536, 2 * 65536); }
}  // namespace studio_detail

inline Pixel8 studioYCbCr(int r, int g, int b) {
  using namespace studio_detail;
  return {sat(16 + roundHalfUp16(16843LL * r + 33030LL * g + 6423LL * b)),
          sat(128 + roundHalfUp16(-9699LL * r - 19071LL * g + 28770LL * b)),
          sat(128 + roundHalfUp16(28770LL * r - 24117LL * g - 4653LL * b))};
}

inline Pixel8 studioRgb(int y, int cb, int cr) {
  using namespace studio_detail;
  const long long luma = 76284LL * (y - 16);
  return {sat(floorDiv(luma + 104595LL * (cr - 128), 65536)),
          sat(floorDiv(luma - 53281LL * (cr - 128) - 25690LL * (cb - 128), 65536)),
          sat(floorDiv(luma + 132186LL * (cb - 128), 65536))};
}

// Weights 0.257, 0.504, 0.098 held as round(w x 4096) = 1053, 2064, 401.
inline std::uint8_t studioLuma(int r, int g, int b) {
  using namespace studio_detail;
  return sat(floorDiv(1053LL * r + 2064LL * g + 401LL * b + 2048, 4096) + 16);
}

}  // namespace zvtest
