// BlockProcPmPnT: tile hand-out, tile reads and the seam-blending saves (see the header).
#include "zvutils/block_proc_pmpnt.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_set.h"
#include "zvutils/base_lock.h"
#include "zvutils/tile_plan.h"
#include "zvutils/tile_walk.h"
#include "zvutils/ipp_status.h"

namespace {

// Block samples in save units: scaled, clamped to +-32767 so that no saved value is the
// marker, NaN to 0.
void scaleClampRow(float* v, int n, float scale) {
  for (int i = 0; i < n; ++i) {
    float s = v[i] * scale;
    // NaN is the one value unequal to itself. It has to be replaced before the clamps, because
    // every comparison with NaN is false and it would pass through both of them.
    s = s == s ? s : 0.0f;
    s = s > BlockProcPmPnT::kSaveLimit ? BlockProcPmPnT::kSaveLimit : s;
    v[i] = s < -BlockProcPmPnT::kSaveLimit ? -BlockProcPmPnT::kSaveLimit : s;
  }
}

// Works in place on the caller's block. Without it a genuine -32768 would look unwritten to the
// next tile that blends over it, and that tile would replace it instead of fading.
void raiseMarkerRow(short* v, int n) {
  for (int i = 0; i < n; ++i) v[i] = v[i] == BlockProcPmPnT::kMarker ? short(-32767) : v[i];
}

// One band sample: an output still at the marker takes the block value (truncated);
// otherwise trunc(block w + old (1 - w)). Block values lie within +-32767.
template <class T>
inline short blendBandSample(short old, T block, float w) {
  // Fading against the marker would drag the seam towards -32768, so the first tile to arrive
  // ignores its weight. Otherwise, with old 100, block 200 and w 0.25, the result is 50 + 75 =
  // 125.
  if (old == BlockProcPmPnT::kMarker) return short(float(block));
  return short(float(block) * w + float(old) * (1.0f - w));
}

// Interior of a tile: rounded to nearest (float) or copied (16-bit).
[[nodiscard]] inline IppStatus writeInterior(const float* s, int ss, short* d, int ds, IppiSize z) {
  return ippiConvert_32f16s_C1R(s, ss, d, ds, z, ippRndNear);
}
[[nodiscard]] inline IppStatus writeInterior(const short* s, int ss, short* d, int ds, IppiSize z) {
  return ippiCopy_16s_C1R(s, ss, d, ds, z);
}

}  // namespace

bool BlockProcPmPnT::init(int inCount, GIMG<short>* const* in, int outCount,
                          GIMG<short>* const* out, int blockW, int blockH, int overlapPx,
                          int borderPx) {
  if (inCount < 0 || inCount > kMaxPlanes || outCount <= 0 || outCount > kMaxPlanes) return false;
  if ((inCount > 0 && !in) || !out || !out[0]) return false;
  if (blockW <= 0 || blockH <= 0 || overlapPx < 0 || borderPx < 0) return false;
  const int w = out[0]->roiWidth, h = out[0]->roiHeight;
  if (w <= 0 || h <= 0) return false;
  // Larger planes are accepted; only the area of outputs[0]'s ROI is tiled and set to the marker.
  auto covers = [&](const GIMG<short>* p) { return p && p->roiWidth >= w && p->roiHeight >= h; };
  if (!std::all_of(in, in + inCount, covers) || !std::all_of(out, out + outCount, covers))
    return false;

  nIn = inCount;
  nOut = outCount;
  // Clears the slots beyond the new counts, so no plane pointer survives from an earlier init.
  std::fill(std::begin(inputs), std::end(inputs), nullptr);
  std::fill(std::begin(outputs), std::end(outputs), nullptr);
  std::copy(in, in + inCount, inputs);
  std::copy(out, out + outCount, outputs);
  overlap = overlapPx;
  border = borderPx;
  for (int k = 0; k < nOut; ++k)
    zv::checkIpp(outputs[k]->status = ippiSet_16s_C1R(kMarker, outputs[k]->data, outputs[k]->step, {w, h}));
  planTilesPx(w, blockW, overlap, &tileW, &stepX);
  planTilesPx(h, blockH, overlap, &tileH, &stepY);
  tilesX = zv::tiling::walkedTiles(w, tileW, stepX);
  tilesY = zv::tiling::walkedTiles(h, tileH, stepY);
  curX = curY = 0;
  return true;
}

// Moves the cursor one tile on. Stepping off the last tile still returns true, so callers learn
// that the walk has ended from curY, not from this result. With w = 100 and tileW = 40, a tile at
// 60 ends its row because 60 + 40 is not below 100.
bool BlockProcPmPnT::advance() {
  const int w = outputs[0]->roiWidth, h = outputs[0]->roiHeight;
  if (curY >= h) return false;
  if (curX + tileW < w) {
    curX = zv::tiling::nextTileStart(curX, tileW, stepX, w);
  } else if (curY + tileH < h) {
    curX = 0;
    curY = zv::tiling::nextTileStart(curY, tileH, stepY, h);
  } else {
    curX = w;
    curY = h;
  }
  return true;
}

bool BlockProcPmPnT::getABlockLoc(int* x, int* y) {
  std::lock_guard<std::mutex> lock(zv::baseLock());
  // The end test, the copy of the position and the step share one lock, so two threads cannot
  // receive the same tile. A null x or y is skipped, but the tile still counts as handed out.
  if (nOut <= 0 || curY >= outputs[0]->roiHeight) return false;
  if (x) *x = curX;
  if (y) *y = curY;
  advance();
  return true;
}

