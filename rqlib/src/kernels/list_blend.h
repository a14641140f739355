// A per-pixel candidate list of the multi-frame 2x and deinterlacing algorithms (entries
// sorted by error through insertByError) and its blend into a region of a three-plane
// frame: every sample becomes the weighted mean of its own value (weight `own`) and of the
// list's values, each weighted by the error-to-weight table at its error.
#pragma once

#include "pair_evaluators.h"

// Up to eight entries of an error plane and a three-plane value image; the first `count`
// are allocated at the region's size, their values starting at 0.
struct CandidateList {
  static constexpr int kCapacity = 8;
  int count;
  BytePlane errors[kCapacity];
  VideoFrame values[kCapacity];
  CandidateList(const ImgSize& region, int count);
  // Every error 255: no entry holds a candidate (the values keep what they hold).
  void clear();
  // Per pixel, (error, value) into the sorted entries; mask is region-sized scratch.
  void insert(const BytePlane& error, const VideoFrame& value, BytePlane& mask) {
    insertByError(error, value, errors, values, count, mask);
  }
};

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
void blendList(const unsigned char (&table)[256], float own, const CandidateList& list, VideoFrame& target, int x,
               int y, ListBlendWork& work, BytePlane* halfWeightSum);

// What one list algorithm keeps over its region: the candidate list, the blend's planes,
// the value image of the candidate being evaluated, the weight map shown on request
// (starting at 0) and the error-to-weight table. The algorithms add their own planes.
struct CandidateBlendWork {
  ImgSize region;
  ListBlendWork blend;
  VideoFrame value;
  BytePlane weightMap;
  CandidateList list;
  unsigned char table[256] = {};
  CandidateBlendWork(const ImgSize& region, int count);
  // The table for decay (fillWeightLut), then blendList of the list into target at (x, y).
  void blendInto(float decay, float own, VideoFrame& target, int x, int y, BytePlane* halfWeightSum);
};
