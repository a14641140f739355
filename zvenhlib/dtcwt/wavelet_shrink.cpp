// Wavelet shrinkage: the three forward transforms in parallel, per level the six
// orientations in parallel (each builds its gain images from the subband magnitudes and
// scales only its own subbands; with chroma taken by its noise, the chroma's once the
// level's noise share is read from all of them), then the three inverse transforms in
// parallel.
#include "zvenhlib/dtcwt/wavelet_shrink.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/dtcwt/dtcwt_driver_common.h"
#include "zvenhlib/dtcwt/dtcwt_tables.h"
#include "zvenhlib/dtcwt/subband_noise.h"
#include "zvutils/img_filters.h"
#include "zvutils/threading/parallel.h"

namespace {

constexpr float kTiny = 1e-15f;  // keeps a zero threshold from dividing by zero
// From this level on (a coefficient for 8 samples and more, windows of 32 and more) the
// windows hold the photograph's shading along with any noise, and their reading would take
// that shading for noise; the photograph's share of the smooth areas' energy grows with
// the scale, so noise there takes no larger share than at the level before.
constexpr int kFirstBoundedLevel = 2;
// How far above the finest level's reading a fine coding's noise may read at a coarser
// level: the finest level's dead zone takes a part of the noise it holds.
constexpr double kWhiteNoiseSlack = 2.0;

// The ramp of one plane at one level: gain = (magnitude - threshold) x factor, with
// threshold = shrink x levelGain / norm and factor = max / (threshold x ramp + tiny).
struct Ramp {
  float threshold, factor;
  Ramp(float shrink, float levelGain, float norm, float max, float ramp)
      : Ramp(shrink * levelGain / norm, max, ramp) {}
  Ramp(float t, float max, float ramp) : threshold(t), factor(max / (threshold * ramp + kTiny)) {}
  float operator()(float magnitude) const { return (magnitude - threshold) * factor; }
};

// The coefficients of level `level`'s subband m that stand over the picture part
// [x, x + width) x [y, y + height) of the planes (a coefficient of level L stands for
// 2^(L+1) samples each way), as a view of m; the whole of m when width or height is 0.
GIMG<float> pictureCoefficients(const GIMG<float>& m, int level, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return GIMG<float>(m.width, m.height, m.data, m.step);
  const int shift = level + 1, unit = 1 << shift;
  const int x0 = std::min(m.width, (x + unit - 1) >> shift), x1 = std::min(m.width, (x + width) >> shift);
  const int y0 = std::min(m.height, (y + unit - 1) >> shift), y1 = std::min(m.height, (y + height) >> shift);
  return GIMG<float>(std::max(0, x1 - x0), std::max(0, y1 - y0), m.row(y0) + x0, m.step);
}

inline float clampGain(float g, float low, float high) { return g < low ? low : (g > high ? high : g); }

// Luma: gain = the ramp clamped to [low, high]; guide: the unclamped guide ramp of the
// same magnitudes, written over them.
void lumaAndGuideRow(float* magnitudeToGuide, float* gain, const Ramp& luma, const Ramp& guide, float low,
                     float high, int n) {
  for (int i = 0; i < n; ++i) {
    const float m = magnitudeToGuide[i];
    gain[i] = clampGain(luma(m), low, high);
    magnitudeToGuide[i] = guide(m);
  }
}

// Chroma with one gain for the level: the guide where that is larger, clamped.
void levelGainRow(float* magnitudeToGain, const float* guide, float gain, float high, int n) {
  for (int i = 0; i < n; ++i) magnitudeToGain[i] = clampGain(guide[i] > gain ? guide[i] : gain, gain, high);
}

// Chroma: the plane's own ramp, raised to the guide where that is larger, clamped.
void chromaRow(float* magnitudeToGain, const float* guide, const Ramp& own, float low, float high, int n) {
  for (int i = 0; i < n; ++i) {
    const float g = own(magnitudeToGain[i]);
    magnitudeToGain[i] = clampGain(guide[i] > g ? guide[i] : g, low, high);
  }
}

}  // namespace

WaveletShrink::WaveletShrink() = default;
WaveletShrink::~WaveletShrink() = default;

int WaveletShrink::init(int w, int h, int l) {
  if (l > kMaxLevels) {
    for (auto& t : transforms_) t.reset();
    width = height = levels = 0;
    return 9;
  }
  return dtcwt_detail::rebuildTransforms(transforms_, width, height, levels, w, h, l);
}

