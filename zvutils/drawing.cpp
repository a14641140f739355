// Clipped drawing into 8-bit planes; used to paint brush strokes into masks. Spans are
// filled with one byte fill each, and stamps that cannot touch the plane are skipped,
// so huge coordinates or radii cost no more than the visible part.
#include "zvutils/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using i64 = std::int64_t;

struct Plane {
  unsigned char* data;
  int step, width, height;

  // Fills the clipped span x0..x1 (x0 <= x1) of row y (inside); false when empty.
  bool span(i64 x0, i64 x1, int y, unsigned char value) const {
    const i64 lo = std::max<i64>(x0, 0), hi = std::min<i64>(x1, width - 1);
    if (hi < lo) return false;
    std::memset(data + std::ptrdiff_t(y) * step + lo, value, std::size_t(hi - lo + 1));
    return true;
  }
  bool inside(i64 x, i64 y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  void pixel(i64 x, i64 y, unsigned char value) const {
    if (inside(x, y)) data[std::ptrdiff_t(y) * step + std::ptrdiff_t(x)] = value;
  }
  // Disc stamp of radius r > 0, only over the rows inside the plane.
  void disc(i64 cx, i64 cy, i64 r, unsigned char value) const {
    const i64 dFirst = std::max<i64>(-r, -cy), dLast = std::min<i64>(r, height - 1 - cy);
    const double r2 = double(r) * double(r);
    for (i64 d = dFirst; d <= dLast; ++d) {
      const i64 half = i64(std::sqrt(r2 - double(d) * double(d)) + 0.49);
      span(cx - half, cx + half, int(cy + d), value);
    }
  }
  void stamp(i64 x, i64 y, int r, unsigned char value) const {
    if (r == 0) pixel(x, y, value);
    else disc(x, y, r, value);
  }
};

}  // namespace

int drawHLine8u(unsigned char* plane, int step, int width, int height, int x0, int x1, int y,
                unsigned char value) {
  if (!plane || y < 0 || y >= height) return 0;
  const Plane p{plane, step, width, height};
  return p.span(std::min(x0, x1), std::max(x0, x1), y, value) ? 1 : 0;
}

int drawDisc8u(unsigned char* plane, int step, int width, int height, int cx, int cy, int radius,
               unsigned char value) {
  if (!plane || radius < 0) return 0;
  const Plane p{plane, step, width, height};
  if (radius == 0) {
    if (!p.inside(cx, cy)) return 0;
    p.pixel(cx, cy, value);
    return 1;
  }
  p.disc(cx, cy, radius, value);
  return 1;
}

int drawThickLine8u(unsigned char* plane, int step, int width, int height, int x0, int y0, int x1,
                    int y1, int radius, unsigned char value) {
  if (!plane || radius < 0) return 1;
  const Plane p{plane, step, width, height};
  p.stamp(x0, y0, radius, value);
  const i64 dx = i64(x1) - x0, dy = i64(y1) - y0;
  const bool xMajor = std::llabs(dy) < std::llabs(dx);
  const i64 dMajor = xMajor ? dx : dy;
  if (dMajor == 0) return 1;  // zero-length line: the start stamp only
  const i64 start = xMajor ? x0 : y0;
  const i64 sign = dMajor > 0 ? 1 : -1;
  // The minor coordinate in single precision, then + 0.49999 in double, truncated.
  const float slope = xMajor ? float(dy) / float(dx) : float(dx) / float(dy);
  const float intercept = xMajor ? float(y0) - float(x0) * slope : float(x0) - float(y0) * slope;
  // Stamps whose major coordinate is further than the radius from the plane touch nothing.
  const i64 limit = xMajor ? width : height;
  for (i64 k = 1; k <= std::llabs(dMajor); ++k) {
    const i64 major = start + sign * k;
    if (major < -i64(radius) || major > limit - 1 + radius) {
      // Skip straight to where the line re-enters the reach of the plane, if it does.
      const i64 target = sign > 0 ? -i64(radius) : limit - 1 + radius;
      if ((sign > 0 && major < target) || (sign < 0 && major > target)) {
        k = std::max(k, (target - start) * sign - 1);
        continue;
      }
      break;  // moving away from the plane: nothing more can be drawn
    }
    const i64 minor = i64(double(slope * float(major) + intercept) + 0.49999);
    if (xMajor) p.stamp(major, minor, radius, value);
    else p.stamp(minor, major, radius, value);
  }
  return 1;
}
