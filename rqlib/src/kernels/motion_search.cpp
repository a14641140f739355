// Block motion searches: one search scheme over a cost callback; the costs are sums of
// the platform's block L1 distances over plane 0 of the frames.
#include "motion_search.h"

#include <cassert>
#include <initializer_list>

#include "platform/ipp/ipp_stats.h"

namespace {

// Plane 0 of a one- or three-plane record.
template <class T>
ImgPlane<const T> luma(const ImgBuf<T, 1>& f) {
  // The view points into the frame's own samples, so it is valid only while the frame keeps its
  // buffer.
  return ImgPlane<const T>{f.data, f.step, f.size};
}
template <class T>
ImgPlane<const T> luma(const ImgBufP3<T>& f) {
  return ImgPlane<const T>{f.plane[0], f.step, f.size};
}

// The block of `block`'s size at (x, y) of p.
template <class T>
const T* blockAt(const ImgPlane<const T>& p, int x, int y, const ImgSize& block) {
  // The assertion vanishes in release builds, where a block outside the plane would be read
  // unchecked; callers must leave enough margin for the whole search.
  assert(x >= 0 && y >= 0 && x + block.width <= p.size.width && y + block.height <= p.size.height);
  (void)block;
  return p.row(y) + x;
}

// D(reference block, block of f at (x, y) + k (dx, dy)).
template <class T>
double distanceAt(const T* ref, int refStep, const ImgPlane<const T>& f, int x, int y, int k, int dx, int dy,
                  const ImgSize& block) {
  // k scales the displacement and its sign gives the direction in time: with x = 40, k = -2 and dx
  // = 3 the block is read at column 34.
  return blockDistance(ref, refStep, blockAt(f, x + k * dx, y + k * dy, block), f.step, block);
}

// Runs one independent search per neighbour, so the best cost starts afresh for each frame. dx and
// dy must have room for 2n + 1 results, indexed like frames.
template <class Frame>
int searchEach(const Frame* frames, int n, int x, int y, const ImgSize* block, int rx, int ry, int* dx, int* dy) {
  const auto ref = luma(frames[n]);
  const auto* r = blockAt(ref, x, y, *block);
  for (int k = 0; k <= 2 * n; ++k) {
    if (k == n) continue;
    const auto f = luma(frames[k]);
    // With rx = ry = 4 the grid tries -3, -1, 1 and 3 on each axis and the diagonals reach at most
    // 4, which makes 16 + 4 cost evaluations per neighbour. Both coordinates change parity
    // together in the second stage, so a mixed pair such as (0, 1) is not tried.
    searchCoarseThenDiagonals(rx, ry, [&](int cx, int cy) { return distanceAt(r, ref.step, f, x, y, 1, cx, cy, *block); }, &dx[k],
                 &dy[k]);
  }
  dx[n] = 0;
  dy[n] = 0;
  return 1;
}

// Finds one displacement per frame step that suits the whole window, by adding the distances of
// all neighbours into a single cost. n must be at least 1: with no neighbours every cost would be
// 0 and the first grid point would win.
template <class Frame>
int searchSym(const Frame* frames, int n, int x, int y, const ImgSize* block, int rx, int ry, int* dx, int* dy) {
  *dx = 0;
  *dy = 0;
  const auto ref = luma(frames[n]);
  const auto* r = blockAt(ref, x, y, *block);
  searchCoarseThenDiagonals(rx, ry, [&](int cx, int cy) {
    double c = 0.0;
    for (int m = 1; m <= n; ++m) {
      // The two frames at distance m are read at mirrored positions. For n = 2 and candidate (1,
      // -3), m = 2 reads frame 0 at (-2, 6) and frame 4 at (2, -6) from the block, so the margin
      // needed grows to n times the search range.
      c += distanceAt(r, ref.step, luma(frames[n - m]), x, y, -m, cx, cy, *block);
      c += distanceAt(r, ref.step, luma(frames[n + m]), x, y, m, cx, cy, *block);
    }
    return c;
  }, dx, dy);
  return 1;
}

// The same mirrored scheme as searchSym with a fixed reach of four steps, but with two reference
// blocks, chosen by the parity of the step. The neighbours come as pointers ordered by distance,
// nearest first.
template <class Frame>
int searchFields(const Frame& s, const Frame& o, const Frame* const before[4], const Frame* const after[4], int x,
                 int y, const ImgSize* block, int rx, int ry, int* dx, int* dy) {
  *dx = 0;
  *dy = 0;
  const auto sp = luma(s), op = luma(o);
  // Both references are taken at the same x and y, counted in rows of their own field.
  const auto* sr = blockAt(sp, x, y, *block);
  const auto* orr = blockAt(op, x, y, *block);
  searchCoarseThenDiagonals(rx, ry, [&](int cx, int cy) {
    double c = 0.0;
    for (int k = 1; k <= 4; ++k) {
      // Odd steps meet the opposite parity, even steps the same parity.
      const auto* r = k % 2 == 1 ? orr : sr;
      // The row step must come from the same field as r, because s and o are separate buffers
      // whose steps may differ.
      const int step = k % 2 == 1 ? op.step : sp.step;
      // Index k - 1 holds the field k steps away. At k = 4 a displacement of 4 moves the block by
      // 16 samples, which sets the margin the fields need.
      c += distanceAt(r, step, luma(*before[k - 1]), x, y, -k, cx, cy, *block);
      c += distanceAt(r, step, luma(*after[k - 1]), x, y, k, cx, cy, *block);
    }
    return c;
  }, dx, dy);
  return 1;
}

}  // namespace

