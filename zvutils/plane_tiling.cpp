// The plane tilers: reading 16-bit planes and host tiles into float tiles, writing
// finished tiles into band buffers (left overlap cross-faded in float, rounded to
// nearest with saturation) and finished bands into planes or the host image (top overlap
// cross-faded, truncated). Rows are processed in bands across threads.
#include "zvutils/plane_tiling.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_convert.h"
#include "zvutils/tile_plan.h"
#include "zvutils/ipp_status.h"

using zv::tiling::forBands;

namespace {

// A plane sample of 16384 reads as 0.5 and is written back as 16384. Full scale 1.0 scales to
// 32768, which the saturating conversion to short stores as 32767.
constexpr float kPlaneScale = 32768.0f;
constexpr float kPlaneToFloat = 1.0f / 32768.0f;

// Row i counts from the top of the band, not of the image. A band holds one strip of tiles at full
// image width, so callers add the tile's column themselves.
template <class S>
S* bandRow(const HostBuffer& b, int rowBytes, int i) {
  return reinterpret_cast<S*>(b.data + std::ptrdiff_t(i) * rowBytes);
}

// The step is in bytes, so the offset is applied to a byte pointer and the result cast back,
// keeping the constness of T.
template <class T>
T* planeRow(T* plane, int step, int y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(plane) + std::ptrdiff_t(y) * step);
}

// An odd step would put every second row at an odd address, and a step under two bytes per pixel
// would make rows overlap. The width is doubled in 64 bits so that a huge one cannot wrap and
// pass.
bool planesUsable(int count, const void* const* planes, int step, int width) {
  if (step <= 0 || (step & 1) || std::int64_t(step) < 2 * std::int64_t(width)) return false;
  for (int i = 0; i < count; ++i)
    if (!planes[i]) return false;
  return true;
}

bool regionUsable(int w, int h, int blockW, int blockH, float overlap) {
  return w > 0 && h > 0 && blockW > 0 && blockH > 0 && std::isfinite(overlap);
}

// Rounds a row up to a multiple of 16 bytes: 100 shorts take 200 bytes and get 208. A row too long
// for int is thrown as ERR_HOST_BUFFER, not returned as false.
int bandBytes(std::int64_t rowBytes) {
  const std::int64_t aligned = (rowBytes + 15) / 16 * 16;
  if (aligned > INT_MAX) throw ERR_HOST_BUFFER;
  return int(aligned);
}

}  // namespace

// ---- PlaneTilerCore ------------------------------------------------------------------------

void PlaneTilerCore::release() {
  // Every buffer is let go before a collected error is thrown, so one damaged buffer does not keep
  // the others alive. The tiles entries only point into tileImages_ and are cleared along with
  // them.
  ready_ = false;
  int rc = 0;
  for (auto& b : bands_) zv::tiling::releaseKeepingFirst(b, rc);
  for (int i = 0; i < 2 * kTilerMaxPlanes; ++i) {
    zv::tiling::releaseKeepingFirst(tileImages_[i], rc);
    tiles[i] = nullptr;
  }
  zv::tiling::releaseKeepingFirst(tmp8_, rc);
  zv::tiling::releaseKeepingFirst(tmp16_, rc);
  if (rc) throw rc;
}

// The counterpart of release that does not report through rc: the init methods start with it, and
// a failed allocation falls back to it. Clearing the cursor and the written extent makes the next
// walk start at its first tile.
void PlaneTilerCore::reset() {
  ready_ = false;
  for (auto& b : bands_) b.reset();  // a damaged guard is recorded by the buffer
  for (int i = 0; i < 2 * kTilerMaxPlanes; ++i) {
    tileImages_[i].reset();
    tiles[i] = nullptr;
  }
  tmp8_.reset();
  tmp16_.reset();
  curX = curY = writtenX = writtenY = 0;
}

// The plan is laid out first because the tile images take their size from it. Running out of
// memory leaves the tiler reset and returns false; other exceptions pass through.
bool PlaneTilerCore::makeTiles(int w, int h, int blockW, int blockH, float overlap, int count) {
  plan(w, h, blockW, blockH, overlap);
  try {
    for (int i = 0; i < count; ++i) {
      tileImages_[i] = std::make_unique<GIMG<float>>(tileW, tileH);
      tiles[i] = tileImages_[i].get();
    }
  } catch (const std::bad_alloc&) {
    reset();
    return false;
  }
  return true;
}

