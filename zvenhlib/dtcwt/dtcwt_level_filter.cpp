// Analysis and synthesis of one wavelet level. Every pass filters contiguous rows
// with a multi-rate FIR: decimating passes compute out[c] = sum h[k] row[2c+5-k]
// for c = -5..outWidth-1; interpolating passes compute dst[c] = sum h[k] v[c+4-k]
// with v[2m] = src[m] and zeros between, for c = -5..outWidth. Columns are
// filtered as rows of transposed copies.
#include "zvenhlib/dtcwt/dtcwt_level_filter.h"

#include "platform/ipp/ipp_signal.h"
#include "zvenhlib/dtcwt/dtcwt_tables.h"

namespace {

constexpr int kTaps = 10;
constexpr int kB = DtcwtLevelFilter::kBorder;

inline float* rowAt(float* origin, int step, int y) {
  return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(origin) +
                                  static_cast<std::ptrdiff_t>(y) * step);
}

// Owns one FIR state for the length of a pass.
class FirState {
public:
  FirState(const float* taps, int upFactor, int upPhase, int downFactor, int downPhase) {
    if (ippsFIRMRInitAlloc_32f(&state_, taps, kTaps, upFactor, upPhase, downFactor, downPhase,
                               nullptr) < 0)
      state_ = nullptr;
  }
  ~FirState() {
    if (state_) ippsFIRFree_32f(state_);
  }
  FirState(const FirState&) = delete;
  FirState& operator=(const FirState&) = delete;
  IppsFIRState_32f* get() const { return state_; }

private:
  IppsFIRState_32f* state_ = nullptr;
};

// Decimating pass over rows firstRow..lastRow of src into the same rows of dst;
// both read and written from column -5.
int decimateRows(const float* taps, DtcwtBand& src, DtcwtBand& dst, int firstRow, int lastRow,
                 int outWidth) {
  FirState fir(taps, 1, 0, 2, 0);
  if (!fir.get()) return DTCWT_FIR_FAILED;
  const int iters = kB + outWidth;
  for (int y = firstRow; y <= lastRow; ++y) {
    const float* in = rowAt(src.origin(), src.step(), y) - kB;
    float* out = rowAt(dst.origin(), dst.step(), y) - kB;
    if (ippsFIR_32f(in, out, iters, fir.get()) < 0) return DTCWT_FIR_FAILED;
  }
  return DTCWT_OK;
}

// Interpolating pass: per row, the five samples left of the area prime the
// filter, then (5 + outWidth)/2 + 1 samples from column 0 give the outputs from
// column -5 on.
int interpolateRows(const float* taps, DtcwtBand& src, DtcwtBand& dst, int firstRow,
                    int lastRow, int outWidth) {
  FirState fir(taps, 2, 1, 1, 0);
  if (!fir.get()) return DTCWT_FIR_FAILED;
  const int iters = (kB + outWidth) / 2 + 1;
  float primed[2 * kB];
  for (int y = firstRow; y <= lastRow; ++y) {
    const float* in = rowAt(src.origin(), src.step(), y);
    float* out = rowAt(dst.origin(), dst.step(), y) - kB;
    if (ippsFIR_32f(in - kB, primed, kB, fir.get()) < 0) return DTCWT_FIR_FAILED;
    if (ippsFIR_32f(in, out, iters, fir.get()) < 0) return DTCWT_FIR_FAILED;
  }
  return DTCWT_OK;
}

}  // namespace

DtcwtLevelFilter::DtcwtLevelFilter() = default;
DtcwtLevelFilter::~DtcwtLevelFilter() = default;

void DtcwtLevelFilter::release() {
  for (auto& t : t_) t.reset();
}

int DtcwtLevelFilter::prepare(const DtcwtBand& x) {
  const int w = x.areaWidth();
  const int h = x.areaHeight();
  if (t_[4] && t_[4]->areaWidth() == w && t_[4]->areaHeight() == h) return 0;
  release();
  t_[0] = std::make_unique<DtcwtBand>(ImgSize(h / 2, w / 2), 0, kB);
  t_[1] = std::make_unique<DtcwtBand>(ImgSize(h, w / 2), 0, kB);
  t_[2] = std::make_unique<DtcwtBand>(ImgSize(h, w / 2), 0, kB);
  t_[3] = std::make_unique<DtcwtBand>(ImgSize(w / 2, h), 0, kB);
  t_[4] = std::make_unique<DtcwtBand>(ImgSize(w, h), 0, kB);
  return 0;
}

