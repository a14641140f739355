// The strip-by-strip tiler BlockProcC3P3.
// Walk: tiles left to right (the last tile of a strip flush with the right edge), strips
// top to bottom. Each processed tile is scaled back to host units; its left overlap is
// cross-faded in float with what the previous tile left in the strip buffer, and it is
// converted into the strip (rounding to nearest, 16-bit clamped to the host's 32768).
// When a strip is complete it goes to the destination; the rows it shares with the
// previous strip are cross-faded there on host integers (truncating). A window's walk does
// all of this on the window's rows and columns alone, and passes over the tiles that do
// not reach it: a pixel depends only on the tiles that hold it, so the window's pixels are
// the whole walk's.
#include "zvutils/block_tiling.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

// ---- BlockProcC3P3 ----------------------------------------------------------------------------

namespace {

using zv::tiling::forBands;

template <class S>
S* stripRow(HostBuffer& b, int stride, int i) {
  return reinterpret_cast<S*>(b.data + std::ptrdiff_t(i) * stride);
}

// True when the bytes of aRows rows of aBytes (aStride apart) meet those of b's rows.
bool rangesOverlap(const void* a, int aStride, int aBytes, int aRows, const void* b, int bStride, int bBytes,
                   int bRows) {
  auto span = [](const void* p, int stride, int bytes, int rows, std::uintptr_t* lo, std::uintptr_t* hi) {
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t last = first + std::intptr_t(rows - 1) * stride;
    *lo = std::min(first, last);
    *hi = std::max(first, last) + std::uintptr_t(bytes);
  };
  std::uintptr_t alo, ahi, blo, bhi;
  span(a, aStride, aBytes, aRows, &alo, &ahi);
  span(b, bStride, bBytes, bRows, &blo, &bhi);
  return alo < bhi && blo < ahi;
}

}  // namespace

BlockProcC3P3::BlockProcC3P3(bool planarMode) : planar(planarMode) {}

BlockProcC3P3::BlockProcC3P3(TileForm form)
    : planar(form == TileForm::Planar), callerRows(form == TileForm::CallerRows) {}

BlockProcC3P3::~BlockProcC3P3() = default;

void BlockProcC3P3::release() {
  int rc = 0;
  zv::tiling::releaseKeepingFirst(rowBuffer, rc);
  zv::tiling::releaseKeepingFirst(srcRows_, rc);
  zv::tiling::releaseKeepingFirst(block, rc);
  for (int k = 0; k < 3; ++k) {
    zv::tiling::releaseKeepingFirst(planeImages[k], rc);
    planes[k] = nullptr;
  }
  zv::tiling::releaseKeepingFirst(tmp8_, rc);
  zv::tiling::releaseKeepingFirst(tmp16_, rc);
  if (rc) throw rc;
}

bool BlockProcC3P3::init(int t, const void* s, int sRowBytes, void* d, int dRowBytes, int w, int h,
                         int blockW, int blockH, float overlap, HostAllocFn alloc, HostFreeFn free,
                         void* user) {
  return setUp(t, s, sRowBytes, d, dRowBytes, w, h, TileWindow{0, 0, w, h, d, dRowBytes}, blockW, blockH, overlap,
               alloc, free, user);
}

bool BlockProcC3P3::initWindow(int t, const void* s, int sRowBytes, int w, int h, const TileWindow& window,
                               int blockW, int blockH, float overlap, HostAllocFn alloc, HostFreeFn free,
                               void* user) {
  const bool inside = window.width > 0 && window.height > 0 && window.x >= 0 && window.y >= 0 &&
                      window.x <= w - window.width && window.y <= h - window.height;
  if (!setUp(t, s, sRowBytes, window.dst, window.dstRowBytes, w, h, inside ? window : TileWindow{}, blockW, blockH,
             overlap, alloc, free, user))
    return false;
  // The window's rows are written while tiles below them are still read: they may not
  // share a byte with the source.
  if (inPlace_) {
    release();
    return false;
  }
  return true;
}

