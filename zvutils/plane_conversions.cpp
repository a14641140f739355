// The two exported 8-bit <-> 15-bit plane converters. They are a library boundary: they
// allocate nothing, cannot throw, and refuse (result 0, nothing written) null pointers,
// non-positive sizes, row strides shorter than a row, and 16-bit planes at an odd address
// or with an odd stride.
#include <cstdint>
#include <type_traits>

#include "zvutils/host_formats.h"

namespace {

bool validPlanes(const void* src, int srcRowBytes, int srcSampleBytes, int width, int height,
                 const void* dst, int dstRowBytes, int dstSampleBytes) {
  if (width <= 0 || height <= 0) return false;
  return hostRowsFit(src, srcRowBytes, std::int64_t(width) * srcSampleBytes, srcSampleBytes) &&
         hostRowsFit(dst, dstRowBytes, std::int64_t(width) * dstSampleBytes, dstSampleBytes);
}

template <class T>
T* rowOf(T* base, int rowBytes, int y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + std::ptrdiff_t(y) * rowBytes);
}

// round_half_even(max(0, v - 128) / 128), saturated to 255.
inline unsigned char u15ToU8(unsigned v) {
  const unsigned t = v > 128 ? v - 128 : 0;
  unsigned q = t >> 7;
  const unsigned r = t & 127;
  if (r > 64 || (r == 64 && (q & 1))) ++q;
  return static_cast<unsigned char>(q > 255 ? 255 : q);
}

}  // namespace

ZV_EXPORT int psC1U8toU15(const unsigned char* src, int srcRowBytes, int width, int height,
                          unsigned short* dst, int dstRowBytes) noexcept {
  if (!validPlanes(src, srcRowBytes, 1, width, height, dst, dstRowBytes, 2)) return 0;
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = rowOf(src, srcRowBytes, y);
    unsigned short* out = rowOf(dst, dstRowBytes, y);
    for (int x = 0; x < width; ++x) out[x] = static_cast<unsigned short>(in[x] << 7);
  }
  return 1;
}

ZV_EXPORT int psC1U15toU8(const unsigned short* src, int srcRowBytes, int width, int height,
                          unsigned char* dst, int dstRowBytes) noexcept {
  if (!validPlanes(src, srcRowBytes, 2, width, height, dst, dstRowBytes, 1)) return 0;
  for (int y = 0; y < height; ++y) {
    const unsigned short* in = rowOf(src, srcRowBytes, y);
    unsigned char* out = rowOf(dst, dstRowBytes, y);
    for (int x = 0; x < width; ++x) out[x] = u15ToU8(in[x]);
  }
  return 1;
}
