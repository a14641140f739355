// Test support for the zvvideo tests: a pan over a test photograph cut down to a small
// window of every frame, the short clips the file tests encode and read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imageio/host_image.h"
#include "tools/video/video_sequences.h"

namespace zvvideo_test {

// `frames` frames of panSequence(photo, frames, dx, dy, 8), each cut to width x height
// from (x0, y0); empty (with a test failure) when the photograph cannot be read.
inline std::vector<zvvideo::RgbFrame> panCrops(const std::string& photoPath, int frames, int dx, int dy, int x0, int y0,
                                               int width, int height) {
  zvhost::HostImage photo;
  std::string error;
  if (!zvhost::readImage(photoPath, &photo, &error)) {
    ADD_FAILURE() << error;
    return {};
  }
  std::vector<zvvideo::RgbFrame> out;
  for (const zvvideo::RgbFrame& f : zvvideo::panSequence(photo, frames, dx, dy, 8)) {
    zvvideo::RgbFrame crop(width, height, 8);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) crop.at(x, y, c) = f.at(x + x0, y + y0, c);
    out.push_back(std::move(crop));
  }
  return out;
}

}  // namespace zvvideo_test
