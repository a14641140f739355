// 2x candidate evaluators: the pair error, the weight, the cross median and the final
// smoothing written once over the sample type; each form only picks its pair.
#include "two_x_candidates.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "block_ops.h"
#include "sample_ops.h"
#include "platform/ipp/ipp_simd.h"

using vk::Block;
using vk::sized;
using vk::U8;

namespace {

using Field = ImgBufP3<U8>;

// A block-sized view of a record's plane (or of its top-left block).
Block<U8> blockOf(ImgBuf<U8, 1>& p, const ImgSize& s) { return sized(vk::whole(p), s); }
Block<U8> blockOf(Field& p, int k, const ImgSize& s) { return sized(vk::whole(p, k), s); }

// A sample position of a three-plane image: plane k's block there.
struct Sample {
  const Field& img;
  int x, y;
  Block<const U8> plane(int k, const ImgSize& s) const { return vk::at(img, k, x, y, s); }
};

// e = mean(mean(|rX - p1|, |rX - p2|), |p1 - p2|), scratch of e's size.
template <class T>
void pairError(Block<const T> rX, Block<const T> p1, Block<const T> p2, Block<T> e, Block<T> scratch) {
  vk::absDiff(rX, p1, e);
  vk::absDiff(rX, p2, scratch);
  vk::mean(vk::asConst(e), vk::asConst(scratch), e);
  vk::absDiff(p1, p2, scratch);
  vk::mean(vk::asConst(e), vk::asConst(scratch), e);
}

template <class T>
ZV_FORCE_INLINE void pairErrorValueSpan(const T* __restrict r, const T* __restrict a, const T* __restrict b,
                                        T* __restrict d, T* __restrict v, int len) {
  for (int x = 0; x < len; ++x) {
    const T near = vk::meanOf(vk::absDiffOf(r[x], a[x]), vk::absDiffOf(r[x], b[x]));
    d[x] = vk::meanOf(near, vk::absDiffOf(a[x], b[x]));
    v[x] = vk::meanOf(a[x], b[x]);
  }
}

// pairError and value = mean(p1, p2) in one pass over the rows: the one-plane forms
// run per candidate, and six passes over the block were most of their time. Rows go in
// spans of a fixed length; a row's tail is its last full span again (each output is a
// function of the inputs at its own position alone, and no output is an input), so no
// sample runs through a scalar loop unless the row is shorter than a span.
template <class T>
ZV_FORCE_INLINE void pairErrorValueRows(Block<const T> rX, Block<const T> p1, Block<const T> p2, Block<T> e,
                                        Block<T> value) {
  for (int y = 0; y < e.size.height; ++y) {
    const T* r = rX.row(y);
    const T* a = p1.row(y);
    const T* b = p2.row(y);
    T* d = e.row(y);
    T* v = value.row(y);
    vk::rowInRepeatedSpans(e.size.width, [&](int at, int len) __attribute__((always_inline)) {
      pairErrorValueSpan(r + at, a + at, b + at, d + at, v + at, len);
    });
  }
}
ZV_SIMD_CLONES void pairErrorValue(Block<const U8> rX, Block<const U8> p1, Block<const U8> p2, Block<U8> e,
                                   Block<U8> value) {
  pairErrorValueRows(rX, p1, p2, e, value);
}
ZV_SIMD_CLONES void pairErrorValue(Block<const short> rX, Block<const short> p1, Block<const short> p2,
                                   Block<short> e, Block<short> value) {
  pairErrorValueRows(rX, p1, p2, e, value);
}

// How the distances of one chroma plane to the reference combine: rounded mean, or the
// saturated sum of the sum forms.
enum class Combine { Mean, Sum };

// d1 = the chroma term against the reference: per chroma plane k the two distances
// |Rk X - Ak| and |Rk X - Bk| combined, the two planes' results averaged, x cw / 64.
void referenceChromaTerm(Sample r, Sample a, Sample b, const ImgSize& s, U8 cw, Combine combine, Block<U8> d1,
                         Block<U8> d2, Block<U8> scratch) {
  for (int k = 1; k <= 2; ++k) {
    const Block<U8> d = k == 1 ? d1 : d2;
    vk::absDiff(r.plane(k, s), a.plane(k, s), d);
    vk::absDiff(r.plane(k, s), b.plane(k, s), scratch);
    if (combine == Combine::Mean)
      vk::mean(vk::asConst(d), vk::asConst(scratch), d);
    else
      vk::addSat(vk::asConst(d), vk::asConst(scratch), d);
  }
  vk::chromaTerm(d1, vk::asConst(d2), cw);
}

// d1 = mean(|A1 - B1|, |A2 - B2|) x cw / 64: the chroma term of a sample pair.
void pairChromaTerm(Sample a, Sample b, const ImgSize& s, U8 cw, Block<U8> d1, Block<U8> d2) {
  vk::absDiff(a.plane(1, s), b.plane(1, s), d1);
  vk::absDiff(a.plane(2, s), b.plane(2, s), d2);
  vk::chromaTerm(d1, vk::asConst(d2), cw);
}

// err (interior) = cross median of err (work takes err's block first); err2 = the result.
template <class T>
void crossMedian(Block<T> err, Block<T> work, Block<T> err2) {
  vk::copy(vk::asConst(err), work);
  vk::crossMedianInterior(vk::asConst(work), err);
  vk::copy(vk::asConst(err), err2);
}

// The Gaussian step of the Blur forms: only when sigma as a double exceeds 0.8.
void gaussianAbove08(ImgBuf<U8, 1>& err, float sigma, ImgBuf<U8, 1>& scratch) {
  if (static_cast<double>(sigma) > 0.8) err.gaussSmooth(sigma, sigma, scratch);
}

// valuek = mean(Ak, Bk), k = 0, 1, 2.
void pairValues(Sample a, Sample b, const ImgSize& s, Field& value) {
  for (int k = 0; k < 3; ++k) vk::mean(a.plane(k, s), b.plane(k, s), blockOf(value, k, s));
}

// How err is smoothed after the median: the 5 x 5 interior box mean, or the Gaussian.
struct Smoothing {
  bool gaussian = false;
  float sigma = 0.f;
};

// Only a weight above 1.0 scales; then the cross median (err2 keeps its result) and the
// smoothing. Copies follow the plane's copy rule (work and err2 take err's size).
template <class T>
void weighMedianSmooth(ImgBuf<T, 1>& err, T w, ImgBuf<T, 1>& err2, ImgBuf<T, 1>& work, Smoothing smoothing) {
  if (w > 64) vk::scaleByWeight(vk::whole(err), w);
  const ImgSize s = err.size;
  if (!smoothing.gaussian && s.width >= 5 && s.height >= 5 && err2.size == s) {
    // The same planes without the two whole-plane copies: the median goes straight into
    // err2, which takes err's outer ring; err takes the median's ring inside that, and
    // the box mean the rest.
    vk::crossMedianInterior(vk::asConst(vk::whole(err)), vk::whole(err2));
    vk::copyRing(err, err2, 0);
    vk::copyRing(err2, err, 1);
    vk::boxMeanInterior(vk::asConst(vk::whole(err2)), vk::whole(err), 5);
    return;
  }
  err.copyTo(work);
  vk::crossMedianInterior(vk::asConst(vk::whole(work)), vk::whole(err));
  err.copyTo(err2);
  if (!smoothing.gaussian)
    vk::boxMeanInterior(vk::asConst(vk::whole(err2)), vk::whole(err), 5);
  else if constexpr (std::is_same_v<T, U8>)
    gaussianAbove08(err, smoothing.sigma, work);
}

// One-plane forms: sources a (at P1) and b (at P2); the directional form passes S twice.
template <class T>
void onePlane(const ImgBuf<T, 1>& r, const ImgBuf<T, 1>& a, const ImgBuf<T, 1>& b, T w, int cx, int cy, int x1, int y1,
              int x2, int y2, ImgBuf<T, 1>& err, ImgBuf<T, 1>& value, ImgBuf<T, 1>& err2, ImgBuf<T, 1>& work) {
  const ImgSize s = err.size;
  // The value is written before the smoothing, which reads neither it nor the sources.
  pairErrorValue(vk::at(r, cx, cy, s), vk::at(a, x1, y1, s), vk::at(b, x2, y2, s), vk::whole(err),
                 sized(vk::whole(value), s));
  weighMedianSmooth(err, w, err2, work, {});
}

// Three-plane forms: the pair error of plane 0, the chroma term into err before the
// weight, then the median and smoothing, and the three value planes.
void threePlane(Sample r, Sample a, Sample b, U8 cw, U8 w, ImgBuf<U8, 1>& err, Field& value, ImgBuf<U8, 1>& err2,
                ImgBuf<U8, 1>& work, Smoothing smoothing) {
  const ImgSize s = err.size;
  const Block<U8> e = vk::whole(err), scratch = blockOf(work, s);
  pairError(r.plane(0, s), a.plane(0, s), b.plane(0, s), e, scratch);
  if (cw > 8) {
    const Block<U8> v1 = blockOf(value, 1, s);
    referenceChromaTerm(r, a, b, s, cw, Combine::Mean, v1, blockOf(value, 2, s), scratch);
    vk::addSat(vk::asConst(e), vk::asConst(v1), e);
  }
  weighMedianSmooth(err, w, err2, work, smoothing);
  pairValues(a, b, s, value);
}

// The sum forms: distances to the reference summed (not averaged), no median; err2 the
// luma pair distance; an offset on both. Values from the pair's value sources.
void sumForm(Sample r, Sample a, Sample b, Sample va, Sample vb, float sigma, U8 cw, U8 w, U8 off,
             ImgBuf<U8, 1>& err, Field& value, ImgBuf<U8, 1>& err2) {
  const ImgSize s = err.size;
  const Block<U8> e = vk::whole(err), e2 = blockOf(err2, s);
  vk::absDiff(r.plane(0, s), a.plane(0, s), e);
  vk::absDiff(r.plane(0, s), b.plane(0, s), e2);
  vk::addSat(vk::asConst(e), vk::asConst(e2), e);
  if (cw > 8) {
    const Block<U8> v1 = blockOf(value, 1, s);
    referenceChromaTerm(r, a, b, s, cw, Combine::Sum, v1, blockOf(value, 2, s), e2);
    vk::addSat(vk::asConst(e), vk::asConst(v1), e);
  }
  if (w > 64) vk::scaleByWeight(e, w);
  gaussianAbove08(err, sigma, err2);
  vk::absDiff(a.plane(0, s), b.plane(0, s), e2);
  vk::applyErrorOffset(e, off);
  vk::applyErrorOffset(e2, off);
  pairValues(va, vb, s, value);
}

}  // namespace

