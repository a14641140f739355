// Edge enhancer: the luma stage works on whole planes (separable 7-tap Gaussians on the
// interior, 3 x 3 extremes) with the per-pixel arithmetic in small row kernels; the
// chroma correction makes one fused pass per search offset over each row band.
#include "enh_edge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "zvutils/kernels/gauss_kernels.h"
#include "img_separable.h"
#include "platform/ipp/ipp_morphology.h"
#include "platform/ipp/ipp_resize.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

using imgbuf_detail::Kernel1D;

namespace {

constexpr float kMinEps = 1e-5f;
constexpr int kFrame = 3;           // rows and columns the 7-tap filters cannot reach
constexpr int kMinSide = 2 * kFrame + 1;  // smallest side with an interior
constexpr int kMaxShift = 7;
constexpr int kMaxRadius = 6;
constexpr float kNoMatch = 1e9f;
constexpr int kBandRows = 16;

Kernel1D<float> gauss7(float sigma) { return Kernel1D<float>{gaussKernel7(sigma), 7, 1}; }

// The frame of `from` (clipped to the plane) into `to`.
void copyFrame(const EnhEdge::Plane& from, EnhEdge::Plane& to, int width) {
  from.copyBorderTo(to, std::min(width, from.width()), std::min(width, from.height()));
}

// weight = min(max - a, a - min) / (range + eps), one row.
inline void rangePositionRow(const float* a, const float* mx, const float* mn, const float* range, float eps,
                             float* weight, int n) {
  for (int i = 0; i < n; ++i) {
    const float up = mx[i] - a[i];
    const float down = a[i] - mn[i];
    weight[i] = (up < down ? up : down) / (range[i] + eps);
  }
}

// out = base + detail x (offset + gain x weight, capped at limit when capped), one row.
inline void recombineRow(const float* base, const float* detail, const float* weight, float gain, bool capped,
                         float limit, float offset, float* out, int n) {
  for (int i = 0; i < n; ++i) {
    float t = weight[i] * gain;
    if (capped && t > limit) t = limit;
    t += offset;
    t *= detail[i];
    out[i] = t + base[i];
  }
}

// One search offset over a row: where the weighted luma mismatch beats the best so far,
// the candidate chroma is taken.
inline void correctionPass(const float* smoothed, const float* luma, const float* cand1, const float* cand2,
                           float weight, float* best, float* out1, float* out2, int n) {
  for (int i = 0; i < n; ++i) {
    const float u = std::fabs(smoothed[i] - luma[i]) * weight;
    const bool take = u < best[i];
    best[i] = take ? u : best[i];
    out1[i] = take ? cand1[i] : out1[i];
    out2[i] = take ? cand2[i] : out2[i];
  }
}

// Flat luma keeps its own chroma.
inline void undoFlatRow(const float* smoothed, const float* luma, const float* c1, const float* c2, float threshold,
                        float* out1, float* out2, int n) {
  for (int i = 0; i < n; ++i) {
    const bool flat = std::fabs(smoothed[i] - luma[i]) < threshold;
    out1[i] = flat ? c1[i] : out1[i];
    out2[i] = flat ? c2[i] : out2[i];
  }
}

// new(x, y) = old(clamp(x - dx), clamp(y - dy)): the content moves by (dx, dy), the
// uncovered side repeats the edge.
void shiftPlane(EnhEdge::Plane& p, int dx, int dy) {
  const int w = p.width(), h = p.height();
  if (w <= 0 || h <= 0) return;
  EnhEdge::Plane moved;
  moved.alloc(w, h);
  const int lead = std::clamp(dx, 0, w);        // columns that repeat the first one
  const int trail = std::clamp(-dx, 0, w);      // columns that repeat the last one
  const int middle = w - lead - trail;
  for (int y = 0; y < h; ++y) {
    const float* s = p.row(std::clamp(y - dy, 0, h - 1));
    float* d = moved.row(y);
    std::fill(d, d + lead, s[0]);
    if (middle > 0) std::memcpy(d + lead, s + std::max(0, -dx), sizeof(float) * std::size_t(middle));
    std::fill(d + lead + std::max(middle, 0), d + w, s[w - 1]);
  }
  p = std::move(moved);
}

}  // namespace

