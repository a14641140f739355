// Store rules and frame checks of the channel views.
#include "drivers/channel_view.h"

#include <cmath>
#include <cstdint>

namespace drivers {

template <class T>
T RoundScaled<T>::operator()(float v) const {
  const float s = v * scale;
  // The negated test also catches NaN, for which s < lo is false too, giving 0.
  if (!(s >= lo)) return s < lo ? T(lo) : T(0);
  if (s > hi) return T(hi);
  // Follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
  return T(std::nearbyint(s));
}

// The operator's body is visible only here, so another sample type needs its own instantiation
// line.
template struct RoundScaled<unsigned char>;
template struct RoundScaled<unsigned short>;

bool frameUsable(const void* base, int rowStep, int width, int height, long long rowSamples,
                 std::size_t sampleBytes) {
  if (width < 0 || height < 0) return false;
  // An empty frame passes even with a null base, so callers test for emptiness before touching the
  // buffer.
  if (width == 0 || height == 0) return true;
  if (base == nullptr || rowStep <= 0) return false;
  if (static_cast<long long>(rowStep) < rowSamples * static_cast<long long>(sampleBytes)) return false;
  if (sampleBytes > 1 && (reinterpret_cast<std::uintptr_t>(base) % sampleBytes != 0 || rowStep % sampleBytes != 0))
    return false;
  return true;
}

}  // namespace drivers
