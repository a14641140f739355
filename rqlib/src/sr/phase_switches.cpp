// Per-phase switches and error weights of the 2x cores from the balance.
#include "phase_switches.h"

#include <cmath>
#include <cstdint>

int lowBitsOfTrunc(float v, int bits) {
  if (!(std::fabs(v) < 9.0e18f)) return 0;
  const auto t = static_cast<std::int64_t>(v);
  return bits == 8 ? int(static_cast<std::uint8_t>(t)) : int(static_cast<std::int16_t>(t));
}

PhaseSwitches phaseSwitches(float balance, int bits) {
  const double f = balance;
  return PhaseSwitches{f < 0.95, f > 0.05, balance > 0.5f ? lowBitsOfTrunc(128.f * balance, bits) : 64,
                       balance <= 0.5f ? lowBitsOfTrunc(128.f * (1.f - balance), bits) : 64};
}
