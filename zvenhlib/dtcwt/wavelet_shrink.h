// Wavelet shrinkage of a tile's Y, C1, C2 planes (C1 and C2 centred on 0): every complex
// subband pair of the dual-tree transform is multiplied by a gain that ramps from a floor
// to a per-level maximum as the pair's magnitude rises above a per-level threshold; the
// chroma gain may also follow the luma (the guide), so chroma survives where luma has
// structure. The JPEG-artefact engine runs it on each tile after the re-compression.
#pragma once

#include <memory>

#include "zvenhlib/dtcwt/cdtdwt2d.h"
#include "zvutils/img.h"

class WaveletShrink {
public:
  static constexpr int kMaxLevels = 6;  // the level gains cover six levels

  WaveletShrink();
  ~WaveletShrink();
  WaveletShrink(const WaveletShrink&) = delete;
  WaveletShrink& operator=(const WaveletShrink&) = delete;

  // Keeps the transforms when the configuration is unchanged, else builds three new ones.
  // 9, with 0 x 0 x 0 stored, when a transform cannot be had, for more than 6 levels, or
  // when a plane of this size would not fit the transform (it is rounded up to a multiple
  // of 2 << levels and must be at least half of that); else 0. Transform codes for a
  // level count below 1 pass (ERR_WAVELET_LEVELS).
  int init(int width, int height, int levels);

  // Shrinks the three planes in place. 4, with every plane untouched, when a plane's size
  // differs from the configured one, nothing is configured or a transform refuses its
  // plane; else 0. toggleCount > 0 runs that many toggle-sharpen passes on C1 and C2.
  // A gain image that cannot be had throws ERR_IMAGE_ALLOC after the orientation loop.
  int run(GIMG<float>& y, float lumaShrink, float lumaScale, GIMG<float>& c1, GIMG<float>& c2, float guideShrink,
          float chroma1Shrink, float chroma2Shrink, float chromaScale, int toggleCount);

  int width = 0, height = 0, levels = 0;
  float lumaRamp = 2.5f;     // ramp factor of the luma gain
  float chromaRamp = 2.5f;   // ramp factor of the chroma and guide gains
  float lumaFloor = 0.1f;    // lowest luma gain
  float chromaFloor = 0.01f; // lowest chroma gain
  float lumaMax[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  float chromaMax[8] = {2.0f, 1.1f, 1.05f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  // When set (with a positive chromaShrinkForWholeShare), chroma is taken by the noise it
  // holds where the photograph is smooth, not by magnitude: each level's chroma gain is
  // one value (raised where the guide is higher), 1 less the level's noise share
  // (subband_noise.h) times the plane's threshold scale over chromaShrinkForWholeShare
  // (the whole share from there up), and no lower than chromaFloor. The level's share is
  // the mean over its six orientations, of the plane with less (orientations taken apart
  // would leave oriented patterns), no more than the mean share of the level's chroma that
  // its luma's detail does not explain (lumaUnexplainedShare: the photograph's own colour
  // comes with luma detail, noise does not), and, from level 2 on, no more than the level
  // before's.
  // A threshold ramp cut down to the noise takes a coded photograph's small, right
  // coefficients and keeps its large, wrong ones; and a setting that takes a part of each
  // level's share lowers the measure wherever the whole share does.
  bool chromaByNoiseShare = false;
  float chromaShrinkForWholeShare = 0.0f;
  // The chroma planes are as a JPEG decoder left them (no re-compression ran), so quiet
  // windows the coding emptied count as its dead zone.
  bool chromaAsDecoded = false;
  // With chromaAsDecoded, per chroma plane and level: the coding's steps at the level's
  // frequencies are fine (read from the decoded pixels), so its emptied quiet windows are
  // no dead zone (chromaNoiseShare's fineCoding).
  bool chromaFineCoding[2][kMaxLevels] = {};
  // With chromaAsDecoded, per chroma plane: the coding's steps at the finest level's
  // frequencies are fine too, so noise that was in the photograph before the coding shows
  // there; such noise is white, so at the levels where the coding is fine the chroma holds
  // no more noise per coefficient than the finest level reads (times the transform's
  // noise gains). A photograph's own grain grows from level to level, so that ceiling holds
  // it back at the coarser levels, where a fine coding keeps it.
  bool chromaFinestKept[2] = {};
  // The part of the planes that is the picture when the rest is a margin made from it: the
  // subbands' noise is read from their coefficients over this part alone, since a mirrored
  // margin repeats the picture and is no further evidence. Width 0: the whole planes.
  int pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;

  // The transforms of Y, C1 and C2 (null until init succeeds).
  CDTDWT2d* tY() const { return transforms_[0].get(); }
  CDTDWT2d* tC1() const { return transforms_[1].get(); }
  CDTDWT2d* tC2() const { return transforms_[2].get(); }

private:
  std::unique_ptr<CDTDWT2d> transforms_[3];
};
