// Multi-scale denoising of one tile: the stage order and the settings each stage takes
// from the run's arguments and the noise estimate. The stages themselves are the block
// filter, the Gaussian pyramid, the bilateral grid, the wavelet shrinkage driver and the
// Lucy-Richardson deconvolution.
#include "zvenhlib/hu3/multi_scale_denoiser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_geometry.h"
#include "zvenhlib/deconv/deconv_lr.h"
#include "zvenhlib/grid/bilateral_grid.h"
#include "zvenhlib/pyramid/pyramid32f.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr float kStageOn = 0.009f;  // strength above which block filtering and wavelets run

IppiSize sizeOf(const GIMG<float>& p) { return {p.roiWidth, p.roiHeight}; }

void copyPlane(const GIMG<float>& src, GIMG<float>& dst) {
  zv::checkIpp(dst.status = ippiCopy_32f_C1R(src.data, src.step, dst.data, dst.step,
                                             {std::min(src.roiWidth, dst.roiWidth), std::min(src.roiHeight, dst.roiHeight)}));
}

// A view of a plane's region as an image of its own.
GIMG<float> regionOf(GIMG<float>& p) { return GIMG<float>(p.roiWidth, p.roiHeight, p.data, p.step); }

// The three planes are given, their regions of one size and at least a window across.
bool planesFit(GIMG<float>* const planes[3], int window) {
  if (!planes || !planes[0] || !planes[1] || !planes[2]) return false;
  const GIMG<float> y = regionOf(*planes[0]), c1 = regionOf(*planes[1]), c2 = regionOf(*planes[2]);
  if (y.width < window || y.height < window) return false;
  return c1.width == y.width && c1.height == y.height && c2.width == y.width && c2.height == y.height;
}

// One bilateral grid over the plane's own value range, the plane its own guide.
void smoothWithGrid(GIMG<float>& plane, MultiScaleDenoiser::GridSettings g) {
  Ipp32f lo = 0.0f, hi = 0.0f;
  zv::checkIpp(ippiMinMax_32f_C1R(plane.data, plane.step, sizeOf(plane), &lo, &hi));
  const float sigma = std::max(g.sigma, (hi - lo) / 240.0f);
  BilateralGrid grid;
  if (grid.setup(plane.roiWidth, plane.roiHeight, lo, hi, g.radius, sigma, 0) == 0)
    grid.filter(plane, plane, 0.0f);
}

// (4t^3 + t) x 0.01 with t = 2 (amount - 0.5), added above an amount of 0.5.
float steepening(float amount) {
  if (!(amount > 0.5f)) return 0.0f;
  const float t = (amount - 0.5f) * 2.0f;
  return (4.0f * t * t * t + t) * 0.01f;
}

// The joint variant's (4t^4 + t) x 0.02.
float jointSteepening(float amount) {
  if (!(amount > 0.5f)) return 0.0f;
  const float t = (amount - 0.5f) * 2.0f;
  return (4.0f * t * t * t * t + t) * 0.02f;
}

// Resizes the region of src by `factor` into dst's region (cubic).
void resizeInto(const GIMG<float>& src, GIMG<float>& dst, double factor) {
  const IppiRect roi{0, 0, src.roiWidth, src.roiHeight};
  zv::checkIpp(dst.status = ippiResize_32f_C1R(src.data, sizeOf(src), src.step, roi, dst.data, dst.step,
                                               sizeOf(dst), factor, factor, IPPI_INTER_CUBIC));
}

}  // namespace

MultiScaleDenoiser::MultiScaleDenoiser(const Hu3Revision& rev)
    : guidedShrink(std::make_unique<CDTDWT2dDnCR>()),
      chromaShrink(std::make_unique<DtcwtChromaShrink>()),
      revision(rev) {}

MultiScaleDenoiser::~MultiScaleDenoiser() = default;

float MultiScaleDenoiser::relativeNoise(const float n[6]) {
  if (n[0] > 0.5f) return n[1];
  if (!(n[0] > 0.0f)) return FLT_MAX;
  return n[1] * 0.5f / n[0];
}