void evalDirCandidate2x(const ImgBuf<U8, 1>& r, const ImgBuf<U8, 1>& s, U8 w, int cx, int cy, int x1, int y1, int x2,
                        int y2, ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& value, ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& work) {
  onePlane(r, s, s, w, cx, cy, x1, y1, x2, y2, err, value, err2, work);
}
void evalDirCandidate2x(const ImgBuf<short, 1>& r, const ImgBuf<short, 1>& s, short w, int cx, int cy, int x1, int y1,
                        int x2, int y2, ImgBuf<short, 1>& err, ImgBuf<short, 1>& value, ImgBuf<short, 1>& err2,
                        ImgBuf<short, 1>& work) {
  onePlane(r, s, s, w, cx, cy, x1, y1, x2, y2, err, value, err2, work);
}
void evalTempCandidate2x(const ImgBuf<U8, 1>& r, const ImgBuf<U8, 1>& s1, const ImgBuf<U8, 1>& s2, U8 w, int cx, int cy,
                         int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& value,
                         ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& work) {
  onePlane(r, s1, s2, w, cx, cy, x1, y1, x2, y2, err, value, err2, work);
}
void evalTempCandidate2x(const ImgBuf<short, 1>& r, const ImgBuf<short, 1>& s1, const ImgBuf<short, 1>& s2, short w,
                         int cx, int cy, int x1, int y1, int x2, int y2, ImgBuf<short, 1>& err,
                         ImgBuf<short, 1>& value, ImgBuf<short, 1>& err2, ImgBuf<short, 1>& work) {
  onePlane(r, s1, s2, w, cx, cy, x1, y1, x2, y2, err, value, err2, work);
}

