// FNV-1a of a result's samples, reported by benchmarks as a counter: equal across runs,
// thread counts and builds when nothing changed the result.
#pragma once

#include <cstdint>
#include <vector>

namespace zvbench {

template <class T>
double resultHash(const std::vector<T>& samples) {
  std::uint32_t hash = 2166136261u;
  for (const T v : samples) hash = (hash ^ std::uint32_t(v)) * 16777619u;
  return double(hash);
}

}  // namespace zvbench