EnhEdge::EnhEdge(float sx, float sy, float e, double scx, double scy)
    : sigmaX(sx), sigmaY(sy), eps(e >= kMinEps ? e : kMinEps), scaleX(scx), scaleY(scy) {}

EnhEdge::~EnhEdge() {
  weight.release();
  detail.release();
  base.release();
}

// The sum in single precision: 5.6 + 0.4 gives 6 there (5.9999999 in double).
int EnhEdge::correctionRadius(float sigma) {
  const float r = std::trunc(sigma + 0.4f);
  return r <= 0.0f ? 0 : int(std::min(r, float(kMaxRadius)));
}

int EnhEdge::process(Plane& y, Plane& c1, Plane& c2) {
  if (offset > 1.0f || gain > 1.0f || double(sigmaX) > 0.45 || double(sigmaY) > 0.45) {
    Plane l;
    enhanceLuma(y, l);
    y = std::move(l);  // Y takes the work size
  }
  if (double(chromaSigmaX) > 0.4 || double(chromaSigmaY) > 0.4) {
    c1.gaussSmooth(chromaSigmaX, chromaSigmaY);
    c2.gaussSmooth(chromaSigmaX, chromaSigmaY);
  }
  if (chromaShiftX != 0 || chromaShiftY != 0) {
    chromaShiftX = std::clamp(chromaShiftX, -kMaxShift, kMaxShift);
    chromaShiftY = std::clamp(chromaShiftY, -kMaxShift, kMaxShift);
    shiftPlane(c1, chromaShiftX, chromaShiftY);
    shiftPlane(c2, chromaShiftX, chromaShiftY);
  }
  // A resampled luma no longer lines up with the chroma: nothing to correct against.
  if ((double(corrSigmaX) > 0.4 || double(corrSigmaY) > 0.4) && c1.size == y.size && c2.size == y.size) {
    Plane o1, o2;
    correctChroma(Correction{corrSigmaX, corrSigmaY, corrThreshold}, y, c1, c2, o1, o2);
    c1 = std::move(o1);
    c2 = std::move(o2);
  }
  return 1;
}

int EnhEdge::enhanceLuma(const Plane& in, Plane& out) {
  // A: the luma resampled to the work size, or the input itself (only read).
  Plane resampled;
  const Plane* src = &in;
  if (std::fabs(scaleX - 1.0) > 1e-4 || std::fabs(scaleY - 1.0) > 1e-4) {
    const int w = std::max(1, int(double(in.width()) * scaleX));
    const int h = std::max(1, int(double(in.height()) * scaleY));
    resampled.alloc(w, h);
    if (!in.empty())
      zv::checkIpp(ippiResize_32f_C1R(in.data, {in.width(), in.height()}, in.step, {0, 0, in.width(), in.height()},
                                      resampled.data, resampled.step, {w, h}, scaleX, scaleY, IPPI_INTER_CUBIC));
    src = &resampled;
  }
  const Plane& a = *src;
  const int w = a.width(), h = a.height();
  workWidth = w;
  workHeight = h;
  out.resize(w, h);
  base.resize(w, h);
  detail.resize(w, h);
  weight.resize(w, h);
  if (a.empty()) return 1;
  if (w < kMinSide || h < kMinSide) {
    // No interior for the 7-tap filters: the luma comes back as it is (detail and
    // weight 0, so recombine gives the base whatever the gains).
    a.copyTo(base);
    detail.fill(0.0f);
    weight.fill(0.0f);
    return recombine(out);
  }

  // G: Gaussian of the interior, A on the 3-pixel frame.
  Plane& work = scratch_;
  work.resize(w, h);
  const bool vertical = double(sigmaY) > 0.4, horizontal = double(sigmaX) > 0.4;
  imgbuf_detail::separableSmooth<float>(a.plane(), work.plane(), base.plane(),
                                        vertical ? gauss7(sigmaY) : Kernel1D<float>{},
                                        horizontal ? gauss7(sigmaX) : Kernel1D<float>{});
  copyFrame(a, base, kFrame);

  // 3 x 3 extremes of A on the interior, A on the 1-pixel frame.
  Plane& mx = max_;
  Plane& mn = min_;
  mx.resize(w, h);
  mn.resize(w, h);
  if (w > 2 && h > 2) {
    const IppiSize inner{w - 2, h - 2};
    zv::checkIpp(ippiFilterMax_32f_C1R(a.row(1) + 1, a.step, mx.row(1) + 1, mx.step, inner, {3, 3}, {1, 1}));
    zv::checkIpp(ippiFilterMin_32f_C1R(a.row(1) + 1, a.step, mn.row(1) + 1, mn.step, inner, {3, 3}, {1, 1}));
  }
  copyFrame(a, mx, 1);
  copyFrame(a, mn, 1);

  // Local range, smoothed at twice the sigmas on the interior; its frame stays raw.
  Plane& range = range_;
  Plane& smoothedRange = smoothedRange_;
  range.resize(w, h);
  smoothedRange.resize(w, h);
  for (int y = 0; y < h; ++y) {
    const float* x1 = mx.row(y);
    const float* x0 = mn.row(y);
    const float* av = a.row(y);
    float* r = range.row(y);
    float* d = detail.row(y);
    const float* g = base.row(y);
    for (int x = 0; x < w; ++x) {
      r[x] = x1[x] - x0[x];
      d[x] = av[x] - g[x];
    }
  }
  imgbuf_detail::separableSmooth<float>(std::as_const(range).plane(), work.plane(), smoothedRange.plane(),
                                        gauss7(2.0f * sigmaY), gauss7(2.0f * sigmaX));
  copyFrame(range, smoothedRange, kFrame);

  for (int y = 0; y < h; ++y)
    rangePositionRow(a.row(y), mx.row(y), mn.row(y), smoothedRange.row(y), eps, weight.row(y), w);
  return recombine(out);
}

