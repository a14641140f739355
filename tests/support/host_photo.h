// Test support: a crop of a test photograph as a host picture of 8- or 16-bit samples
// (16-bit from an 8-bit file: v * 32768 / 255 rounded), read through the host program's
// image files. Link zvhostcore; ZV_TEST_DATA_DIR names the photographs' folder.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/host_picture.h"
#include "imageio/host_image.h"

// Crop (x, y, w, h) of tests/data/<file> as the host program reads it (8- or 16-bit, as the
// file is), clipped to the photograph; an empty image (width 0) when the file cannot be read.
inline zvhost::HostImage hostImageCrop(const std::string& file, int x, int y, int w, int h) {
  zvhost::HostImage image, crop;
  std::string error;
  if (!zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/" + file, &image, &error)) return crop;
  w = std::max(0, std::min(w, image.width - x));
  h = std::max(0, std::min(h, image.height - y));
  crop.allocate(w, h, image.bytesPerChannel);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      for (int k = 0; k < 3; ++k) crop.setSample(c, r, k, image.sample(x + c, y + r, k));
  return crop;
}

// Crop (x, y, w, h) of tests/data/<file>, clipped to the photograph; an empty picture
// (width 0) when the file cannot be read.
inline HostPicture loadHostPhoto(const std::string& file, int type, int x, int y, int w, int h,
                                 int rowPadding = 8) {
  zvhost::HostImage image;
  std::string error;
  if (!zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/" + file, &image, &error))
    return HostPicture(type, 0, 0);
  w = std::max(0, std::min(w, image.width - x));
  h = std::max(0, std::min(h, image.height - y));
  HostPicture p(type, w, h, rowPadding);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      for (int k = 0; k < 3; ++k) {
        const unsigned v = image.sample(x + c, y + r, k);
        if (type == PS_RGB8)
          p.set(c, r, k, image.bytesPerChannel == 1 ? v : unsigned(std::lround(v * 255.0 / 32768.0)));
        else
          p.set(c, r, k, image.bytesPerChannel == 2 ? v : unsigned(std::lround(v * 32768.0 / 255.0)));
      }
  return p;
}

// Index v of a picture of n samples mirrored at its edges, for any v >= 0.
inline int mirroredIndex(int v, int n) {
  v %= 2 * n;
  return v < n ? v : 2 * n - 1 - v;
}

// A w x h picture of the whole photograph mirrored at its edges (so that every tile of a
// large picture has detail); an empty picture when the file cannot be read.
inline HostPicture mirroredHostPhoto(const std::string& file, int type, int w, int h) {
  const HostPicture photo = loadHostPhoto(file, type, 0, 0, 1 << 20, 1 << 20);
  if (photo.width == 0 || photo.height == 0) return HostPicture(type, 0, 0);
  HostPicture p(type, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        p.set(x, y, c, photo.sample(mirroredIndex(x, photo.width), mirroredIndex(y, photo.height), c));
  return p;
}

// The same as the host program's image (8 bits, as the file is): for image files of a size
// the photographs do not have; an empty image when the file cannot be read.
inline zvhost::HostImage mirroredHostImage(const std::string& file, int w, int h) {
  const zvhost::HostImage photo = hostImageCrop(file, 0, 0, 1 << 20, 1 << 20);
  zvhost::HostImage image;
  if (photo.width == 0 || photo.height == 0) return image;
  image.allocate(w, h, photo.bytesPerChannel);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        image.setSample(x, y, c, photo.sample(mirroredIndex(x, photo.width), mirroredIndex(y, photo.height), c));
  return image;
}

// The whole photograph shrunk to w x h by area averaging (each output pixel the mean of the
// source area it covers, partly covered pixels weighed by their share), as a smaller
// camera or a web page would give it; an empty picture when the file cannot be read.
inline HostPicture shrunkHostPhoto(const std::string& file, int type, int w, int h) {
  const HostPicture photo = loadHostPhoto(file, type, 0, 0, 1 << 20, 1 << 20);
  if (photo.width == 0 || photo.height == 0 || w <= 0 || h <= 0) return HostPicture(type, 0, 0);
  const double sx = double(photo.width) / w, sy = double(photo.height) / h;
  HostPicture p(type, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sum[3] = {0, 0, 0}, area = 0;
      for (int v = int(y * sy); v < std::min(photo.height, int(std::ceil((y + 1) * sy))); ++v) {
        const double wy = std::min(v + 1.0, (y + 1) * sy) - std::max(double(v), y * sy);
        for (int u = int(x * sx); u < std::min(photo.width, int(std::ceil((x + 1) * sx))); ++u) {
          const double wx = std::min(u + 1.0, (x + 1) * sx) - std::max(double(u), x * sx);
          for (int c = 0; c < 3; ++c) sum[c] += wx * wy * photo.sample(u, v, c);
          area += wx * wy;
        }
      }
      for (int c = 0; c < 3; ++c) p.set(x, y, c, unsigned(std::lround(sum[c] / area)));
    }
  return p;
}
