// Benchmark support: a large host image made by mirroring a test photograph (8-bit
// samples, or 16-bit ones with a little ramp in the low bits so that they are not all
// multiples of 128). ZV_TEST_DATA_DIR names the photographs' folder; link zvhostcore.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imageio/host_image.h"

namespace zvbench {

// width x height x 3 samples of T (std::uint8_t or std::uint16_t), rows without padding.
template <class T>
std::vector<T> mirroredPhoto(int width, int height, const char* file = "astronaut.png") {
  zvhost::HostImage im;
  std::string error;
  if (!zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/" + file, &im, &error))
    std::fprintf(stderr, "cannot read the photograph: %s\n", error.c_str());
  std::vector<T> px(std::size_t(width) * height * 3, T(sizeof(T) == 1 ? 128 : 16384));
  if (im.width <= 0) return px;
  for (int y = 0; y < height; ++y) {
    int sy = y % (2 * im.height);
    if (sy >= im.height) sy = 2 * im.height - 1 - sy;
    for (int x = 0; x < width; ++x) {
      int sx = x % (2 * im.width);
      if (sx >= im.width) sx = 2 * im.width - 1 - sx;
      for (int c = 0; c < 3; ++c) {
        const unsigned v = im.sample(sx, sy, c);
        px[(std::size_t(y) * width + x) * 3 + c] =
            sizeof(T) == 1 ? T(v) : T(v * 128u + unsigned(x + y + c) % 128u);
      }
    }
  }
  return px;
}

}  // namespace zvbench
