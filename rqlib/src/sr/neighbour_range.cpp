// Neighbour ranges as compare-into-mask and masked copies of whole samples (luma decides,
// three planes follow), then the margin as saturating constant additions.
#include "neighbour_range.h"

#include <algorithm>

#include "kernels/block_ops.h"

using vk::Block;
using U8 = unsigned char;
using Frame = ImgBufP3<U8>;

namespace {

Block<U8> regionOf(Frame& f, int i, int x, int y, const ImgSize& s) {
  return Block<U8>{vk::whole(f, i).row(y) + x, f.step, s};
}

// dst = the source's sample at (x, y) + (ox, oy), all three planes.
void takeSample(const Frame& source, int x, int y, Frame& dst, const ImgSize& s) {
  for (int i = 0; i < 3; ++i) vk::copy(vk::at(source, i, x, y, s), regionOf(dst, i, 0, 0, s));
}

// Where the source sample at (x, y) is strictly above (below) dst in luma, dst takes it.
void raiseTo(const Frame& source, int x, int y, Frame& dst, Block<U8> mask, const ImgSize& s, bool above) {
  const Block<const U8> cand = vk::at(source, 0, x, y, s), cur = vk::asConst(regionOf(dst, 0, 0, 0, s));
  if (above)
    vk::lessMask(cur, cand, mask);
  else
    vk::lessMask(cand, cur, mask);
  for (int i = 0; i < 3; ++i) vk::copyMasked(vk::at(source, i, x, y, s), regionOf(dst, i, 0, 0, s), vk::asConst(mask));
}

void widen(Frame& low, Frame& high, int margin, const ImgSize& s) {
  const U8 m = static_cast<U8>(std::clamp(margin, 0, 255));
  if (m == 0) return;
  for (int i = 0; i < 3; ++i) {
    vk::addConstSat(regionOf(high, i, 0, 0, s), m);
    vk::subConstSat(regionOf(low, i, 0, 0, s), m);
  }
}

// The range of the samples at (x, y) + offsets[0..count), the first of each extreme kept.
void rangeOf(const Frame& source, int x, int y, int margin, Frame& low, Frame& high, ImgBuf<U8, 1>& mask,
             const int (*offsets)[2], int count) {
  const ImgSize s = low.size;
  const Block<U8> m{mask.data, mask.step, s};
  takeSample(source, x, y, high, s);
  takeSample(source, x, y, low, s);
  for (int j = 0; j < count; ++j) {
    raiseTo(source, x + offsets[j][0], y + offsets[j][1], high, m, s, true);
    raiseTo(source, x + offsets[j][0], y + offsets[j][1], low, m, s, false);
  }
  widen(low, high, margin, s);
}

}  // namespace

void neighbourRangeH(const Frame& source, int x, int y, int margin, Frame& low, Frame& high, ImgBuf<U8, 1>& mask) {
  static constexpr int kRight[1][2] = {{1, 0}};
  rangeOf(source, x, y, margin, low, high, mask, kRight, 1);
}

void neighbourRangeV(const Frame& source, int x, int y, int margin, Frame& low, Frame& high, ImgBuf<U8, 1>& mask) {
  static constexpr int kBelow[1][2] = {{0, 1}};
  rangeOf(source, x, y, margin, low, high, mask, kBelow, 1);
}

void neighbourRange2x2(const Frame& source, int x, int y, int margin, Frame& low, Frame& high, ImgBuf<U8, 1>& mask) {
  static constexpr int kSquare[3][2] = {{1, 0}, {0, 1}, {1, 1}};
  rangeOf(source, x, y, margin, low, high, mask, kSquare, 3);
}

void replaceOutOfRange(const Frame& fallback, Frame& target, int x, int y, const Frame& low, const Frame& high,
                       ImgBuf<U8, 1>& mask) {
  const ImgSize s = low.size;
  const Block<U8> m{mask.data, mask.step, s};
  const auto replaceWhere = [&](Block<const U8> a, Block<const U8> b) {  // where a < b
    vk::lessMask(a, b, m);
    for (int i = 0; i < 3; ++i)
      vk::copyMasked(vk::at(fallback, i, x, y, s), regionOf(target, i, x, y, s), vk::asConst(m));
  };
  replaceWhere(vk::at(high, 0, 0, 0, s), vk::asConst(regionOf(target, 0, x, y, s)));
  replaceWhere(vk::asConst(regionOf(target, 0, x, y, s)), vk::at(low, 0, 0, 0, s));
}