void evalDirCandidate2x(const ImgBufP3<U8>& r, const ImgBufP3<U8>& s, U8 cw, U8 w, int cx, int cy, int x1, int y1,
                        int x2, int y2, ImgBuf<U8, 1>& err, ImgBufP3<U8>& value, ImgBuf<U8, 1>& err2,
                        ImgBuf<U8, 1>& work) {
  threePlane({r, cx, cy}, {s, x1, y1}, {s, x2, y2}, cw, w, err, value, err2, work, {});
}
void evalDirCandidate2xBlur(const ImgBufP3<U8>& r, const ImgBufP3<U8>& s, float sigma, U8 cw, U8 w, int cx, int cy,
                            int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err, ImgBufP3<U8>& value,
                            ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& work) {
  threePlane({r, cx, cy}, {s, x1, y1}, {s, x2, y2}, cw, w, err, value, err2, work, {true, sigma});
}
void evalTempCandidate2x(const ImgBufP3<U8>& r, const ImgBufP3<U8>& s1, const ImgBufP3<U8>& s2, U8 cw, U8 w, int cx,
                         int cy, int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err, ImgBufP3<U8>& value,
                         ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& work) {
  threePlane({r, cx, cy}, {s1, x1, y1}, {s2, x2, y2}, cw, w, err, value, err2, work, {});
}
void evalTempCandidate2xBlur(const ImgBufP3<U8>& r, const ImgBufP3<U8>& s1, const ImgBufP3<U8>& s2, float sigma, U8 cw,
                             U8 w, int cx, int cy, int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err,
                             ImgBufP3<U8>& value, ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& work) {
  threePlane({r, cx, cy}, {s1, x1, y1}, {s2, x2, y2}, cw, w, err, value, err2, work, {true, sigma});
}