bool BlockProcC3P3::setUp(int t, const void* s, int sRowBytes, void* d, int dRowBytes, int w, int h,
                          const TileWindow& window, int blockW, int blockH, float overlap, HostAllocFn alloc,
                          HostFreeFn free, void* user) {
  release();
  type = t;
  src = static_cast<const unsigned char*>(s);
  dst = static_cast<unsigned char*>(d);
  srcRowBytes = sRowBytes;
  dstRowBytes = dRowBytes;
  width = w;
  height = h;
  curX = curY = writtenX = writtenY = 0;
  handedOut_ = false;
  inPlace_ = wholeSource_ = false;
  srcRowsY_ = -1;
  winX0_ = window.x;
  winY0_ = window.y;
  winX1_ = window.x + window.width;
  winY1_ = window.y + window.height;
  if (!s || !d || w <= 0 || h <= 0 || blockW <= 0 || blockH <= 0 || window.width <= 0 || window.height <= 0)
    return false;
  // Every driver passes here before its first progress call: strides that would walk
  // rows backwards, onto each other or off 16-bit alignment are refused once, here.
  if (!psRowsUsable(t, s, sRowBytes, w) || !psRowsUsable(t, d, dRowBytes, window.width)) return false;

  plan(w, h, blockW, blockH, overlap);
  const int bps = psBytesPerSample(t);
  const std::int64_t stride = std::int64_t(bps) * w * 3 / 8 * 8 + 8;
  const std::int64_t stripBytes = stride * (std::int64_t(tileH) + 1);
  if (stride > INT32_MAX || stripBytes > INT32_MAX) throw ERR_HOST_BUFFER;
  rowStride = int(stride);
  try {
    if (callerRows) {
      // the caller holds the tiles
    } else if (planar) {
      for (int k = 0; k < 3; ++k) {
        planeImages[k] = std::make_unique<GIMG<float>>(tileW, tileH);
        planes[k] = planeImages[k].get();
      }
      if (bps == 2)
        tmp16_ = std::make_unique<GIMG<unsigned short>>(tileW, tileH);
      else
        tmp8_ = std::make_unique<GIMG<unsigned char>>(tileW, tileH);
    } else {
      block = std::make_unique<IMG3<float>>(tileW, tileH);
    }
    rowBuffer = std::make_unique<HostBuffer>(int(stripBytes), alloc, free, user);
    inPlace_ = rangesOverlap(src, srcRowBytes, w * 3 * bps, h, dst, dstRowBytes, window.width * 3 * bps, window.height);
    // Rows of one buffer (same start and stride) are kept strip by strip; any other
    // overlap may reach rows far below the strip, so the whole source is kept.
    wholeSource_ = inPlace_ && (src != dst || srcRowBytes != dstRowBytes);
    if (inPlace_) {
      const std::int64_t keptRows = wholeSource_ ? h : tileH;
      if (stride * keptRows > INT32_MAX) throw ERR_HOST_BUFFER;
      srcRows_ = std::make_unique<HostBuffer>(int(stride * keptRows), alloc, free, user);
      fillSourceRows(0);
    }
  } catch (const std::bad_alloc&) {
    block.reset();
    for (int k = 0; k < 3; ++k) {
      planeImages[k].reset();
      planes[k] = nullptr;
    }
    rowBuffer.reset();
    srcRows_.reset();
    return false;
  }
  return true;
}

// In place: the source rows of the strip starting at row y, straight from the source
// (only valid while the destination has not yet been written there).
void BlockProcC3P3::fillSourceRows(int y) {
  const int rows = wholeSource_ ? height : std::min(tileH, height - y);
  const std::size_t rowBytes = std::size_t(width) * bytesPerPixel();
  forBands(rows, std::int64_t(width) * 3, [&](int r0, int r1) {
    for (int i = r0; i < r1; ++i)
      std::memcpy(srcRows_->data + std::ptrdiff_t(i) * rowStride,
                  src + std::ptrdiff_t(y + i) * srcRowBytes, rowBytes);
  });
  srcRowsY_ = y;
}

