// Test support for the zvvideo tests: the 8-bit frames a run wrote as PNG files
// folder/stem0.png, folder/stem1.png, ... (empty when one is missing or unreadable).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imageio/host_image.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo_test {

inline std::vector<zvvideo::RgbFrame> pngFrames(const std::string& folder, const std::string& stem, int count) {
  std::vector<zvvideo::RgbFrame> out;
  for (int k = 0; k < count; ++k) {
    zvhost::HostImage image;
    std::string error;
    if (!zvhost::readImage(folder + "/" + stem + std::to_string(k) + ".png", &image, &error)) return {};
    zvvideo::RgbFrame f(image.width, image.height, 8);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        for (int c = 0; c < 3; ++c) f.at(x, y, c) = std::uint16_t(image.sample(x, y, c));
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace zvvideo_test