MultiScaleDenoiser::Config MultiScaleDenoiser::configFor(float n, bool alt, bool extra,
                                                         const float bounds[3]) {
  if (alt && !extra) return n < bounds[1] ? Config{8, 12, 7, 32} : Config{12, 16, 9, 48};
  if (extra && !alt) {
    if (n < bounds[0]) return {12, 8, 3, 48};
    if (n < bounds[2]) return {16, 12, 5, 64};
    return {16, 16, 7, 64};
  }
  if (n < bounds[0]) return {8, 8, 4, 32};
  if (n < bounds[2]) return {12, 12, 6, 48};
  return {12, 16, 8, 48};
}

int MultiScaleDenoiser::configure(const float n[6], bool alt, bool extra) {
  nl.reset();
  std::copy(n, n + 6, noise);
  altTable = alt;
  const Config c = configFor(relativeNoise(noise), alt, extra, revision.configBounds);
  maxGroup = c.maxGroup;
  blockSize = c.blockSize;
  blockStep = c.blockStep;
  window = c.window;
  extraPass = extra;
  nl = std::make_unique<CNLImDnCn>(maxGroup, 2, blockSize, window);
  const int step = blockStep > nl->patchWidth ? nl->patchWidth - 1 : blockStep;
  nl->stepX = nl->stepY = step;
  return 0;
}

int MultiScaleDenoiser::exclusionFor(float scale, float detail) {
  return std::clamp(int(scale * detail + 0.5f), 1, 3);
}

float MultiScaleDenoiser::keepThreshold(float keep, float p1, float factor, float strength) {
  if (keep < 0.001f) return 1.0f;
  const double root = std::sqrt(std::sqrt(double(keep)));
  return float(std::max(0.0, (1.0 - root) * double(p1) * double(factor) * double(strength)));
}

float MultiScaleDenoiser::waveletGain(float detail) {
  if (detail < 0.3f) return 0.5f;
  if (detail < 0.75f) return detail * 1.25f;
  return detail * 1.1f;
}

MultiScaleDenoiser::GridSettings MultiScaleDenoiser::lumaGrid(float g, float strength, float p1) {
  if (strength <= kStageOn) return {int(g * 4.0f + 6.0f), p1 * 0.75f * g};
  return {int(g * 8.0f + 8.0f + 0.5f), g * 0.01f + steepening(g)};
}

MultiScaleDenoiser::GridSettings MultiScaleDenoiser::chromaGrid(float g, float strength, float p4) {
  if (strength <= kStageOn) return {int(g * 4.0f + 8.0f), p4 * 1.25f * g};
  return {int(g * 10.0f + 8.0f + 0.5f), g * 0.01f + steepening(g)};
}

int MultiScaleDenoiser::waveletLevelsFor(int width, int height) {
  for (int levels = kMaxWaveletLevels; levels >= 1; --levels) {
    const int unit = 1 << (levels + 1);
    const int pw = (width + unit - 1) / unit * unit, ph = (height + unit - 1) / unit * unit;
    if (width > 0 && height > 0 && 2 * width >= pw && 2 * height >= ph) return levels;
  }
  return 0;
}

// ---- stages --------------------------------------------------------------------------