int EnhEdge::recombine(Plane& out) {
  out.resize(workWidth, workHeight);
  if (out.empty() || base.size != out.size || detail.size != out.size || weight.size != out.size) return 1;
  const bool capped = limit < 99.0f;
  for (int y = 0; y < workHeight; ++y)
    recombineRow(base.row(y), detail.row(y), weight.row(y), gain, capped, limit, offset, out.row(y), workWidth);
  return 1;
}

int EnhEdge::correctChroma(const Correction& p, const Plane& y, const Plane& c1, const Plane& c2, Plane& o1,
                           Plane& o2) {
  const int w = y.width(), h = y.height();
  c1.copyTo(o1);
  c2.copyTo(o2);
  if (c1.size != y.size || c2.size != y.size || y.empty()) return 1;
  Plane smoothed;
  y.copyTo(smoothed);
  smoothed.gaussSmooth(p.corrSigmaX, p.corrSigmaY);

  const int rx = correctionRadius(p.corrSigmaX), ry = correctionRadius(p.corrSigmaY);
  const int innerW = w - 2 * rx, innerH = h - 2 * ry;
  // With both radii 0 the only candidate is the pixel itself.
  if (rx + ry == 0 || innerW <= 0 || innerH <= 0) return 1;

  const float norm = float(rx + ry);
  std::vector<float> offsetWeight;
  for (int dy = -ry; dy <= ry; ++dy)
    for (int dx = -rx; dx <= rx; ++dx)
      offsetWeight.push_back(float(1.0 + 0.3 * double(float(std::abs(dx) + std::abs(dy))) / double(norm)));

  const int bands = (innerH + kBandRows - 1) / kBandRows;
  zv::parallelFor(0, bands, [&](int band) {
    std::vector<float> best(static_cast<std::size_t>(innerW));
    const int y0 = ry + band * kBandRows, y1 = std::min(y0 + kBandRows, ry + innerH);
    for (int row = y0; row < y1; ++row) {
      std::fill(best.begin(), best.end(), kNoMatch);
      float* out1 = o1.row(row) + rx;
      float* out2 = o2.row(row) + rx;
      const float* luma = y.row(row) + rx;
      std::size_t k = 0;
      for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx, ++k)
          correctionPass(smoothed.row(row + dy) + rx + dx, luma, c1.row(row + dy) + rx + dx,
                         c2.row(row + dy) + rx + dx, offsetWeight[k], best.data(), out1, out2, innerW);
      undoFlatRow(smoothed.row(row) + rx, luma, c1.row(row) + rx, c2.row(row) + rx, p.corrThreshold, out1, out2,
                  innerW);
    }
  });
  return 1;
}