void evalPairCandidate2xBlur(const ImgBufP3<U8>& src, const ImgSize* block, float sigma, U8 cw, U8 w, int x1, int y1,
                             int x2, int y2, ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& err2, ImgBufP3<U8>& value,
                             ImgBuf<U8, 1>& work) {
  const ImgSize s = *block;
  const Sample a{src, x1, y1}, b{src, x2, y2};
  const Block<U8> e = blockOf(err, s);
  vk::absDiff(a.plane(0, s), b.plane(0, s), e);
  if (cw > 8) {
    const Block<U8> v0 = blockOf(value, 0, s);
    pairChromaTerm(a, b, s, cw, v0, blockOf(value, 1, s));
    vk::addSat(vk::asConst(e), vk::asConst(v0), e);
  }
  if (w != 64) vk::scaleByWeight(e, w);
  crossMedian(e, blockOf(work, s), blockOf(err2, s));
  // Compared in single precision here: a float 0.8 does not smooth.
  if (sigma > 0.8f) err.gaussSmooth(sigma, sigma, work);
  pairValues(a, b, s, value);
}

void evalTempCandidate2xMax(const ImgBufP3<U8>& f, const ImgSize* block, float sigma, U8 cw, U8 w,
                            const ImgBufP3<U8>& s1, int x1, int y1, const ImgBufP3<U8>& s2, int x2, int y2, int q1x,
                            int q1y, const ImgBufP3<U8>& g, int q2x, int q2y, int q3x, int q3y,
                            const ImgBufP3<U8>& h, int q4x, int q4y, ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& err2,
                            ImgBufP3<U8>& value, ImgBuf<U8, 1>& work) {
  const ImgSize s = *block;
  const Sample a{s1, x1, y1}, b{s2, x2, y2};
  const Block<U8> e = blockOf(err, s), v0 = blockOf(value, 0, s), v1 = blockOf(value, 1, s);
  const Block<U8> v2 = blockOf(value, 2, s);
  vk::absDiff(a.plane(0, s), b.plane(0, s), e);
  // The consistency term of the further frames, and the same term one row below.
  vk::absDiff(Sample{f, q1x, q1y}.plane(0, s), Sample{g, q2x, q2y}.plane(0, s), v1);
  vk::absDiff(Sample{f, q3x, q3y}.plane(0, s), Sample{h, q4x, q4y}.plane(0, s), v2);
  vk::mean(vk::asConst(v1), vk::asConst(v2), v1);
  vk::maxInto(vk::asConst(v1), e, v0);
  if (s.height > 1) {
    const ImgSize upper(s.width, s.height - 1);
    vk::maxInto(Block<const U8>{v1.row(1), v1.step, upper}, sized(e, upper), sized(v0, upper));
  }
  if (cw > 8) {
    pairChromaTerm(a, b, s, cw, v0, v1);
    vk::addSat(vk::asConst(e), vk::asConst(v0), e);
  }
  if (w > 64) vk::scaleByWeight(e, w);
  crossMedian(e, blockOf(work, s), blockOf(err2, s));
  gaussianAbove08(err, sigma, work);
  pairValues(a, b, s, value);
}

