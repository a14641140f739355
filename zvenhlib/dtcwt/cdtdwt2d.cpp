// The dual-tree complex wavelet transform: geometry, loading, the forward and
// inverse passes over all trees and levels, pair combination and subband access.
#include "zvenhlib/dtcwt/cdtdwt2d.h"

#include <algorithm>
#include <cmath>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_signal.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr float kInvSqrt2 = 0.70710677f;

// Orientation -> (band, column tree).
constexpr int kOrientBand[6] = {2, 3, 1, 1, 3, 2};
constexpr int kOrientColTree[6] = {0, 1, 0, 1, 0, 1};

inline int roundUp(int n, int d) { return (n + d - 1) / d * d; }

}  // namespace

CDTDWT2d::CDTDWT2d(const ImgSize& size, int levels) : levels_(levels) {
  if (levels < 1 || levels > kMaxLevels) throw ERR_WAVELET_LEVELS;
  if (size.width <= 0 || size.height <= 0) throw ERR_BAND_ODD_SIZE;
  const int d = 2 << levels;
  padded_ = ImgSize(roundUp(size.width, d), roundUp(size.height, d));
  input_ = std::make_unique<DtcwtBand>(padded_, 0, kBorder);
  pair_ = std::make_unique<DtcwtBand>(padded_, 1, kBorder);
  bands_.resize(static_cast<std::size_t>(levels) * 16);
  ImgSize s = padded_;
  for (int L = 0; L < levels; ++L) {
    filters_.push_back(std::make_unique<DtcwtLevelFilter>());
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        for (int b = 0; b < 4; ++b)
          bands_[index(L, i, j, b)] = std::make_unique<DtcwtBand>(s, b + 1, kBorder);
    s = ImgSize(s.width / 2, s.height / 2);
  }
}

CDTDWT2d::~CDTDWT2d() = default;

bool CDTDWT2d::fits(const ImgSize& size) const {
  return size.width >= padded_.width / 2 && size.height >= padded_.height / 2;
}

int CDTDWT2d::setInput(const float* data, int step, const ImgSize& size) {
  if (!fits(size) || !data) return DTCWT_BAD_SHAPE;
  const int w0 = std::min(size.width, padded_.width);
  const int h0 = std::min(size.height, padded_.height);
  zv::checkIpp(ippiCopy_32f_C1R(data, step, input_->origin(), input_->step(), IppiSize{w0, h0}));
  // The area beyond the plane repeats it (period w0, h0); the margins then repeat
  // the whole area, as every other band's do. Margins that kept the plane's own
  // period would make the first analysis level see another signal than the one
  // its synthesis rebuilds, and the plane's edges would come back wrong.
  extendPeriodic(input_->origin(), input_->step(), w0, h0, 0, 0, padded_.width - w0,
                 padded_.height - h0);
  input_->extendEdges();
  return DTCWT_OK;
}

int CDTDWT2d::combinePair(DtcwtBand& a, DtcwtBand& b) {
  GIMG<float>& s = *pair_->image();
  GIMG<float>& A = *a.image();
  GIMG<float>& B = *b.image();
  const IppiSize roi{a.areaWidth(), a.areaHeight()};
  // S = A - B (operands of Sub are reversed), A = A + B, both scaled by 1/sqrt2.
  zv::checkIpp(ippiSub_32f_C1R(B.data, B.step, A.data, A.step, s.data, s.step, roi));
  zv::checkIpp(ippiAdd_32f_C1IR(B.data, B.step, A.data, A.step, roi));
  zv::checkIpp(ippiMulC_32f_C1IR(kInvSqrt2, A.data, A.step, roi));
  zv::checkIpp(ippiMulC_32f_C1R(s.data, s.step, kInvSqrt2, B.data, B.step, roi));
  return 0;
}

void CDTDWT2d::combineLevels() {
  for (int L = 0; L < levels_; ++L)
    for (int b = 1; b <= 3; ++b) {
      combinePair(treeBand(L, 0, 0, b), treeBand(L, 1, 1, b));
      combinePair(treeBand(L, 0, 1, b), treeBand(L, 1, 0, b));
    }
}

int CDTDWT2d::forward() {
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const int st = filters_[0]->analyze(true, i, j, *input_, treeBand(0, i, j, 0),
                                          treeBand(0, i, j, 1), treeBand(0, i, j, 2),
                                          treeBand(0, i, j, 3));
      if (st) return st;
    }
  for (int L = 1; L < levels_; ++L)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        DtcwtBand& low = treeBand(L - 1, i, j, 0);
        low.extendEdges();
        const int st = filters_[L]->analyze(false, i, j, low, treeBand(L, i, j, 0),
                                            treeBand(L, i, j, 1), treeBand(L, i, j, 2),
                                            treeBand(L, i, j, 3));
        if (st) return st;
      }
  combineLevels();
  return DTCWT_OK;
}

int CDTDWT2d::inverse(bool recombine) {
  combineLevels();
  for (int L = levels_ - 1; L >= 0; --L)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        DtcwtBand* b[4];
        for (int k = 0; k < 4; ++k) {
          b[k] = &treeBand(L, i, j, k);
          b[k]->extendEdges();
        }
        // Each tree's reconstruction replaces the target: the input band ends
        // holding tree (1,1)'s, which equals the others for unchanged bands.
        DtcwtBand& out = L == 0 ? *input_ : treeBand(L - 1, i, j, 0);
        const int st = filters_[L]->synthesize(L == 0, i, j, *b[0], *b[1], *b[2], *b[3], out);
        if (st) return st;
      }
  if (recombine) combineLevels();
  return DTCWT_OK;
}

GIMG<float>* CDTDWT2d::band(int level, int orientation, bool treeZero) const {
  if (level >= 0 && level < levels_) {
    if (orientation < 0 || orientation > 5) return nullptr;
    return treeBand(level, treeZero ? 0 : 1, kOrientColTree[orientation],
                    kOrientBand[orientation])
        .image();
  }
  if (level == levels_) {
    if (orientation < 0 || orientation > 3) return nullptr;
    return treeBand(levels_ - 1, orientation >> 1, orientation & 1, 0).image();
  }
  return nullptr;
}

int subbandMagnitude(const CDTDWT2d& t, int level, int orientation, bool normalise,
                     GIMG<float>& out) {
  const GIMG<float>* im = t.band(level, orientation, true);
  const GIMG<float>* re = t.band(level, orientation, false);
  if (!im || !re) return 1;
  auto row = [](const float* p, int step, int y) {
    return reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(p) +
                                          static_cast<std::ptrdiff_t>(y) * step);
  };
  // Never read past the subband: an output larger than it gets only its extent.
  const int rows = std::min(out.height, im->roiHeight);
  const int cols = std::min(out.width, im->roiWidth);
  for (int y = 0; y < rows; ++y)
    zv::checkIpp(ippsMagnitude_32f(row(re->data, re->step, y), row(im->data, im->step, y),
                                   const_cast<float*>(row(out.data, out.step, y)), cols));
  if (normalise && level >= 0 && level < 8)
    zv::checkIpp(out.status = ippiMulC_32f_C1IR(dtcwtLevelNorm[level], out.data, out.step,
                                                IppiSize{out.roiWidth, out.roiHeight}));
  return 1;
}

float dtcwtSubbandWeight(const CDTDWT2d& t, int level, int orientation, bool) {
  if (level < 0 || level >= t.levels()) return 1.0f;
  if (orientation < 0 || orientation > 5) return 0.0f;
  // Nothing fills the per-subband table yet: every weight inside is zero.
  return 0.0f;
}
