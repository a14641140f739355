// Block motion searches: one integer displacement per block by exhaustive search of a
// coarse grid of step 2 (dx in {1 - Rx, 3 - Rx, ..., Rx - 1}, dy likewise) followed by
// the four diagonal neighbours of the coarse winner (dy' = cy -/+ 1 outer, dx' = cx -/+ 1
// inner). A candidate wins only by a strictly smaller cost (the first minimum stays; the
// best starts at 1e50). Costs are sums of block L1 distances over plane 0. The searches
// neither clip nor check their reach (debug assertions only): every frame must extend
// k Rx columns and k Ry rows beyond the block (k = 1, n or 4). All return 1.
#pragma once

#include <initializer_list>

#include "imgbuf/img_buf_p3.h"

// The search scheme over any cost(dx, dy): the coarse grid of step 2, then the four
// diagonals of its winner; strict improvements only, the best starting at 1e50 and the
// result at (0, 0).
template <class Cost>
void searchCoarseThenDiagonals(int rx, int ry, Cost&& cost, int* outX, int* outY) {
  double best = 1e50;
  int bx = 0, by = 0;
  const auto consider = [&](int dx, int dy) {
    const double c = cost(dx, dy);
    if (c < best) {
      best = c;
      bx = dx;
      by = dy;
    }
  };
  for (int i = 0; i < ry; ++i)
    for (int j = 0; j < rx; ++j) consider(2 * j + 1 - rx, 2 * i + 1 - ry);
  const int cx = bx, cy = by;
  for (int dy : {cy - 1, cy + 1})
    for (int dx : {cx - 1, cx + 1}) consider(dx, dy);
  *outX = bx;
  *outY = by;
}

// Each neighbour k != n of the 2n + 1 frames on its own: cost D(frame n at (x, y),
// frame k at (x + dx, y + dy)); results in dx[k], dy[k], and (0, 0) at n.
int searchMotionEach(const ImgBufP3<unsigned char>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry,
                     int* dx, int* dy);
int searchMotionEach(const ImgBufP3<short>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry, int* dx,
                     int* dy);

// Uniform motion over the window: cost = sum over m = 1..n of D(frame n, frame n - m at
// -m (dx, dy)) + D(frame n, frame n + m at +m (dx, dy)).
int searchMotionSym(const ImgBufP3<unsigned char>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry,
                    int* dx, int* dy);
int searchMotionSym(const ImgBuf<unsigned char, 1>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry,
                    int* dx, int* dy);
int searchMotionSym(const ImgBuf<short, 1>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry,
                    int* dx, int* dy);
int searchMotionSym(const ImgBufP3<short>* frames, int n, int x, int y, const ImgSize* block, int rx, int ry, int* dx,
                    int* dy);

// A field against eight neighbours: fields an odd number of steps away (p1, n1, p3, n3)
// are compared with the opposite-parity reference o, the even ones (p2, n2, p4, n4) with
// the same-parity reference s; field k steps before at -k (dx, dy), after at +k (dx, dy).
int searchMotionFields(const ImgBuf<unsigned char, 1>& s, const ImgBuf<unsigned char, 1>& o,
                       const ImgBuf<unsigned char, 1>& p1, const ImgBuf<unsigned char, 1>& p2,
                       const ImgBuf<unsigned char, 1>& p3, const ImgBuf<unsigned char, 1>& p4,
                       const ImgBuf<unsigned char, 1>& n1, const ImgBuf<unsigned char, 1>& n2,
                       const ImgBuf<unsigned char, 1>& n3, const ImgBuf<unsigned char, 1>& n4, int x, int y,
                       const ImgSize* block, int rx, int ry, int* dx, int* dy);
int searchMotionFields(const ImgBuf<short, 1>& s, const ImgBuf<short, 1>& o, const ImgBuf<short, 1>& p1,
                       const ImgBuf<short, 1>& p2, const ImgBuf<short, 1>& p3, const ImgBuf<short, 1>& p4,
                       const ImgBuf<short, 1>& n1, const ImgBuf<short, 1>& n2, const ImgBuf<short, 1>& n3,
                       const ImgBuf<short, 1>& n4, int x, int y, const ImgSize* block, int rx, int ry, int* dx, int* dy);
int searchMotionFields(const ImgBufP3<unsigned char>& s, const ImgBufP3<unsigned char>& o,
                       const ImgBufP3<unsigned char>& p1, const ImgBufP3<unsigned char>& p2,
                       const ImgBufP3<unsigned char>& p3, const ImgBufP3<unsigned char>& p4,
                       const ImgBufP3<unsigned char>& n1, const ImgBufP3<unsigned char>& n2,
                       const ImgBufP3<unsigned char>& n3, const ImgBufP3<unsigned char>& n4, int x, int y,
                       const ImgSize* block, int rx, int ry, int* dx, int* dy);

// Sum of |a - b| over a block (exact, as a double).
double blockDistance(const unsigned char* a, int aStep, const unsigned char* b, int bStep, const ImgSize& block);
double blockDistance(const short* a, int aStep, const short* b, int bStep, const ImgSize& block);
