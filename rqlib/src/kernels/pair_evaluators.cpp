// Pair evaluators: each a short sequence of block operations (block_ops.h) over the
// caller's block-sized planes, in the order that makes the saturations and roundings
// come out as stated.
#include "pair_evaluators.h"

#include <cassert>
#include <stdexcept>
#include <utility>

#include "block_ops.h"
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

void evalSymPair(const VideoFrame& m, const VideoFrame& a, const VideoFrame& b, int x, int y, Shift da, Shift db,
                 BytePlane& error, VideoFrame& candidate) {
  const ImgSize size = error.size;
  const Block<const U8> m0 = vk::at(m, 0, x, y, size);
  Block<U8> scratch = sized(vk::whole(candidate, 0), size);
  vk::absDiff(shifted(a, 0, x, y, da, size), m0, scratch);
  vk::absDiff(shifted(b, 0, x, y, db, size), m0, vk::whole(error));
  vk::addSat(vk::asConst(vk::whole(error)), vk::asConst(scratch), vk::whole(error));
  meanCandidate(a, b, x, y, da, db, candidate, size);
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
