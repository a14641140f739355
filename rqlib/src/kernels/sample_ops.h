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

// a x w / 64 rounded with ties to even and saturated (64 stands for 1.0; at 64 every
// sample keeps its value), in 16 bits.
ZV_FORCE_INLINE unsigned char scaleByWeightOf(unsigned char a, unsigned char w) {
  const std::uint16_t v = std::uint16_t(a * w);
  const std::uint16_t q = std::uint16_t((v + 31 + ((v >> 6) & 1)) >> 6);
  return (unsigned char)(q > 255 ? 255 : q);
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

// For kernels that rewrite an input in place: k(at, dst, len) reads its inputs from
// sample `at` on and writes its N outputs to dst[o][0 .. len). The row's last span is
// computed first, into buffers, from inputs no span has written yet, and its samples
// past the last full span are copied out at the end, so every sample runs in vectors.
template <int N, class Kernel>
ZV_FORCE_INLINE void rowInSpansInPlace(int width, unsigned char* const (&out)[N], Kernel k) {
  if (width < kFusedSpan) {
    k(0, out, width);
    return;
  }
  const int full = width / kFusedSpan * kFusedSpan, last = width - kFusedSpan;
  unsigned char tail[N][kFusedSpan];
  unsigned char* tailOut[N];
  for (int o = 0; o < N; ++o) tailOut[o] = tail[o];
  if (full < width) k(last, tailOut, kFusedSpan);
  for (int x = 0; x < full; x += kFusedSpan) {
    unsigned char* dst[N];
    for (int o = 0; o < N; ++o) dst[o] = out[o] + x;
    k(x, dst, kFusedSpan);
  }
  for (int o = 0; o < N; ++o)
    for (int x = full; x < width; ++x) out[o][x] = tail[o][x - last];
}

}  // namespace vk
