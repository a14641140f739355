// Chroma denoiser: forward transforms of all planes in parallel, per level one
// parallel loop over the six orientations computing gain images from subband
// magnitudes and scaling both chroma planes' subbands, then the two inverses.
#include "zvenhlib/dtcwt/dtcwt_chroma_denoise.h"

#include <span>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/dtcwt/dtcwt_driver_common.h"
#include "zvenhlib/dtcwt/dtcwt_tables.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

using dtcwt_detail::bandSize;
using dtcwt_detail::clampGain;
using dtcwt_detail::levelGain;
using dtcwt_detail::raiseAndClamp;
using dtcwt_detail::scaleSubband;

namespace {

constexpr float kRampEpsilon = 1e-15f;

enum class LevelMode { Guide, Own, Combined };

LevelMode modeOf(const CDTDWT2dDnCbCr& d, int level) {
  if (d.useGuide[level] && !d.useOwn[level]) return LevelMode::Guide;
  if (d.useOwn[level] && !d.useGuide[level]) return LevelMode::Own;
  return LevelMode::Combined;
}

// Threshold of a level: base / levelNorm[L] x level gain, in that order.
float levelThreshold(float base, int level, const float gains[6]) {
  return base / levelNorm[level] * levelGain(gains, level);
}

// m = (m - t) x 1 / (ramp t + eps): 0 at the threshold, 1 one ramp width above it;
// the reciprocal is formed once. A negative threshold gives a negative slope.
void rampFromThreshold(GIMG<float>& m, float t, float ramp) {
  const IppiSize roi{m.width, m.height};
  zv::checkIpp(ippiSubC_32f_C1IR(t, m.data, m.step, roi));
  zv::checkIpp(m.status = ippiMulC_32f_C1IR(1.0f / (ramp * t + kRampEpsilon), m.data, m.step, roi));
}

bool sameSize(const GIMG<float>& p, const CDTDWT2dDnCbCr& d) {
  return p.width == d.width() && p.height == d.height();
}

// Loads every plane into its transform and runs the forward passes, in parallel.
// False when any transform refused its plane or stopped.
template <int N>
bool loadAndForward(CDTDWT2d* const (&t)[N], const GIMG<float>* const (&planes)[N], const ImgSize& size) {
  int status[N] = {};
  zv::parallelFor(0, N, [&](int k) {
    status[k] = t[k]->setInput(planes[k]->data, planes[k]->step, size);
    if (status[k] == 0) status[k] = t[k]->forward();
  });
  for (int st : status)
    if (st) return false;
  return true;
}

// Inverse passes of both chroma transforms and the planes written back, in parallel.
// 0, or 4 when a transform stopped (its plane is then left as it was).
int inverseInto(CDTDWT2d& cbT, CDTDWT2d& crT, GIMG<float>& cb, GIMG<float>& cr, const ImgSize& size) {
  CDTDWT2d* t[2] = {&cbT, &crT};
  GIMG<float>* out[2] = {&cb, &cr};
  int status[2] = {0, 0};
  zv::parallelFor(0, 2, [&](int c) {
    status[c] = t[c]->inverse(false);
    if (status[c] == 0) t[c]->input().copyOut(out[c]->data, out[c]->step, size);
  });
  return status[0] || status[1] ? 4 : 0;
}

struct ChromaThresholds {
  float own[2];  // cb, cr
  float guide;
  float cap;
};

// Gain step of one orientation of one level, three-plane form.
void threePlaneGains(const CDTDWT2dDnCbCr& d, int level, int o, LevelMode mode, const ChromaThresholds& thr) {
  const CDTDWT2d& guide = *d.transform(CDTDWT2dDnCbCr::kGuide);
  const CDTDWT2d* chroma[2] = {d.transform(CDTDWT2dDnCbCr::kCb), d.transform(CDTDWT2dDnCbCr::kCr)};
  const IppiSize s = bandSize(*chroma[0], level, o);
  GIMG<float> mg(s.width, s.height);
  if (mode != LevelMode::Own) {
    subbandMagnitude(guide, level, o, false, mg);
    rampFromThreshold(mg, thr.guide, d.guideRamp);
  }
  if (mode == LevelMode::Guide) {
    clampGain(mg, thr.cap);
    for (const CDTDWT2d* c : chroma) scaleSubband(*c, level, o, mg);
    return;
  }
  GIMG<float> mc(s.width, s.height);
  std::unique_ptr<GIMG<unsigned char>> mask;
  if (mode == LevelMode::Combined) mask = std::make_unique<GIMG<unsigned char>>(s.width, s.height);
  for (int c = 0; c < 2; ++c) {
    subbandMagnitude(*chroma[c], level, o, false, mc);
    rampFromThreshold(mc, thr.own[c], d.chromaRamp);
    // The guide term stays unclamped and serves both planes.
    if (mask) raiseAndClamp(mc, mg, *mask, thr.cap);
    else clampGain(mc, thr.cap);
    scaleSubband(*chroma[c], level, o, mc);
  }
}

// Gain step of one orientation of one level, four-plane form: level 0 in guide mode,
// every deeper level combined, whatever the flags say.
void fourPlaneGains(const CDTDWT2dDnCbCr& d, int level, int o, const ChromaThresholds& thr) {
  const CDTDWT2d& reference = *d.transform(CDTDWT2dDnCbCr::kReference);
  const CDTDWT2d& guide = *d.transform(CDTDWT2dDnCbCr::kGuide);
  const CDTDWT2d* chroma[2] = {d.transform(CDTDWT2dDnCbCr::kCb), d.transform(CDTDWT2dDnCbCr::kCr)};
  const IppiSize s = bandSize(reference, level, o);
  GIMG<float> first(s.width, s.height);
  GIMG<float> mg(s.width, s.height);
  // Mg = (|guide| - Tg) / (|reference| + eps): what part of the reference's detail the
  // guide kept above its threshold.
  subbandMagnitude(reference, level, o, false, first);
  subbandMagnitude(guide, level, o, false, mg);
  zv::checkIpp(ippiSubC_32f_C1IR(thr.guide, mg.data, mg.step, s));
  zv::checkIpp(ippiAddC_32f_C1IR(kRampEpsilon, first.data, first.step, s));
  zv::checkIpp(mg.status = ippiDiv_32f_C1IR(first.data, first.step, mg.data, mg.step, s));
  if (level == 0) {
    clampGain(mg, thr.cap);
    for (const CDTDWT2d* c : chroma) scaleSubband(*c, level, o, mg);
    return;
  }
  GIMG<unsigned char> mask(s.width, s.height);
  for (int c = 0; c < 2; ++c) {
    subbandMagnitude(*chroma[c], level, o, false, first);
    rampFromThreshold(first, thr.own[c], d.chromaRamp);
    raiseAndClamp(first, mg, mask, thr.cap);
    scaleSubband(*chroma[c], level, o, first);
  }
}

// The level loop shared by both forms: thresholds per level, one parallel loop over
// the orientations with its gain step.
template <class GainStep>
void shrinkLevels(const CDTDWT2dDnCbCr& d, float CbThr, float CrThr, float chromaGainCtl, float guideThr,
                  float guideGainCtl, GainStep&& step) {
  float gG[6], gC[6];
  dtcwtLevelGains(guideGainCtl, gG);
  dtcwtLevelGains(chromaGainCtl, gC);
  for (int level = 0; level < d.levels(); ++level) {
    const ChromaThresholds thr{{levelThreshold(CbThr, level, gC), levelThreshold(CrThr, level, gC)},
                               levelThreshold(guideThr, level, gG),
                               d.gainCap[level]};
    zv::parallelFor(0, 6, [&](int o) { step(level, o, thr); });
  }
}

}  // namespace

