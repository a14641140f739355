// Analysis and synthesis of one wavelet level. Every pass runs one of the two multi-rate
// formulas written out directly: decimating passes compute out[d] = sum h[k] in[2d+5-k],
// interpolating passes out[n] = sum over k = n (mod 2) of g[k] in[(n+4-k)/2], along the
// rows or down the columns, over the area only (the margins are rebuilt before anything
// reads them). The column passes take whole rows at a time, each output summed in tap
// order as along a row, so that they vectorise without transposed copies.
#include "zvenhlib/dtcwt/dtcwt_level_filter.h"

#include "platform/ipp/loop_hints.h"
#include "zvenhlib/dtcwt/dtcwt_tables.h"

namespace {

constexpr int kTaps = 10;
constexpr int kB = DtcwtLevelFilter::kBorder;

inline float* rowAt(float* origin, int step, int y) {
  return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(origin) +
                                  static_cast<std::ptrdiff_t>(y) * step);
}

// One decimated row: out[d] = sum_k h[k] in[2d + 5 - k], the taps summed in order.
inline void decimateRow(const float* __restrict h, const float* __restrict in, float* __restrict out,
                        int outWidth) {
  for (int d = 0; d < outWidth; ++d) {
    const float* p = in + 2 * d + 5;
    float acc = 0.0f;
    for (int k = 0; k < kTaps; ++k) acc += h[k] * p[-k];
    out[d] = acc;
  }
}

// One interpolated row: both outputs 2m and 2m + 1 read in[m - 2 .. m + 2], the even
// taps giving the even output and the odd taps the odd one.
inline void interpolateRow(const float* __restrict g, const float* __restrict in, float* __restrict out,
                           int outWidth) {
  for (int m = 0; m < outWidth / 2; ++m) {
    const float* p = in + m + 2;
    float even = 0.0f, odd = 0.0f;
    for (int i = 0; i < kTaps / 2; ++i) {
      even += g[2 * i] * p[-i];
      odd += g[2 * i + 1] * p[-i];
    }
    out[2 * m] = even;
    out[2 * m + 1] = odd;
  }
}

// Decimating pass over rows firstRow..lastRow of src into the same rows of dst.
void decimateRows(const float* taps, DtcwtBand& src, DtcwtBand& dst, int firstRow, int lastRow, int outWidth) {
  for (int y = firstRow; y <= lastRow; ++y)
    decimateRow(taps, rowAt(src.origin(), src.step(), y), rowAt(dst.origin(), dst.step(), y), outWidth);
}

// Interpolating pass over rows firstRow..lastRow of src into the same rows of dst.
void interpolateRows(const float* taps, DtcwtBand& src, DtcwtBand& dst, int firstRow, int lastRow,
                     int outWidth) {
  for (int y = firstRow; y <= lastRow; ++y)
    interpolateRow(taps, rowAt(src.origin(), src.step(), y), rowAt(dst.origin(), dst.step(), y), outWidth);
}

// Decimating pass down the columns firstCol..lastCol of src into rows 0..outHeight-1 of dst:
// dst[d][c] = sum_k h[k] src[2d + 5 - k][c].
void decimateColumns(const float* taps, DtcwtBand& src, DtcwtBand& dst, int firstCol, int lastCol,
                     int outHeight) {
  const int n = lastCol - firstCol + 1;
  float h[kTaps];
  for (int k = 0; k < kTaps; ++k) h[k] = taps[k];
  for (int d = 0; d < outHeight; ++d) {
    const float* in[kTaps];
    for (int k = 0; k < kTaps; ++k) in[k] = rowAt(src.origin(), src.step(), 2 * d + 5 - k) + firstCol;
    float* out = rowAt(dst.origin(), dst.step(), d) + firstCol;
    // src and dst are different bands.
ZV_IVDEP
    for (int c = 0; c < n; ++c) {
      float acc = 0.0f;
      for (int k = 0; k < kTaps; ++k) acc += h[k] * in[k][c];
      out[c] = acc;
    }
  }
}

// Interpolating pass down the columns firstCol..lastCol of src into rows 0..outHeight-1 of
// dst: rows 2m and 2m + 1 from src rows m - 2 .. m + 2, the even and the odd taps.
void interpolateColumns(const float* taps, DtcwtBand& src, DtcwtBand& dst, int firstCol, int lastCol,
                        int outHeight) {
  const int n = lastCol - firstCol + 1;
  float g[kTaps];
  for (int k = 0; k < kTaps; ++k) g[k] = taps[k];
  for (int m = 0; m < outHeight / 2; ++m) {
    const float* in[kTaps / 2];
    for (int i = 0; i < kTaps / 2; ++i) in[i] = rowAt(src.origin(), src.step(), m + 2 - i) + firstCol;
    float* even = rowAt(dst.origin(), dst.step(), 2 * m) + firstCol;
    float* odd = rowAt(dst.origin(), dst.step(), 2 * m + 1) + firstCol;
    // src and dst are different bands.
ZV_IVDEP
    for (int c = 0; c < n; ++c) {
      float e = 0.0f, o = 0.0f;
      for (int i = 0; i < kTaps / 2; ++i) {
        e += g[2 * i] * in[i][c];
        o += g[2 * i + 1] * in[i][c];
      }
      even[c] = e;
      odd[c] = o;
    }
  }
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
  if (t_[2] && t_[2]->areaWidth() == w && t_[2]->areaHeight() == h) return 0;
  release();
  t_[0] = std::make_unique<DtcwtBand>(ImgSize(w / 2, h), 0, kB);
  t_[1] = std::make_unique<DtcwtBand>(ImgSize(w / 2, h), 0, kB);
  t_[2] = std::make_unique<DtcwtBand>(ImgSize(w, h), 0, kB);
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
  DtcwtBand& rows = *t_[0];
  for (int half = 0; half < 2; ++half) {
    // Rows through the row filter (with the margin rows the column taps reach), then the
    // columns through both column filters.
    DtcwtBand& lo = half == 0 ? b0 : b2;
    DtcwtBand& hi = half == 0 ? b1 : b3;
    decimateRows(half == 0 ? rowLo : rowHi, x, rows, -kB, h + kB - 1, w / 2);
    decimateColumns(colLo, rows, lo, 0, w / 2 - 1, h / 2);
    decimateColumns(colHi, rows, hi, 0, w / 2 - 1, h / 2);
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
  DtcwtBand& fromLo = *t_[0];
  DtcwtBand& fromHi = *t_[1];
  DtcwtBand& t4 = *t_[2];
  for (int half = 0; half < 2; ++half) {
    DtcwtBand& lo = half == 0 ? b0 : b2;
    DtcwtBand& hi = half == 0 ? b1 : b3;
    // The columns of both bands, with the margin columns the row taps reach, summed.
    interpolateColumns(colLo, lo, fromLo, -kB, w / 2 + kB - 1, h);
    interpolateColumns(colHi, hi, fromHi, -kB, w / 2 + kB - 1, h);
    fromLo.accumulate(fromHi);
    // The lowpass half goes to T4; the highpass half replaces y's samples.
    DtcwtBand& dst = half == 0 ? t4 : y;
    interpolateRows(half == 0 ? rowLo : rowHi, fromLo, dst, 0, h - 1, w);
  }
  y.accumulate(t4);
  return DTCWT_OK;
}