void MultiScaleDenoiser::blockFilterLuma(GIMG<float>& y, GIMG<float>& y0, float shrinkFloor,
                                         float s, float detail, GIMG<float>* c1,
                                         GIMG<float>* c2, float chromaWeight) {
  const float p1 = noise[1], p4 = noise[4];
  Pyramid32f pyramid;
  if (pyramid.build(y, 1, false) != 0) return;
  GIMG<float>& base = *pyramid.level(0);  // Y padded to even sides
  GIMG<float>& coarse = *pyramid.level(1);
  const int W = base.width, H = base.height;

  // Coarse pass on the half-size level (a level smaller than the window is refused by
  // the filter and stays as it is).
  GIMG<float> h(coarse.width, coarse.height);
  copyPlane(coarse, h);
  const int coarseExclusion = exclusionFor(1.0f, detail);  // detail x 0.5 x 2
  if (nl->setParams(shrinkFloor, (extraPass ? 2.0f : 1.75f) * s, shrinkRatio, p4, 1.5f, 0.03f,
                    noiseFactor, coarseExclusion, detail * 0.5f) == 0) {
    if (!c1) {
      GIMG<float>* match[1] = {&h};
      GIMG<float>* in[1] = {&h};
      GIMG<float>* out[1] = {&coarse};
      nl->filter(1, match, &h, nullptr, 1, in, out);
    } else {
      // Joint pass: the colour-difference planes at half size ride along with the luma,
      // matched on the luma and on a colour guide.
      GIMG<float> h1(coarse.width, coarse.height), h2(coarse.width, coarse.height);
      GIMG<float> guide(coarse.width, coarse.height);
      resizeInto(*c1, h1, 0.5);
      resizeInto(*c2, h2, 0.5);
      zv::checkIpp(ippiAdd_32f_C1R(h1.data, h1.step, h2.data, h2.step, guide.data, guide.step, sizeOf(guide)));
      zv::checkIpp(ippiMulC_32f_C1IR(chromaWeight * 0.5f, guide.data, guide.step, sizeOf(guide)));
      GIMG<float>* match[2] = {&h, &guide};
      GIMG<float>* in[3] = {&h, &h1, &h2};
      GIMG<float>* out[3] = {&coarse, &h1, &h2};
      if (nl->filter(2, match, &h, nullptr, 3, in, out) == 0) {
        resizeInto(h1, *c1, 2.0);
        resizeInto(h2, *c2, 2.0);
      }
    }
  }

  // Fine pass on the full-resolution band; matched on Y extended to the padded size so
  // that odd sides work as well. The base is left holding the expanded coarse result.
  GIMG<float> band(W, H), filtered(W, H), matchY(W, H);
  if (pyramid.bandAt(0, band) != 0) return;
  y.copyExtendTo(matchY);
  const int fineExclusion = exclusionFor(revision.fineExclusionScale, detail);
  bool fineDone = false;
  if (nl->setParams(shrinkFloor, (extraPass ? 1.5f : 1.25f) * s, shrinkRatio, p1, 1.5f, 0.03f,
                    noiseFactor, fineExclusion, detail) == 0) {
    GIMG<float>* match[1] = {&matchY};
    GIMG<float>* in[1] = {&band};
    GIMG<float>* out[1] = {&filtered};
    fineDone = nl->filter(1, match, &band, nullptr, 1, in, out) == 0;
  }
  // A refused pass adds the band back unfiltered, never an unwritten plane.
  const GIMG<float>& detailBand = fineDone ? filtered : band;
  zv::checkIpp(ippiAdd_32f_C1IR(detailBand.data, detailBand.step, base.data, base.step, {W, H}));
  copyPlane(base, y);

  if (!extraPass) return;
  GIMG<float> extra(y.width, y.height);
  if (nl->setParams(shrinkFloor, s, shrinkRatio, p1, 1.5f, 0.03f, noiseFactor, fineExclusion,
                    detail) != 0)
    return;
  GIMG<float>* match[1] = {&y};
  GIMG<float>* in[1] = {&y0};
  GIMG<float>* out[1] = {&extra};
  if (nl->filter(1, match, &y0, &y, 1, in, out) == 0) copyPlane(extra, y);
}

void MultiScaleDenoiser::chromaWavelet(GIMG<float>& y0, GIMG<float>& y, GIMG<float>& c1,
                                       GIMG<float>& c2, float s, float detail, float lumaBias,
                                       float keepFirst, float keepSecond) {
  // Six levels need a plane of at least half the padded size (64 pixels); smaller tiles
  // take as many levels as fit rather than transforming bands that were never filled.
  const int levels = waveletLevelsFor(y.width, y.height);
  if (levels == 0) return;
  if (chromaShrink->init(y.width, y.height, levels) != 0) throw ERR_WAVELET_PLAN;
  const float p1 = noise[1];
  const float t1 = keepThreshold(keepFirst, p1, 14.0f, s);
  const float t2 = keepThreshold(keepSecond, p1, 8.0f, s);
  if (chromaShrink->apply(y0, y, c1, c2, t1, t2, waveletGain(detail), lumaBias * 0.05f + 0.00001f,
                          detail) != 0)
    throw ERR_WAVELET_RUN;
}

