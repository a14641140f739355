// Clipped drawing into 8-bit planes; used to paint brush strokes into masks. Spans are
// filled with one byte fill each, and stamps that cannot touch the plane are skipped;
// where the stamps that can would still repeat the same spans too often (a radius or a
// line far larger than the plane), the stroke is drawn as its shape, one span a row, so
// huge coordinates or radii cost no more than the visible part.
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

// The stroke as one convex shape: every point within `radius` of the segment (x0, y0) ..
// (x1, y1), with the stamps' 0.49 of slack along the rows. Each row of the plane meets it
// in one span, found from the two end discs and the band between them; the cost is one
// span per row whatever the radius or the length.
void strokeShape(const Plane& p, double x0, double y0, double x1, double y1, double radius,
                 unsigned char value) {
  const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy, length = std::sqrt(length2);
  const double yLo = std::max(0.0, std::min(y0, y1) - radius), yHi = std::min(p.height - 1.0, std::max(y0, y1) + radius);
  for (double y = std::ceil(yLo); y <= yHi; ++y) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    const auto disc = [&](double cx, double cy) {
      const double e = radius * radius - (y - cy) * (y - cy);
      if (e < 0) return;
      const double half = std::sqrt(e);
      lo = std::min(lo, cx - half);
      hi = std::max(hi, cx + half);
    };
    disc(x0, y0);
    disc(x1, y1);
    // The band: projection onto the segment within [0, length2] and distance at most
    // radius, both linear in x along the row.
    if (length2 > 0) {
      double bandLo = -HUGE_VAL, bandHi = HUGE_VAL;
      const auto within = [&](double slope, double offset, double from, double to) {
        // from <= slope * x + offset <= to
        if (slope == 0) {
          if (offset < from || offset > to) bandLo = HUGE_VAL;
          return;
        }
        double a = (from - offset) / slope, b = (to - offset) / slope;
        if (a > b) std::swap(a, b);
        bandLo = std::max(bandLo, a);
        bandHi = std::min(bandHi, b);
      };
      within(dx, (y - y0) * dy - x0 * dx, 0.0, length2);
      within(dy / length, (-(y - y0) * dx - x0 * dy) / length, -radius, radius);
      if (bandLo <= bandHi) {
        lo = std::min(lo, bandLo);
        hi = std::max(hi, bandHi);
      }
    }
    if (lo > hi) continue;
    const double first = std::max(std::ceil(lo - 0.49), -1.0), last = std::min(std::floor(hi + 0.49), double(p.width));
    if (first <= last) p.span(i64(first), i64(last), int(y), value);
  }
}

// Above this many row spans the stamps give way to the stroke's shape.
constexpr double kStampSpanBudget = double(1 << 22);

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
  {
    // The stamps that can reach the plane, each filling up to one span a row it reaches:
    // a radius or a line much larger than the plane would repeat the same spans millions
    // of times, so there the stroke is drawn as its shape.
    const i64 a = start + sign, b = start + dMajor;
    const i64 reachLo = std::max(std::min(a, b), -i64(radius)), reachHi = std::min(std::max(a, b), limit - 1 + radius);
    const double stamps = reachHi >= reachLo ? double(reachHi - reachLo + 1) : 0.0;
    const double rows = std::min(2.0 * radius + 1.0, double(xMajor ? height : width));
    if (stamps * rows > kStampSpanBudget) {
      strokeShape(p, x0, y0, x1, y1, radius, value);
      return 1;
    }
  }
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
