// Blend of a per-pixel candidate list into a region of a three-plane frame: every sample
// becomes the weighted mean of its own value (weight `own`) and of the list's values,
// each weighted by the error-to-weight table at its error. Shared by the multi-frame 2x
// and deinterlacing algorithms, whose lists are sorted by insertByError.
#pragma once

#include "pair_evaluators.h"

// Float planes of the blend, all of the region's size.
struct ListBlendWork {
  ImgBufP3<float> accumulator;
  ImgBuf<float, 1> weightSum, scratch;
  BytePlane weight;
  explicit ListBlendWork(const ImgSize& region);
};

// Over the work's region at (x, y) of target: acc = own x target + sum_i table[e_i] x v_i
// per plane (8-bit products accumulated in float), sum = own + sum_i table[e_i]; when
// halfWeightSum is given it becomes 0.5 sum; target = acc x (1 / sum), rounded to nearest
// with ties to even and saturated. own must be positive (callers floor it), so the sum
// never vanishes.
void blendList(const unsigned char (&table)[256], float own, const BytePlane* errors, const VideoFrame* values,
               int count, VideoFrame& target, int x, int y, ListBlendWork& work, BytePlane* halfWeightSum);
