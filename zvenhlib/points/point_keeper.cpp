// Points that stand out of a flat surround, found on the input's channel sum and copied
// back over the denoised result.
#include "zvenhlib/points/point_keeper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "zvutils/host_formats.h"

namespace zv::points {

namespace {

constexpr float kMadToSigma = 1.4826f;

// Sample c of pixel x in a row of 8- or 16-bit samples.
inline unsigned sampleOf(const unsigned char* row, bool sixteen, int x, int c) {
  if (!sixteen) return row[3 * x + c];
  unsigned short v;
  std::memcpy(&v, row + 2 * (3 * x + c), sizeof v);
  return v;
}

const unsigned char* rowOf(const PSImage& image, int y) {
  return static_cast<const unsigned char*>(image.data) + std::ptrdiff_t(y) * image.rowBytes;
}

// The channel sum of every pixel on the 8-bit scale.
std::vector<float> channelSum(const PSImage& image) {
  const bool sixteen = image.type == PS_RGB16;
  const float scale = sixteen ? 255.0f / 32768.0f : 1.0f;
  std::vector<float> sum(std::size_t(image.width) * image.height);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = rowOf(image, y);
    for (int x = 0; x < image.width; ++x)
      sum[std::size_t(y) * image.width + x] =
          scale * float(sampleOf(row, sixteen, x, 0) + sampleOf(row, sixteen, x, 1) + sampleOf(row, sixteen, x, 2));
  }
  return sum;
}

float medianInPlace(std::vector<float>& v) {
  const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

// A point's peak and its surround: the surround's level and the spread of its noise.
struct Peak {
  int x, y;
  float level, spread;
};

}  // namespace

int keepIsolatedPoints(const PSImage& input, PSImage& result, const PointKeeperSettings& s) {
  const int w = input.width, h = input.height, r = s.ringOuter;
  if ((input.type != PS_RGB8 && input.type != PS_RGB16) || w <= 2 * r || h <= 2 * r || result.width != w ||
      result.height != h || result.type != input.type)
    return 0;
  const std::vector<float> sum = channelSum(input);
  auto at = [&](int x, int y) { return sum[std::size_t(y) * w + x]; };
  // Peaks of each row, gathered in row order.
  std::vector<std::vector<Peak>> rowPeaks(static_cast<std::size_t>(h));
#pragma omp parallel for schedule(dynamic, 16)
  for (int y = r; y < h - r; ++y) {
    std::vector<float> ring, deviation;
    for (int x = r; x < w - r; ++x) {
      const float centre = at(x, y);
      bool peak = true;
      for (int dy = -1; dy <= 1 && peak; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (at(x + dx, y + dy) > centre) {
            peak = false;
            break;
          }
      if (!peak || centre - std::min({at(x - r, y), at(x + r, y), at(x, y - r), at(x, y + r)}) <=
                       s.detect * s.spreadFloor)
        continue;
      ring.clear();
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (std::max(std::abs(dx), std::abs(dy)) >= s.ringInner) ring.push_back(at(x + dx, y + dy));
      const float level = medianInPlace(ring);
      deviation.resize(ring.size());
      for (std::size_t i = 0; i < ring.size(); ++i) deviation[i] = std::abs(ring[i] - level);
      const float spread = std::max(s.spreadFloor, kMadToSigma * medianInPlace(deviation));
      if (centre - level > s.detect * spread) rowPeaks[std::size_t(y)].push_back({x, y, level, spread});
    }
  }
  // A point's pixels, and (below) the ring of one pixel round them where the denoiser
  // spread its colour.
  std::vector<unsigned char> member(std::size_t(w) * h, 0);
  int found = 0;
  for (const std::vector<Peak>& peaks : rowPeaks)
    for (const Peak& p : peaks) {
      ++found;
      for (int y = p.y - s.footprint; y <= p.y + s.footprint; ++y)
        for (int x = p.x - s.footprint; x <= p.x + s.footprint; ++x)
          if (x >= 0 && y >= 0 && x < w && y < h && at(x, y) - p.level > s.member * p.spread)
            member[std::size_t(y) * w + x] = 1;
    }
  if (found == 0) return 0;
  const std::size_t pixelBytes = 3 * std::size_t(psBytesPerSample(input.type));
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool keep = false;
      for (int qy = std::max(0, y - 1); qy <= std::min(h - 1, y + 1) && !keep; ++qy)
        for (int qx = std::max(0, x - 1); qx <= std::min(w - 1, x + 1); ++qx)
          keep = keep || member[std::size_t(qy) * w + qx];
      if (keep)
        std::memcpy(static_cast<unsigned char*>(result.data) + std::ptrdiff_t(y) * result.rowBytes + x * pixelBytes,
                    rowOf(input, y) + x * pixelBytes, pixelBytes);
    }
  return found;
}

}  // namespace zv::points
