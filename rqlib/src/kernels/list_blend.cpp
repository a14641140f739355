// List blend as whole-region primitives: conversion to float, constant multiply, table
// lookup, product accumulation, reciprocal and rounding conversion back to 8 bits.
#include "list_blend.h"

#include "block_ops.h"
#include "candidate_set.h"
#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_set.h"
#include "plane_kernels.h"
#include "zvutils/ipp_status.h"

using vk::Block;
using vk::U8;

// The entry arrays are fixed at kCapacity, so n must not exceed 8. The errors are not set here, so
// clear() has to run before the first insert.
CandidateList::CandidateList(const ImgSize& region, int n) : count(n) {
  for (int i = 0; i < count; ++i) {
    errors[i].alloc(region);
    values[i].alloc(region);
    values[i].fill(U8(0));
  }
}

void CandidateList::clear() {
  // blendList does not skip an empty entry: it still adds table[255] times whatever the entry's
  // values hold.
  for (int i = 0; i < count; ++i) errors[i].fill(255);
}

ListBlendWork::ListBlendWork(const ImgSize& region) : accumulator(region.width, region.height) {
  weightSum.alloc(region);
  scratch.alloc(region);
  weight.alloc(region);
}

CandidateBlendWork::CandidateBlendWork(const ImgSize& s, int count)
    : region(s), blend(s), value(s.width, s.height), list(s, count) {
  weightMap.alloc(s);
  weightMap.fill(0);
}

void CandidateBlendWork::blendInto(float decay, float own, VideoFrame& target, int x, int y,
                                   BytePlane* halfWeightSum) {
  fillWeightLut(table, decay);
  blendList(table, own, list, target, x, y, blend, halfWeightSum);
}

// Everything is summed unnormalised in float and divided once at the end, so rounding happens a
// single time. For example, a target sample of 100 with own 64 and one entry of 110 at weight 64
// gives (6400 + 7040) / 128 = 105.
void blendList(const unsigned char (&table)[256], float own, const CandidateList& list, VideoFrame& target, int x,
               int y, ListBlendWork& work, BytePlane* halfWeightSum) {
  const ImgSize s = work.weightSum.size;
  const IppiSize roi = vk::roiOf(s);
  Block<U8> region[3];
  for (int c = 0; c < 3; ++c) {
    // region points straight into target, so the old samples must be in the accumulator before the
    // last loop overwrites them.
    region[c] = Block<U8>{vk::whole(target, c).row(y) + x, target.step, s};
    const Block<float> acc = vk::whole(work.accumulator, c);
    zv::checkIpp(ippiConvert_8u32f_C1R(region[c].data, region[c].step, acc.data, acc.step, roi));
    zv::checkIpp(ippiMulC_32f_C1IR(own, acc.data, acc.step, roi));
  }
  ImgBuf<float, 1>& sum = work.weightSum;
  zv::checkIpp(ippiSet_32f_C1R(own, sum.data, sum.step, roi));
  BytePlane& w = work.weight;
  for (int i = 0; i < list.count; ++i) {
    const BytePlane& e = list.errors[i];
    applyLut(e.data, e.step, w.data, w.step, s.width, s.height, table);
    // The weights are needed twice: as floats in scratch for the sum, and as bytes in w for the
    // products.
    zv::checkIpp(ippiConvert_8u32f_C1R(w.data, w.step, work.scratch.data, work.scratch.step, roi));
    zv::checkIpp(ippiAdd_32f_C1IR(work.scratch.data, work.scratch.step, sum.data, sum.step, roi));
    for (int c = 0; c < 3; ++c)
      vk::addProduct(vk::asConst(vk::whole(w)), vk::at(list.values[i], c, 0, 0, s), vk::whole(work.accumulator, c));
  }
  // This has to precede the reciprocal, which reuses scratch. Halving lets two full weights fit 8
  // bits, (255 + 255) / 2 = 255; larger sums saturate.
  if (halfWeightSum != nullptr) {
    zv::checkIpp(ippiMulC_32f_C1R(sum.data, sum.step, 0.5f, work.scratch.data, work.scratch.step, roi));
    zv::checkIpp(ippiConvert_32f8u_C1R(work.scratch.data, work.scratch.step, halfWeightSum->data, halfWeightSum->step, roi,
                                       ippRndNear));
  }
  zv::checkIpp(ippiSet_32f_C1R(1.0f, work.scratch.data, work.scratch.step, roi));
  // The in-place division leaves 1 / sum in scratch, computed once and shared by the three planes.
  zv::checkIpp(ippiDiv_32f_C1IR(sum.data, sum.step, work.scratch.data, work.scratch.step, roi));
  for (int c = 0; c < 3; ++c) {
    const Block<float> acc = vk::whole(work.accumulator, c);
    zv::checkIpp(ippiMul_32f_C1IR(work.scratch.data, work.scratch.step, acc.data, acc.step, roi));
    zv::checkIpp(ippiConvert_32f8u_C1R(acc.data, acc.step, region[c].data, region[c].step, roi, ippRndNear));
  }
}
