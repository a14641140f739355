// Star fields for the denoisers: small coloured points on a dark sky, drawn in 8 bits, and
// what a result keeps of each point's colour and light. A point is a square of 1 to 3
// pixels of one colour on black, or (the photographic kind) a Gaussian spot of a given
// width over a faint sky gradient or over a photograph dimmed to a share of its levels (a
// star-rich photograph). Its light is the summed excess over the local sky (the
// mean of a ring around it, so a result's lifted or darkened background does not count
// as the star's; on black, clipped noise lifts it), its colour the saturation (max - min) / max of that excess; a result
// keeps the ratio of each to the clean field's.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "imageio/host_image.h"

namespace zvtest {

struct StarColour {
  unsigned char r, g, b;
};

// Saturated and pale colours, dim and bright, as stars and coloured specks have them.
inline const std::vector<StarColour>& starColours() {
  static const std::vector<StarColour> colours = {{255, 80, 40},  {70, 120, 255}, {255, 210, 60}, {60, 220, 255},
                                                  {200, 60, 200}, {120, 255, 90}, {160, 60, 40},  {60, 80, 170},
                                                  {255, 150, 150}, {150, 170, 255}};
  return colours;
}

struct StarFieldSettings {
  int width = 320, height = 256;
  int spacing = 16;         // pixels between the centres of neighbouring points
  int size = 1;             // side of a drawn point (1..3); 0: Gaussian spots of `spotWidths`
  std::vector<double> spotWidths = {0.6, 0.9, 1.3};  // Gaussian sigmas, pixels (size 0)
  bool sky = false;         // a faint blue-grey gradient under the points in place of black
  unsigned seed = 7;        // jitter of the positions
  std::vector<StarColour> colours = starColours();  // taken in turn
};

struct Star {
  int x, y;                 // centre
  int radius;               // the footprint: the square of side 2 radius + 1 about the centre
                            //   (the drawn point and a pixel round it)
};

struct StarField {
  zvhost::HostImage image;  // 8-bit RGB
  std::vector<Star> stars;
};

inline double skyLevel(const StarFieldSettings& s, int x, int y, int c) {
  if (!s.sky) return 0.0;
  static constexpr double kBase[3] = {10.0, 13.0, 20.0};
  return kBase[c] * (1.0 + 0.5 * double(x) / s.width + 0.3 * double(y) / s.height);
}

// The points of `s` drawn over `light` (s.width x s.height pixels of three samples, the
// level under the points), into an 8-bit field: one point per cell of `spacing` pixels,
// jittered by a pixel or two, cycling through the colours (and, for spots, the widths). A
// spot adds its light to the level under it.
inline StarField drawPointsOver(std::vector<double> light, const StarFieldSettings& s) {
  StarField f;
  f.image.allocate(s.width, s.height, 1);
  const std::vector<double> under = light;
  std::mt19937 random(s.seed);
  std::uniform_int_distribution<int> jitter(-2, 2);
  const auto& colours = s.colours;
  int n = 0;
  for (int cy = s.spacing; cy + s.spacing <= s.height; cy += s.spacing)
    for (int cx = s.spacing; cx + s.spacing <= s.width; cx += s.spacing, ++n) {
      const int x = cx + jitter(random), y = cy + jitter(random);
      const StarColour colour = colours[std::size_t(n) % colours.size()];
      const double rgb[3] = {double(colour.r), double(colour.g), double(colour.b)};
      if (s.size > 0) {
        const int lo = -(s.size - 1) / 2, hi = s.size / 2;
        for (int dy = lo; dy <= hi; ++dy)
          for (int dx = lo; dx <= hi; ++dx)
            for (int c = 0; c < 3; ++c) light[(std::size_t(y + dy) * s.width + x + dx) * 3 + c] = rgb[c];
        f.stars.push_back({x, y, s.size / 2 + 1});
      } else {
        const double w = s.spotWidths[std::size_t(n / int(colours.size())) % s.spotWidths.size()];
        const int r = int(std::ceil(3.0 * w));
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const double g = std::exp(-(dx * dx + dy * dy) / (2.0 * w * w));
            for (int c = 0; c < 3; ++c) {
              const std::size_t at = (std::size_t(y + dy) * s.width + x + dx) * 3 + c;
              light[at] = std::max(light[at], under[at] + g * rgb[c]);
            }
          }
        f.stars.push_back({x, y, std::max(2, int(std::ceil(2.0 * w)))});
      }
    }
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int c = 0; c < 3; ++c)
        f.image.setSample(x, y, c,
                          unsigned(std::clamp(std::lround(light[(std::size_t(y) * s.width + x) * 3 + c]), 0L, 255L)));
  return f;
}

