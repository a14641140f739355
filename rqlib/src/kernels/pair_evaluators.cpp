// Pair evaluators: each a short sequence of block operations (block_ops.h) over the
// caller's block-sized planes, in the order that makes the saturations and roundings
// come out as stated.
#include "pair_evaluators.h"

#include <cassert>
#include <stdexcept>
#include <utility>

#include "platform/ipp/loop_hints.h"

#include "block_ops.h"
#include "sample_ops.h"
#include "sorted_insert.h"

using vk::Block;
using vk::U8;

namespace {

// Plane i of a frame's block at (x, y) + shift, of the given size.
Block<const U8> shifted(const VideoFrame& f, int i, int x, int y, Shift s, const ImgSize& size) {
  return vk::at(f, i, x + s.dx, y + s.dy, size);
}
Block<const U8> shifted(const BytePlane& f, int x, int y, Shift s, const ImgSize& size) {
  return vk::at(f, x + s.dx, y + s.dy, size);
}

// candidate plane i = mean(A'i, B'i) for the three planes.
void meanCandidate(const VideoFrame& a, const VideoFrame& b, int x, int y, Shift da, Shift db, VideoFrame& candidate,
                   const ImgSize& size) {
  assert(candidate.size.width >= size.width && candidate.size.height >= size.height);
  for (int i = 0; i < 3; ++i) {
    Block<U8> c = vk::whole(candidate, i);
    c.size = size;
    vk::mean(shifted(a, i, x, y, da, size), shifted(b, i, x, y, db, size), c);
  }
}

Block<U8> sized(Block<U8> b, const ImgSize& size) {
  b.size = size;
  return b;
}

// second = mean(|A' - M|, |B' - M|) with scratch for the first term; error = |Q'0 - P'0|;
// candidate = mean(P', Q').
void splitCore(const VideoFrame& p, const VideoFrame& q, Block<const U8> m, Block<const U8> a, Block<const U8> b,
               int x, int y, Shift dp, Shift dq, BytePlane& error, BytePlane& second, VideoFrame& candidate) {
  const ImgSize size = error.size;
  Block<U8> scratch = sized(vk::whole(candidate, 0), size);
  Block<U8> s = sized(vk::whole(second), size);
  vk::absDiff(a, m, scratch);
  vk::absDiff(b, m, s);
  vk::mean(vk::asConst(scratch), vk::asConst(s), s);
  vk::absDiff(shifted(q, 0, x, y, dq, size), shifted(p, 0, x, y, dp, size), vk::whole(error));
  meanCandidate(p, q, x, y, dp, dq, candidate, size);
}

}  // namespace

