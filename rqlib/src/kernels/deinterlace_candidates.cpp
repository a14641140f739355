// Deinterlace candidate evaluators: each a short sequence of block operations
// (block_ops.h) in the order that makes their saturations and roundings come out as
// stated. The one-plane forms are written once over the sample type.
#include "deinterlace_candidates.h"

#include <cassert>
#include <type_traits>

#include "block_ops.h"
#include "platform/ipp/ipp_simd.h"
#include "platform/ipp/loop_hints.h"
#include "sample_ops.h"

using vk::Block;
using vk::sized;
using vk::U8;

namespace {

// Rows 0..h-2 of dst = mean(dst row r, src row r + 1); the last row keeps its value.
template <class T>
void meanWithRowBelow(Block<T> dst, Block<const T> src) {
  if (dst.size.height < 2) return;
  const ImgSize upper(dst.size.width, dst.size.height - 1);
  const Block<const T> below{src.row(1), src.step, upper};
  vk::mean(Block<const T>{dst.data, dst.step, upper}, below, Block<T>{dst.data, dst.step, upper});
}

// How a three-plane form smooths its error: the 9-tap Gaussian of sigma, only when sigma
// as a double exceeds 0.8 (a float 0.8 is slightly above it and smooths), or the fixed
// separable Gaussians of the separable forms. Outer rows and columns keep their values.
// Only the rows kept are written.
struct GaussianSmoothing {
  float sigma;
  void operator()(ImgBuf<U8, 1>& err, const ImgSize& s, ImgBuf<U8, 1>& work, const KeptRows& kept) const {
    if (static_cast<double>(sigma) > 0.8) err.gaussSmoothRows(sigma, sigma, work, kept.first, kept.size(s).height);
  }
};

// Gaussians truncated at +-sigma taps, normalised to sum 1 (sigma 1, 2 and 4).
constexpr float kGauss3[3] = {0.27406862f, 0.45186275f, 0.27406862f};
constexpr float kGauss5[5] = {0.15246914f, 0.22184129f, 0.25137913f, 0.22184129f, 0.15246914f};
constexpr float kGauss9[9] = {0.08167442f, 0.10164546f, 0.11883558f, 0.13051535f, 0.13465835f,
                              0.13051535f, 0.11883558f, 0.10164546f, 0.08167442f};

// A column pass over the rows the kernel reaches (all columns) into work, then a row pass
// back into err over the columns the row kernel reaches.
struct SeparableSmoothing {
  const float* column;
  int columnSize;
  const float* row;
  int rowSize;
  void operator()(ImgBuf<U8, 1>& err, const ImgSize& s, ImgBuf<U8, 1>& work, const KeptRows&) const {
    const Block<U8> e = sized(vk::whole(err), s), wk = sized(vk::whole(work), s);
    const vk::Span rows{columnSize / 2, s.height - 2 * (columnSize / 2)};
    vk::filterColumns(vk::asConst(e), wk, rows, vk::Span{0, s.width}, column, columnSize);
    vk::filterRows(vk::asConst(wk), e, rows, vk::Span{rowSize / 2, s.width - 2 * (rowSize / 2)}, row, rowSize);
  }
};
constexpr SeparableSmoothing kDirSeparable{kGauss3, 3, kGauss5, 5};
constexpr SeparableSmoothing kMotionSeparable{kGauss5, 5, kGauss9, 9};

// The 8-bit one-plane evaluators' steps fused into passes over the rows (the same
// samples as their block operations, in the same order); each pass reads every input
// row once. Weights of 64 and offsets of 0 change no sample.
#define ZV_PASS ZV_SIMD_CLONES __attribute__((noinline))

// Directional, before the box mean: e2 = mean(|G - B1|, |G - B2|), e = |G - B2| (the
// ring the box mean leaves).
ZV_FORCE_INLINE void dirGuideSpan(const U8* __restrict g, const U8* __restrict b1, const U8* __restrict b2,
                                  U8* __restrict e, U8* __restrict e2, int len) {
  for (int i = 0; i < len; ++i) {
    const U8 far = vk::absDiffOf(g[i], b2[i]);
    e2[i] = vk::meanOf(vk::absDiffOf(g[i], b1[i]), far);
    e[i] = far;
  }
}
ZV_PASS void dirGuidePass(Block<const U8> g, Block<const U8> b1, Block<const U8> b2, Block<U8> e, Block<U8> e2) {
  for (int y = 0; y < e.size.height; ++y) {
    const U8 *gr = g.row(y), *r1 = b1.row(y), *r2 = b2.row(y);
    U8 *er = e.row(y), *e2r = e2.row(y);
    vk::rowInRepeatedSpans(e.size.width, [&](int at, int len) __attribute__((always_inline)) {
      dirGuideSpan(gr + at, r1 + at, r2 + at, er + at, e2r + at, len);
    });
  }
}

// Directional, after it: d = |P1 - P2|, e = min(255, e + d), e2 = d, both weighed and
// offset; value = mean(P1, P2). e is rewritten in place (eIn the samples before).
ZV_FORCE_INLINE void dirPairSpan(const U8* __restrict p1, const U8* __restrict p2, const U8* eIn,
                                 U8* const (&dst)[3], U8 w, U8 off, int len) {
  U8* e = dst[0];
  U8* __restrict e2 = dst[1];
  U8* __restrict v = dst[2];
ZV_IVDEP
  for (int i = 0; i < len; ++i) {
    const U8 d = vk::absDiffOf(p1[i], p2[i]);
    e[i] = vk::addSatOf(vk::scaleByWeightOf(vk::addSatOf(eIn[i], d), w), off);
    e2[i] = vk::addSatOf(vk::scaleByWeightOf(d, w), off);
    v[i] = vk::meanOf(p1[i], p2[i]);
  }
}
ZV_PASS void dirPairPass(Block<const U8> p1, Block<const U8> p2, Block<U8> e, Block<U8> e2, Block<U8> value, U8 w,
                         U8 off) {
  for (int y = 0; y < e.size.height; ++y) {
    const U8 *a = p1.row(y), *b = p2.row(y), *er = e.row(y);
    U8* const out[3] = {e.row(y), e2.row(y), value.row(y)};
    vk::rowInSpansInPlace(e.size.width, out, [&](int at, U8* const (&dst)[3], int len) __attribute__((always_inline)) {
      dirPairSpan(a + at, b + at, er + at, dst, w, off, len);
    });
  }
}

// Motion, before the box mean: e = |G X - A P1|, e2 = min(255, |curBlur X - B P2| + e).
ZV_FORCE_INLINE void motionNearSpan(const U8* __restrict g, const U8* __restrict a, const U8* __restrict bx,
                                    const U8* __restrict b, U8* __restrict e, U8* __restrict e2, int len) {
  for (int i = 0; i < len; ++i) {
    const U8 near = vk::absDiffOf(g[i], a[i]);
    e[i] = near;
    e2[i] = vk::addSatOf(vk::absDiffOf(bx[i], b[i]), near);
  }
}
ZV_PASS void motionNearPass(Block<const U8> g, Block<const U8> a, Block<const U8> bx, Block<const U8> b, Block<U8> e,
                            Block<U8> e2) {
  for (int y = 0; y < e.size.height; ++y) {
    const U8 *gr = g.row(y), *ar = a.row(y), *bxr = bx.row(y), *br = b.row(y);
    U8 *er = e.row(y), *e2r = e2.row(y);
    vk::rowInRepeatedSpans(e.size.width, [&](int at, int len) __attribute__((always_inline)) {
      motionNearSpan(gr + at, ar + at, bxr + at, br + at, er + at, e2r + at, len);
    });
  }
}

// Motion, after it: e weighed in place; D = |curBlur X - B P2| with the row below's mean
// (the last row its own), e2 = mean(D, |A P1 - D P3|) weighed; value = V P1.
struct MotionFarRow {
  const U8 *bx0, *b0, *bx1, *b1, *a, *d, *v, *e;
};
template <bool kWithNext>
ZV_FORCE_INLINE void motionFarSpan(const MotionFarRow& r, U8* const (&dst)[3], U8 w, int at, int len) {
  // The inputs and outputs are apart but for e, rewritten sample by sample.
ZV_IVDEP
  for (int i = 0; i < len; ++i) {
    const int x = at + i;
    U8 far = vk::absDiffOf(r.bx0[x], r.b0[x]);
    if constexpr (kWithNext) far = vk::meanOf(far, vk::absDiffOf(r.bx1[x], r.b1[x]));
    dst[0][i] = vk::scaleByWeightOf(r.e[x], w);
    dst[1][i] = vk::scaleByWeightOf(vk::meanOf(far, vk::absDiffOf(r.a[x], r.d[x])), w);
    dst[2][i] = r.v[x];
  }
}
ZV_PASS void motionFarPass(Block<const U8> bx, Block<const U8> b, Block<const U8> a, Block<const U8> d,
                           Block<const U8> v, Block<U8> e, Block<U8> e2, Block<U8> value, U8 w) {
  const int h = e.size.height;
  for (int y = 0; y < h; ++y) {
    const bool next = y + 1 < h;
    const int y1 = next ? y + 1 : y;
    const MotionFarRow r{bx.row(y), b.row(y), bx.row(y1), b.row(y1), a.row(y), d.row(y), v.row(y), e.row(y)};
    U8* const out[3] = {e.row(y), e2.row(y), value.row(y)};
    vk::rowInSpansInPlace(e.size.width, out, [&](int at, U8* const (&dst)[3], int len) __attribute__((always_inline)) {
      if (next)
        motionFarSpan<true>(r, dst, w, at, len);
      else
        motionFarSpan<false>(r, dst, w, at, len);
    });
  }
}
// The three-plane evaluators' steps around their Gaussian, fused the same way.

// Directional, before the Gaussian: e = mean(|G - B2|, |G - B1|).
ZV_FORCE_INLINE void dirGuideP3Span(const U8* __restrict g, const U8* __restrict b1, const U8* __restrict b2,
                                    U8* __restrict e, int len) {
  for (int i = 0; i < len; ++i) e[i] = vk::meanOf(vk::absDiffOf(g[i], b2[i]), vk::absDiffOf(g[i], b1[i]));
}
ZV_PASS void dirGuideP3Pass(Block<const U8> g, Block<const U8> b1, Block<const U8> b2, Block<U8> e) {
  for (int y = 0; y < e.size.height; ++y) {
    const U8 *gr = g.row(y), *r1 = b1.row(y), *r2 = b2.row(y);
    U8* er = e.row(y);
    vk::rowInRepeatedSpans(e.size.width, [&](int at, int len) __attribute__((always_inline)) {
      dirGuideP3Span(gr + at, r1 + at, r2 + at, er + at, len);
    });
  }
}

// The rows of one directional pair: planes k of P1 and P2.
struct DirPairRow {
  const U8* p1[3];
  const U8* p2[3];
  const U8* e;
};
// Directional, after it: d = |P1 - P2| of luma, e = min(255, e + d), e2 = d plus the
// chroma term (mean of the chroma distances x cw / 64, when kChroma); both x w / 64 and
// + off; value k = mean(P1, P2) of plane k. w, cw of 64 and off of 0 change no sample.
template <bool kChroma>
ZV_FORCE_INLINE void dirPairP3Span(const DirPairRow& r, U8* const (&dst)[5], U8 cw, U8 w, U8 off, int at, int len) {
ZV_IVDEP
  for (int i = 0; i < len; ++i) {
    const int x = at + i;
    const U8 d = vk::absDiffOf(r.p1[0][x], r.p2[0][x]);
    U8 second = d;
    if constexpr (kChroma) {
      const U8 c = vk::meanOf(vk::absDiffOf(r.p1[1][x], r.p2[1][x]), vk::absDiffOf(r.p1[2][x], r.p2[2][x]));
      second = vk::addSatOf(second, vk::scaleByWeightOf(c, cw));
    }
    dst[0][i] = vk::addSatOf(vk::scaleByWeightOf(vk::addSatOf(r.e[x], d), w), off);
    dst[1][i] = vk::addSatOf(vk::scaleByWeightOf(second, w), off);
    for (int k = 0; k < 3; ++k) dst[2 + k][i] = vk::meanOf(r.p1[k][x], r.p2[k][x]);
  }
}
ZV_PASS void dirPairP3Pass(const VideoField& cur, int x1, int y1, int x2, int y2, Block<U8> e, Block<U8> e2,
                           VideoField& value, int valueRow, U8 cw, U8 w, U8 off, bool chroma) {
  const ImgSize s = e.size;
  Block<const U8> p1[3], p2[3];
  for (int k = 0; k < 3; ++k) {
    p1[k] = vk::at(cur, k, x1, y1, s);
    p2[k] = vk::at(cur, k, x2, y2, s);
  }
  for (int y = 0; y < s.height; ++y) {
    DirPairRow r{};
    for (int k = 0; k < 3; ++k) {
      r.p1[k] = p1[k].row(y);
      r.p2[k] = p2[k].row(y);
    }
    r.e = e.row(y);
    const int v = valueRow + y;
    U8* const out[5] = {e.row(y), e2.row(y), &value.at(0, 0, v), &value.at(1, 0, v), &value.at(2, 0, v)};
    vk::rowInSpansInPlace(s.width, out, [&](int at, U8* const (&dst)[5], int len) __attribute__((always_inline)) {
      if (chroma)
        dirPairP3Span<true>(r, dst, cw, w, off, at, len);
      else
        dirPairP3Span<false>(r, dst, cw, w, off, at, len);
    });
  }
}

// Motion, before the Gaussian: e = min(255, |G X - A P1| + |curBlur X - B P2|).
ZV_FORCE_INLINE void motionNearP3Span(const U8* __restrict g, const U8* __restrict a, const U8* __restrict bx,
                                      const U8* __restrict b, U8* __restrict e, int len) {
  for (int i = 0; i < len; ++i) e[i] = vk::addSatOf(vk::absDiffOf(g[i], a[i]), vk::absDiffOf(bx[i], b[i]));
}
ZV_PASS void motionNearP3Pass(Block<const U8> g, Block<const U8> a, Block<const U8> bx, Block<const U8> b,
                              Block<U8> e) {
  for (int y = 0; y < e.size.height; ++y) {
    const U8 *gr = g.row(y), *ar = a.row(y), *bxr = bx.row(y), *br = b.row(y);
    U8* er = e.row(y);
    vk::rowInRepeatedSpans(e.size.width, [&](int at, int len) __attribute__((always_inline)) {
      motionNearP3Span(gr + at, ar + at, bxr + at, br + at, er + at, len);
    });
  }
}

// Motion, after it: D = |curBlur X - B P2| with the row below's mean (the last row its own),
// e2 = mean(D, |A P1 - D P3|) plus the chroma term (mean of the chroma distances of X and
// Bc P2 x cw / 64, when kChroma); both errors x w / 64 (e in place).
struct MotionFarP3Row {
  const U8 *bx0, *b0, *bx1, *b1, *a, *d, *c1, *bc1, *c2, *bc2, *e;
};
template <bool kWithNext, bool kChroma>
ZV_FORCE_INLINE void motionFarP3Span(const MotionFarP3Row& r, U8* const (&dst)[2], U8 cw, U8 w, int at, int len) {
ZV_IVDEP
  for (int i = 0; i < len; ++i) {
    const int x = at + i;
    U8 far = vk::absDiffOf(r.bx0[x], r.b0[x]);
    if constexpr (kWithNext) far = vk::meanOf(far, vk::absDiffOf(r.bx1[x], r.b1[x]));
    U8 second = vk::meanOf(far, vk::absDiffOf(r.a[x], r.d[x]));
    if constexpr (kChroma) {
      const U8 c = vk::meanOf(vk::absDiffOf(r.c1[x], r.bc1[x]), vk::absDiffOf(r.c2[x], r.bc2[x]));
      second = vk::addSatOf(second, vk::scaleByWeightOf(c, cw));
    }
    dst[0][i] = vk::scaleByWeightOf(r.e[x], w);
    dst[1][i] = vk::scaleByWeightOf(second, w);
  }
}
ZV_PASS void motionFarP3Pass(Block<const U8> bx, Block<const U8> b, Block<const U8> a, Block<const U8> d,
                             Block<const U8> c1, Block<const U8> bc1, Block<const U8> c2, Block<const U8> bc2,
                             Block<U8> e, Block<U8> e2, U8 cw, U8 w, bool chroma, bool goesOn) {
  const int h = e.size.height;
  for (int y = 0; y < h; ++y) {
    const bool next = y + 1 < h || goesOn;
    const int y1 = next ? y + 1 : y;
    const MotionFarP3Row r{bx.row(y),  b.row(y),   bx.row(y1), b.row(y1), a.row(y), d.row(y),
                           c1.row(y),  bc1.row(y), c2.row(y),  bc2.row(y), e.row(y)};
    U8* const out[2] = {e.row(y), e2.row(y)};
    vk::rowInSpansInPlace(e.size.width, out, [&](int at, U8* const (&dst)[2], int len) __attribute__((always_inline)) {
      if (next && chroma)
        motionFarP3Span<true, true>(r, dst, cw, w, at, len);
      else if (next)
        motionFarP3Span<true, false>(r, dst, cw, w, at, len);
      else if (chroma)
        motionFarP3Span<false, true>(r, dst, cw, w, at, len);
      else
        motionFarP3Span<false, false>(r, dst, cw, w, at, len);
    });
  }
}
#undef ZV_PASS

template <class T>
void dirCandidateOnePlane(const ImgBuf<T, 1>& cur, const ImgBuf<T, 1>& curBlur, const ImgBuf<T, 1>& guide,
                          const ImgSize& s, T w, T off, int gx, int gy, int x1, int y1, int x2, int y2,
                          ImgBuf<T, 1>& err, ImgBuf<T, 1>& err2, ImgBuf<T, 1>& value) {
  assert(err.size.width == s.width && err.size.height == s.height);
  const Block<T> e = sized(vk::whole(err), s), e2 = sized(vk::whole(err2), s);
  const Block<const T> g = vk::at(guide, gx, gy, s);
  const Block<const T> p1 = vk::at(cur, x1, y1, s), p2 = vk::at(cur, x2, y2, s);
  if constexpr (std::is_same_v<T, U8>) {
    dirGuidePass(g, vk::at(curBlur, x1, y1, s), vk::at(curBlur, x2, y2, s), e, e2);
    vk::boxMeanInterior(vk::asConst(e2), e, 3);
    dirPairPass(p1, p2, e, e2, sized(vk::whole(value), s), w, off);
    return;
  }
  vk::absDiff(g, vk::at(curBlur, x1, y1, s), e2);
  vk::absDiff(g, vk::at(curBlur, x2, y2, s), e);
  vk::mean(vk::asConst(e2), vk::asConst(e), e2);
  vk::boxMeanInterior(vk::asConst(e2), e, 3);
  vk::absDiff(p1, p2, e2);
  vk::addSat(vk::asConst(e), vk::asConst(e2), e);
  if (w != 64) {
    vk::scaleByWeight(e2, w);
    vk::scaleByWeight(e, w);
  }
  vk::applyErrorOffset(e2, off);
  vk::applyErrorOffset(e, off);
  vk::mean(p1, p2, sized(vk::whole(value), s));
}

template <class T>
void motionCandidateOnePlane(const ImgBuf<T, 1>& curBlur, const ImgBuf<T, 1>& guide, int x, int y, const ImgSize& s,
                             T w, const ImgBuf<T, 1>& v, const ImgBuf<T, 1>& a, int x1, int y1, const ImgBuf<T, 1>& b,
                             int x2, int y2, const ImgBuf<T, 1>& d, int x3, int y3, ImgBuf<T, 1>& err,
                             ImgBuf<T, 1>& err2, ImgBuf<T, 1>& value, ImgBuf<T, 1>& work) {
  assert(err.size.width == s.width && err.size.height == s.height);
  const Block<T> e = sized(vk::whole(err), s), e2 = sized(vk::whole(err2), s);
  const Block<T> val = sized(vk::whole(value), s), wk = sized(vk::whole(work), s);
  const Block<const T> aP1 = vk::at(a, x1, y1, s), blurX = vk::at(curBlur, x, y, s), bP2 = vk::at(b, x2, y2, s);
  if constexpr (std::is_same_v<T, U8>) {
    motionNearPass(vk::at(guide, x, y, s), aP1, blurX, bP2, e, e2);
    vk::boxMeanInterior(vk::asConst(e2), e, 5);
    motionFarPass(blurX, bP2, aP1, vk::at(d, x3, y3, s), vk::at(v, x1, y1, s), e, e2, val, w);
    return;
  }
  vk::absDiff(vk::at(guide, x, y, s), aP1, e);
  vk::absDiff(blurX, bP2, e2);
  vk::addSat(vk::asConst(e2), vk::asConst(e), e2);
  vk::boxMeanInterior(vk::asConst(e2), e, 5);
  if (w != 64) vk::scaleByWeight(e, w);
  vk::absDiff(blurX, bP2, e2);
  vk::copy(vk::asConst(e2), val);
  meanWithRowBelow(e2, vk::asConst(val));
  vk::absDiff(aP1, vk::at(d, x3, y3, s), wk);
  vk::mean(vk::asConst(e2), vk::asConst(wk), e2);
  if (w != 64) vk::scaleByWeight(e2, w);
  vk::copy(vk::at(v, x1, y1, s), val);
}

// Rows first .. of a plane, s in size.
Block<U8> rowsFrom(ImgBuf<U8, 1>& plane, int first, const ImgSize& s) { return Block<U8>{plane.row(first), plane.step, s}; }

template <class Smoothing>
void dirCandidateThreePlane(const VideoField& cur, const ImgBuf<U8, 1>& curBlur, const ImgBuf<U8, 1>& guide,
                            const ImgSize& s, Smoothing smoothError, U8 cw, U8 w, U8 off, int gx, int gy, int x1,
                            int y1, int x2, int y2, ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& err2, VideoField& value,
                            ImgBuf<U8, 1>& work, const KeptRows& kept) {
  assert(err.size.width == s.width && err.size.height == s.height);
  const Block<U8> e = vk::whole(err);
  dirGuideP3Pass(vk::at(guide, gx, gy, s), vk::at(curBlur, x1, y1, s), vk::at(curBlur, x2, y2, s), e);
  smoothError(err, s, work, kept);
  // A chroma weight of 64 and an error weight of 64 are no scaling.
  const ImgSize ks = kept.size(s);
  dirPairP3Pass(cur, x1, y1 + kept.first, x2, y2 + kept.first, rowsFrom(err, kept.first, ks),
                rowsFrom(err2, kept.first, ks), value, kept.first, cw, w, off, cw > 8);
}

template <class Smoothing>
void motionCandidateThreePlane(const VideoField& cur, const ImgBuf<U8, 1>& curBlur, const ImgBuf<U8, 1>& guide, int x,
                               int y, const ImgSize& s, Smoothing smoothError, U8 cw, U8 w, const VideoField& v,
                               const ImgBuf<U8, 1>& a, int x1, int y1, const VideoField& bc, const ImgBuf<U8, 1>& b,
                               int x2, int y2, const ImgBuf<U8, 1>& d, int x3, int y3, ImgBuf<U8, 1>& err,
                               ImgBuf<U8, 1>& err2, VideoField& value, ImgBuf<U8, 1>& work, const KeptRows& kept) {
  assert(err.size.width == s.width && err.size.height == s.height);
  motionNearP3Pass(vk::at(guide, x, y, s), vk::at(a, x1, y1, s), vk::at(curBlur, x, y, s), vk::at(b, x2, y2, s),
                   vk::whole(err));
  smoothError(err, s, work, kept);
  // Only a weight above 1.0 scales here; a lower one leaves both errors as they are (64:
  // no scaling).
  const ImgSize ks = kept.size(s);
  const int k0 = kept.first;
  motionFarP3Pass(vk::at(curBlur, x, y + k0, ks), vk::at(b, x2, y2 + k0, ks), vk::at(a, x1, y1 + k0, ks),
                  vk::at(d, x3, y3 + k0, ks), vk::at(cur, 1, x, y + k0, ks), vk::at(bc, 1, x2, y2 + k0, ks),
                  vk::at(cur, 2, x, y + k0, ks), vk::at(bc, 2, x2, y2 + k0, ks), rowsFrom(err, k0, ks),
                  rowsFrom(err2, k0, ks), cw, w > 64 ? w : U8(64), cw > 8, k0 + ks.height < s.height);
  for (int k = 0; k < 3; ++k)
    vk::copy(vk::at(v, k, x1, y1 + k0, ks), Block<U8>{&value.at(k, 0, k0), value.step, ks});
}

}  // namespace