// Holds tileH + 1 rows of bandRowBytes, which must therefore be set before this call. The size is
// worked out in 64 bits because the buffer takes an int.
void PlaneTilerCore::makeBand(int k, HostAllocFn alloc, HostFreeFn free, void* user) {
  const std::int64_t bytes = std::int64_t(tileH + 1) * bandRowBytes;
  if (bytes > INT_MAX) throw ERR_HOST_BUFFER;
  bands_[k] = std::make_unique<HostBuffer>(int(bytes), alloc, free, user);
}

// The cursor stays on the first tile until something has been written, so reading twice before the
// first write gives the same tile again. After that each call moves one tile on, and false means
// the walk is over or the tiler is not ready.
bool PlaneTilerCore::advance() {
  if (!ready_) return false;
  if (writtenX != 0 || writtenY != 0) return nextBlockLoc();
  return true;
}

void PlaneTilerCore::readPlane(const short* plane, int step, GIMG<float>& tile) const {
  readPlaneAt(plane, step, curX, curY, tile);
}

bool PlaneTilerCore::tilesFit(GIMG<float>* const* tile, int n) const {
  for (int i = 0; i < n; ++i)
    if (!tile[i] || tile[i]->width < tileW || tile[i]->height < tileH) return false;
  return true;
}

// Leaves the cursor and the written extent alone, so tiles can be read ahead and in any order. The
// position must lie inside the image: that guarantees at least one valid column and row for the
// padding to repeat.
bool PlaneTilerCore::readPlanesAt(const short* const* from, int n, int step, int x, int y,
                                  GIMG<float>* const* tile) const {
  if (!ready_ || x < 0 || y < 0 || x >= width || y >= height || !tilesFit(tile, n)) return false;
  for (int i = 0; i < n; ++i) readPlaneAt(from[i], step, x, y, *tile[i]);
  return true;
}

// Copies the part of the tile that lies inside the image and repeats the edge over the rest. With
// width 100, tileW 64 and x = 60, 40 columns are valid and columns 40 to 63 repeat column 39.
void PlaneTilerCore::readPlaneAt(const short* plane, int step, int x, int y, GIMG<float>& tile) const {
  const int cw = std::min(tileW, width - x), ch = std::min(tileH, height - y);
  const short* origin = planeRow(plane, step, y) + x;
  forBands(ch, tileW, [&](int r0, int r1) {
    zv::checkIpp(ippiConvert_16s32f_C1R(planeRow(origin, step, r0), step, tile.row(r0), tile.step, {cw, r1 - r0}));
    zv::checkIpp(ippiMulC_32f_C1IR(kPlaneToFloat, tile.row(r0), tile.step, {cw, r1 - r0}));
    for (int i = r0; i < r1; ++i) {
      float* t = tile.row(i);
      std::fill(t + cw, t + tileW, t[cw - 1]);
    }
  });
  // Runs after the first pass because it copies the last valid row whole, including the padding on
  // its right.
  forBands(tileH - ch, tileW, [&](int r0, int r1) {
    for (int i = ch + r0; i < ch + r1; ++i)
      std::memcpy(tile.row(i), tile.row(ch - 1), sizeof(float) * std::size_t(tileW));
  });
}

// Measures how far the tile reaches back over what is already written: with columns up to 64
// written and the tile at 48, left is 16. The top overlap is checked only on the tile that ends
// the band, since that is when the band meets the rows above.
bool PlaneTilerCore::overlaps(int* left, int* top) const {
  const int cols = tileCols(), rows = tileRows();
  *left = writtenX - curX;
  *top = writtenY - curY;
  // A gap on either axis means the get/set order was broken.
  if (cols <= 0 || rows <= 0 || *left < 0 || (endsBand() && *top < 0)) return false;
  *left = std::min(*left, cols);
  // The left ramp must not be longer than the tile's valid columns.
  return true;
}

// The index first skips tiles that are not outputs, such as the input tiles that come ahead of
// them in BlockProcPmPn.
bool PlaneTilerCore::writePlanes(int first, int n, short* const* out, int outStep) {
  return writePlanesFrom(tiles + first, n, out, outStep);
}