namespace {

// Row r of plane i of a frame's block at (x, y) + shift.
const U8* rowAt(const VideoFrame& f, int i, int x, int y, Shift s, int r) { return &f.at(i, x + s.dx, y + s.dy + r); }

// candidate plane i, row r = mean(A'i, B'i) over [at, at + len).
ZV_FORCE_INLINE void meanSpan(const U8* __restrict a, const U8* __restrict b, U8* __restrict v, int len) {
  for (int i = 0; i < len; ++i) v[i] = vk::meanOf(a[i], b[i]);
}

// Row r of the candidate: the three planes' means of A' and B'.
struct CandidateRow {
  const U8* a[3];
  const U8* b[3];
  U8* out[3];
  CandidateRow(const VideoFrame& fa, const VideoFrame& fb, int x, int y, Shift da, Shift db, VideoFrame& candidate,
               int r) {
    for (int i = 0; i < 3; ++i) {
      a[i] = rowAt(fa, i, x, y, da, r);
      b[i] = rowAt(fb, i, x, y, db, r);
      out[i] = &candidate.at(i, 0, r);
    }
  }
  ZV_FORCE_INLINE void span(int at, int len) const {
    for (int i = 0; i < 3; ++i) meanSpan(a[i] + at, b[i] + at, out[i] + at, len);
  }
};

// min(255, |A - M| + |B - M|) over a span.
ZV_FORCE_INLINE void pairSumSpan(const U8* __restrict m, const U8* __restrict a, const U8* __restrict b,
                                 U8* __restrict e, int len) {
  for (int i = 0; i < len; ++i) e[i] = vk::addSatOf(vk::absDiffOf(a[i], m[i]), vk::absDiffOf(b[i], m[i]));
}

ZV_SIMD_CLONES void symPairRows(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, int x, int y, Shift da,
                                Shift db, BytePlane& error, VideoFrame& candidate) {
  const ImgSize size = error.size;
  for (int r = 0; r < size.height; ++r) {
    const U8* m0 = rowAt(m, 0, x, y, Shift{}, r);
    const U8* a0 = rowAt(a, 0, x, y, da, r);
    const U8* b0 = rowAt(b, 0, x, y, db, r);
    U8* e = error.row(r);
    const CandidateRow cand(a, b, x, y, da, db, candidate, r);
    vk::rowInRepeatedSpans(size.width, [&](int at, int len) __attribute__((always_inline)) {
      pairSumSpan(m0 + at, a0 + at, b0 + at, e + at, len);
      cand.span(at, len);
    });
  }
}

// The row pointers of evalSymPairErrorBias's row r: the error pair's rows r and r + 1,
// the floor, the value pair and the bias.
struct ErrorBiasRow {
  const U8 *m0, *a0, *b0, *m1, *a1, *b1, *floor, *n, *c, *d, *bias;
  U8* out;
};

// One span of the fused error: E(r) = min(255, |A - M| + |B - M|), its mean with E(r + 1)
// unless r is the last row, less the floor, then the bias step of evalSymPairBias.
template <bool kWithNext>
ZV_FORCE_INLINE void errorBiasSpan(const ErrorBiasRow& p, int at, int len) {
  // The output is none of the inputs.
ZV_IVDEP
  for (int i = at; i < at + len; ++i) {
    U8 e = vk::addSatOf(vk::absDiffOf(p.b0[i], p.m0[i]), vk::absDiffOf(p.a0[i], p.m0[i]));
    if constexpr (kWithNext)
      e = vk::meanOf(e, vk::addSatOf(vk::absDiffOf(p.b1[i], p.m1[i]), vk::absDiffOf(p.a1[i], p.m1[i])));
    e = vk::subSatOf(e, p.floor[i]);
    const U8 near = vk::subSatOf(vk::meanOf(vk::absDiffOf(p.c[i], p.n[i]), vk::absDiffOf(p.d[i], p.n[i])), p.bias[i]);
    p.out[i] = vk::meanOf(vk::addSatOf(e, near), vk::absDiffOf(p.d[i], p.c[i]));
  }
}

ZV_SIMD_CLONES void errorBiasRows(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, Shift da, Shift db,
                                  const BytePlane& floor, const VideoFrame& n, const VideoFrame& c,
                                  const VideoFrame& d, Shift dc, Shift dd, const BytePlane& bias, int x, int y,
                                  BytePlane& error, VideoFrame& candidate) {
  const ImgSize size = error.size;
  for (int r = 0; r < size.height; ++r) {
    const bool next = r + 1 < size.height;
    const int r1 = next ? r + 1 : r;
    const ErrorBiasRow p{rowAt(m, 0, x, y, Shift{}, r), rowAt(a, 0, x, y, da, r), rowAt(b, 0, x, y, db, r),
                         rowAt(m, 0, x, y, Shift{}, r1), rowAt(a, 0, x, y, da, r1), rowAt(b, 0, x, y, db, r1),
                         floor.row(r), rowAt(n, 0, x, y, Shift{}, r), rowAt(c, 0, x, y, dc, r),
                         rowAt(d, 0, x, y, dd, r), bias.row(r), error.row(r)};
    const CandidateRow cand(c, d, x, y, dc, dd, candidate, r);
    vk::rowInRepeatedSpans(size.width, [&](int at, int len) __attribute__((always_inline)) {
      if (next)
        errorBiasSpan<true>(p, at, len);
      else
        errorBiasSpan<false>(p, at, len);
      cand.span(at, len);
    });
  }
}

}  // namespace