int DtcwtLevelFilter::checkShapes(const DtcwtBand& x, const DtcwtBand& b0, const DtcwtBand& b1,
                                  const DtcwtBand& b2, const DtcwtBand& b3) {
  if (x.border() != kB || b0.border() != kB) return DTCWT_BAD_SHAPE;
  if (!b0.sameGeometry(b1) || !b0.sameGeometry(b2) || !b0.sameGeometry(b3))
    return DTCWT_BAD_SHAPE;
  if (x.areaWidth() != 2 * b0.areaWidth() || x.areaHeight() != 2 * b0.areaHeight())
    return DTCWT_BAD_SHAPE;
  if (x.areaWidth() % 4 != 0 || x.areaHeight() % 4 != 0) return DTCWT_BAD_SHAPE;
  if (!x.image() || !b0.image() || !b1.image() || !b2.image() || !b3.image())
    return DTCWT_BAD_SHAPE;
  return DTCWT_OK;
}

int DtcwtLevelFilter::analyze(bool firstLevel, int rowTree, int colTree, DtcwtBand& x,
                              DtcwtBand& b0, DtcwtBand& b1, DtcwtBand& b2, DtcwtBand& b3) {
  if (int st = checkShapes(x, b0, b1, b2, b3)) return st;
  prepare(x);
  const float *rowLo, *rowHi, *colLo, *colHi;
  if (!dtcwtAnalysisFilters(firstLevel, rowTree, colTree, &rowLo, &rowHi, &colLo, &colHi))
    return DTCWT_BAD_TREE;

  const int w = x.areaWidth();
  const int h = x.areaHeight();
  DtcwtBand& t0 = *t_[0];
  DtcwtBand& t1 = *t_[1];
  DtcwtBand& t3 = *t_[3];
  int st;
  for (int half = 0; half < 2; ++half) {
    // Rows through the row filter, then the columns (rows of the transposed copy)
    // through both column filters.
    DtcwtBand& lo = half == 0 ? b0 : b2;
    DtcwtBand& hi = half == 0 ? b1 : b3;
    if ((st = decimateRows(half == 0 ? rowLo : rowHi, x, t3, -kB, h + kB - 1, w / 2))) return st;
    if (!t3.transposeTo(t1)) return DTCWT_TRANSPOSE_FAILED;
    if ((st = decimateRows(colLo, t1, t0, -kB, w / 2 + kB - 1, h / 2))) return st;
    if (!t0.transposeTo(lo)) return DTCWT_TRANSPOSE_FAILED;
    if ((st = decimateRows(colHi, t1, t0, -kB, w / 2 + kB - 1, h / 2))) return st;
    if (!t0.transposeTo(hi)) return DTCWT_TRANSPOSE_FAILED;
  }
  return DTCWT_OK;
}

int DtcwtLevelFilter::synthesize(bool firstLevel, int rowTree, int colTree, DtcwtBand& b0,
                                 DtcwtBand& b1, DtcwtBand& b2, DtcwtBand& b3, DtcwtBand& y) {
  if (int st = checkShapes(y, b0, b1, b2, b3)) return st;
  prepare(y);
  const float *rowLo, *rowHi, *colLo, *colHi;
  if (!dtcwtSynthesisFilters(firstLevel, rowTree, colTree, &rowLo, &rowHi, &colLo, &colHi))
    return DTCWT_BAD_TREE;

  const int w = y.areaWidth();
  const int h = y.areaHeight();
  DtcwtBand& t0 = *t_[0];
  DtcwtBand& t1 = *t_[1];
  DtcwtBand& t2 = *t_[2];
  DtcwtBand& t3 = *t_[3];
  DtcwtBand& t4 = *t_[4];
  int st;
  for (int half = 0; half < 2; ++half) {
    DtcwtBand& lo = half == 0 ? b0 : b2;
    DtcwtBand& hi = half == 0 ? b1 : b3;
    lo.transposeTo(t0);
    if ((st = interpolateRows(colLo, t0, t1, -kB, w / 2 + kB - 1, h))) return st;
    hi.transposeTo(t0);
    if ((st = interpolateRows(colHi, t0, t2, -kB, w / 2 + kB - 1, h))) return st;
    t1.accumulate(t2);
    t1.transposeTo(t3);
    // The lowpass half goes to T4; the highpass half replaces y's samples.
    DtcwtBand& dst = half == 0 ? t4 : y;
    if ((st = interpolateRows(half == 0 ? rowLo : rowHi, t3, dst, 0, h - 1, w))) return st;
  }
  y.accumulate(t4);
  return DTCWT_OK;
}