// In place, before a strip is written: the next strip's source rows are the kept rows it
// shares with the current strip (the destination is about to overwrite them) followed by
// rows below, which the destination has not reached yet.
void BlockProcC3P3::keepSourceRowsFor(int nextY) {
  const int keptEnd = std::min(srcRowsY_ + tileH, height);
  const int rows = std::min(tileH, height - nextY);
  const int shared = std::clamp(keptEnd - nextY, 0, rows);
  const int shift = nextY - srcRowsY_;
  const std::size_t rowBytes = std::size_t(width) * bytesPerPixel();
  auto keptRow = [&](int i) {
    std::memmove(srcRows_->data + std::ptrdiff_t(i) * rowStride,
                 srcRows_->data + std::ptrdiff_t(i + shift) * rowStride, rowBytes);
  };
  // Shared rows move up by `shift`; bands may run at once only when no row is both read
  // and written, otherwise they move in order from the top.
  if (shift >= shared)
    forBands(shared, std::int64_t(width) * 3, [&](int r0, int r1) {
      for (int i = r0; i < r1; ++i) keptRow(i);
    });
  else
    for (int i = 0; i < shared; ++i) keptRow(i);
  forBands(rows - shared, std::int64_t(width) * 3, [&](int r0, int r1) {
    for (int i = shared + r0; i < shared + r1; ++i)
      std::memcpy(srcRows_->data + std::ptrdiff_t(i) * rowStride,
                  src + std::ptrdiff_t(nextY + i) * srcRowBytes, rowBytes);
  });
  srcRowsY_ = nextY;
}

int BlockProcC3P3::nextStripY() const {
  return zv::tiling::nextTileStart(layout, curY, tileH, stepY, height);
}

BlockProcC3P3::SourceRows BlockProcC3P3::currentSource() {
  if (wholeSource_) return {srcRows_->data, rowStride, curY, height};
  if (inPlace_) {
    // Only a broken get/set order leaves the kept rows behind; reread them then.
    if (srcRowsY_ != curY) fillSourceRows(curY);
    return {srcRows_->data, rowStride, 0, height - curY};
  }
  return {src, srcRowBytes, curY, height};
}

bool BlockProcC3P3::readCurrent() {
  const SourceRows source = currentSource();
  const void* from = source.data;
  const int fromRowBytes = source.rowBytes, fromY = source.y, fromHeight = source.height;
  if (planar) return zv::tiling::readHostTileP3(type, from, fromRowBytes, width, fromHeight, curX, fromY, planes);
  // Bands of the rows inside the image are read as tiles of their own (right edge
  // replicated, scaled); the rows below the image then repeat the last one read.
  const int valid = std::min(tileH, fromHeight - fromY);
  if (valid <= 0 || curX >= width) return false;
  std::atomic<bool> ok{true};
  forBands(valid, std::int64_t(tileW) * 3, [&](int r0, int r1) {
    IMG3<float> band(tileW, r1 - r0, block->row(r0), block->step);
    const int rc = psReadBlockC3(type, from, fromRowBytes, width, fromHeight, curX, fromY + r0, band);
    if (r0 == 0) block->status = band.status;
    if (rc != 1) ok.store(false, std::memory_order_relaxed);
  });
  if (!ok.load()) return false;
  forBands(tileH - valid, std::int64_t(3) * tileW, [&](int r0, int r1) {
    for (int i = valid + r0; i < valid + r1; ++i)
      std::memcpy(block->row(i), block->row(valid - 1), sizeof(float) * 3 * std::size_t(tileW));
  });
  return true;
}

bool BlockProcC3P3::reachesWindow() const {
  return curX < winX1_ && curX + tileW > winX0_ && curY < winY1_ && curY + tileH > winY0_;
}

