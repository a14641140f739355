// The two time rules. Division truncates toward zero, as the callers' time stamps expect
// (a request exactly half-way between two source frames belongs to the earlier one).
#include "frames/depend_times.h"

#include <limits>

#include "frames/frame_codes.h"

DependTimes::DependTimes(int32_t neededCount, int32_t period) : count(neededCount) {
  for (int32_t& t : times) t = TIME_NONE;
  setPeriod(period);
}

int DependTimes::computeTimes(int32_t) { return REZ_NOT_IMPLEMENTED; }

bool DependTimes::setPeriod(int32_t period) {
  if (period < 1) return false;
  period_ = period;
  return true;
}

void DependTimes::fillFrom(int64_t start) {
  const int n = count < 0 ? 0 : (count > kCapacity ? kCapacity : count);
  for (int k = 0; k < n; ++k) {
    const int64_t t = start + static_cast<int64_t>(k) * period_;
    const bool fits = t >= std::numeric_limits<int32_t>::min() && t <= std::numeric_limits<int32_t>::max();
    times[k] = fits ? static_cast<int32_t>(t) : TIME_NONE;
  }
}

int DependTimes2X::computeTimes(int32_t t) {
  const int32_t p = period();
  const int64_t q = t / p;
  const int32_t r = t % p;
  const int32_t half = p / 2;
  fillFrom((r <= half ? q - 3 : q - 2) * p);
  return 0;
}

int DependTimesDI::computeTimes(int32_t t) {
  const int32_t p = period();
  const int64_t q = t / p;
  const int32_t r = t % p;
  const int32_t quarter = p / 4;
  const int32_t threeQuarter = static_cast<int32_t>((3LL * p) / 4);
  if (r < quarter) {
    parity = 1;  // first field of frame q
    fillFrom((q - 2) * p);
  } else if (r < threeQuarter) {
    parity = 0;  // second field of frame q
    fillFrom((q - 2) * p);
  } else {
    parity = 1;  // first field of frame q + 1
    fillFrom((q - 1) * p);
  }
  return 0;
}
