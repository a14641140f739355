// The shared tile walk, the host conversions of finished tiles and the banded host reader.
#include "zvutils/tile_walk.h"

#include <atomic>
#include <cstring>

#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvutils/tile_plan.h"

void TileWalk::plan(int w, int h, int blockW, int blockH, float overlap) {
  width = w;
  height = h;
  // Reads layout, so changing it later needs a new plan.
  zv::tiling::planAxis(layout, w, blockW, overlap, &tileW, &stepX);
  zv::tiling::planAxis(layout, h, blockH, overlap, &tileH, &stepY);
  tilesX = zv::tiling::walkedTiles(layout, w, tileW, stepX);
  tilesY = zv::tiling::walkedTiles(layout, h, tileH, stepY);
  curX = curY = writtenX = writtenY = 0;
}

bool TileWalk::nextBlockLoc() {
  if (curX + tileW < width) {
    curX = zv::tiling::nextTileStart(layout, curX, tileW, stepX, width);
    return true;
  }
  // On the last tile the cursor and the written marks stay as they are, so further calls also
  // return false.
  if (curY + tileH >= height) return false;
  writtenX = 0;
  // Must be taken before curY moves on, since it records the end of the band just left.
  writtenY = std::min(curY + tileH, height);
  curX = 0;
  curY = zv::tiling::nextTileStart(layout, curY, tileH, stepY, height);
  return true;
}

std::vector<TileOrigin> TileWalk::origins() const {
  // Walks a copy, so the method can be const and the list begins with the current tile, not with
  // tile (0, 0).
  TileWalk walk = *this;
  std::vector<TileOrigin> all{{walk.curX, walk.curY}};
  while (walk.nextBlockLoc()) all.push_back({walk.curX, walk.curY});
  return all;
}

namespace zv::tiling {

[[nodiscard]] IppStatus toHostC3(const float* s, int ss, Ipp8u* d, int ds, IppiSize z) {
  return ippiConvert_32f8u_C3R(s, ss, d, ds, z, ippRndNear);
}
[[nodiscard]] IppStatus toHostC3(const float* s, int ss, Ipp16u* d, int ds, IppiSize z) {
  const IppStatus st = ippiConvert_32f16u_C3R(s, ss, d, ds, z, ippRndNear);
  // The conversion saturates only at 65535, so a second pass lowers larger samples to the host's
  // maximum: 40000 becomes 32768. It is skipped when the conversion fails, and that status is
  // returned.
  const Ipp16u limit[3] = {kHost16Max, kHost16Max, kHost16Max};
  return st < 0 ? st : ippiThreshold_GT_16u_C3IR(d, ds, z, limit);
}
[[nodiscard]] IppStatus toHostC1(const float* s, int ss, Ipp8u* d, int ds, IppiSize z) {
  return ippiConvert_32f8u_C1R(s, ss, d, ds, z, ippRndNear);
}
[[nodiscard]] IppStatus toHostC1(const float* s, int ss, Ipp16u* d, int ds, IppiSize z) {
  const IppStatus st = ippiConvert_32f16u_C1R(s, ss, d, ds, z, ippRndNear);
  return st < 0 ? st : ippiThreshold_GT_16u_C1IR(d, ds, z, Ipp16u(kHost16Max));
}
[[nodiscard]] IppStatus intoChannel(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize z) {
  // Writes every third sample and leaves the other two alone; passing d + 1 fills the second
  // channel.
  return ippiCopy_8u_C1C3R(s, ss, d, ds, z);
}
[[nodiscard]] IppStatus intoChannel(const Ipp16u* s, int ss, Ipp16u* d, int ds, IppiSize z) {
  return ippiCopy_16u_C1C3R(s, ss, d, ds, z);
}

bool readHostTileP3(int type, const void* data, int rowBytes, int width, int height, int x, int y,
                    GIMG<float>* const planes[3]) {
  if (type != PS_RGB8 && type != PS_RGB16) return false;
  const int tw = planes[0]->roiWidth, th = planes[0]->roiHeight;
  // Bands of the rows inside the image are read as tiles of their own (right edge
  // replicated, scaled); the rows below the image then repeat the last one read.
  const int valid = std::min(th, height - y);
  // Rejects a tile that starts below the last row or right of the last column, so row valid - 1
  // exists for the fill below.
  if (valid <= 0 || x >= width) return false;
  std::atomic<bool> ok{true};
  forBands(valid, std::int64_t(tw) * 3, [&](int r0, int r1) {
    // These images lie over rows r0 to r1 of the caller's planes, so each band is read straight
    // into its place.
    GIMG<float> p0(tw, r1 - r0, planes[0]->row(r0), planes[0]->step);
    GIMG<float> p1(tw, r1 - r0, planes[1]->row(r0), planes[1]->step);
    GIMG<float> p2(tw, r1 - r0, planes[2]->row(r0), planes[2]->step);
    GIMG<float>* const band[3] = {&p0, &p1, &p2};
    // Bands may run on several threads, hence the atomic flag. A failed band does not stop the
    // others, so the planes may be partly filled when false is returned.
    if (psReadBlockP3(type, data, rowBytes, width, height, x, y + r0, band) != 1)
      ok.store(false, std::memory_order_relaxed);
    // Only the band that starts at row 0 hands its status on, so no two threads write the same
    // field.
    if (r0 == 0)
      for (int k = 0; k < 3; ++k) planes[k]->status = band[k]->status;
  });
  if (!ok.load()) return false;
  // Runs after the reads because it copies the last row they filled. For a 512-row tile at y = 900
  // of a 1000-row image, valid is 100 and rows 100 to 511 repeat row 99. With nothing missing,
  // forBands returns at once.
  forBands(th - valid, tw, [&](int r0, int r1) {
    for (int i = valid + r0; i < valid + r1; ++i)
      for (int k = 0; k < 3; ++k)
        std::memcpy(planes[k]->row(i), planes[k]->row(valid - 1), sizeof(float) * std::size_t(tw));
  });
  return true;
}

}  // namespace zv::tiling
