// Denoising of one plane (the target) in the dual-tree complex wavelet domain, steered
// by a second plane of the same size (the guide): every complex coefficient of the
// target is scaled by the larger of the guide's magnitude above its threshold in units
// of the target's own magnitude and a ramp on the target's own magnitude, clamped to
// 0..gainCap of its level. All levels are treated alike.
#pragma once

#include <memory>

#include "zvenhlib/dtcwt/cdtdwt2d.h"
#include "zvutils/img.h"

class CDTDWT2dDnCR {
public:
  enum Slot : int { kTarget = 0, kGuide = 1 };

  CDTDWT2dDnCR();
  ~CDTDWT2dDnCR();
  CDTDWT2dDnCR(const CDTDWT2dDnCR&) = delete;
  CDTDWT2dDnCR& operator=(const CDTDWT2dDnCR&) = delete;

  // Keeps both transforms when the size and level count are those of the last set-up;
  // otherwise builds the target and guide transforms anew. 0; 9, with nothing kept,
  // when a transform cannot be had or would refuse planes of this size. The
  // transform's own throws (5 for a level count outside 1..7) pass.
  int setup(int width, int height, int levels);

  int width() const { return width_; }
  int height() const { return height_; }
  int levels() const { return levels_; }
  CDTDWT2d* transform(int slot) const { return transforms_[slot].get(); }

  float chromaRamp = 2.5f;  // own ramp width in units of the own threshold
  float gainCap[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

private:
  int width_ = 0, height_ = 0, levels_ = 0;
  std::unique_ptr<CDTDWT2d> transforms_[2];  // target, guide
};

// The target scaled in place; the guide only read. Thresholds in plane units, gainCtl
// picks the level gains of both thresholds. 0; 4, with nothing changed, when the set-up
// is missing, the full size of either plane differs from the set-up size, or a
// transform refuses its plane. Gain temporaries that cannot be had throw 102 after the
// parallel loop (the target is then unchanged).
int denoise(CDTDWT2dDnCR& d, GIMG<float>& target, const GIMG<float>& guide, float guideThr, float ownThr,
            float gainCtl);
