// One-channel 2x upsampler over the image library's bilinear block doubling.
#include "drivers/channel_upsample.h"

#include <cstddef>

#include "imgbuf/img_buf.h"
#include "sr/phase_interpolation.h"

namespace drivers {
namespace {

constexpr int kMargin = 3;

// A row ends at its last sample, not at a whole pixel: 5 samples with pixel step 3 need (5 - 1) *
// 3 + 1 = 13 bytes, not 15.
bool rowFits(int rowStep, int samples, int pixelStep) {
  return samples == 0 || static_cast<long long>(rowStep) >= static_cast<long long>(samples - 1) * pixelStep + 1;
}

}  // namespace

int upsample2xChannel(const unsigned char* source, int pixelStep, int rowStep, int width, int height,
                      unsigned char* destination, int destinationRowStep, int xFactor, int yFactor) {
  if (yFactor != 2 || (xFactor != 1 && xFactor != 2)) return 0;
  if (width < 0 || height < 0 || pixelStep < 1) return 0;
  if (width == 0 || height == 0) return 1;
  // The order matters: width * xFactor is bounded in 64 bits before it is formed as an int for the
  // destination's row check.
  if (source == nullptr || destination == nullptr || !rowFits(rowStep, width, pixelStep) ||
      static_cast<long long>(width) * xFactor > (1LL << 30) || !rowFits(destinationRowStep, width * xFactor, pixelStep))
    return 0;
  const int mode = xFactor == 1 ? 1 : 2;

  ImgBuf<unsigned char, 1> p, q;
  // The channel is copied out in full before the destination is touched, so the two buffers may
  // overlap.
  p.alloc(width + 2 * kMargin, height + 2 * kMargin);
  for (int i = 0; i < height; ++i) {
    const unsigned char* s = source + static_cast<std::ptrdiff_t>(i) * rowStep;
    unsigned char* d = p.row(i + kMargin) + kMargin;
    for (int j = 0; j < width; ++j) d[j] = s[static_cast<std::ptrdiff_t>(j) * pixelStep];
  }
  // Has to follow the copy, since the margin is made from the image's edge samples.
  p.fillBorders(kMargin, kMargin, kMargin, kMargin);
  q.alloc(width * xFactor, height * 2);
  upsample2xBilinear(p, width, height, kMargin, kMargin, q, mode);
  for (int r = 0; r < q.height(); ++r) {
    const unsigned char* s = q.row(r);
    unsigned char* d = destination + static_cast<std::ptrdiff_t>(r) * destinationRowStep;
    // Only one byte in each pixelStep is written, so the destination's other channels keep their
    // values.
    for (int c = 0; c < q.width(); ++c) d[static_cast<std::ptrdiff_t>(c) * pixelStep] = s[c];
  }
  return 1;
}

}  // namespace drivers
