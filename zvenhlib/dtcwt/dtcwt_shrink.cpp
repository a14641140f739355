// Shrinkage drivers: forward transforms in parallel, per-level factor images
// from subband magnitudes (one orientation per parallel iteration), inverse
// transforms of the modified planes.
#include "zvenhlib/dtcwt/dtcwt_shrink.h"

#include <algorithm>
#include <new>

#include "platform/ipp/ipp_core.h"
#include "zvutils/engine_errors.h"
#include "zvutils/parallel.h"

namespace {

// The gain table covers the six finest levels; coarser levels keep the last.
inline float levelGain(const float g[6], int level) { return g[std::min(level, 5)]; }

inline IppiSize bandSize(const CDTDWT2d& t, int level, int o) {
  const GIMG<float>* b = t.band(level, o, true);
  return IppiSize{b->roiWidth, b->roiHeight};
}

// Both parts of subband (level, o) of t multiplied by f.
void scaleSubband(const CDTDWT2d& t, int level, int o, const GIMG<float>& f) {
  for (bool part : {true, false}) {
    GIMG<float>* b = t.band(level, o, part);
    b->status = ippiMul_32f_C1IR(f.data, f.step, b->data, b->step, IppiSize{f.width, f.height});
  }
}

// m = max(m, r) through a compare mask and a masked copy, then m limited to 0..cap.
void raiseAndClamp(GIMG<float>& m, const GIMG<float>& r, GIMG<unsigned char>& mask, float cap) {
  const IppiSize roi{m.width, m.height};
  ippiCompare_32f_C1R(r.data, r.step, m.data, m.step, mask.data, mask.step, roi, ippCmpGreater);
  ippiCopy_32f_C1MR(r.data, r.step, m.data, m.step, roi, mask.data, mask.step);
  ippiThreshold_LTValGTVal_32f_C1IR(m.data, m.step, roi, 0.0f, 0.0f, cap, cap);
}

// Shared rebuild rule of both drivers' init.
template <int N>
int rebuild(std::unique_ptr<CDTDWT2d> (&t)[N], int& width, int& height, int& levels, int w,
            int h, int l) {
  bool ready = width == w && height == h && levels == l;
  for (auto& p : t) ready = ready && p != nullptr;
  if (ready) return 0;
  for (auto& p : t) p.reset();
  width = height = levels = 0;
  try {
    for (auto& p : t) p = std::make_unique<CDTDWT2d>(ImgSize(w, h), l);
  } catch (const std::bad_alloc&) {
    for (auto& p : t) p.reset();
    return 9;
  } catch (...) {
    for (auto& p : t) p.reset();  // the transforms' own codes pass, nothing half-built stays
    throw;
  }
  // A transform whose padded size is more than twice the plane would refuse every
  // plane of this size: refuse the set-up instead of running on nothing.
  if (!t[0]->fits(ImgSize(w, h))) {
    for (auto& p : t) p.reset();
    return 9;
  }
  width = w;
  height = h;
  levels = l;
  return 0;
}

}  // namespace

DtcwtChromaShrink::DtcwtChromaShrink() = default;
DtcwtChromaShrink::~DtcwtChromaShrink() = default;

int DtcwtChromaShrink::init(int width, int height, int levels) {
  return rebuild(t_, width_, height_, levels_, width, height, levels);
}

