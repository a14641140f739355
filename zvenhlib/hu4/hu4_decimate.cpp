// Point-sampled copy of a host image for the noise estimate: pixel (16 + f j, 16 + f i)
// of the host becomes pixel (j, i), rows filled in parallel.
#include "zvenhlib/hu4/hu4_decimate.h"

#include <algorithm>
#include <cstdint>

int hu4DecPSImage(const PSImage& image, int factor, DecimatedImage& out) {
  if (factor <= 0) return 0;
  const int outW = (image.width - 16) / factor - 1, outH = (image.height - 16) / factor - 1;
  if (outW < 32 || outH < 32) return 0;
  out.width = outW;
  out.height = outH;
  out.rowBytes = 16 * (6 * outW / 16) + 16;
  out.pixels.assign(std::size_t(out.rowBytes / 2) * outH, 0);
  const bool eightBit = image.type == PS_RGB8;
  const int pixelBytes = eightBit ? 3 : 6;
  const auto* base = static_cast<const unsigned char*>(image.data);
#pragma omp parallel for schedule(static)
  for (int i = 0; i < outH; ++i) {
    const unsigned char* src = base + std::ptrdiff_t(16 + factor * i) * image.rowBytes + std::ptrdiff_t(16) * pixelBytes;
    short* dst = out.row(i);
    if (eightBit) {
      for (int j = 0; j < outW; ++j)
        for (int c = 0; c < 3; ++c) dst[3 * j + c] = static_cast<short>(src[std::ptrdiff_t(factor) * 3 * j + c] << 7);
    } else {
      const auto* s16 = reinterpret_cast<const std::uint16_t*>(src);
      for (int j = 0; j < outW; ++j)
        for (int c = 0; c < 3; ++c)
          dst[3 * j + c] = static_cast<short>(std::min<int>(s16[std::ptrdiff_t(factor) * 3 * j + c], 32767));
    }
  }
  return 1;
}
