// Float Gaussian/Laplacian pyramid: padded base level, 5x5 Gaussian reductions
// and expansions (mirrored borders, made up by the primitives), band extraction and
// collapse.
#include "zvenhlib/pyramid/pyramid32f.h"

#include <algorithm>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_filters.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

Pyramid32f::Pyramid32f() = default;
Pyramid32f::~Pyramid32f() = default;

void Pyramid32f::release() {
  downBuffer_.reset();
  upBuffer_.reset();
  for (auto& l : level_) l.reset();
}

int Pyramid32f::prepare(int width, int height) {
  release();
  int downSize = 0, upSize = 0;
  zv::checkIpp(ippiPyrDownGetBufSize_Gauss5x5(width, ipp32f, 1, &downSize));
  zv::checkIpp(ippiPyrUpGetBufSize_Gauss5x5(width, ipp32f, 1, &upSize));
  downBuffer_.reset(ippsMalloc_8u(std::max(downSize, 1)));
  upBuffer_.reset(ippsMalloc_8u(std::max(upSize, 1)));
  if (!downBuffer_ || !upBuffer_) {
    release();
    throw ERR_SCRATCH_ALLOC;
  }
  try {
    for (int k = 0; k <= levels_; ++k)
      level_[k] = std::make_unique<GIMG<float>>(width >> k, height >> k);
  } catch (...) {
    release();
    throw;
  }
  return 1;
}

void Pyramid32f::expand(const GIMG<float>& src, GIMG<float>& dst) {
  zv::checkIpp(ippiPyrUp_Gauss5x5_32f_C1R(src.buffer, src.step, dst.buffer, dst.step,
                                          IppiSize{src.width, src.height}, upBuffer_.get()));
}

int Pyramid32f::build(const GIMG<float>& src, int levels, bool laplacian) {
  if (levels < 1 || levels > kMaxLevels || src.width <= 0 || src.height <= 0) return 4;
  const bool changed = levels != levels_ || laplacian != laplacian_;
  levels_ = levels;
  laplacian_ = laplacian;
  const int p = 1 << levels;
  const int w = (src.width + p - 1) / p * p;
  const int h = (src.height + p - 1) / p * p;
  if (!level_[0] || level_[0]->width != w || level_[0]->height != h || changed) {
    try {
      prepare(w, h);
    } catch (...) {
      levels_ = 0;
      throw;
    }
  }
  const_cast<GIMG<float>&>(src).copyExtendTo(*level_[0]);
  for (int k = 0; k < levels; ++k) {
    GIMG<float>& fine = *level_[k];
    GIMG<float>& coarse = *level_[k + 1];
    zv::checkIpp(ippiPyrDown_Gauss5x5_32f_C1R(fine.buffer, fine.step, coarse.buffer, coarse.step,
                                              IppiSize{fine.width, fine.height}, downBuffer_.get()));
    if (laplacian) {
      // The reduction above already used the Gaussian level, so it may now be
      // replaced by its band.
      GIMG<float> t(fine.width, fine.height);
      expand(coarse, t);
      zv::checkIpp(fine.status = ippiSub_32f_C1IR(t.buffer, t.step, fine.buffer, fine.step,
                                                  IppiSize{fine.width, fine.height}));
    }
  }
  return 0;
}

int Pyramid32f::bandAt(int k, GIMG<float>& dst) {
  if (laplacian_ || k < 0 || k >= levels_ || !level_[k] || !level_[k + 1]) return 4;
  GIMG<float>& lk = *level_[k];
  if (dst.width != lk.width || dst.height != lk.height) return 2;
  zv::checkIpp(dst.status = ippiCopy_32f_C1R(lk.buffer, lk.step, dst.data, dst.step,
                                             IppiSize{dst.roiWidth, dst.roiHeight}));
  expand(*level_[k + 1], lk);
  zv::checkIpp(dst.status = ippiSub_32f_C1IR(lk.buffer, lk.step, dst.data, dst.step,
                                             IppiSize{dst.roiWidth, dst.roiHeight}));
  return 0;
}

int Pyramid32f::collapse(GIMG<float>& dst) {
  if (levels_ < 1 || !level_[0]) return 4;
  if (laplacian_) {
    for (int k = levels_ - 1; k >= 0; --k) {
      GIMG<float>& fine = *level_[k];
      GIMG<float> t(fine.width, fine.height);
      expand(*level_[k + 1], t);
      zv::checkIpp(fine.status = ippiAdd_32f_C1IR(t.buffer, t.step, fine.buffer, fine.step,
                                                  IppiSize{fine.width, fine.height}));
    }
  }
  const GIMG<float>& base = *level_[0];
  const IppiSize roi{std::min(base.width, dst.roiWidth), std::min(base.height, dst.roiHeight)};
  if (roi.width > 0 && roi.height > 0)
    zv::checkIpp(dst.status = ippiCopy_32f_C1R(base.buffer, base.step, dst.data, dst.step, roi));
  return 0;
}
