// Per-sample references of the video kernels' block operations over int samples of type
// T: saturation, absolute difference, rounded mean with ties to even, sample ranges.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace vkref {

template <class T>
int sat(long v) {
  return int(std::clamp<long>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}
// 8-bit: the exact distance; 16-bit: the saturated difference, then its saturated size.
template <class T>
int absd(int a, int b) {
  if constexpr (std::is_same_v<T, unsigned char>) return std::abs(a - b);
  return sat<T>(std::labs(long(sat<T>(long(a) - b))));
}
inline int mean(int a, int b) {
  const int s = a + b;
  return (s + ((s >> 1) & 1)) >> 1;
}
// Sample ranges that reach the saturations: 8-bit all of it, 16-bit both ends.
template <class T>
constexpr int kLo = std::is_same_v<T, unsigned char> ? 0 : -32768;
template <class T>
constexpr int kHi = std::is_same_v<T, unsigned char> ? 255 : 32767;

}  // namespace vkref
