// The per-sample steps of the block operations (block_ops.h), for kernels that fuse
// several of them into one pass over each row: absolute difference, saturating sum and
// difference, rounded mean with ties to even. 8-bit steps are exact; 16-bit distances
// saturate at 32767 and the halved sums of two shorts stay in range. Rows run in spans
// of a fixed length so that every sample runs in vectors.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "platform/ipp/ipp_simd.h"

namespace vk {

template <class T>
ZV_FORCE_INLINE T absDiffOf(T a, T b) {
  if constexpr (std::is_same_v<T, unsigned char>) {
    return T(std::max(a, b) - std::min(a, b));
  } else {
    const int d = int(a) - int(b);
    const int m = d < 0 ? -d : d;
    return T(m > 32767 ? 32767 : m);
  }
}

// (a + b + ((a + b) >> 1 & 1)) >> 1. For bytes as the rounded-up mean p less one where
// the sum is odd and p is odd, which the compiler turns into the vector average.
template <class T>
ZV_FORCE_INLINE T meanOf(T a, T b) {
  if constexpr (std::is_same_v<T, unsigned char>) {
    const T p = T((unsigned(a) + unsigned(b) + 1) >> 1);
    return T(p - ((a ^ b) & p & 1));
  } else {
    const std::int32_t v = std::int32_t(a) + std::int32_t(b);
    return T((v + ((v >> 1) & 1)) >> 1);
  }
}

// min(255, a + b) (in bytes: b at most 255 - a) and max(0, a - b) of 8-bit samples.
ZV_FORCE_INLINE unsigned char addSatOf(unsigned char a, unsigned char b) {
  return (unsigned char)(a + std::min(b, (unsigned char)~a));
}
ZV_FORCE_INLINE unsigned char subSatOf(unsigned char a, unsigned char b) {
  return (unsigned char)(a > b ? a - b : 0);
}

// k(at, len) over a row of `width` samples in spans of kSpan; a row's tail is its last
// full span again. Only for kernels whose every output is a function of the inputs at its
// own position and none of whose outputs is an input (so writing a sample twice gives
// it twice the same value).
inline constexpr int kFusedSpan = 32;
template <class Kernel>
ZV_FORCE_INLINE void rowInRepeatedSpans(int width, Kernel k) {
  if (width < kFusedSpan) {
    k(0, width);
    return;
  }
  for (int x = 0;; x += kFusedSpan) {
    const int at = std::min(x, width - kFusedSpan);
    k(at, kFusedSpan);
    if (at == width - kFusedSpan) break;
  }
}

}  // namespace vk
