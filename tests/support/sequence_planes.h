// The video driver's test sequences as frames of the video image library: a photograph's
// pan read through the host's image files, an RGB frame as full-range YCbCr planes (8-bit,
// chroma around 128; 16-bit on the driver's 0..32767 scale, chroma around 16384) or as its
// luma alone, and planes back into an RGB frame the driver's PSNR scores. Link zvvideoseq;
// ZV_TEST_DATA_DIR names the photographs' folder.
#pragma once

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "imgbuf/img_buf_p3.h"
#include "tools/video/video_sequences.h"

namespace zvtest {

// The pan of zvvideo::panSequence over tests/data/<photo>; throws when it cannot be read.
inline std::vector<zvvideo::RgbFrame> photoPan(const std::string& photo, int frames, int dx, int dy, int depth) {
  zvhost::HostImage image;
  std::string error;
  if (!zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/" + photo, &image, &error))
    throw std::runtime_error("cannot read " + photo + ": " + error);
  return zvvideo::panSequence(image, frames, dx, dy, depth);
}

// Chroma offset of a frame depth: half the sample range.
inline double chromaOffset(int depth) { return depth == 8 ? 128.0 : 16384.0; }

template <class T>
T roundedSample(double v, int depth) {
  const double top = depth == 8 ? 255.0 : 32767.0;
  return static_cast<T>(std::clamp(std::nearbyint(v), 0.0, top));
}

// Full-range YCbCr (BT.601 weights) of an RGB frame; T = unsigned char for 8-bit frames,
// short for 16-bit ones.
template <class T>
ImgBufP3<T> ycbcrPlanes(const zvvideo::RgbFrame& f) {
  ImgBufP3<T> out;
  out.resize(f.width, f.height);
  const double o = chromaOffset(f.depth);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const double r = f.at(x, y, 0), g = f.at(x, y, 1), b = f.at(x, y, 2);
      out.at(0, x, y) = roundedSample<T>(0.299 * r + 0.587 * g + 0.114 * b, f.depth);
      out.at(1, x, y) = roundedSample<T>(o - 0.168736 * r - 0.331264 * g + 0.5 * b, f.depth);
      out.at(2, x, y) = roundedSample<T>(o + 0.5 * r - 0.418688 * g - 0.081312 * b, f.depth);
    }
  return out;
}

// The RGB frame of YCbCr samples given sample by sample (`at(k, x, y)`), rounded and clipped.
template <class At>
zvvideo::RgbFrame rgbFrameOf(int width, int height, int depth, At at) {
  zvvideo::RgbFrame out(width, height, depth);
  const double o = chromaOffset(depth);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double l = at(0, x, y), cb = at(1, x, y) - o, cr = at(2, x, y) - o;
      out.at(x, y, 0) = roundedSample<std::uint16_t>(l + 1.402 * cr, depth);
      out.at(x, y, 1) = roundedSample<std::uint16_t>(l - 0.344136 * cb - 0.714136 * cr, depth);
      out.at(x, y, 2) = roundedSample<std::uint16_t>(l + 1.772 * cb, depth);
    }
  return out;
}

// The luma of an RGB frame as one plane (T as for ycbcrPlanes).
template <class T>
ImgBuf<T, 1> lumaPlane(const zvvideo::RgbFrame& f) {
  ImgBuf<T, 1> out;
  out.resize(ImgSize(f.width, f.height));
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      out.at(x, y) = roundedSample<T>(0.299 * f.at(x, y, 0) + 0.587 * f.at(x, y, 1) + 0.114 * f.at(x, y, 2), f.depth);
  return out;
}

}  // namespace zvtest