int WaveletShrink::run(GIMG<float>& y, float lumaShrink, float lumaScale, GIMG<float>& c1, GIMG<float>& c2,
                       float guideShrink, float chroma1Shrink, float chroma2Shrink, float chromaScale,
                       int toggleCount) {
  GIMG<float>* const planes[3] = {&y, &c1, &c2};
  for (const GIMG<float>* p : planes)
    if (p->width != width || p->height != height) return 4;
  for (const auto& t : transforms_)
    if (!t) return 4;

  const ImgSize size(width, height);
  int status[3] = {0, 0, 0};
  zv::parallelFor(0, 3, [&](int k) {
    status[k] = transforms_[k]->setInput(planes[k]->data, planes[k]->step, size);
    if (status[k] == 0) status[k] = transforms_[k]->forward();
  });
  // A refused plane leaves the planes as they are: only the transforms were written.
  for (int s : status)
    if (s != 0) return 4;

  float g1[6], g2[6];
  dtcwtLevelGains(lumaScale, g1);
  dtcwtLevelGains(chromaScale, g2);
  const CDTDWT2d& ty = *transforms_[0];
  const CDTDWT2d* const chroma[2] = {transforms_[1].get(), transforms_[2].get()};
  const float chromaShrink[2] = {chroma1Shrink, chroma2Shrink};
  // Per orientation of the level in hand: the guide gains, then each chroma plane's
  // magnitudes (turned into its gains once the level's noise share is known).
  std::unique_ptr<GIMG<float>> guides[6], magnitudes[2][6];
  double finestNoise[2][6];  // per plane and orientation, the finest level's noise reading (-1: none)
  std::fill(&finestNoise[0][0], &finestNoise[0][0] + 12, -1.0);
  double previousShare = 1.0;  // the noise share of the level before, which bounds the coarser ones
  for (int L = 0; L < levels; ++L) {
    const float norm = dtcwtLevelNorm[L];
    const Ramp luma(lumaShrink, g1[L], norm, lumaMax[L], lumaRamp);
    const Ramp guide(guideShrink, g1[L], norm, chromaMax[L], chromaRamp);
    const Ramp own[2] = {Ramp(chromaShrink[0], g2[L], norm, chromaMax[L], chromaRamp),
                         Ramp(chromaShrink[1], g2[L], norm, chromaMax[L], chromaRamp)};
    const bool taken[2] = {own[0].threshold > 0.0f, own[1].threshold > 0.0f};
    const bool fromNoise = chromaByNoiseShare && (taken[0] || taken[1]) && chromaShrinkForWholeShare > 0.0f;
    double shares[2][6], unexplained[2][6];
    zv::parallelFor(0, 6, [&](int o) {
      const IppiSize sz = dtcwt_detail::bandSize(*chroma[0], L, o);
      guides[o] = std::make_unique<GIMG<float>>(sz.width, sz.height);
      GIMG<float>& i1 = *guides[o];
      GIMG<float> i2(sz.width, sz.height);
      subbandMagnitude(ty, L, o, false, i1);
      for (int c = 0; c < 2; ++c) {
        magnitudes[c][o] = std::make_unique<GIMG<float>>(sz.width, sz.height);
        subbandMagnitude(*chroma[c], L, o, false, *magnitudes[c][o]);
        shares[c][o] = unexplained[c][o] = 1.0;
      }
      if (fromNoise) {
        const GIMG<float> lumaPicture = pictureCoefficients(i1, L, pictureX, pictureY, pictureWidth, pictureHeight);
        for (int c = 0; c < 2; ++c) {
          if (!taken[c]) continue;
          const GIMG<float> picture =
              pictureCoefficients(*magnitudes[c][o], L, pictureX, pictureY, pictureWidth, pictureHeight);
          const bool white = chromaAsDecoded && chromaFinestKept[c] && L > 0 && chromaFineCoding[c][L] &&
                             finestNoise[c][o] >= 0.0;
          const double ratio = double(dtcwtLevelNorm[0]) / double(norm);
          const double ceiling = white ? kWhiteNoiseSlack * finestNoise[c][o] * ratio * ratio : -1.0;
          shares[c][o] = dtcwt_detail::chromaNoiseShare(picture, lumaPicture, L, chromaAsDecoded,
                                                         chromaFineCoding[c][L], ceiling,
                                                         L == 0 ? &finestNoise[c][o] : nullptr);
          const double u = dtcwt_detail::lumaUnexplainedShare(
              picture, lumaPicture, dtcwt_detail::noiseWindowSide(L, picture.width, picture.height));
          if (u >= 0.0) unexplained[c][o] = u;
        }
      }
      for (int r = 0; r < sz.height; ++r)
        lumaAndGuideRow(i1.row(r), i2.row(r), luma, guide, lumaFloor, lumaMax[L], sz.width);
      dtcwt_detail::scaleSubband(ty, L, o, i2);
    });
    // One gain per plane for the level, or (negative) the threshold ramp from chromaFloor.
    float levelGains[2] = {-1.0f, -1.0f};
    if (fromNoise) {
      double share = 1.0, unexplainedSum = 0.0;
      int unexplainedCount = 0;
      for (int c = 0; c < 2; ++c)
        if (taken[c]) {
          share = std::min(share, std::accumulate(shares[c], shares[c] + 6, 0.0) / 6.0);
          unexplainedSum += std::accumulate(unexplained[c], unexplained[c] + 6, 0.0);
          unexplainedCount += 6;
        }
      share = std::min(share, unexplainedSum / unexplainedCount);
      if (L >= kFirstBoundedLevel) share = std::min(share, previousShare);
      previousShare = share;
      for (int c = 0; c < 2; ++c)
        if (taken[c]) {
          const double part = std::min(1.0, double(chromaShrink[c]) / double(chromaShrinkForWholeShare));
          levelGains[c] = std::max(chromaFloor, float(1.0 - share * part));
        }
    }
    zv::parallelFor(0, 6, [&](int o) {
      for (int c = 0; c < 2; ++c) {
        GIMG<float>& i2 = *magnitudes[c][o];
        for (int r = 0; r < i2.height; ++r) {
          if (levelGains[c] >= 0.0f)
            levelGainRow(i2.row(r), guides[o]->row(r), levelGains[c], chromaMax[L], i2.width);
          else
            chromaRow(i2.row(r), guides[o]->row(r), own[c], chromaFloor, chromaMax[L], i2.width);
        }
        dtcwt_detail::scaleSubband(*chroma[c], L, o, i2);
      }
    });
  }

  zv::parallelFor(0, 3, [&](int k) {
    status[k] = transforms_[k]->inverse(false);
    if (status[k] != 0) return;  // a failed inverse leaves that plane as it was
    transforms_[k]->input().copyOut(planes[k]->data, planes[k]->step, size);
    if (k > 0 && toggleCount > 0) toggleSharpen(*planes[k], toggleCount);
  });
  return 0;
}