inline StarField drawStarField(const StarFieldSettings& s) {
  std::vector<double> light(std::size_t(s.width) * s.height * 3, 0.0);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int c = 0; c < 3; ++c) light[(std::size_t(y) * s.width + x) * 3 + c] = skyLevel(s, x, y, c);
  return drawPointsOver(std::move(light), s);
}

// The points of `s` over `photo` (8- or 16-bit) dimmed to `levels` of its levels; the
// field takes the photograph's size.
inline StarField drawStarsOverPhoto(const zvhost::HostImage& photo, double levels, StarFieldSettings s) {
  s.width = photo.width;
  s.height = photo.height;
  const double toEight = photo.bytesPerChannel == 2 ? 255.0 / 32768.0 : 1.0;
  std::vector<double> light(std::size_t(s.width) * s.height * 3);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int c = 0; c < 3; ++c)
        light[(std::size_t(y) * s.width + x) * 3 + c] = levels * toEight * photo.sample(x, y, c);
  return drawPointsOver(std::move(light), s);
}

// A point's summed excess over its local sky, per channel.
struct StarLight {
  double excess[3];
  double light() const { return 0.299 * excess[0] + 0.587 * excess[1] + 0.114 * excess[2]; }
  double saturation() const {
    const double hi = std::max({excess[0], excess[1], excess[2]}), lo = std::min({excess[0], excess[1], excess[2]});
    return hi > 0.0 ? std::max(0.0, hi - lo) / hi : 0.0;
  }
};

inline StarLight starLightOf(const zvhost::HostImage& image, const Star& star) {
  const double full = image.bytesPerChannel == 2 ? 32768.0 : 255.0;
  StarLight out{};
  for (int c = 0; c < 3; ++c) {
    std::vector<double> ring;
    const int inner = star.radius + 2, outer = star.radius + 4;
    for (int dy = -outer; dy <= outer; ++dy)
      for (int dx = -outer; dx <= outer; ++dx) {
        const int x = star.x + dx, y = star.y + dy;
        if (std::max(std::abs(dx), std::abs(dy)) < inner || x < 0 || y < 0 || x >= image.width || y >= image.height)
          continue;
        ring.push_back(image.sample(x, y, c) * 255.0 / full);
      }
    double sky = 0.0;
    for (double v : ring) sky += v;
    if (!ring.empty()) sky /= double(ring.size());
    double sum = 0.0;
    for (int dy = -star.radius; dy <= star.radius; ++dy)
      for (int dx = -star.radius; dx <= star.radius; ++dx)
        sum += image.sample(star.x + dx, star.y + dy, c) * 255.0 / full - sky;
    out.excess[c] = sum;
  }
  return out;
}

struct StarsKept {
  double saturation;  // median over the points of result / clean saturation
  double light;       // median over the points of result / clean light
};

inline double medianOf(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// What `result` (the same size as the field, 8 or 16 bits) keeps of the field's points.
inline StarsKept starsKept(const StarField& field, const zvhost::HostImage& result) {
  std::vector<double> saturation, light;
  for (const Star& star : field.stars) {
    const StarLight clean = starLightOf(field.image, star), kept = starLightOf(result, star);
    if (clean.saturation() > 0.0) saturation.push_back(kept.saturation() / clean.saturation());
    if (clean.light() > 0.0) light.push_back(kept.light() / clean.light());
  }
  return {medianOf(saturation), medianOf(light)};
}

}  // namespace zvtest