// The L1 norm of the difference is the plain sum, not a mean, so costs are comparable only between
// blocks of equal size. A 16 x 16 block can reach 256 x 255 = 65280.
double blockDistance(const unsigned char* a, int aStep, const unsigned char* b, int bStep, const ImgSize& block) {
  double d = 0.0;
  // The searches promise a result for every candidate: the caller guarantees valid rows and
  // a block of positive size, which leaves the distance nothing to refuse.
  (void)ippiNormDiff_L1_8u_C1R(a, aStep, b, bStep, IppiSize{block.width, block.height}, &d);
  return d;
}

// Signed 16-bit samples can differ by up to 65535, so an 8 x 8 block can reach 4194240; the double
// holds such sums exactly.
double blockDistance(const short* a, int aStep, const short* b, int bStep, const ImgSize& block) {
  double d = 0.0;
  // As above: valid rows and a block of positive size cannot be refused.
  (void)ippiNormDiff_L1_16s_C1R(a, aStep, b, bStep, IppiSize{block.width, block.height}, &d);
  return d;
}

// The search templates are local to this source, so another sample type or frame record needs its
// own overload here, along with a matching luma and blockDistance.
int searchMotionEach(const ImgBufP3<unsigned char>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry,
                     int* dx, int* dy) {
  return searchEach(frames, n, x, y, block, rx, ry, dx, dy);
}
int searchMotionEach(const ImgBufP3<short>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry, int* dx,
                     int* dy) {
  return searchEach(frames, n, x, y, block, rx, ry, dx, dy);
}

int searchMotionSym(const ImgBufP3<unsigned char>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry,
                    int* dx, int* dy) {
  return searchSym(frames, n, x, y, block, rx, ry, dx, dy);
}
// One-plane records take the same path as three-plane ones; only the luma overload picked by the
// compiler differs.
int searchMotionSym(const ImgBuf<unsigned char, 1>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry,
                    int* dx, int* dy) {
  return searchSym(frames, n, x, y, block, rx, ry, dx, dy);
}
int searchMotionSym(const ImgBuf<short, 1>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry,
                    int* dx, int* dy) {
  return searchSym(frames, n, x, y, block, rx, ry, dx, dy);
}
int searchMotionSym(const ImgBufP3<short>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry, int* dx,
                    int* dy) {
  return searchSym(frames, n, x, y, block, rx, ry, dx, dy);
}

int searchMotionFields(const ImgBuf<unsigned char, 1>& s, const ImgBuf<unsigned char, 1>& o,
                       const ImgBuf<unsigned char, 1>& p1, const ImgBuf<unsigned char, 1>& p2,
                       const ImgBuf<unsigned char, 1>& p3, const ImgBuf<unsigned char, 1>& p4,
                       const ImgBuf<unsigned char, 1>& n1, const ImgBuf<unsigned char, 1>& n2,
                       const ImgBuf<unsigned char, 1>& n3, const ImgBuf<unsigned char, 1>& n4, int x, int y,
                       const ImgSize* block, int rx, int ry, int* dx, int* dy) {
  // The order matters: the position in the array gives both the multiple of the displacement and
  // the reference parity, so swapping p1 and p2 would compare each with the wrong field.
  const ImgBuf<unsigned char, 1>* const before[4] = {&p1, &p2, &p3, &p4};
  const ImgBuf<unsigned char, 1>* const after[4] = {&n1, &n2, &n3, &n4};
  return searchFields(s, o, before, after, x, y, block, rx, ry, dx, dy);
}
int searchMotionFields(const ImgBuf<short, 1>& s, const ImgBuf<short, 1>& o, const ImgBuf<short, 1>& p1,
                       const ImgBuf<short, 1>& p2, const ImgBuf<short, 1>& p3, const ImgBuf<short, 1>& p4,
                       const ImgBuf<short, 1>& n1, const ImgBuf<short, 1>& n2, const ImgBuf<short, 1>& n3,
                       const ImgBuf<short, 1>& n4, int x, int y, const ImgSize* block, int rx, int ry, int* dx,
                       int* dy) {
  const ImgBuf<short, 1>* const before[4] = {&p1, &p2, &p3, &p4};
  const ImgBuf<short, 1>* const after[4] = {&n1, &n2, &n3, &n4};
  return searchFields(s, o, before, after, x, y, block, rx, ry, dx, dy);
}
int searchMotionFields(const ImgBufP3<unsigned char>& s, const ImgBufP3<unsigned char>& o,
                       const ImgBufP3<unsigned char>& p1, const ImgBufP3<unsigned char>& p2,
                       const ImgBufP3<unsigned char>& p3, const ImgBufP3<unsigned char>& p4,
                       const ImgBufP3<unsigned char>& n1, const ImgBufP3<unsigned char>& n2,
                       const ImgBufP3<unsigned char>& n3, const ImgBufP3<unsigned char>& n4, int x, int y,
                       const ImgSize* block, int rx, int ry, int* dx, int* dy) {
  // Only addresses are gathered, so no planes are copied, and luma later takes plane 0 of each;
  // the other two planes do not affect the result.
  const ImgBufP3<unsigned char>* const before[4] = {&p1, &p2, &p3, &p4};
  const ImgBufP3<unsigned char>* const after[4] = {&n1, &n2, &n3, &n4};
  return searchFields(s, o, before, after, x, y, block, rx, ry, dx, dy);
}
