// Benchmark support: the 2448 x 1632 (4-megapixel) scenes a masking Compute is timed on, as
// B, G, R, A pixels with a trimap. A photograph tiled by mirroring under a wavy band; the
// test photographs enlarged to the full size under the same band (their smooth areas make
// the direct solver's factorisation succeed, or fail only late); and a composite of the
// astronaut over the cat with hair-like strands around a soft blob, open where the alpha
// is neither 0 nor 1, widened by a few pixels. Each leaves about a tenth of the image open.
// ZV_TEST_DATA_DIR names the photographs' folder; link Qt Gui and zvhostcore.
#pragma once

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_photo.h"
#include "rqdll/src/matuk/zvimatuk20.h"

namespace zvbench {

inline constexpr int kSceneWidth = 2448, kSceneHeight = 1632;

struct MaskScene {
  std::string name;
  std::vector<std::uint8_t> bgra;    // kSceneWidth x kSceneHeight x 4
  std::vector<std::uint8_t> trimap;  // 0 cut, 255 keep, 127 open
  double openShare() const {
    return double(std::count(trimap.begin(), trimap.end(), std::uint8_t(TRIMAP_COMPUTE))) / double(trimap.size());
  }
};

// The photograph enlarged (smoothly) to the scene's size, B, G, R, A.
inline std::vector<std::uint8_t> enlargedPhoto(const char* file) {
  const QImage photo(QString::fromLatin1(ZV_TEST_DATA_DIR "/") + QString::fromLatin1(file));
  const QImage big = photo.convertToFormat(QImage::Format_ARGB32)
                         .scaled(kSceneWidth, kSceneHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::vector<std::uint8_t> bgra(std::size_t(kSceneWidth) * kSceneHeight * 4, 255);
  for (int y = 0; y < kSceneHeight && !big.isNull(); ++y)
    std::copy_n(big.constScanLine(y), 4 * kSceneWidth, bgra.begin() + std::ptrdiff_t(y) * 4 * kSceneWidth);
  return bgra;
}

// KEEP inside a wavy ellipse, CUT outside a larger one, the band between them open.
inline std::vector<std::uint8_t> wavyBandTrimap() {
  std::vector<std::uint8_t> trimap(std::size_t(kSceneWidth) * kSceneHeight);
  for (int y = 0; y < kSceneHeight; ++y)
    for (int x = 0; x < kSceneWidth; ++x) {
      const double dx = (x - kSceneWidth / 2) / (0.40 * kSceneWidth), dy = (y - kSceneHeight / 2) / (0.40 * kSceneHeight);
      const double r = std::sqrt(dx * dx + dy * dy) + 0.02 * std::sin(x / 53.0) * std::cos(y / 41.0);
      trimap[std::size_t(y) * kSceneWidth + x] = r < 0.895 ? TRIMAP_KEEP : r > 1.0 ? TRIMAP_CUT : TRIMAP_COMPUTE;
    }
  return trimap;
}

// The benchmark's first scene: the astronaut mirrored over the image.
inline MaskScene mirroredScene() {
  MaskScene s{"mirrored", std::vector<std::uint8_t>(std::size_t(kSceneWidth) * kSceneHeight * 4, 255), wavyBandTrimap()};
  const std::vector<std::uint8_t> rgb = mirroredPhoto<std::uint8_t>(kSceneWidth, kSceneHeight);
  for (std::size_t i = 0; i < s.trimap.size(); ++i)
    for (int k = 0; k < 3; ++k) s.bgra[4 * i + std::size_t(k)] = rgb[3 * i + std::size_t(2 - k)];
  return s;
}

inline MaskScene enlargedScene(const char* name, const char* file) {
  return MaskScene{name, enlargedPhoto(file), wavyBandTrimap()};
}

// Square maximum filter of radius r (separable), for widening the open band.
inline std::vector<std::uint8_t> dilated(const std::vector<std::uint8_t>& m, int r) {
  const int w = kSceneWidth, h = kSceneHeight;
  std::vector<std::uint8_t> across(m.size()), out(m.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t v = 0;
      for (int k = std::max(0, x - r); k <= std::min(w - 1, x + r); ++k) v = std::max(v, m[std::size_t(y) * w + k]);
      across[std::size_t(y) * w + x] = v;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t v = 0;
      for (int k = std::max(0, y - r); k <= std::min(h - 1, y + r); ++k) v = std::max(v, across[std::size_t(k) * w + x]);
      out[std::size_t(y) * w + x] = v;
    }
  return out;
}

// 163 curved strands of a Gaussian profile (about 1 pixel) and 180 to 260 pixels long,
// starting inside the edge of a soft ellipse, over the image: I = a F + (1 - a) B.
inline MaskScene strandsScene() {
  const int w = kSceneWidth, h = kSceneHeight;
  std::vector<float> alpha(std::size_t(w) * h, 0.0f);
  const double cx = 0.5 * w, cy = 0.55 * h, rx = 0.27 * w, ry = 0.30 * h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = std::sqrt(std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2));
      alpha[std::size_t(y) * w + x] = float(std::clamp((1.0 - d) * rx / 4.0 + 0.5, 0.0, 1.0));  // 4-pixel ramp
    }
  constexpr int kStrands = 163;
  for (int s = 0; s < kStrands; ++s) {
    const double theta = 6.283185307 * (s + 0.37 * std::sin(s * 1.7)) / kStrands;
    const double length = 180.0 + 80.0 * (0.5 + 0.5 * std::sin(s * 2.3));
    const double bend = 0.004 * std::sin(s * 0.9);
    double x = cx + 0.97 * rx * std::cos(theta), y = cy + 0.97 * ry * std::sin(theta), a = theta;
    for (double t = 0.0; t < length; t += 0.5) {
      a += bend;
      x += 0.5 * std::cos(a);
      y += 0.5 * std::sin(a);
      const double peak = 0.85 * (1.0 - 0.6 * t / length);
      for (int j = int(y) - 3; j <= int(y) + 3; ++j)
        for (int i = int(x) - 3; i <= int(x) + 3; ++i) {
          if (i < 0 || j < 0 || i >= w || j >= h) continue;
          const double dd = (i - x) * (i - x) + (j - y) * (j - y);
          float& v = alpha[std::size_t(j) * w + i];
          v = std::max(v, float(peak * std::exp(-dd / 1.2)));
        }
    }
  }
  const std::vector<std::uint8_t> fg = enlargedPhoto("astronaut.png"), bg = enlargedPhoto("chelsea.png");
  MaskScene scene{"strands", std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255), {}};
  std::vector<std::uint8_t> soft(alpha.size());
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    const float a = alpha[i];
    for (int k = 0; k < 3; ++k)
      scene.bgra[4 * i + std::size_t(k)] =
          std::uint8_t(std::lround(a * fg[4 * i + std::size_t(k)] + (1.0f - a) * bg[4 * i + std::size_t(k)]));
    soft[i] = a > 0.02f && a < 0.98f ? 1 : 0;
  }
  const std::vector<std::uint8_t> open = dilated(soft, 3);
  scene.trimap.resize(alpha.size());
  for (std::size_t i = 0; i < alpha.size(); ++i)
    scene.trimap[i] = open[i] ? TRIMAP_COMPUTE : alpha[i] >= 0.5f ? TRIMAP_KEEP : TRIMAP_CUT;
  return scene;
}

}  // namespace zvbench