void evalDirCandidate2xSum(const ImgBufP3<U8>& r, const ImgBufP3<U8>& s, const ImgBufP3<U8>& v, float sigma, U8 cw,
                           U8 w, U8 off, int cx, int cy, int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err,
                           ImgBufP3<U8>& value, ImgBuf<U8, 1>& err2) {
  sumForm({r, cx, cy}, {s, x1, y1}, {s, x2, y2}, {v, x1, y1}, {v, x2, y2}, sigma, cw, w, off, err, value, err2);
}

void evalTempCandidate2xSum(const ImgBufP3<U8>& r, const ImgBufP3<U8>& s1, const ImgBufP3<U8>& s2,
                            const ImgBufP3<U8>& v1, const ImgBufP3<U8>& v2, float sigma, U8 cw, U8 w, int cx, int cy,
                            int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err, ImgBufP3<U8>& value,
                            ImgBuf<U8, 1>& err2) {
  sumForm({r, cx, cy}, {s1, x1, y1}, {s2, x2, y2}, {v1, x1, y1}, {v2, x2, y2}, sigma, cw, w, 0, err, value, err2);
}

void evalTempCandidate2xCentre(const ImgBufP3<U8>& r, const ImgSize* block, float sigma, U8 cw, U8 w, int cx, int cy,
                               const ImgBufP3<U8>& s1, int x1, int y1, const ImgBufP3<U8>& s2, int x2, int y2,
                               ImgBuf<U8, 1>& err, ImgBufP3<U8>& value, ImgBuf<U8, 1>& work) {
  const ImgSize s = *block;
  const Sample rX{r, cx, cy}, a{s1, x1, y1}, b{s2, x2, y2};
  const Block<U8> e = blockOf(err, s), wk = blockOf(work, s);
  vk::absDiff(rX.plane(0, s), b.plane(0, s), e);
  vk::absDiff(rX.plane(0, s), a.plane(0, s), wk);
  vk::mean(vk::asConst(e), vk::asConst(wk), e);
  if (cw > 8) {
    const Block<U8> v0 = blockOf(value, 0, s);
    referenceChromaTerm(rX, b, a, s, cw, Combine::Mean, v0, blockOf(value, 1, s), wk);
    vk::addSat(vk::asConst(e), vk::asConst(v0), e);
  }
  vk::copy(vk::asConst(e), wk);
  vk::crossMedianInterior(vk::asConst(wk), e);
  gaussianAbove08(err, sigma, work);
  // The weight comes last here, after the smoothing.
  if (w > 64) vk::scaleByWeight(e, w);
  pairValues(a, b, s, value);
}
