// Benchmark support: the tile of the matting composites (testkit/matting_composite.h),
// and composites written as raw planes, so that the peer scripts under bench/peers/ score the very images we time.
// Files FOLDER/composite_<key>_{red,green,blue,trimap,alpha}.raw; one line "<key> <width>
// <height>" on standard output per composite.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "testkit/matting_composite.h"

namespace zvbench {

// The 256 x 256 composite the matting benchmarks tile: astronaut over chelsea crops.
// ZV_TEST_DATA_DIR names the photographs' folder.
inline const zvtest::MattingComposite& compositeTile() {
  static const zvtest::MattingComposite tile = [] {
    constexpr int kTile = 256;
    const RgbImage fg = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
    const RgbImage bg = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
    return zvtest::makeMattingComposite(cropRgb(fg, 128, 40, kTile, kTile), cropRgb(bg, 100, 20, kTile, kTile));
  }();
  return tile;
}

inline bool writeRawPlane(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline bool writeComposite(const std::string& folder, int key, const zvtest::MattingComposite& c) {
  const std::string base = folder + "/composite_" + std::to_string(key) + "_";
  if (!writeRawPlane(base + "red.raw", c.red) || !writeRawPlane(base + "green.raw", c.green) ||
      !writeRawPlane(base + "blue.raw", c.blue) || !writeRawPlane(base + "trimap.raw", c.trimap) ||
      !writeRawPlane(base + "alpha.raw", c.alpha))
    return false;
  std::printf("%d %d %d\n", key, c.width, c.height);
  return true;
}

}  // namespace zvbench