bool BlockProcC3P3::endsWindowBand() const {
  return endsBand() || zv::tiling::nextTileStart(layout, curX, tileW, stepX, width) >= winX1_;
}

bool BlockProcC3P3::advance() {
  if (handedOut_ && !nextBlockLoc()) return false;
  handedOut_ = true;
  while (!reachesWindow()) {
    writtenX = std::min(curX + tileCols(), width);
    if (!nextBlockLoc()) return false;
  }
  return true;
}

int BlockProcC3P3::visitedTiles() const {
  const auto reaching = [this](int length, int size, int step, int lo, int hi) {
    int count = 0;
    for (int start = 0;; start = zv::tiling::nextTileStart(layout, start, size, step, length)) {
      count += start < hi && start + size > lo;
      if (start + size >= length) return count;
    }
  };
  return reaching(width, tileW, stepX, winX0_, winX1_) * reaching(height, tileH, stepY, winY0_, winY1_);
}

BlockProcC3P3::Span BlockProcC3P3::span() const {
  const int cols = tileCols(), rows = tileRows();
  return {std::clamp(winY0_ - curY, 0, rows), std::clamp(winY1_ - curY, 0, rows), std::clamp(winX0_ - curX, 0, cols),
          std::clamp(winX1_ - curX, 0, cols)};
}

IMG3<float>* BlockProcC3P3::getBlockC3() {
  if (planar || !block || !rowBuffer || (type != PS_RGB8 && type != PS_RGB16)) return nullptr;
  if (!advance()) return nullptr;
  return readCurrent() ? block.get() : nullptr;
}

bool BlockProcC3P3::nextTile() {
  if (!callerRows || !rowBuffer || (type != PS_RGB8 && type != PS_RGB16)) return false;
  return advance();
}

bool BlockProcC3P3::callerTileReady() const {
  return callerRows && handedOut_ && rowBuffer && (type == PS_RGB8 || type == PS_RGB16);
}

bool BlockProcC3P3::readTileRows(const RowHandler& take) {
  if (!callerTileReady()) return false;
  const SourceRows from = currentSource();
  const int valid = std::min(tileH, from.height - from.y);
  if (valid <= 0 || curX >= width) return false;
  std::atomic<bool> ok{true};
  forBands(tileH, std::int64_t(tileW) * 3, [&](int r0, int r1) {
    std::vector<float> rgb(std::size_t(tileW) * 3);
    IMG3<float> row(tileW, 1, rgb.data(), int(rgb.size() * sizeof(float)));
    for (int i = r0; i < r1; ++i) {
      // Rows below the image repeat the last one: it is simply read again.
      if (psReadBlockC3(type, from.data, from.rowBytes, width, from.height, curX, from.y + std::min(i, valid - 1),
                        row) != 1) {
        ok.store(false, std::memory_order_relaxed);
        return;
      }
      take(i, 0, rgb.data(), tileW);
    }
  });
  return ok.load();
}

bool BlockProcC3P3::writableHere() const {
  const int overlapX = writtenX - curX;
  const int overlapY = writtenY - curY;
  return overlapX >= 0 && !(endsWindowBand() && overlapY < 0) && tileCols() > 0 && tileRows() > 0;
}

std::vector<float> BlockProcC3P3::leftRamp() const {
  const int overlapX = writtenX - curX;
  return overlapX > 0 ? makeBlendRamp(std::min(overlapX, tileCols()), rampShape) : std::vector<float>();
}

std::vector<float> BlockProcC3P3::rampOver(const std::vector<float>& ramp, const Span& s) const {
  const int n = int(ramp.size());
  if (s.colBegin >= n) return {};
  return std::vector<float>(ramp.begin() + s.colBegin, ramp.begin() + std::min(n, s.colEnd));
}

