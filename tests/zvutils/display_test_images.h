// Host images and display buffers for the display-conversion tests: a host buffer of any
// colour type with padded rows, filled from a seeded generator, and a display buffer
// with a sentinel fill and a guard tail that shows writes beyond its last row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "zvutils/host_formats.h"

namespace zvtest {

inline constexpr std::uint8_t kUntouched = 0xAB;

class HostImage {
public:
  HostImage(int type, int width, int height)
      : type_(type), width_(width), height_(height),
        rowBytes_(width * std::max(1, psBytesPerPixel(type)) + 10),
        bytes_(std::size_t(rowBytes_) * height + 16, 0) {}

  bool sixteen() const { return psBytesPerSample(type_) == 2; }
  int step() const { return type_ == PS_ARGB8 || type_ == PS_ARGB16 ? 4 : 3; }
  int offset() const { return step() == 4 ? 1 : 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Colour channel c (0 = R) of pixel (x, y); extra() is sample 0 of four-sample pixels.
  unsigned get(int x, int y, int c) const { return sample(x, y, offset() + c); }
  void set(int x, int y, int c, unsigned v) { setSample(x, y, offset() + c, v); }
  void setExtra(int x, int y, unsigned v) { setSample(x, y, 0, v); }

  // Colour samples uniformly in 0..maxValue (default: 255 or 32768).
  void fillRandom(unsigned seed, unsigned maxValue = 0) {
    std::mt19937 gen(seed);
    const unsigned top = maxValue ? maxValue : (sixteen() ? 32768u : 255u);
    std::uniform_int_distribution<unsigned> dist(0, top);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        for (int c = 0; c < 3; ++c) set(x, y, c, dist(gen));
        if (step() == 4) setExtra(x, y, dist(gen));
      }
  }

  PSImage record() { return PSImage{type_, 0, bytes_.data(), rowBytes_, width_, height_, 0}; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
  unsigned sample(int x, int y, int s) const {
    const std::size_t at = std::size_t(y) * rowBytes_ + (std::size_t(x) * step() + s) * (sixteen() ? 2 : 1);
    if (!sixteen()) return bytes_[at];
    std::uint16_t v;
    std::memcpy(&v, &bytes_[at], 2);
    return v;
  }
  void setSample(int x, int y, int s, unsigned v) {
    const std::size_t at = std::size_t(y) * rowBytes_ + (std::size_t(x) * step() + s) * (sixteen() ? 2 : 1);
    if (!sixteen()) {
      bytes_[at] = std::uint8_t(v);
    } else {
      const std::uint16_t w = std::uint16_t(v);
      std::memcpy(&bytes_[at], &w, 2);
    }
  }

  int type_, width_, height_, rowBytes_;
  std::vector<std::uint8_t> bytes_;
};

// Display rows of `rowBytes` with a guard tail; every byte starts as kUntouched.
class DisplayBuffer {
public:
  DisplayBuffer(int rowBytes, int height)
      : rowBytes_(rowBytes), height_(height), bytes_(std::size_t(rowBytes) * height + kTail, kUntouched) {}
  unsigned char* data() { return bytes_.data(); }
  int rowBytes() const { return rowBytes_; }
  int height() const { return height_; }
  const std::uint8_t* pixel(int x, int y) const { return &bytes_[std::size_t(y) * rowBytes_ + 4 * x]; }
  bool tailIntact() const {
    for (std::size_t i = std::size_t(rowBytes_) * height_; i < bytes_.size(); ++i)
      if (bytes_[i] != kUntouched) return false;
    return true;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
  static constexpr std::size_t kTail = 64;
  int rowBytes_, height_;
  std::vector<std::uint8_t> bytes_;
};

// The display value of a host sample, written out independently of the converter.
inline std::uint8_t expectedDisplay(unsigned v, bool sixteen) {
  if (!sixteen) return std::uint8_t(v);
  return v >= 32768 ? 255 : std::uint8_t(v >> 7);
}

}  // namespace zvtest
