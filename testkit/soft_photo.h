// A slightly soft photograph (the detail product's typical input): every channel of an
// 8-bit host image through the fixed 5 x 5 Gaussian (sigma about 1), two pixels repeated
// at each edge. Link zvipp_filters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/ipp/ipp_filters.h"
#include "imageio/host_image.h"

namespace zvtest {

// False when the image is not 8-bit or the filter fails (the image is then unchanged or
// partly softened).
inline bool softenPhoto(zvhost::HostImage* image) {
  constexpr int kBorder = 2;
  if (image->bytesPerChannel != 1 || image->width < 1 || image->height < 1) return false;
  const int w = image->width, h = image->height, pw = w + 2 * kBorder;
  std::vector<Ipp8u> padded(std::size_t(pw) * (h + 2 * kBorder)), out(std::size_t(w) * h);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h + 2 * kBorder; ++y)
      for (int x = 0; x < pw; ++x) {
        const int sx = std::clamp(x - kBorder, 0, w - 1), sy = std::clamp(y - kBorder, 0, h - 1);
        padded[std::size_t(y) * pw + x] = Ipp8u(image->sample(sx, sy, c));
      }
    if (ippiFilterGauss_8u_C1R(padded.data() + kBorder * pw + kBorder, pw, out.data(), w, IppiSize{w, h},
                               ippMskSize5x5) != ippStsNoErr)
      return false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image->setSample(x, y, c, out[std::size_t(y) * w + x]);
  }
  return true;
}

}  // namespace zvtest