void evalMotionCandidate(const ImgBuf<U8, 1>&, const ImgBuf<U8, 1>& curBlur, const ImgBuf<U8, 1>& guide, int x, int y,
                         const ImgSize* block, U8 w, const ImgBuf<U8, 1>& v, const ImgBuf<U8, 1>& a, int x1, int y1,
                         const ImgBuf<U8, 1>&, const ImgBuf<U8, 1>& b, int x2, int y2, const ImgBuf<U8, 1>&,
                         const ImgBuf<U8, 1>& d, int x3, int y3, ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& err2,
                         ImgBuf<U8, 1>& value, ImgBuf<U8, 1>& work) {
  motionCandidateOnePlane(curBlur, guide, x, y, *block, w, v, a, x1, y1, b, x2, y2, d, x3, y3, err, err2, value, work);
}

void evalMotionCandidate(const ImgBuf<short, 1>&, const ImgBuf<short, 1>& curBlur, const ImgBuf<short, 1>& guide,
                         int x, int y, const ImgSize* block, short w, const ImgBuf<short, 1>& v,
                         const ImgBuf<short, 1>& a, int x1, int y1, const ImgBuf<short, 1>&, const ImgBuf<short, 1>& b,
                         int x2, int y2, const ImgBuf<short, 1>&, const ImgBuf<short, 1>& d, int x3, int y3,
                         ImgBuf<short, 1>& err, ImgBuf<short, 1>& err2, ImgBuf<short, 1>& value,
                         ImgBuf<short, 1>& work) {
  motionCandidateOnePlane(curBlur, guide, x, y, *block, w, v, a, x1, y1, b, x2, y2, d, x3, y3, err, err2, value, work);
}

