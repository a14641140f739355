// Small numeric helpers whose results must not depend on the toolkit's version:
// rounding with halves going up and a 15-bit pseudo-random sequence.
#pragma once

#include <cmath>
#include <cstdint>

// Nearest integer, halves toward positive infinity (-2.5 -> -2, 2.5 -> 3).
inline int zvRound(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// Linear congruential generator with 15-bit results 0..kMax, reproducible for a seed.
class ZvRand15 {
public:
  static constexpr int kMax = 32767;
  explicit ZvRand15(std::uint32_t seed = 1) : m_state(seed) {}
  void seed(std::uint32_t seed) { m_state = seed; }
  int next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7fffu);
  }

private:
  std::uint32_t m_state;
};