// Puts one tile into each plane's band and, on the last tile of the strip, moves the bands into
// the output planes. With n = 0 nothing is stored, but the written extent still grows, so a walk
// that only reads can go on.
bool PlaneTilerCore::writePlanesFrom(GIMG<float>* const* from, int n, short* const* out, int outStep) {
  int left, top;
  if (!ready_ || !overlaps(&left, &top)) return false;
  const int cols = tileCols(), rows = tileRows();
  const std::vector<float> w = left > 0 ? makeBlendRamp(left, rampShape) : std::vector<float>();
  for (int k = 0; k < n; ++k) {
    GIMG<float>& tile = *from[k];
    const HostBuffer& band = *bands_[k];
    forBands(tileH, tileW, [&](int r0, int r1) {
      // Scales the caller's tile in place, so its contents are no longer in the 0 to 1 range
      // afterwards and it cannot be written a second time.
      zv::checkIpp(ippiMulC_32f_C1IR(kPlaneScale, tile.row(r0), tile.step, {tileW, r1 - r0}));
      const int end = std::min(r1, rows);
      if (end <= r0) return;
      if (!w.empty())
        for (int i = r0; i < end; ++i) zv::tiling::blendLeft(tile.row(i), bandRow<short>(band, bandRowBytes, i) + curX, 1, 0, w);
      // Overwrites the overlap columns in the band, so the cross-fade above has to read the left
      // neighbour's values first. Only valid columns and rows are stored; the padding is dropped.
      zv::checkIpp(ippiConvert_32f16s_C1R(tile.row(r0), tile.step, bandRow<short>(band, bandRowBytes, r0) + curX,
                                          bandRowBytes, {cols, end - r0}, ippRndNear));
    });
  }
  // The first top rows of the output still hold the strip above and are faded into the band with
  // one weight per row; the rows below them are plain copies.
  if (endsBand()) {
    const std::vector<float> v = makeBlendRamp(std::max(top, 0), rampShape);
    for (int k = 0; k < n; ++k) {
      const HostBuffer& band = *bands_[k];
      forBands(rows, width, [&](int r0, int r1) {
        for (int i = r0; i < r1; ++i) {
          short* d = planeRow(out[k], outStep, curY + i);
          const short* s = bandRow<short>(band, bandRowBytes, i);
          if (i < top)
            zv::tiling::blendRow(d, s, width, v[i]);
          else
            std::memcpy(d, s, sizeof(short) * std::size_t(width));
        }
      });
    }
  }
  // This is what lets advance leave the current tile. A refused write returns earlier and leaves
  // the cursor where it is.
  writtenX = std::min(curX + cols, width);
  return true;
}

// ---- BlockProcPnC3 -------------------------------------------------------------------------

bool BlockProcPnC3::init(int n, const short* const* inputPlanes, int inputStep, int pixelType,
                         void* data, int rowBytes, int w, int h, int blockW, int blockH,
                         float overlap, HostAllocFn alloc, HostFreeFn free, void* user) {
  // A refused init leaves the tiler not ready, since reset clears ready_ and only the last step
  // sets it. That also holds when a band size or allocation throws.
  reset();
  planeCount = 0;
  // Other pixel types would never be written, and a caller that ignores setBlock's
  // result would then be handed the first tile for ever: refused here.
  if (n < 1 || n > kTilerMaxPlanes || !inputPlanes || (pixelType != PS_RGB8 && pixelType != PS_RGB16))
    return false;
  if (!regionUsable(w, h, blockW, blockH, overlap) ||
      !planesUsable(n, reinterpret_cast<const void* const*>(inputPlanes), inputStep, w) ||
      !psRowsUsable(pixelType, data, rowBytes, w))
    return false;
  type = pixelType;
  planeCount = n;
  for (int i = 0; i < kTilerMaxPlanes; ++i) planes[i] = i < n ? inputPlanes[i] : nullptr;
  planeStep = inputStep;
  hostData = static_cast<unsigned char*>(data);
  hostRowBytes = rowBytes;
  // The same tiles carry the inputs in and the RGB result out, so there are at least three even
  // for a single input plane.
  if (!makeTiles(w, h, blockW, blockH, overlap, std::max(n, 3))) return false;
  try {
    if (type == PS_RGB16)
      tmp16_ = std::make_unique<GIMG<unsigned short>>(tileW, tileH);
    else
      tmp8_ = std::make_unique<GIMG<unsigned char>>(tileW, tileH);
  } catch (const std::bad_alloc&) {
    reset();
    return false;
  }
  // One band holds all three interleaved channels: 100 pixels of 16-bit RGB take 600 bytes,
  // rounded up to 608.
  bandRowBytes = bandBytes(std::int64_t(psBytesPerSample(type)) * w * 3);
  makeBand(0, alloc, free, user);
  ready_ = true;
  return true;
}

GIMG<float>** BlockProcPnC3::getBlock() {
  if (!advance()) return nullptr;
  // Only the first planeCount tiles are filled. With fewer than three inputs, the caller has to
  // fill the remaining RGB tiles before setBlock.
  for (int i = 0; i < planeCount; ++i) readPlane(planes[i], planeStep, *tiles[i]);
  return tiles;
}

