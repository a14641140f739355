// Tests and benchmarks: reads an 8-bit RGB(A) PNG into packed RGB rows, crops it and
// stacks crops.
#pragma once

#include <png.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows of 3 * width bytes
  unsigned char* row(int y) { return rgb.data() + std::size_t(y) * width * 3; }
  const unsigned char* row(int y) const { return rgb.data() + std::size_t(y) * width * 3; }
};

inline RgbImage loadPngRgb(const std::string& path) {
  RgbImage img;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> data(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, data.data(), 0, nullptr)) return img;
  img.width = int(png.width);
  img.height = int(png.height);
  img.rgb = std::move(data);
  return img;
}

// A crop that does not lie inside the image throws: it would read memory past the rows.
inline RgbImage cropRgb(const RgbImage& src, int x, int y, int w, int h) {
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > src.width - w || y > src.height - h)
    throw std::out_of_range("crop " + std::to_string(w) + "x" + std::to_string(h) + " at (" + std::to_string(x) +
                            ", " + std::to_string(y) + ") outside a " + std::to_string(src.width) + "x" +
                            std::to_string(src.height) + " image");
  RgbImage out;
  out.width = w;
  out.height = h;
  out.rgb.resize(std::size_t(w) * h * 3);
  for (int r = 0; r < h; ++r) std::memcpy(out.row(r), src.row(y + r) + std::size_t(x) * 3, std::size_t(w) * 3);
  return out;
}

// An image taller than the photograph: `h` rows of the `w`-wide column at `x`, the
// photograph's rows running down and then back up (mirrored at its bottom and top edges).
inline RgbImage tallCropRgb(const RgbImage& src, int x, int w, int h) {
  RgbImage out = cropRgb(src, x, 0, w, 1);
  out.height = h;
  out.rgb.resize(std::size_t(w) * h * 3);
  const int period = 2 * src.height;
  for (int r = 0; r < h; ++r) {
    const int k = r % period;
    const int y = k < src.height ? k : period - 1 - k;
    std::memcpy(out.row(r), src.row(y) + std::size_t(x) * 3, std::size_t(w) * 3);
  }
  return out;
}

// A w x h image of the photograph repeated by mirroring at every edge (larger than the
// photograph in either direction).
inline RgbImage mirroredRgb(const RgbImage& src, int w, int h) {
  auto mirror = [](int i, int n) {
    const int k = i % (2 * n);
    return k < n ? k : 2 * n - 1 - k;
  };
  RgbImage out;
  out.width = w;
  out.height = h;
  out.rgb.resize(std::size_t(w) * h * 3);
  for (int r = 0; r < h; ++r) {
    const unsigned char* in = src.row(mirror(r, src.height));
    unsigned char* o = out.row(r);
    for (int x = 0; x < w; ++x) std::memcpy(o + std::size_t(x) * 3, in + std::size_t(mirror(x, src.width)) * 3, 3);
  }
  return out;
}