void evalDirCandidate(const ImgBuf<U8, 1>& cur, const ImgBuf<U8, 1>& curBlur, const ImgBuf<U8, 1>& guide,
                      const ImgSize* block, U8 w, U8 off, int gx, int gy, int x1, int y1, int x2, int y2,
                      ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& value) {
  dirCandidateOnePlane(cur, curBlur, guide, *block, w, off, gx, gy, x1, y1, x2, y2, err, err2, value);
}

void evalDirCandidate(const ImgBuf<short, 1>& cur, const ImgBuf<short, 1>& curBlur, const ImgBuf<short, 1>& guide,
                      const ImgSize* block, short w, short off, int gx, int gy, int x1, int y1, int x2, int y2,
                      ImgBuf<short, 1>& err, ImgBuf<short, 1>& err2, ImgBuf<short, 1>& value) {
  dirCandidateOnePlane(cur, curBlur, guide, *block, w, off, gx, gy, x1, y1, x2, y2, err, err2, value);
}

void evalDirCandidate(const VideoField& cur, const ImgBuf<U8, 1>& curBlur, const ImgBuf<U8, 1>& guide,
                      const ImgSize* block, float sigma, U8 cw, U8 w, U8 off, int gx, int gy, int x1, int y1, int x2,
                      int y2, ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& err2, VideoField& value, ImgBuf<U8, 1>& work,
                      const KeptRows& kept) {
  dirCandidateThreePlane(cur, curBlur, guide, *block, GaussianSmoothing{sigma}, cw, w, off, gx, gy, x1, y1, x2, y2, err,
                         err2, value, work, kept);
}