void BlockProcC3P3::storeTileRow(float* rgb, int i, const Span& s, const std::vector<float>& spanRamp) {
  const bool wide = type == PS_RGB16;
  const float scale = wide ? 32768.0f : 256.0f;
  const Ipp32f s3[3] = {scale, scale, scale};
  const int cols = s.colEnd - s.colBegin;
  const int rowBytes = int(std::size_t(cols) * 3 * sizeof(float));
  zv::checkIpp(ippiMulC_32f_C3IR(s3, rgb, rowBytes, {cols, 1}));
  unsigned char* out = reinterpret_cast<unsigned char*>(rowBuffer->data) + std::ptrdiff_t(i) * rowStride +
                       std::size_t(curX + s.colBegin) * bytesPerPixel();
  if (wide) {
    if (!spanRamp.empty()) zv::tiling::blendLeftC3(rgb, reinterpret_cast<const Ipp16u*>(out), spanRamp);
    zv::checkIpp(zv::tiling::toHostC3(rgb, rowBytes, reinterpret_cast<Ipp16u*>(out), rowStride, {cols, 1}));
  } else {
    if (!spanRamp.empty()) zv::tiling::blendLeftC3(rgb, reinterpret_cast<const Ipp8u*>(out), spanRamp);
    zv::checkIpp(zv::tiling::toHostC3(rgb, rowBytes, out, rowStride, {cols, 1}));
  }
}

void BlockProcC3P3::endTileWrite() {
  if (endsWindowBand()) flushStrip(tileRows(), writtenY - curY);
  writtenX = std::min(curX + tileCols(), width);
}

int BlockProcC3P3::writeTileRows(const RowHandler& give) {
  if (!callerTileReady()) return 0;
  if (!writableHere()) return 0;
  const Span s = span();
  const int cols = s.colEnd - s.colBegin;
  const std::vector<float> ramp = rampOver(leftRamp(), s);
  forBands(s.rowEnd - s.rowBegin, std::int64_t(tileW) * 3, [&](int r0, int r1) {
    std::vector<float> rgb(std::size_t(tileW) * 3);
    for (int i = s.rowBegin + r0; i < s.rowBegin + r1; ++i) {
      give(i, s.colBegin, rgb.data(), cols);
      storeTileRow(rgb.data(), i, s, ramp);
    }
  });
  endTileWrite();
  return 1;
}

int BlockProcC3P3::passTileRows(const RowHandler& transform) {
  if (!callerTileReady()) return 0;
  if (!writableHere()) return 0;
  const SourceRows from = currentSource();
  const int rows = tileRows();
  if (from.height - from.y < rows || curX >= width) return 0;
  const Span s = span();
  const int cols = s.colEnd - s.colBegin;
  const std::vector<float> ramp = rampOver(leftRamp(), s);
  std::atomic<bool> ok{true};
  forBands(s.rowEnd - s.rowBegin, std::int64_t(tileW) * 3, [&](int r0, int r1) {
    std::vector<float> rgb(std::size_t(cols) * 3);
    IMG3<float> row(cols, 1, rgb.data(), int(rgb.size() * sizeof(float)));
    for (int i = s.rowBegin + r0; i < s.rowBegin + r1; ++i) {
      if (psReadBlockC3(type, from.data, from.rowBytes, width, from.height, curX + s.colBegin, from.y + i, row) !=
          1) {
        ok.store(false, std::memory_order_relaxed);
        return;
      }
      transform(i, s.colBegin, rgb.data(), cols);
      storeTileRow(rgb.data(), i, s, ramp);
    }
  });
  // A read cannot fail once the tile lies in the image; should it, nothing is flushed.
  if (!ok.load()) return 0;
  endTileWrite();
  return 1;
}

GIMG<float>** BlockProcC3P3::getBlockP3() {
  if (!planar || !planes[0] || !rowBuffer || (type != PS_RGB8 && type != PS_RGB16)) return nullptr;
  if (!advance()) return nullptr;
  return readCurrent() ? planes : nullptr;
}