// Steps first and then reports, so the first tile is the one at curX, curY right after init,
// before any call.
bool BlockProcPmPnT::nextBlockLoc() {
  if (nOut <= 0) return false;
  advance();
  return curY < outputs[0]->roiHeight;
}

int BlockProcPmPnT::getBlock(int x, int y, int index, GIMG<float>& block) const {
  if (index < 0 || index >= nIn || x < 0 || y < 0) return 0;
  const GIMG<short>& in = *inputs[index];
  // The block's own ROI, not tileW x tileH, decides how much is read.
  if (x + block.roiWidth > in.roiWidth || y + block.roiHeight > in.roiHeight) return 0;
  const IppiSize z = block.roiSize();
  zv::checkIpp(ippiConvert_16s32f_C1R(in.row(y) + x, in.step, block.data, block.step, z));
  // Scales in place after the conversion; with the default scaleIn a sample of 16384 becomes 0.5.
  zv::checkIpp(block.status = ippiMulC_32f_C1IR(scaleIn, block.data, block.step, z));
  return 1;
}

int BlockProcPmPnT::getBlock(int x, int y, int index, GIMG<short>& block) const {
  if (index < 0 || index >= nIn || x < 0 || y < 0) return 0;
  const GIMG<short>& in = *inputs[index];
  if (x + block.roiWidth > in.roiWidth || y + block.roiHeight > in.roiHeight) return 0;
  zv::checkIpp(block.status = ippiCopy_16s_C1R(in.row(y) + x, in.step, block.data, block.step, block.roiSize()));
  return 1;
}

bool BlockProcPmPnT::tileFits(int x, int y, int index, int blockW, int blockH) const {
  if (index < 0 || index >= nOut || x < 0 || y < 0 || tileW <= 0 || tileH <= 0) return false;
  const GIMG<short>& out = *outputs[index];
  // A block larger than the tile is accepted, and only its top left tileW x tileH samples are
  // used.
  return blockW >= tileW && blockH >= tileH && x + tileW <= out.roiWidth &&
         y + tileH <= out.roiHeight;
}

template <class T>
void BlockProcPmPnT::writeTile(int x, int y, GIMG<short>& out, const GIMG<T>& block) {
  // With overlap 8 and border 1, margin is 7 and ramp is 6: rows 1 to 6 are blended and the
  // interior starts at row 7, so band and interior meet without a gap.
  const int margin = overlap - border, ramp = overlap - 2 * border;
  const int innerW = tileW - 2 * margin, innerH = tileH - 2 * margin;
  std::lock_guard<std::mutex> lock(zv::baseLock());
  if (innerW > 0 && innerH > 0)
    zv::checkIpp(out.status = writeInterior(block.row(margin) + margin, block.step, out.row(y + margin) + x + margin,
                                            out.step, {innerW, innerH}));
  if (ramp <= 0) return;
  auto rowBand = [&](int r, float w) {
    // A ramp longer than the tile would index rows outside the block, so those steps are dropped.
    if (r < 0 || r >= tileH) return;
    const T* b = block.row(r);
    short* o = out.row(y + r) + x;
    for (int c = 0; c < tileW; ++c) o[c] = blendBandSample(o[c], b[c], w);
  };
  auto columnBand = [&](int c, float w) {
    if (c < 0 || c >= tileW) return;
    for (int r = 0; r < tileH; ++r) {
      short& o = out.row(y + r)[x + c];
      o = blendBandSample(o, block.row(r)[c], w);
    }
  };
  const float d = float(ramp);
  // k counts inward from each edge: weight 0 keeps an already written sample, and the weight grows
  // towards the interior. The column bands run last and take the row bands' result as their old
  // value where they cross.
  for (int k = 0; k < ramp; ++k) rowBand(border + k, float(k) / d);
  for (int k = 0; k < ramp; ++k) rowBand(tileH - 1 - border - k, float(k) / d);
  for (int k = 0; k < ramp; ++k) columnBand(border + k, float(k) / d);
  for (int k = 0; k < ramp; ++k) columnBand(tileW - 1 - border - k, float(k) / d);
}

int BlockProcPmPnT::saveOutBlock(int x, int y, int index, GIMG<float>& block) {
  if (!tileFits(x, y, index, block.roiWidth, block.roiHeight)) return 0;
  // Scaling touches only the caller's block, so it runs before writeTile takes the lock. It
  // changes that block: saving the same one again would scale it twice.
  for (int r = 0; r < tileH; ++r) scaleClampRow(block.row(r), tileW, scaleOut);
  writeTile(x, y, *outputs[index], block);
  return 1;
}

int BlockProcPmPnT::saveOutBlock(int x, int y, int index, GIMG<short>& block) {
  if (!tileFits(x, y, index, block.roiWidth, block.roiHeight)) return 0;
  for (int r = 0; r < tileH; ++r) raiseMarkerRow(block.row(r), tileW);
  writeTile(x, y, *outputs[index], block);
  return 1;
}

// Takes no lock, so call it once the threads have finished saving.
void copyWrittenSamples(const GIMG<short>& out, GIMG<short>& plane) {
  const int w = std::min(out.roiWidth, plane.roiWidth), h = std::min(out.roiHeight, plane.roiHeight);
  for (int y = 0; y < h; ++y) {
    const short* s = out.row(y);
    short* d = plane.row(y);
    for (int x = 0; x < w; ++x) d[x] = s[x] == BlockProcPmPnT::kMarker ? d[x] : s[x];
  }
  plane.status = 0;
}
