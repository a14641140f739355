// Caller frames of the sharpening drivers' layouts as byte buffers: a layout names its
// sample size, pixel width and where its colour (or luma) samples start, and runs its
// driver; frames are filled from a pattern of values in 0..1 of the layout's full scale.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <random>
#include <string>
#include <vector>

#include "drivers/sharpen_drivers.h"

namespace drivers_test {

using drivers::SharpenSettings;

struct Layout {
  std::string name;
  int sampleBytes;    // 1, 2 or 4
  bool isSigned;      // signed samples (16- and 32-bit YCbCr forms)
  int pixelSamples;   // samples a pixel
  int first;          // first sample the driver works on
  int channels;       // 3 (colour) or 1 (luma)
  double fullScale;   // sample value of 1.0
  std::function<int(void*, int rowStep, int w, int h, const SharpenSettings&)> run;
};

// A frame of a layout with rows padded by `padBytes`.
struct CallerFrame {
  const Layout* layout = nullptr;
  int width = 0, height = 0, rowStep = 0;
  std::vector<std::uint8_t> bytes;

  CallerFrame(const Layout& l, int w, int h, int padBytes = 4)
      : layout(&l), width(w), height(h), rowStep(w * l.pixelSamples * l.sampleBytes + padBytes),
        bytes(std::size_t(rowStep) * h, 0) {}

  std::size_t offset(int x, int y, int k) const {
    return std::size_t(y) * rowStep + std::size_t(x * layout->pixelSamples + k) * layout->sampleBytes;
  }
  std::uint8_t* sample(int x, int y, int k) { return bytes.data() + offset(x, y, k); }
  long get(int x, int y, int k) const {
    const std::uint8_t* p = bytes.data() + offset(x, y, k);
    switch (layout->sampleBytes) {
      case 1: return *p;
      case 2: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return layout->isSigned ? long(std::int16_t(v)) : long(v);
      }
      default: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return v;
      }
    }
  }
  void set(int x, int y, int k, long v) {
    std::uint8_t* p = sample(x, y, k);
    switch (layout->sampleBytes) {
      case 1: *p = std::uint8_t(v); break;
      case 2: {
        const std::uint16_t s = std::uint16_t(v);
        std::memcpy(p, &s, 2);
        break;
      }
      default: {
        const std::int32_t s = std::int32_t(v);
        std::memcpy(p, &s, 4);
      }
    }
  }
  // Every worked sample from f(x, y, channel) in 0..1; the other samples random bytes.
  template <class F>
  void fill(F f, unsigned seed = 7) {
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = std::uint8_t(rng());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < layout->channels; ++c)
          set(x, y, layout->first + c, std::lround(f(x, y, c) * layout->fullScale));
  }
  int run(const SharpenSettings& s) { return layout->run(bytes.data(), rowStep, width, height, s); }
};

// Every step of the enhancer switched off.
inline SharpenSettings neutralSettings() {
  SharpenSettings s;
  s.amount = 1.0;
  s.epsilon = 0.01;
  s.sigmaX = s.sigmaY = 0.4;
  s.edgeGain = 0.0;
  return s;
}

// Luma sharpening with the edge term and the chroma steps on.
inline SharpenSettings strongSettings() {
  SharpenSettings s;
  s.amount = 2.5;
  s.epsilon = 0.01;
  s.sigmaX = s.sigmaY = 1.5;
  s.edgeGain = 3.0;
  s.chromaBlurSigmaX = s.chromaBlurSigmaY = 1.0;
  s.guideSigmaX = s.guideSigmaY = 1.5;
  s.guideWeight = 0.02;
  return s;
}

inline std::vector<Layout> allLayouts() {
  using namespace drivers;
  return {
      {"ycbcr8u_pixel4", 1, false, 4, 0, 3, 255.0,
       [](void* b, int r, int w, int h, const SharpenSettings& s) {
         return sharpenInterleavedYCbCr8u(static_cast<unsigned char*>(b), 4, r, w, h, s);
       }},
      {"ycbcr16s", 2, true, 3, 0, 3, 32767.0,
       [](void* b, int r, int w, int h, const SharpenSettings& s) {
         return sharpenInterleavedYCbCr16s(static_cast<short*>(b), r, w, h, s);
       }},
      {"ycbcr32s", 4, true, 3, 0, 3, 65536.0,
       [](void* b, int r, int w, int h, const SharpenSettings& s) {
         return sharpenInterleavedYCbCr32s(static_cast<int*>(b), r, w, h, s);
       }},
      {"argb8", 1, false, 4, 1, 3, 255.0,
       [](void* b, int r, int w, int h, const SharpenSettings& s) { return sharpenArgbYCbCr(0, b, r, w, h, s); }},
      {"argb16", 2, false, 4, 1, 3, 32768.0,
       [](void* b, int r, int w, int h, const SharpenSettings& s) { return sharpenArgbYCbCr(1, b, r, w, h, s); }},
      {"rgb8", 1, false, 3, 0, 3, 255.0,
       [](void* b, int r, int w, int h, const SharpenSettings& s) { return sharpenRgb(0, b, r, w, h, s); }},
      {"rgb16", 2, false, 3, 0, 3, 32767.0,
       [](void* b, int r, int w, int h, const SharpenSettings& s) { return sharpenRgb(1, b, r, w, h, s); }},
      {"luma8_kind4", 1, false, 4, 0, 1, 255.0,
       [](void* b, int r, int w, int h, const SharpenSettings& s) { return sharpenLumaChannel(0, b, 4, r, w, h, s); }},
      {"luma16_kind3", 2, false, 3, 0, 1, 32768.0,
       [](void* b, int r, int w, int h, const SharpenSettings& s) { return sharpenLumaChannel(1, b, 3, r, w, h, s); }},
      {"luma8_kind1", 1, false, 1, 0, 1, 255.0,
       [](void* b, int r, int w, int h, const SharpenSettings& s) { return sharpenLumaChannel(0, b, 1, r, w, h, s); }},
  };
}

inline const Layout& layoutNamed(const std::string& name) {
  static const std::vector<Layout> all = allLayouts();
  for (const Layout& l : all)
    if (l.name == name) return l;
  throw std::invalid_argument("no layout " + name);
}

// A luma step edge at column w / 2 (0.3 | 0.7) over flat chroma of 0.5 (0.45, 0.55 for
// the RGB layouts, so that their colour is not grey).
inline double edgePattern(int x, int /*y*/, int c, int w) {
  if (c == 0) return x < w / 2 ? 0.3 : 0.7;
  return c == 1 ? 0.45 : 0.55;
}

}  // namespace drivers_test
