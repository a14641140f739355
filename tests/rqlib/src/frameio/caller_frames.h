// Caller frames for the frame reader and writer tests: four-channel frames (ARGB or
// colour-first, 8- or 16-bit) and packed RGB frames whose rows carry padding, filled with
// a pattern in which every pixel differs, and an alpha (or padding) value that no writer
// may change.
#pragma once

#include <cstdint>
#include <vector>

namespace frameio_test {

// Samples of pixel (x, y): distinct colours for frames up to 40 x 40.
inline int colourOf(int x, int y, int c) { return (x * 37 + y * 11 + c * 83) % 251; }
constexpr int kAlpha = 201;
constexpr int kPadding = 173;

template <class T>
struct Frame {
  int width = 0;
  int height = 0;
  int channels = 4;
  int stepSamples = 0;  // row step in samples; one pixel of padding per row
  std::vector<T> samples;

  Frame(int w, int h, int ch) : width(w), height(h), channels(ch), stepSamples((w + 1) * ch) {
    samples.assign(static_cast<size_t>(stepSamples) * h, T(kPadding));
  }
  T* data() { return samples.data(); }
  const T* data() const { return samples.data(); }
  int stepBytes() const { return stepSamples * static_cast<int>(sizeof(T)); }
  T& at(int x, int y, int c) { return samples[static_cast<size_t>(y) * stepSamples + x * channels + c]; }
  T at(int x, int y, int c) const { return samples[static_cast<size_t>(y) * stepSamples + x * channels + c]; }
};

// An ARGB frame: alpha kAlpha, colour channels 1..3 from colourOf (times `scale`).
template <class T>
Frame<T> argbFrame(int w, int h, int scale = 1) {
  Frame<T> f(w, h, 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      f.at(x, y, 0) = T(kAlpha);
      for (int c = 0; c < 3; ++c) f.at(x, y, c + 1) = T(colourOf(x, y, c) * scale);
    }
  }
  return f;
}

// A packed RGB frame with colourOf samples.
template <class T>
Frame<T> rgbFrame(int w, int h) {
  Frame<T> f(w, h, 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) f.at(x, y, c) = T(colourOf(x, y, c));
    }
  }
  return f;
}

}  // namespace frameio_test
