// Guided denoising of one plane: forward transforms of target and guide in parallel,
// per level a gain image per orientation (one orientation per parallel iteration), the
// inverse transform of the target copied back into its plane.
#include "zvenhlib/dtcwt/dtcwt_pair_denoise.h"

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/dtcwt/dtcwt_driver_common.h"
#include "zvenhlib/dtcwt/dtcwt_tables.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

using dtcwt_detail::bandSize;
using dtcwt_detail::levelGain;
using dtcwt_detail::raiseAndClamp;
using dtcwt_detail::scaleSubband;

CDTDWT2dDnCR::CDTDWT2dDnCR() = default;
CDTDWT2dDnCR::~CDTDWT2dDnCR() = default;

int CDTDWT2dDnCR::setup(int width, int height, int levels) {
  return dtcwt_detail::rebuildTransforms(transforms_, width_, height_, levels_, width, height, levels);
}

int denoise(CDTDWT2dDnCR& d, GIMG<float>& target, const GIMG<float>& guide, float guideThr, float ownThr,
            float gainCtl) {
  CDTDWT2d* tt = d.transform(CDTDWT2dDnCR::kTarget);
  CDTDWT2d* gt = d.transform(CDTDWT2dDnCR::kGuide);
  if (!tt || !gt) return 4;
  // The guide is read over the target's size: a guide of another size is refused
  // rather than read past its end.
  if (target.width != d.width() || target.height != d.height() || guide.width != d.width() ||
      guide.height != d.height())
    return 4;
  const ImgSize size(target.width, target.height);
  const GIMG<float>* planes[2] = {&target, &guide};
  CDTDWT2d* transforms[2] = {tt, gt};
  int status[2] = {0, 0};
  zv::parallelFor(0, 2, [&](int k) {
    status[k] = transforms[k]->setInput(planes[k]->data, planes[k]->step, size);
    if (status[k] == 0) status[k] = transforms[k]->forward();
  });
  if (status[0] || status[1]) return 4;

  float gains[6];
  dtcwtLevelGains(gainCtl, gains);
  for (int L = 0; L < d.levels(); ++L) {
    const float g = levelGain(gains, L);
    const float guideT = guideThr * g;
    const float ownT = ownThr * g;
    zv::parallelFor(0, 6, [&](int o) {
      const IppiSize sz = bandSize(*tt, L, o);
      GIMG<float> own(sz.width, sz.height);
      GIMG<float> guided(sz.width, sz.height);
      GIMG<float> gain(sz.width, sz.height);
      GIMG<unsigned char> mask(sz.width, sz.height);
      subbandMagnitude(*tt, L, o, true, own);
      subbandMagnitude(*gt, L, o, true, guided);
      // Guide term (|guide| - guideT) / (|target| + 1e-10).
      zv::checkIpp(ippiSubC_32f_C1IR(guideT, guided.data, guided.step, sz));
      zv::checkIpp(ippiAddC_32f_C1IR(1e-10f, own.data, own.step, sz));
      zv::checkIpp(ippiDiv_32f_C1IR(own.data, own.step, guided.data, guided.step, sz));
      // Own term (|target| - ownT) / (chromaRamp ownT + 1e-8), the 1e-10 still in.
      zv::checkIpp(ippiSubC_32f_C1R(own.data, own.step, ownT, gain.data, gain.step, sz));
      zv::checkIpp(ippiMulC_32f_C1IR(1.0f / (d.chromaRamp * ownT + 1e-8f), gain.data, gain.step, sz));
      raiseAndClamp(gain, guided, mask, d.gainCap[L]);
      scaleSubband(*tt, L, o, gain);
    });
  }
  if (tt->inverse(false)) return 4;
  tt->input().copyOut(target.data, target.step, size);
  return 0;
}