bool BlockProcPnC3::setBlock() { return writeFrom(tiles); }

bool BlockProcPnC3::readTile(int x, int y, GIMG<float>* const* tile) const {
  return readPlanesAt(planes, planeCount, planeStep, x, y, tile);
}

bool BlockProcPnC3::setNextBlock(GIMG<float>* const* tile) {
  // The tiles are checked before advance, so a refusal for their size does not skip a position. No
  // origin is passed: finished tiles must arrive in walk order.
  if (!tilesFit(tile, 3) || !ready_ || !advance()) return false;
  return writeFrom(tile);
}

bool BlockProcPnC3::writeFrom(GIMG<float>* const* from) {
  int left, top;
  if (!ready_ || (type != PS_RGB8 && type != PS_RGB16) || !overlaps(&left, &top)) return false;
  const int cols = tileCols(), rows = tileRows();
  const bool wide = type == PS_RGB16;
  // Host samples are 0 to 32768 or 8-bit, so 0.5 becomes 16384 or 128.
  const float scale = wide ? 32768.0f : 256.0f;
  const std::vector<float> w = left > 0 ? makeBlendRamp(left, rampShape) : std::vector<float>();
  const HostBuffer& band = *bands_[0];
  for (int k = 0; k < 3; ++k) {
    GIMG<float>& tile = *from[k];
    forBands(tileH, tileW, [&](int r0, int r1) {
      zv::checkIpp(ippiMulC_32f_C1IR(scale, tile.row(r0), tile.step, {tileW, r1 - r0}));
      const int end = std::min(r1, rows);
      if (end <= r0) return;
      const IppiSize valid{cols, end - r0};
      if (wide) {
        // The band is interleaved, so the fade steps three samples at a time and starts at channel
        // k.
        if (!w.empty())
          for (int i = r0; i < end; ++i)
            zv::tiling::blendLeft(tile.row(i), bandRow<Ipp16u>(band, bandRowBytes, i) + 3 * curX, 3, k, w);
        // The channel is converted into a scratch plane and then spread into every third sample of
        // the band. The scratch plane is shared by the three channels, which works because they
        // are handled one after another and each band of rows uses its own part of it.
        zv::checkIpp(zv::tiling::toHostC1(tile.row(r0), tile.step, tmp16_->row(r0), tmp16_->step, valid));
        zv::checkIpp(zv::tiling::intoChannel(tmp16_->row(r0), tmp16_->step,
                                             bandRow<Ipp16u>(band, bandRowBytes, r0) + 3 * curX + k, bandRowBytes, valid));
      } else {
        if (!w.empty())
          for (int i = r0; i < end; ++i)
            zv::tiling::blendLeft(tile.row(i), bandRow<Ipp8u>(band, bandRowBytes, i) + 3 * curX, 3, k, w);
        zv::checkIpp(zv::tiling::toHostC1(tile.row(r0), tile.step, tmp8_->row(r0), tmp8_->step, valid));
        zv::checkIpp(zv::tiling::intoChannel(tmp8_->row(r0), tmp8_->step,
                                             bandRow<Ipp8u>(band, bandRowBytes, r0) + 3 * curX + k, bandRowBytes, valid));
      }
    });
  }
  if (endsBand()) {
    const std::vector<float> v = makeBlendRamp(std::max(top, 0), rampShape);
    // The channels fade alike down a column, so a row is treated as 3 * width plain samples.
    const int samples = 3 * width;
    const std::size_t rowBytes = std::size_t(samples) * psBytesPerSample(type);
    forBands(rows, samples, [&](int r0, int r1) {
      for (int i = r0; i < r1; ++i) {
        unsigned char* d = hostData + std::ptrdiff_t(curY + i) * hostRowBytes;
        const unsigned char* s = bandRow<unsigned char>(band, bandRowBytes, i);
        if (i >= top)
          std::memcpy(d, s, rowBytes);
        else if (wide)
          zv::tiling::blendRow(reinterpret_cast<Ipp16u*>(d), reinterpret_cast<const Ipp16u*>(s), samples, v[i]);
        else
          zv::tiling::blendRow(d, s, samples, v[i]);
      }
    });
  }
  writtenX = std::min(curX + cols, width);
  return true;
}

// ---- BlockProcPmPn -------------------------------------------------------------------------