void evalSymPair(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, int x, int y, Shift da, Shift db,
                 BytePlane& error, VideoFrame& candidate) {
  assert(candidate.size.width >= error.size.width && candidate.size.height >= error.size.height);
  symPairRows(m, a, b, x, y, da, db, error, candidate);
}

void evalSymPairErrorBias(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, Shift da, Shift db,
                          const BytePlane& floor, const VideoFrame& n, const VideoFrame& c, const VideoFrame& d,
                          Shift dc, Shift dd, const BytePlane& bias, int x, int y, BytePlane& error,
                          VideoFrame& candidate) {
  const ImgSize size = error.size;
  assert(candidate.size.width >= size.width && candidate.size.height >= size.height);
  assert(floor.size.width >= size.width && floor.size.height >= size.height);
  assert(bias.size.width >= size.width && bias.size.height >= size.height);
  if (size.area() == 0) return;
  errorBiasRows(m, a, b, da, db, floor, n, c, d, dc, dd, bias, x, y, error, candidate);
}

void evalSymPairSplit(const VideoFrame& p, const VideoFrame& q, const BytePlane& m, const BytePlane& a,
                      const BytePlane& b, int x, int y, Shift dp, Shift dq, BytePlane& error, BytePlane& second,
                      VideoFrame& candidate) {
  const ImgSize size = error.size;
  splitCore(p, q, vk::at(m, x, y, size), shifted(a, x, y, dp, size), shifted(b, x, y, dq, size), x, y, dp, dq, error,
            second, candidate);
}

void evalSymPairSplit(const VideoFrame& p, const VideoFrame& q, const VideoFrame& m, int x, int y, Shift dp, Shift dq,
                      BytePlane& error, BytePlane& second, VideoFrame& candidate) {
  const ImgSize size = error.size;
  splitCore(p, q, vk::at(m, 0, x, y, size), shifted(p, 0, x, y, dp, size), shifted(q, 0, x, y, dq, size), x, y, dp,
            dq, error, second, candidate);
}

void evalSymPairSplit(const VideoFrame& p, const VideoFrame& q, const VideoFrame& m, const BytePlane& a,
                      const BytePlane& b, int x, int y, Shift dp, Shift dq, Shift da, Shift db, BytePlane& error,
                      BytePlane& second, VideoFrame& candidate) {
  const ImgSize size = error.size;
  splitCore(p, q, vk::at(m, 0, x, y, size), shifted(a, x, y, da, size), shifted(b, x, y, db, size), x, y, dp, dq,
            error, second, candidate);
}

int evalSymPairError(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, int x, int y, Shift da, Shift db,
                     BytePlane& error, BytePlane& temp) {
  const ImgSize size = error.size;
  const Block<const U8> m0 = vk::at(m, 0, x, y, size);
  Block<U8> t = sized(vk::whole(temp), size);
  vk::absDiff(shifted(a, 0, x, y, da, size), m0, t);
  vk::absDiff(shifted(b, 0, x, y, db, size), m0, vk::whole(error));
  vk::addSat(vk::asConst(vk::whole(error)), vk::asConst(t), vk::whole(error));
  // Each row with the next one, top to bottom, before the next is replaced.
  for (int row = 0; row + 1 < size.height; ++row) {
    Block<U8> r{error.row(row), error.step, ImgSize(size.width, 1)};
    const Block<const U8> next{error.row(row + 1), error.step, ImgSize(size.width, 1)};
    vk::mean(vk::asConst(r), next, r);
  }
  return 0;
}

