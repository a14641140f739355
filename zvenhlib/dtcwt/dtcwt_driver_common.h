// What the wavelet shrinkage drivers share: the set-up rule (keep the transforms while
// the size and level count stay the same, else build one per plane anew), the size of a
// subband, the scaling of both parts of a subband by a gain image, the level gain of
// any level and the raise-then-clamp of a gain image.
#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <span>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/dtcwt/cdtdwt2d.h"
#include "zvutils/ipp_status.h"

namespace dtcwt_detail {

inline IppiSize bandSize(const CDTDWT2d& t, int level, int o) {
  const GIMG<float>* b = t.band(level, o, true);
  return IppiSize{b->roiWidth, b->roiHeight};
}

// Both parts of subband (level, o) of t multiplied by the gain image f of its size.
inline void scaleSubband(const CDTDWT2d& t, int level, int o, const GIMG<float>& f) {
  for (bool part : {true, false}) {
    GIMG<float>* b = t.band(level, o, part);
    zv::checkIpp(b->status = ippiMul_32f_C1IR(f.data, f.step, b->data, b->step, IppiSize{f.width, f.height}));
  }
}

// The gain table covers the six finest levels; coarser levels keep the last.
inline float levelGain(const float gains[6], int level) { return gains[std::min(level, 5)]; }

// m limited to 0..cap.
inline void clampGain(GIMG<float>& m, float cap) {
  zv::checkIpp(m.status = ippiThreshold_LTValGTVal_32f_C1IR(m.data, m.step, IppiSize{m.width, m.height}, 0.0f, 0.0f, cap, cap));
}

// m = max(m, r) through a compare mask and a masked copy, then m limited to 0..cap.
inline void raiseAndClamp(GIMG<float>& m, const GIMG<float>& r, GIMG<unsigned char>& mask, float cap) {
  const IppiSize roi{m.width, m.height};
  zv::checkIpp(ippiCompare_32f_C1R(r.data, r.step, m.data, m.step, mask.data, mask.step, roi, ippCmpGreater));
  zv::checkIpp(ippiCopy_32f_C1MR(r.data, r.step, m.data, m.step, roi, mask.data, mask.step));
  clampGain(m, cap);
}

// 0 when the transforms exist for (w, h, l) already or were rebuilt for them; 9, with
// nothing kept and 0 x 0 x 0 recorded, when memory ran out or a plane of this size
// would not fit a transform of this many levels (it would refuse every plane). Other
// transform exceptions pass, with nothing half-built kept.
inline int rebuildTransforms(std::span<std::unique_ptr<CDTDWT2d>> t, int& width, int& height, int& levels, int w,
                             int h, int l) {
  bool ready = width == w && height == h && levels == l;
  for (auto& p : t) ready = ready && p != nullptr;
  if (ready) return 0;
  for (auto& p : t) p.reset();
  width = height = levels = 0;
  try {
    for (auto& p : t) p = std::make_unique<CDTDWT2d>(ImgSize(w, h), l);
  } catch (const std::bad_alloc&) {
    for (auto& p : t) p.reset();
    return 9;
  } catch (...) {
    for (auto& p : t) p.reset();
    throw;
  }
  if (!t[0]->fits(ImgSize(w, h))) {
    for (auto& p : t) p.reset();
    return 9;
  }
  width = w;
  height = h;
  levels = l;
  return 0;
}

}  // namespace dtcwt_detail