void evalDirCandidateSep(const VideoField& cur, const ImgBuf<U8, 1>& curBlur, const ImgBuf<U8, 1>& guide,
                         const ImgSize* block, float, U8 cw, U8 w, U8 off, int gx, int gy, int x1, int y1, int x2,
                         int y2, ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& err2, VideoField& value, ImgBuf<U8, 1>& work) {
  dirCandidateThreePlane(cur, curBlur, guide, *block, kDirSeparable, cw, w, off, gx, gy, x1, y1, x2, y2, err, err2,
                         value, work, KeptRows{});
}

void evalMotionCandidate(const VideoField& cur, const ImgBuf<U8, 1>& curBlur, const ImgBuf<U8, 1>& guide, int x, int y,
                         const ImgSize* block, float sigma, U8 cw, U8 w, const VideoField& v, const ImgBuf<U8, 1>& a,
                         int x1, int y1, const VideoField& bc, const ImgBuf<U8, 1>& b, int x2, int y2,
                         const VideoField&, const ImgBuf<U8, 1>& d, int x3, int y3, ImgBuf<U8, 1>& err,
                         ImgBuf<U8, 1>& err2, VideoField& value, ImgBuf<U8, 1>& work, const KeptRows& kept) {
  motionCandidateThreePlane(cur, curBlur, guide, x, y, *block, GaussianSmoothing{sigma}, cw, w, v, a, x1, y1, bc, b, x2,
                            y2, d, x3, y3, err, err2, value, work, kept);
}