bool BlockProcC3P3::readTileP3(int x, int y, GIMG<float>* const tile[3]) {
  if (!planar || !rowBuffer || (type != PS_RGB8 && type != PS_RGB16)) return false;
  for (int k = 0; k < 3; ++k)
    if (!tile[k] || tile[k]->width < tileW || tile[k]->height < tileH) return false;
  // Rows of one buffer are read before they are overwritten (the caller's order); any
  // other overlap reads the kept copy of the whole source.
  const void* from = wholeSource_ ? static_cast<const void*>(srcRows_->data) : src;
  const int fromRowBytes = wholeSource_ ? rowStride : srcRowBytes;
  return zv::tiling::readHostTileP3(type, from, fromRowBytes, width, height, x, y, tile);
}

int BlockProcC3P3::setNextBlockP3(GIMG<float>* const tile[3]) {
  if (!planar || !planes[0]) return 0;
  for (int k = 0; k < 3; ++k)
    if (!tile[k] || tile[k]->width < tileW || tile[k]->height < tileH) return 0;
  if (handedOut_ && !nextBlockLoc()) return 0;
  handedOut_ = true;
  return writeBlock(tile);
}

bool BlockProcC3P3::stripsReadAhead() const {
  std::vector<int> starts{0};
  while (starts.back() + tileH < height)
    starts.push_back(zv::tiling::nextTileStart(layout, starts.back(), tileH, stepY, height));
  for (std::size_t t = 2; t < starts.size(); ++t)
    if (starts[t - 2] + tileH > starts[t]) return false;
  return true;
}

int BlockProcC3P3::setBlock() { return writeBlock(planar ? planes : nullptr); }

