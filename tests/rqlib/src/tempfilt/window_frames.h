// Windows of 2n + 1 frames for the filters over N frames: photograph pans as 8-bit or
// (x 128) 16-bit YCbCr frames with a replicated border, copies and comparisons of frames,
// Gaussian noise, and the PSNR of a frame's inside against the clean one. Tests that use
// it define ZV_TEST_DATA_DIR and link libpng.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "imgbuf/img_buf_p3.h"
#include "tests/support/photo_frames.h"

namespace zvtest {

template <class T>
using Frames = std::vector<ImgBufP3<T>>;

// Frame k of 2n + 1: the photograph crop of w x h at (40 + (k - n) mx, 40 + (k - n) my),
// with `border` samples replicated around it, as 8-bit or (x 128) 16-bit YCbCr.
template <class T>
Frames<T> panFrames(int n, int w, int h, int mx, int my, const std::string& photo = "chelsea.png", int border = 8) {
  Frames<T> frames(std::size_t(2 * n + 1));
  for (int k = 0; k <= 2 * n; ++k) {
    const ImgBufP3<unsigned char> crop = photoYCbCr(photo, 40 + (k - n) * mx, 40 + (k - n) * my, w, h);
    ImgBufP3<T>& f = frames[std::size_t(k)];
    f.alloc(w + 2 * border, h + 2 * border);
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          f.at(p, x + border, y + border) = T(sizeof(T) == 1 ? crop.at(p, x, y) : crop.at(p, x, y) * 128);
    if (border > 0) f.fillBorders(border, border, border, border);
  }
  return frames;
}

template <class T>
Frames<T> copies(const Frames<T>& frames) {
  Frames<T> c(frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) frames[k].copyTo(c[k]);
  return c;
}

template <class T>
bool same(const ImgBufP3<T>& a, const ImgBufP3<T>& b) {
  if (!(a.size == b.size)) return false;
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.at(p, x, y) != b.at(p, x, y)) return false;
  return true;
}

template <class T>
bool sameFrames(const Frames<T>& a, const Frames<T>& b) {
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!same(a[k], b[k])) return false;
  return true;
}

// Largest difference of a and b (plane `plane`, or all three) inside `edge` samples.
template <class T>
int insideDifference(const ImgBufP3<T>& a, const ImgBufP3<T>& b, int edge, int plane = -1) {
  int d = 0;
  for (int p = 0; p < 3; ++p) {
    if (plane >= 0 && p != plane) continue;
    for (int y = edge; y < a.height() - edge; ++y)
      for (int x = edge; x < a.width() - edge; ++x) d = std::max(d, std::abs(int(a.at(p, x, y)) - int(b.at(p, x, y))));
  }
  return d;
}

// Gaussian noise of sigma8 (8-bit levels) on every sample, rounded and saturated.
template <class T>
void addNoise(Frames<T>& frames, double sigma8, unsigned seed) {
  std::mt19937 rng(seed);
  const double unit = sizeof(T) == 1 ? 1.0 : 128.0, top = sizeof(T) == 1 ? 255.0 : 32767.0;
  std::normal_distribution<double> d(0.0, sigma8 * unit);
  for (auto& f : frames)
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) f.at(p, x, y) = T(std::clamp(std::round(f.at(p, x, y) + d(rng)), 0.0, top));
}

// PSNR (8-bit units) of a against truth inside `edge` samples, over plane `plane` or all three.
template <class T>
double psnrInside(const ImgBufP3<T>& a, const ImgBufP3<T>& truth, int edge, int plane = -1) {
  double se = 0;
  long n = 0;
  const double scale = sizeof(T) == 1 ? 1.0 : 1.0 / 128.0;
  for (int p = 0; p < 3; ++p) {
    if (plane >= 0 && p != plane) continue;
    for (int y = edge; y < a.height() - edge; ++y)
      for (int x = edge; x < a.width() - edge; ++x, ++n) {
        const double d = (double(a.at(p, x, y)) - double(truth.at(p, x, y))) * scale;
        se += d * d;
      }
  }
  return 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
}

}  // namespace zvtest