void evalMotionCandidateSep(const VideoField& cur, const ImgBuf<U8, 1>& curBlur, const ImgBuf<U8, 1>& guide, int x,
                            int y, const ImgSize* block, float, U8 cw, U8 w, const VideoField& v,
                            const ImgBuf<U8, 1>& a, int x1, int y1, const VideoField& bc, const ImgBuf<U8, 1>& b,
                            int x2, int y2, const VideoField&, const ImgBuf<U8, 1>& d, int x3, int y3,
                            ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& err2, VideoField& value, ImgBuf<U8, 1>& work) {
  motionCandidateThreePlane(cur, curBlur, guide, x, y, *block, kMotionSeparable, cw, w, v, a, x1, y1, bc, b, x2, y2, d,
                            x3, y3, err, err2, value, work, KeptRows{});
}

void fallbackOutsidePairRange(U8 t, const VideoField& src, const VideoField& fallback, int x, int y, VideoField& out,
                              ImgBuf<U8, 1>& lo, ImgBuf<U8, 1>& hi, ImgBuf<U8, 1>& mask) {
  const ImgSize s = out.size;
  const Block<U8> l = sized(vk::whole(lo), s), h = sized(vk::whole(hi), s), m = sized(vk::whole(mask), s);
  const Block<const U8> y0 = vk::at(src, 0, x, y, s), y1 = vk::at(src, 0, x, y + 1, s);
  vk::copy(y0, h);
  vk::lessMask(vk::asConst(h), y1, m);
  vk::copyMasked(y1, h, vk::asConst(m));
  vk::addConstSat(h, t);
  vk::copy(y0, l);
  vk::lessMask(y1, vk::asConst(l), m);
  vk::copyMasked(y1, l, vk::asConst(m));
  vk::subConstSat(l, t);
  const auto replaceWhereMasked = [&] {
    for (int k = 0; k < 3; ++k) vk::copyMasked(vk::at(fallback, k, x, y, s), vk::whole(out, k), vk::asConst(m));
  };
  vk::lessMask(vk::asConst(h), vk::asConst(vk::whole(out, 0)), m);
  replaceWhereMasked();
  vk::lessMask(vk::asConst(vk::whole(out, 0)), vk::asConst(l), m);
  replaceWhereMasked();
}