int BlockProcC3P3::writeBlock(GIMG<float>* const tile[3]) {
  if (type != PS_RGB8 && type != PS_RGB16) return 0;
  if (!rowBuffer || (planar ? !tile || !tile[0] : !block)) return 0;
  const int cols = std::min(tileW, width - curX);
  const int rows = std::min(tileH, height - curY);
  const int overlapX = writtenX - curX;
  const bool endsStrip = endsWindowBand();
  const int overlapY = writtenY - curY;
  // A gap on either axis means the get/set order was broken: write nothing.
  if (overlapX < 0 || (endsStrip && overlapY < 0) || cols <= 0 || rows <= 0) return 0;
  assert(overlapX <= cols && overlapY <= rows);

  const bool wide = type == PS_RGB16;
  const float scale = wide ? 32768.0f : 256.0f;
  const Span sp = span();
  const std::vector<float> w = rampOver(
      overlapX > 0 ? makeBlendRamp(std::min(overlapX, cols), rampShape) : std::vector<float>(), sp);
  // The written columns [a, a + n) of the tile, from strip column curX + a.
  const int a = sp.colBegin, n = sp.colEnd - sp.colBegin;
  unsigned char* at = reinterpret_cast<unsigned char*>(rowBuffer->data) +
                      std::size_t(curX + a) * bytesPerPixel();
  const std::size_t stripX = std::size_t(curX + a) * 3;
  // Each band of tile rows: back to host units, cross-fade of the left overlap with the
  // strip, conversion into the strip. Rows past the image (or the window) are only scaled.
  forBands(tileH, std::int64_t(tileW) * 3, [&](int r0, int r1) {
    const IppiSize bandSize{tileW, r1 - r0};
    const int b0 = std::max(r0, sp.rowBegin), b1 = std::min(r1, sp.rowEnd);
    const IppiSize valid{n, b1 - b0};
    if (planar) {
      for (int k = 0; k < 3; ++k)
        zv::checkIpp(ippiMulC_32f_C1IR(scale, tile[k]->row(r0), tile[k]->step, bandSize));
      for (int i = b0; i < b1 && !w.empty(); ++i)
        for (int c = 0; c < 3; ++c) {
          if (wide)
            zv::tiling::blendLeft(tile[c]->row(i) + a, stripRow<Ipp16u>(*rowBuffer, rowStride, i) + stripX, 3, c, w);
          else
            zv::tiling::blendLeft(tile[c]->row(i) + a, stripRow<Ipp8u>(*rowBuffer, rowStride, i) + stripX, 3, c, w);
        }
      if (valid.height <= 0) return;
      unsigned char* out = at + std::ptrdiff_t(b0) * rowStride;
      for (int k = 0; k < 3; ++k) {
        if (wide) {
          zv::checkIpp(zv::tiling::toHostC1(tile[k]->row(b0) + a, tile[k]->step, tmp16_->row(b0) + a, tmp16_->step, valid));
          zv::checkIpp(zv::tiling::intoChannel(tmp16_->row(b0) + a, tmp16_->step, reinterpret_cast<Ipp16u*>(out) + k, rowStride, valid));
        } else {
          zv::checkIpp(zv::tiling::toHostC1(tile[k]->row(b0) + a, tile[k]->step, tmp8_->row(b0) + a, tmp8_->step, valid));
          zv::checkIpp(zv::tiling::intoChannel(tmp8_->row(b0) + a, tmp8_->step, out + k, rowStride, valid));
        }
      }
    } else {
      const Ipp32f s3[3] = {scale, scale, scale};
      zv::checkIpp(ippiMulC_32f_C3IR(s3, block->row(r0), block->step, bandSize));
      for (int i = b0; i < b1 && !w.empty(); ++i) {
        if (wide)
          zv::tiling::blendLeftC3(block->row(i) + 3 * a, stripRow<Ipp16u>(*rowBuffer, rowStride, i) + stripX, w);
        else
          zv::tiling::blendLeftC3(block->row(i) + 3 * a, stripRow<Ipp8u>(*rowBuffer, rowStride, i) + stripX, w);
      }
      if (valid.height <= 0) return;
      unsigned char* out = at + std::ptrdiff_t(b0) * rowStride;
      const IppStatus st =
          wide ? zv::tiling::toHostC3(block->row(b0) + 3 * a, block->step, reinterpret_cast<Ipp16u*>(out), rowStride, valid)
               : zv::tiling::toHostC3(block->row(b0) + 3 * a, block->step, out, rowStride, valid);
      if (r0 == 0) block->status = st;
    }
  });

  if (endsStrip) flushStrip(rows, overlapY);
  writtenX = std::min(curX + cols, width);
  return 1;
}

void BlockProcC3P3::flushStrip(int rows, int overlapY) {
  // In place, keep the source rows that the next strip re-reads before overwriting them.
  if (inPlace_ && !wholeSource_ && curY + tileH < height) keepSourceRowsFor(nextStripY());
  const std::vector<float> w = makeBlendRamp(std::max(overlapY, 0), rampShape);
  const bool wide = type == PS_RGB16;
  // The window's rows and columns of the strip; dst's first pixel is the window's.
  const int first = std::clamp(winY0_ - curY, 0, rows), last = std::clamp(winY1_ - curY, 0, rows);
  const int samples = (winX1_ - winX0_) * 3;
  const std::size_t rowBytes = std::size_t(samples) * psBytesPerSample(type);
  forBands(last - first, samples, [&](int r0, int r1) {
    for (int i = first + r0; i < first + r1; ++i) {
      unsigned char* d = dst + std::ptrdiff_t(curY + i - winY0_) * dstRowBytes;
      const char* s = rowBuffer->data + std::ptrdiff_t(i) * rowStride + std::ptrdiff_t(winX0_) * bytesPerPixel();
      if (i < overlapY) {
        if (wide)
          zv::tiling::blendRow(reinterpret_cast<Ipp16u*>(d), reinterpret_cast<const Ipp16u*>(s), samples, w[i]);
        else
          zv::tiling::blendRow(d, reinterpret_cast<const Ipp8u*>(s), samples, w[i]);
      } else {
        std::memcpy(d, s, rowBytes);
      }
    }
  });
}