int DtcwtChromaShrink::apply(GIMG<float>& lumaBefore, GIMG<float>& lumaAfter,
                             GIMG<float>& first, GIMG<float>& second, float t1, float t2,
                             float gain, float bias, float detail) {
  if (!t_[0] || !t_[1] || !t_[2] || !t_[3]) return 4;
  GIMG<float>* planes[4] = {&lumaBefore, &lumaAfter, &first, &second};
  for (GIMG<float>* p : planes)
    if (p->width != width_ || p->height != height_) return 4;

  const ImgSize size(first.width, first.height);
  int status[4] = {0, 0, 0, 0};
  zv::parallelFor(0, 4, [&](int k) {
    status[k] = t_[k]->setInput(planes[k]->data, planes[k]->step, size);
    if (status[k] == 0) status[k] = t_[k]->forward();
  });
  for (int st : status)
    if (st) return 4;

  float gA[6], gB[6];
  dtcwtLevelGains(detail, gA);
  dtcwtLevelGains(gain, gB);
  CDTDWT2d& ref = *t_[0];
  CDTDWT2d& luma = *t_[1];
  CDTDWT2d* chroma[2] = {t_[2].get(), t_[3].get()};
  const float thresholds[2] = {t1, t2};

  for (int L = 0; L < levels_; ++L) {
    const float norm = dtcwtLevelNorm[L];
    zv::parallelFor(0, 6, [&](int o) {
      const IppiSize sz = bandSize(ref, L, o);
      GIMG<float> a(sz.width, sz.height);
      GIMG<float> r(sz.width, sz.height);
      subbandMagnitude(ref, L, o, false, a);
      subbandMagnitude(luma, L, o, false, r);
      // R = (|luma| - bias gA / norm) / (|ref| + 1e-15): how much of the luma
      // subband survived the filter.
      ippiAddC_32f_C1IR(1e-15f, a.data, a.step, sz);
      ippiSubC_32f_C1IR(bias * levelGain(gA, L) / norm, r.data, r.step, sz);
      ippiDiv_32f_C1IR(a.data, a.step, r.data, r.step, sz);
      if (L == 0) {
        ippiThreshold_LTValGTVal_32f_C1IR(r.data, r.step, sz, 0.0f, 0.0f, maxGain[0], maxGain[0]);
        scaleSubband(*chroma[0], L, o, r);
        scaleSubband(*chroma[1], L, o, r);
        return;
      }
      GIMG<float> m(sz.width, sz.height);
      GIMG<unsigned char> mask(sz.width, sz.height);
      for (int c = 0; c < 2; ++c) {
        // Soft threshold of the plane's own magnitude; the 1e-15 keeps a zero
        // threshold from dividing by zero (it then keeps every non-zero value).
        const float b = thresholds[c] / norm * levelGain(gB, L);
        subbandMagnitude(*chroma[c], L, o, false, m);
        ippiSubC_32f_C1IR(b, m.data, m.step, sz);
        ippiMulC_32f_C1IR(1.0f / (b * rampScale + 1e-15f), m.data, m.step, sz);
        raiseAndClamp(m, r, mask, maxGain[L]);
        scaleSubband(*chroma[c], L, o, m);
      }
    });
  }

  // The transforms hold new coefficients now; a failed inverse leaves the planes.
  GIMG<float>* outs[2] = {&first, &second};
  zv::parallelFor(0, 2, [&](int c) {
    status[c] = chroma[c]->inverse(false);
    if (status[c] == 0) chroma[c]->input().copyOut(outs[c]->data, outs[c]->step, size);
  });
  return status[0] || status[1] ? 4 : 0;
}

DtcwtGuidedShrink::DtcwtGuidedShrink() = default;
DtcwtGuidedShrink::~DtcwtGuidedShrink() = default;

int DtcwtGuidedShrink::init(int width, int height, int levels) {
  return rebuild(t_, width_, height_, levels_, width, height, levels);
}

int DtcwtGuidedShrink::apply(GIMG<float>& plane, GIMG<float>& ref, float value, float a,
                             float detail) {
  if (!t_[0] || !t_[1]) return 4;
  if (plane.width != width_ || plane.height != height_ || ref.width != width_ ||
      ref.height != height_)
    return 4;
  const ImgSize size(plane.width, plane.height);
  GIMG<float>* planes[2] = {&plane, &ref};
  int status[2] = {0, 0};
  zv::parallelFor(0, 2, [&](int k) {
    status[k] = t_[k]->setInput(planes[k]->data, planes[k]->step, size);
    if (status[k] == 0) status[k] = t_[k]->forward();
  });
  if (status[0] || status[1]) return 4;

  float gs[6];
  dtcwtLevelGains(detail, gs);
  CDTDWT2d& pt = *t_[0];
  CDTDWT2d& rt = *t_[1];
  for (int L = 0; L < levels_; ++L) {
    const float g = levelGain(gs, L);
    zv::parallelFor(0, 6, [&](int o) {
      const IppiSize sz = bandSize(pt, L, o);
      GIMG<float> p(sz.width, sz.height);
      GIMG<float> r(sz.width, sz.height);
      GIMG<float> f(sz.width, sz.height);
      GIMG<unsigned char> mask(sz.width, sz.height);
      subbandMagnitude(pt, L, o, true, p);
      subbandMagnitude(rt, L, o, true, r);
      ippiAddC_32f_C1IR(1e-10f, p.data, p.step, sz);
      // R = (|ref| - g value) / P
      ippiSubC_32f_C1IR(g * value, r.data, r.step, sz);
      ippiDiv_32f_C1IR(p.data, p.step, r.data, r.step, sz);
      // T = (P - t) / (t rampScale + 1e-8), t = g a
      const float t = g * a;
      ippiSubC_32f_C1R(p.data, p.step, t, f.data, f.step, sz);
      ippiMulC_32f_C1IR(1.0f / (t * rampScale + 1e-8f), f.data, f.step, sz);
      raiseAndClamp(f, r, mask, maxGain[L]);
      scaleSubband(pt, L, o, f);
    });
  }
  status[0] = pt.inverse(false);
  if (status[0]) return 4;
  pt.input().copyOut(plane.data, plane.step, size);
  return 0;
}