void evalSymPairBias(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, int x, int y, Shift da, Shift db,
                     BytePlane& error, const BytePlane& bias, VideoFrame& candidate) {
  const ImgSize size = error.size;
  const Block<const U8> m0 = vk::at(m, 0, x, y, size);
  const Block<const U8> a0 = shifted(a, 0, x, y, da, size), b0 = shifted(b, 0, x, y, db, size);
  Block<U8> s0 = sized(vk::whole(candidate, 0), size), s1 = sized(vk::whole(candidate, 1), size);
  vk::absDiff(b0, m0, s0);
  vk::absDiff(a0, m0, s1);
  vk::mean(vk::asConst(s1), vk::asConst(s0), s1);
  vk::subSat<U8>(vk::at(bias, 0, 0, size), s1);
  vk::addSat(vk::asConst(vk::whole(error)), vk::asConst(s1), vk::whole(error));
  vk::absDiff(b0, a0, s0);
  vk::mean(vk::asConst(vk::whole(error)), vk::asConst(s0), vk::whole(error));
  meanCandidate(a, b, x, y, da, db, candidate, size);
}

namespace {

// The insertion of one row through every entry, from the last entry up: the row's samples
// of all entries stay in the first-level cache, where a pass per entry and plane over the
// whole region streams them all from memory. Per sample the same selects as the masked
// copies, in the same order; the mask row ends as the first entry's comparison (0 / 255).
// All planes are the error's size (the callers' planes are region-sized).
template <class T>
void insertSortedP3(const ImgBuf<T, 1>& error, const ImgBufP3<T>& candidate, ImgBuf<T, 1>* errors,
                    ImgBufP3<T>* candidates, int n, BytePlane& mask) {
  const ImgSize size = error.size;
  if (n < 1 || size.area() == 0) return;
  if (n > vk::kSortedRowEntries) throw std::invalid_argument("insertByError: more entries than a list holds");
  vk::SortedRow<T, 3> row{};
  for (int y = 0; y < size.height; ++y) {
    row.error = error.row(y);
    for (int c = 0; c < 3; ++c) row.companion[c] = &candidate.at(c, 0, y);
    for (int j = 0; j < n; ++j) {
      row.errors[j] = errors[j].row(y);
      for (int c = 0; c < 3; ++c) row.companions[j][c] = &candidates[j].at(c, 0, y);
    }
    vk::insertSortedRow(row, n, mask.row(y), size.width);
  }
}

// Luma of a three-sample pixel and the pixel copy of the clamps.
struct Pixel {
  U8 s[3];
};
Pixel pixelAt(const VideoFrame& f, int x, int y) { return Pixel{{f.at(0, x, y), f.at(1, x, y), f.at(2, x, y)}}; }

void clampToPair(const VideoFrame& r, VideoFrame& t, int x, int y, int width, int height, int nx, int ny) {
  assert(x >= 0 && y >= 0 && x + width + nx <= r.size.width && y + height + ny <= r.size.height);
  for (int row = y; row < y + height; ++row)
    for (int col = x; col < x + width; ++col) {
      const Pixel r1 = pixelAt(r, col, row), r2 = pixelAt(r, col + nx, row + ny);
      const bool secondLower = r2.s[0] < r1.s[0];
      const Pixel& lo = secondLower ? r2 : r1;
      const Pixel& hi = secondLower ? r1 : r2;
      const U8 luma = t.at(0, col, row);
      const Pixel* take = luma < lo.s[0] ? &lo : (luma > hi.s[0] ? &hi : nullptr);
      if (take != nullptr)
        for (int i = 0; i < 3; ++i) t.at(i, col, row) = take->s[i];
    }
}

}  // namespace

void insertByError(const BytePlane& error, const VideoFrame& candidate, BytePlane* errors, VideoFrame* candidates,
                   int n, BytePlane& mask) {
  insertSortedP3<U8>(error, candidate, errors, candidates, n, mask);
}

void insertByError(const ImgBuf<short, 1>& error, const ImgBufP3<short>& candidate, ImgBuf<short, 1>* errors,
                   ImgBufP3<short>* candidates, int n, BytePlane& mask) {
  insertSortedP3<short>(error, candidate, errors, candidates, n, mask);
}

void clampToPairH(const VideoFrame& reference, VideoFrame& target, int x, int y, int width, int height) {
  clampToPair(reference, target, x, y, width, height, 1, 0);
}

void clampToPairV(const VideoFrame& reference, VideoFrame& target, int x, int y, int width, int height) {
  clampToPair(reference, target, x, y, width, height, 0, 1);
}