bool BlockProcPmPn::init(int m, const short* const* inputPlanes, int inStep, int n,
                         short* const* outputPlanes, int outStep, int w, int h, int blockW,
                         int blockH, float overlap, HostAllocFn alloc, HostFreeFn free, void* user) {
  reset();
  inputCount = outputCount = 0;
  // Zero outputs is allowed for walks that only read; the output pointers and step are then not
  // checked.
  if (m < 1 || m > kTilerMaxPlanes || n < 0 || n > kTilerMaxPlanes || !inputPlanes || (n > 0 && !outputPlanes))
    return false;
  if (!regionUsable(w, h, blockW, blockH, overlap) ||
      !planesUsable(m, reinterpret_cast<const void* const*>(inputPlanes), inStep, w) ||
      (n > 0 && !planesUsable(n, reinterpret_cast<const void* const*>(outputPlanes), outStep, w)))
    return false;
  inputCount = m;
  outputCount = n;
  for (int i = 0; i < kTilerMaxPlanes; ++i) {
    inputs[i] = i < m ? inputPlanes[i] : nullptr;
    outputs[i] = i < n ? outputPlanes[i] : nullptr;
  }
  inputStep = inStep;
  outputStep = outStep;
  // Tiles 0 to m - 1 are the inputs and m to m + n - 1 the outputs, so processing can write
  // results without overwriting what it reads.
  if (!makeTiles(w, h, blockW, blockH, overlap, m + n)) return false;
  bandRowBytes = bandBytes(std::int64_t(w) * 2);
  for (int k = 0; k < n; ++k) makeBand(k, alloc, free, user);
  ready_ = true;
  return true;
}

GIMG<float>** BlockProcPmPn::getBlock() {
  if (!advance()) return nullptr;
  for (int i = 0; i < inputCount; ++i) readPlane(inputs[i], inputStep, *tiles[i]);
  return tiles;
}

bool BlockProcPmPn::setBlock() { return writePlanes(inputCount, outputCount, outputs, outputStep); }

bool BlockProcPmPn::readTile(int x, int y, GIMG<float>* const* tile) const {
  return readPlanesAt(inputs, inputCount, inputStep, x, y, tile);
}

bool BlockProcPmPn::setNextBlock(GIMG<float>* const* tile) {
  // Only the output tiles are checked, because the input tiles are no longer needed at this point.
  // As in BlockProcPnC3, the check comes before the cursor moves.
  if (!tilesFit(tile + inputCount, outputCount) || !advance()) return false;
  return writePlanesFrom(tile + inputCount, outputCount, outputs, outputStep);
}

// ---- BlockProcC3Pn -------------------------------------------------------------------------

bool BlockProcC3Pn::init(int pixelType, const void* data, int rowBytes, int n,
                         short* const* outputPlanes, int outStep, int w, int h, int blockW,
                         int blockH, float overlap, HostAllocFn alloc, HostFreeFn free, void* user) {
  reset();
  outputCount = 0;
  if (n < 1 || n > kTilerMaxPlanes || !outputPlanes || !regionUsable(w, h, blockW, blockH, overlap) ||
      !planesUsable(n, reinterpret_cast<const void* const*>(outputPlanes), outStep, w))
    return false;
  // Row layout is checked for the two RGB types only. Another type passes here with non-null data,
  // and getBlock then returns null for it.
  const bool rgb = pixelType == PS_RGB8 || pixelType == PS_RGB16;
  if (!data || (rgb && !psRowsUsable(pixelType, data, rowBytes, w))) return false;
  type = pixelType;
  hostData = static_cast<const unsigned char*>(data);
  hostRowBytes = rowBytes;
  outputCount = n;
  for (int i = 0; i < kTilerMaxPlanes; ++i) outputs[i] = i < n ? outputPlanes[i] : nullptr;
  outputStep = outStep;
  // Three tiles are needed to read RGB and n to write the planes; the two uses share the same
  // tiles from index 0.
  if (!makeTiles(w, h, blockW, blockH, overlap, std::max(n, 3))) return false;
  bandRowBytes = bandBytes(std::int64_t(w) * 2);
  for (int k = 0; k < n; ++k) makeBand(k, alloc, free, user);
  ready_ = true;
  return true;
}

GIMG<float>** BlockProcC3Pn::getBlock() {
  if (type != PS_RGB8 && type != PS_RGB16) return nullptr;
  if (!advance()) return nullptr;
  if (!zv::tiling::readHostTileP3(type, hostData, hostRowBytes, width, height, curX, curY, tiles))
    return nullptr;
  return tiles;
}

// Starts at tile 0, so the results must have replaced the RGB input in the first outputCount
// tiles.
bool BlockProcC3Pn::setBlock() { return writePlanes(0, outputCount, outputs, outputStep); }