CDTDWT2dDnCbCr::CDTDWT2dDnCbCr() = default;
CDTDWT2dDnCbCr::~CDTDWT2dDnCbCr() = default;

int CDTDWT2dDnCbCr::setup(int width, int height, int levels, bool withReference) {
  if (width == width_ && height == height_ && levels == levels_ && transforms_[kReference]) return 0;
  hasReference_ = withReference;
  for (auto& t : transforms_) t.reset();
  width_ = height_ = levels_ = 0;
  const std::span<std::unique_ptr<CDTDWT2d>> owned(transforms_);
  return dtcwt_detail::rebuildTransforms(withReference ? owned : owned.subspan(kGuide), width_, height_, levels_,
                                         width, height, levels);
}

int denoiseC(CDTDWT2dDnCbCr& d, const GIMG<float>& guide, GIMG<float>& cb, GIMG<float>& cr, float CbThr,
             float CrThr, float chromaGainCtl, float guideThr, float guideGainCtl) {
  CDTDWT2d* const t[3] = {d.transform(CDTDWT2dDnCbCr::kGuide), d.transform(CDTDWT2dDnCbCr::kCb),
                          d.transform(CDTDWT2dDnCbCr::kCr)};
  if (!t[0] || !t[1] || !t[2]) return 4;
  // cb and cr are checked too: a refused load would write the previous tile back.
  if (!sameSize(guide, d) || !sameSize(cb, d) || !sameSize(cr, d)) return 4;
  const ImgSize size(cb.width, cb.height);
  const GIMG<float>* const planes[3] = {&guide, &cb, &cr};
  if (!loadAndForward(t, planes, size)) return 4;
  shrinkLevels(d, CbThr, CrThr, chromaGainCtl, guideThr, guideGainCtl,
               [&](int level, int o, const ChromaThresholds& thr) {
                 threePlaneGains(d, level, o, modeOf(d, level), thr);
               });
  return inverseInto(*t[1], *t[2], cb, cr, size);
}

int denoiseC(CDTDWT2dDnCbCr& d, const GIMG<float>& reference, const GIMG<float>& guide, GIMG<float>& cb,
             GIMG<float>& cr, float CbThr, float CrThr, float chromaGainCtl, float guideThr,
             float guideGainCtl) {
  if (!d.hasReference()) return 4;
  CDTDWT2d* const t[4] = {d.transform(CDTDWT2dDnCbCr::kReference), d.transform(CDTDWT2dDnCbCr::kGuide),
                          d.transform(CDTDWT2dDnCbCr::kCb), d.transform(CDTDWT2dDnCbCr::kCr)};
  if (!t[0] || !t[1] || !t[2] || !t[3]) return 4;
  if (!sameSize(reference, d) || !sameSize(guide, d) || !sameSize(cb, d) || !sameSize(cr, d)) return 4;
  const ImgSize size(cb.width, cb.height);
  const GIMG<float>* const planes[4] = {&reference, &guide, &cb, &cr};
  if (!loadAndForward(t, planes, size)) return 4;
  shrinkLevels(d, CbThr, CrThr, chromaGainCtl, guideThr, guideGainCtl,
               [&](int level, int o, const ChromaThresholds& thr) { fourPlaneGains(d, level, o, thr); });
  return inverseInto(*t[2], *t[3], cb, cr, size);
}
