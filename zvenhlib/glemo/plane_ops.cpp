// Plane copies, the replicated-border Gaussian, the shrinkage of what sticks out of it and
// the 3 x 3 local range of the edge-smoothing tile.
#include "zvenhlib/glemo/plane_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "zvutils/threading/parallel.h"

namespace zv::glemo {

namespace {

// Does the tile's arithmetic on whole planes, with the rows spread over threads. smoothTile moves
// its planes to luma and chroma and back around the filters; for the guide, the blur from
// gaussianPlane goes on into restoreBeyond, and the local range bounds the sharpening. Copies,
// offsets, colour and shrinkage work within one row, while the Gaussian and the range also read
// neighbouring rows: the first goes through a plane of its own, the second needs outputs separate
// from its source.
std::vector<float> gaussianTaps(float sigma) {
  const int reach = std::max(1, int(std::ceil(3.0f * sigma)));
  std::vector<float> taps(2 * reach + 1);
  float sum = 0.0f;
  for (int k = -reach; k <= reach; ++k) sum += taps[k + reach] = std::exp(-0.5f * float(k * k) / (sigma * sigma));
  // Dividing by the sum makes the taps add up to 1, so a flat area keeps its level although the
  // tails are cut off.
  for (float& t : taps) t /= sum;
  return taps;
}

}  // namespace

void copyPlane(const GIMG<float>& src, GIMG<float>& dst) {
  const std::size_t bytes = std::size_t(src.roiWidth) * sizeof(float);
  parallelFor(0, src.roiHeight, [&](int y) { std::memcpy(dst.row(y), src.row(y), bytes); });
}

void addToPlanes(GIMG<float>* const planes[3], float offset) {
  for (int k = 0; k < 3; ++k)
    parallelFor(0, planes[k]->roiHeight, [&](int y) {
      float* r = planes[k]->row(y);
      for (int x = 0; x < planes[k]->roiWidth; ++x) r[x] += offset;
    });
}

namespace {
constexpr float kR = 0.299f, kG = 0.587f, kB = 0.114f, kCb = 0.564f, kCr = 0.713f;
}

void rgbToLumaChroma(GIMG<float>* const planes[3]) {
  parallelFor(0, planes[0]->roiHeight, [&](int y) {
    float* r = planes[0]->row(y);
    float* g = planes[1]->row(y);
    float* b = planes[2]->row(y);
    for (int x = 0; x < planes[0]->roiWidth; ++x) {
      const float l = kR * r[x] + kG * g[x] + kB * b[x];
      // Both differences need the old r and b, so the stores wait until all three values exist.
      // Pure red (1, 0, 0) gives l = 0.299, cb = -0.169 and cr = 0.5, rounded.
      const float cb = kCb * (b[x] - l), cr = kCr * (r[x] - l);
      r[x] = l;
      g[x] = cb;
      b[x] = cr;
    }
  });
}

void lumaChromaToRgb(GIMG<float>* const planes[3]) {
  parallelFor(0, planes[0]->roiHeight, [&](int y) {
    float* l = planes[0]->row(y);
    float* cb = planes[1]->row(y);
    float* cr = planes[2]->row(y);
    for (int x = 0; x < planes[0]->roiWidth; ++x) {
      const float r = l[x] + cr[x] / kCr, b = l[x] + cb[x] / kCb;
      // Green is what remains of the luma equation, so it must use r and b before they are
      // clamped; clamped values would shift it.
      const float g = (l[x] - kR * r - kB * b) / kG;
      l[x] = std::clamp(r, 0.0f, 1.0f);
      cb[x] = std::clamp(g, 0.0f, 1.0f);
      cr[x] = std::clamp(b, 0.0f, 1.0f);
    }
  });
}

void gaussianPlane(const GIMG<float>& src, GIMG<float>& dst, float sigma) {
  const int w = src.roiWidth, h = src.roiHeight;
  // The negated test also sends a NaN sigma to the copy, before it can reach the tap count.
  if (!(sigma >= 0.3f)) {
    if (&src != &dst) copyPlane(src, dst);
    return;
  }
  const std::vector<float> taps = gaussianTaps(std::min(sigma, 256.0f));
  const int reach = int(taps.size() / 2);
  // The row pass ends here before the column pass writes dst, which is what lets dst be src.
  GIMG<float> across(w, h);
  // Rows: each through a padded copy, so the inner loop has no border test.
  // The padded row is one buffer per thread of the loop.
  zv::parallelForDynamicWith<std::vector<float>>(0, h, [&](int y, std::vector<float>& padded) {
    padded.resize(static_cast<std::size_t>(w) + 2 * reach);
    const float* in = src.row(y);
    for (int x = 0; x < reach; ++x) padded[x] = in[0];
    std::memcpy(padded.data() + reach, in, sizeof(float) * w);
    for (int x = 0; x < reach; ++x) padded[std::size_t(w) + reach + x] = in[w - 1];
    float* out = across.row(y);
    for (int x = 0; x < w; ++x) out[x] = 0.0f;
    for (int k = 0; k <= 2 * reach; ++k) {
      const float t = taps[k];
      // Tap k reads padded[k + x]; the middle tap, k = reach, therefore lands on in[x], and the
      // outer ones run into the repeated border samples.
      const float* p = padded.data() + k;
      for (int x = 0; x < w; ++x) out[x] += t * p[x];
    }
  });
  // Columns: output row y sums whole rows, so the loop runs along x.
  parallelFor(0, h, [&](int y) {
    float* out = dst.row(y);
    for (int x = 0; x < w; ++x) out[x] = 0.0f;
    for (int k = -reach; k <= reach; ++k) {
      const float t = taps[k + reach];
      const float* p = across.row(std::clamp(y + k, 0, h - 1));
      for (int x = 0; x < w; ++x) out[x] += t * p[x];
    }
  });
}

void restoreBeyond(const GIMG<float>& original, GIMG<float>& blurred, float floor) {
  parallelFor(0, blurred.roiHeight, [&](int y) {
    const float* o = original.row(y);
    float* b = blurred.row(y);
    for (int x = 0; x < blurred.roiWidth; ++x) {
      const float d = o[x] - b[x];
      // Subtracting the floor keeps the result continuous where d crosses it. With a floor of 0.1,
      // d = 0.25 raises b by 0.15, and d = 0.1 leaves it alone.
      b[x] += d > floor ? d - floor : d < -floor ? d + floor : 0.0f;
    }
  });
}

void localRange3x3(const GIMG<float>& src, GIMG<float>& lo, GIMG<float>& hi) {
  const int w = src.roiWidth, h = src.roiHeight;
  parallelFor(0, h, [&](int y) {
    const float* rows[3] = {src.row(std::max(y - 1, 0)), src.row(y), src.row(std::min(y + 1, h - 1))};
    float* l = lo.row(y);
    float* u = hi.row(y);
    for (int x = 0; x < w; ++x) {
      const int xl = std::max(x - 1, 0), xr = std::min(x + 1, w - 1);
      // The window includes the pixel itself, so for ordinary numbers lo <= src <= hi, the order
      // std::clamp needs in shapeEdgeSharpness.
      float mn = rows[0][x], mx = mn;
      for (const float* r : rows) {
        mn = std::min({mn, r[xl], r[x], r[xr]});
        mx = std::max({mx, r[xl], r[x], r[xr]});
      }
      l[x] = mn;
      u[x] = mx;
    }
  });
}

}  // namespace zv::glemo