void MultiScaleDenoiser::deblurLuma(GIMG<float>& y, GIMG<float>& y0, float deblur, float iterScale) {
  const float sigma = deblur + 0.2f;
  DeconvLR lr;
  if (lr.setup(sigma, std::clamp(int(sigma * 10.0f * iterScale), 3, 35), -1.0f) != 0) return;
  if (lr.apply(y, y0) == 0) copyPlane(y0, y);
  lr.release();
}

// ---- runs ----------------------------------------------------------------------------

int MultiScaleDenoiser::run(GIMG<float>* const planes[3], float shrinkFloor, float s, float detail,
                            float ratio, float factor, float deblur, float lumaSmooth,
                            float lumaBias, float keepFirst, float keepSecond, float /*detail2*/,
                            float chromaSmooth) {
  if (!nl || !planesFit(planes, window)) return kRefused;
  GIMG<float> y = regionOf(*planes[0]), c1 = regionOf(*planes[1]), c2 = regionOf(*planes[2]);
  strength = s;
  shrinkRatio = ratio;
  noiseFactor = factor;
  GIMG<float> y0(y.width, y.height);
  copyPlane(y, y0);

  if (s > kStageOn) blockFilterLuma(y, y0, shrinkFloor, s, detail, nullptr, nullptr, 0.0f);
  if (lumaSmooth > 0.001f) smoothWithGrid(y, lumaGrid(lumaSmooth, s, noise[1]));
  if (s > kStageOn) chromaWavelet(y0, y, c1, c2, s, detail, lumaBias, keepFirst, keepSecond);
  if (chromaSmooth > 0.001f) {
    const GridSettings g = chromaGrid(chromaSmooth, s, noise[4]);
    smoothWithGrid(c1, g);
    smoothWithGrid(c2, g);
  }
  if (deblur > 0.01f) deblurLuma(y, y0, deblur, 1.0f);
  return 0;
}

int MultiScaleDenoiser::runWithChroma(GIMG<float>* const planes[3], float shrinkFloor, float s,
                                      float detail, float ratio, float factor, float chromaWeight,
                                      float deblur, float deblurIterScale, float lumaSmooth,
                                      float chromaSmooth) {
  if (!nl || !planesFit(planes, window)) return kRefused;
  GIMG<float> y = regionOf(*planes[0]), c1 = regionOf(*planes[1]), c2 = regionOf(*planes[2]);
  strength = s;
  shrinkRatio = ratio;
  noiseFactor = factor;
  GIMG<float> y0(y.width, y.height);
  copyPlane(y, y0);
  const float pe = noise[1];

  if (s > kStageOn) blockFilterLuma(y, y0, shrinkFloor, s, detail, &c1, &c2, chromaWeight);
  if (deblur > 0.01f) deblurLuma(y, y0, deblur, deblurIterScale);

  if (lumaSmooth > 0.01f || lumaGridOverride[0] > 0.0f) {
    GridSettings g{std::max(3, int(lumaSmooth * 10.0f + 8.0f + 0.5f)),
                   pe * 0.5f * lumaSmooth + jointSteepening(lumaSmooth)};
    if (lumaGridOverride[0] > 0.0f) g = {int(lumaGridOverride[0]), lumaGridOverride[1]};
    g.sigma = std::max(g.sigma, 0.005f);
    BilateralGrid grid;
    if (grid.setup(y.width, y.height, 0.0f, 1.0f, g.radius, g.sigma, 0) == 0) grid.filter(y, y, 0.0f);
  }
  if (chromaSmooth > 0.01f || chromaGridOverride[0] > 0.0f) {
    GridSettings g{std::max(3, int(chromaSmooth * 10.0f + 8.0f + 0.5f)),
                   std::max(pe * 0.5f * chromaSmooth, 0.005f) + jointSteepening(chromaSmooth)};
    if (chromaGridOverride[0] > 0.0f) g = {int(chromaGridOverride[0]), chromaGridOverride[1]};
    g.sigma = std::max(g.sigma, 0.0053725503f);
    BilateralGrid grid;
    if (grid.setup(c1.width, c1.height, -0.61176002f, 0.46275002f, g.radius, g.sigma, 0) == 0) {
      grid.filter(c1, c1, 0.0f);
      grid.filter(c2, c2, 0.0f);
    }
  }
  return 0;
}
