// Levels of the scale pyramid: Gaussian reduction and the guided upsampling of a level.
#include "zvenhlib/detail/scale_pyramid.h"

#include <algorithm>

#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_gauss_fixed.h"
#include "zvenhlib/detail/guided_upsample.h"
#include "zvutils/ipp_status.h"

void ScalePyramid::release() {
  for (auto& side : owned_)
    for (auto& level : side) level.reset();
  for (int i = 0; i <= kMaxLevels; ++i) luminanceLevels[i] = resultLevels[i] = nullptr;
  levelCount = -1;
}

int ScalePyramid::build(PlaneU16& a0, PlaneU16& b0, int levels) {
  if (levels < 0 || levels > kMaxLevels) return 1;
  release();
  luminanceLevels[0] = &a0;
  resultLevels[0] = &b0;
  for (int i = 0; i < levels; ++i) {
    const int w = resultLevels[i]->roiWidth, h = resultLevels[i]->roiHeight;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    owned_[0][i + 1] = std::make_unique<PlaneU16>(cw, ch);
    owned_[1][i + 1] = std::make_unique<PlaneU16>(cw, ch);
    PlaneU16& a = *owned_[0][i + 1];
    reduce(*luminanceLevels[i], a);
    a.replicateBorder(0, 0, w % 2, h % 2);
    // The result level starts as the luminance of its size, so that no sample of it is
    // ever undefined (its frame, for one, is read but never smoothed).
    zv::checkIpp(ippiCopy_16u_C1R(a.data, a.step, owned_[1][i + 1]->data, owned_[1][i + 1]->step, a.roiSize()));
    luminanceLevels[i + 1] = &a;
    resultLevels[i + 1] = owned_[1][i + 1].get();
    levelCount = i + 1;
  }
  levelCount = levels;
  return 0;
}

void ScalePyramid::upsample(int level) {
  if (level < 1 || levelCount < 1) return;
  level = std::min(level, levelCount);
  PlaneU16* coarse[1] = {resultLevels[level]};
  PlaneU16* fine[1] = {resultLevels[level - 1]};
  PlaneU16* guide[1] = {luminanceLevels[level - 1]};
  guidedUpsample2x(coarse, fine, 1, guide, 1, kRangeSigma);
}

void ScalePyramid::reduce(const PlaneU16& src, PlaneU16& dst) {
  const int w = src.roiWidth, h = src.roiHeight;
  PlaneU16 t(w, h);
  if (w > 2 && h > 2)
    zv::checkIpp(ippiFilterGauss_16u_C1R(src.row(1) + 1, src.step, t.row(1) + 1, t.step, {w - 2, h - 2},
                                         ippMskSize3x3));
  PlaneU16 view(w, h, src.data, src.step);
  view.copyBorderTo(t, 1, 1);
  decimate2x(t, 0, 0, dst);
}
