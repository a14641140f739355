// Test support: reads an 8-bit RGB(A) PNG into packed RGB rows and crops it.
#pragma once

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Decodes a PNG through libpng into packed 8-bit RGB rows and copies rectangles out of them; a
// failed load yields a 0 x 0 image without samples.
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
  // Set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format: a 4 x 2 image
  // takes 24 bytes.
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> data(PNG_IMAGE_SIZE(png));
  // With no background given, libpng composites transparent pixels onto the buffer's zeros, hence
  // black; stride 0 means rows without padding.
  if (!png_image_finish_read(&png, nullptr, data.data(), 0, nullptr)) return img;
  img.width = int(png.width);
  img.height = int(png.height);
  img.rgb = std::move(data);
  return img;
}

inline RgbImage cropRgb(const RgbImage& src, int x, int y, int w, int h) {
  RgbImage out;
  out.width = w;
  out.height = h;
  out.rgb.resize(std::size_t(w) * h * 3);
  for (int r = 0; r < h; ++r) std::memcpy(out.row(r), src.row(y + r) + std::size_t(x) * 3, std::size_t(w) * 3);
  return out;
}
