// Test support for the noise measures' sample rows: a frame copied into rows longer than its
// pixels, the padding a grey that a measure stepping by the pixels instead of the rows would
// read into what it measures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/video/rgb_frame.h"
#include "zvenhlib/noise_measure/rgb_samples.h"

namespace zvnoise_test {

struct PaddedRows {
  std::vector<std::uint16_t> samples;
  zv::noise::MutableRgbSamples rows;
};

inline PaddedRows paddedRows(const zvvideo::RgbFrame& f, int padding) {
  const std::ptrdiff_t rowSamples = std::ptrdiff_t(f.width) * 3 + padding;
  PaddedRows out;
  out.samples.assign(std::size_t(rowSamples) * std::size_t(f.height), std::uint16_t(f.maxValue() / 2 + 77));
  for (int y = 0; y < f.height; ++y)
    for (int i = 0; i < 3 * f.width; ++i)
      out.samples[std::size_t(y) * std::size_t(rowSamples) + std::size_t(i)] = f.samples[std::size_t(y) * 3 * f.width + std::size_t(i)];
  out.rows = {out.samples.data(), f.width, f.height, rowSamples, f.maxValue()};
  return out;
}

// The pixels of padded rows, without the padding, as a frame's samples.
inline std::vector<std::uint16_t> pixelsOf(const PaddedRows& p) {
  std::vector<std::uint16_t> out;
  for (int y = 0; y < p.rows.height; ++y) out.insert(out.end(), p.rows.row(y), p.rows.row(y) + 3 * p.rows.width);
  return out;
}

}  // namespace zvnoise_test
