// The noise-normalised Y, U, V planes of a crop of a test photograph, made by the engines'
// forward transform (zvRGBToYUV) with one flat noise model for the three channels: the planes
// the noise-reduction stages work on. Add noise of one strength to them with
// addGaussianNoise (photo_plane.h). Test programs that use it define ZV_TEST_DATA_DIR and
// link libpng and the engine base.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "testkit/png_rgb.h"
#include "zvutils/noise_normalize.h"

namespace zvtest {

struct NormalisedPlanes {
  std::unique_ptr<GIMG<short>> yuv[3];
  GIMG<short>* planes[3] = {};
};

// Throws when the photograph is missing or the crop leaves it.
inline NormalisedPlanes normalisedPhoto(const std::string& name, int x0, int y0, int w, int h,
                                        float noiseLevel = 0.01f) {
  const RgbImage photo = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/" + name);
  if (photo.width == 0) throw std::runtime_error("cannot read test photograph " + name);
  const RgbImage crop = cropRgb(photo, x0, y0, w, h);
  zv::NoiseNormalizerTables tables;
  setup(tables.normalizer(), noiseLevel, noiseLevel, noiseLevel, 0.95f);
  const NoiseNormalizer* normalizers[3] = {&tables.normalizer(), &tables.normalizer(), &tables.normalizer()};
  NormalisedPlanes out;
  for (int k = 0; k < 3; ++k) {
    out.yuv[k] = std::make_unique<GIMG<short>>(w, h);
    out.planes[k] = out.yuv[k].get();
  }
  zvRGBToYUV(crop.row(0), 3 * w, w, h, out.planes, normalizers);
  return out;
}

}  // namespace zvtest
