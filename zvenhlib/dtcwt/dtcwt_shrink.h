// Wavelet shrinkage drivers over the dual-tree complex wavelet transform. Each
// keeps transforms of one plane size, transforms its planes forward in parallel,
// scales the complex subband coefficients of some planes by factors computed from
// subband magnitudes and transforms those planes back.
#pragma once

#include <memory>

#include "zvenhlib/dtcwt/cdtdwt2d.h"
#include "zvutils/img.h"

// Colour-difference shrinkage guided by how much a luma filter kept: compares the
// luma plane before and after filtering subband by subband and combines that ratio
// with a soft threshold of each colour-difference plane's own magnitude.
class DtcwtChromaShrink {
public:
  DtcwtChromaShrink();
  ~DtcwtChromaShrink();
  DtcwtChromaShrink(const DtcwtChromaShrink&) = delete;
  DtcwtChromaShrink& operator=(const DtcwtChromaShrink&) = delete;

  // 0 when the transforms already exist for these values; else rebuilds them. 9
  // (nothing recorded) when a transform cannot be had or a plane of this size
  // would not fit a transform of this many levels. Transform exceptions pass.
  int init(int width, int height, int levels);
  // first and second are modified in place, the luma planes only read. 0; 4 when
  // a plane's full size differs from the recorded one, the driver is not set up or
  // a transform refuses its plane (the planes are then left unchanged).
  int apply(GIMG<float>& lumaBefore, GIMG<float>& lumaAfter, GIMG<float>& first,
            GIMG<float>& second, float t1, float t2, float gain, float bias, float detail);

  int width() const { return width_; }
  int height() const { return height_; }
  int levels() const { return levels_; }
  const CDTDWT2d* transform(int k) const { return t_[k].get(); }  // ref, luma, first, second

  float rampScale = 2.5f;
  float maxGain[8] = {1.3f, 1.1f, 1.05f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

private:
  int width_ = 0, height_ = 0, levels_ = 0;
  std::unique_ptr<CDTDWT2d> t_[4];
};

// One plane shrunk under the guidance of a reference plane.
class DtcwtGuidedShrink {
public:
  DtcwtGuidedShrink();
  ~DtcwtGuidedShrink();
  DtcwtGuidedShrink(const DtcwtGuidedShrink&) = delete;
  DtcwtGuidedShrink& operator=(const DtcwtGuidedShrink&) = delete;

  int init(int width, int height, int levels);
  // plane is modified in place. 0; 4 as for the chroma driver.
  int apply(GIMG<float>& plane, GIMG<float>& ref, float value, float a, float detail);

  int levels() const { return levels_; }
  const CDTDWT2d* transform(int k) const { return t_[k].get(); }  // plane, ref

  float rampScale = 2.5f;
  float maxGain[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

private:
  int width_ = 0, height_ = 0, levels_ = 0;
  std::unique_ptr<CDTDWT2d> t_[2];
};
