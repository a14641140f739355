// MultiScaleDenoiser: noise reduction of one tile held as three float planes Y, C1, C2
// (the colour twist without offsets). The luma is filtered by collaborative block
// matching at half resolution and then on the full-resolution band, optionally once more
// with the first result as a pilot; a bilateral grid may smooth it further; the
// colour-difference planes are shrunk in the wavelet domain where the luma filter removed
// detail, optionally smoothed by grids; a Lucy-Richardson pass may sharpen the luma last.
// The block filter's sizes come from the noise level of the image (configure).
#pragma once

#include <memory>

#include "zvenhlib/dtcwt/dtcwt_shrink.h"
#include "zvenhlib/hu3/hu3_revision.h"
#include "zvenhlib/nl/nl_im_dn_cn.h"
#include "zvutils/img.h"

class MultiScaleDenoiser {
public:
  static constexpr int kRefused = 4;   // run: plane smaller than the window, or not configured
  static constexpr int kMaxWaveletLevels = 6;

  // One row of the configuration table.
  struct Config {
    int maxGroup;   // most blocks in a matched group
    int blockSize;  // block side
    int blockStep;  // reference block step
    int window;     // search window side, also the smallest plane side run accepts
  };
  // Spatial sampling (cells) and range sampling of a bilateral grid.
  struct GridSettings {
    int radius;
    float sigma;
  };

  explicit MultiScaleDenoiser(const Hu3Revision& revision = kHu3RevisionAdjust);
  ~MultiScaleDenoiser();
  MultiScaleDenoiser(const MultiScaleDenoiser&) = delete;
  MultiScaleDenoiser& operator=(const MultiScaleDenoiser&) = delete;

  float noise[6] = {};  // the noise estimate of the last configure ("params")
  std::unique_ptr<CNLImDnCn> nl;
  std::unique_ptr<CDTDWT2dDnCR> guidedShrink;  // no run uses it ("pairWavelet")
  std::unique_ptr<DtcwtChromaShrink> chromaShrink;  // ("chromaWavelet")
  float strength = 1.2f;
  float noiseFactor = 1.5f;  // ("nlTermB")
  float shrinkRatio = 3.0f;  // ("nlTermA")
  float unitScale = 1.0f;    // not read
  int blockSize = 0;         // ("nlSize")
  int blockStep = 4;         // ("nlLimit")
  int window = 0;            // ("tileSize")
  int maxGroup = 0;          // ("nlVariant")
  bool extraPass = true;
  bool altTable = false;     // ("altTables")
  // Radius and sigma replacing runWithChroma's grid settings when the first is positive.
  float lumaGridOverride[2] = {-1.0f, -1.0f};
  float chromaGridOverride[2] = {-1.0f, -1.0f};
  Hu3Revision revision;

  // Relative noise of an estimate: noise[1] x 0.5 / noise[0] for a mean level at or below
  // 0.5 (dark images count as noisier), else noise[1]. A non-positive mean level counts
  // as the darkest possible: the relative noise is then taken as large.
  static float relativeNoise(const float noise[6]);
  // The table row for relative noise n (strict less-than against the bounds).
  static Config configFor(float n, bool altTable, bool extraPass, const float bounds[3]);

  // Replaces the block filter for the estimate and the flags: 0. The filter's plans are
  // made here (106 / 107 thrown when they cannot be).
  int configure(const float noise[6], bool altTable, bool extraPass);

  // Denoises the planes in place: 0; kRefused (planes untouched) when Y is narrower or
  // lower than the window, the planes differ in size or configure has not run. detail2
  // is not read. Integer engine codes of the stages pass; the wavelet stage throws 115
  // when it cannot be set up and 116 when it fails.
  int run(GIMG<float>* const planes[3], float shrinkFloor, float strength, float detail,
          float shrinkRatio, float noiseFactor, float deblur, float lumaSmooth, float lumaBias,
          float keepFirst, float keepSecond, float detail2, float chromaSmooth);

  // Variant with one joint block-matching pass of the luma and the half-size
  // colour-difference planes, grids on fixed value ranges and no wavelet stage.
  int runWithChroma(GIMG<float>* const planes[3], float shrinkFloor, float strength, float detail,
                    float shrinkRatio, float noiseFactor, float chromaWeight, float deblur,
                    float deblurIterScale, float lumaSmooth, float chromaSmooth);
  int runJoint(GIMG<float>* const planes[3], float nlWeight, float strength, float nlScale,
               float nlTermA, float nlTermB, float chromaWeight, float deblurSigma,
               float deblurScale, float lumaGrid, float chromaGrid) {
    return runWithChroma(planes, nlWeight, strength, nlScale, nlTermA, nlTermB, chromaWeight,
                         deblurSigma, deblurScale, lumaGrid, chromaGrid);
  }

  // ---- the per-stage settings, pure functions of the run's arguments ----
  // Exclusion radius clamp(int(scale x detail + 0.5), 1, 3).
  static int exclusionFor(float scale, float detail);
  // Wavelet threshold from a keep value: 1.0 below 0.001, else
  // max(0, (1 - keep^(1/4)) x p1 x factor x strength), the root in double.
  static float keepThreshold(float keep, float p1, float factor, float strength);
  // Wavelet gain: 0.5 below detail 0.3, 1.25 detail below 0.75, else 1.1 detail.
  static float waveletGain(float detail);
  // Grid settings of run before the (max - min) / 240 floor; p is noise[1] for the
  // luma and noise[4] for the colour-difference planes.
  static GridSettings lumaGrid(float amount, float strength, float p1);
  static GridSettings chromaGrid(float amount, float strength, float p4);
  // Most wavelet levels (at most 6) whose padded plane a width x height plane still
  // fills to at least half in both directions; 0 when none.
  static int waveletLevelsFor(int width, int height);

private:
  // Coarse, fine and extra block-matching passes of Y (Y0 the unfiltered copy). With a
  // joint pass the coarse level is filtered together with the half-size C1, C2.
  void blockFilterLuma(GIMG<float>& y, GIMG<float>& y0, float shrinkFloor, float strength,
                       float detail, GIMG<float>* c1, GIMG<float>* c2, float chromaWeight);
  void chromaWavelet(GIMG<float>& y0, GIMG<float>& y, GIMG<float>& c1, GIMG<float>& c2,
                     float strength, float detail, float lumaBias, float keepFirst,
                     float keepSecond);
  static void deblurLuma(GIMG<float>& y, GIMG<float>& y0, float deblur, float iterScale);
};

// The first revision's name for the same pipeline.
using Hu3Pipeline = MultiScaleDenoiser;
