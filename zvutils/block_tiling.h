// Block tiling of host images: BlockProcC3P3 walks an RGB host image in overlapping float
// tiles (planned by tile_plan.h, walked as tile_walk.h walks) and writes the processed
// tiles back strip by strip, blending horizontal overlaps in float and vertical overlaps
// on host integers.
// Source and destination may be one buffer: the tiler then keeps the source rows that
// the next strip re-reads, so in-place and out-of-place runs give the same pixels.
// A caller that keeps its tiles in a form of its own (other colour planes, or no tile at
// all for a pointwise transform) reads and writes them row by row instead.
// A walk may render a window of the image alone: it walks the whole image's tiles, skips
// those that reach no pixel of the window and writes only the window, whose pixels come
// out as the whole walk's.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "zvutils/host_buffer.h"
#include "zvutils/host_formats.h"
#include "zvutils/img.h"
#include "zvutils/tile_plan.h"
#include "zvutils/tile_walk.h"

// The part of an image a walk renders: width x height pixels from (x, y), written to dst
// (rows dstRowBytes apart; dst's first pixel is the image's (x, y)).
struct TileWindow {
  int x = 0, y = 0, width = 0, height = 0;
  void* dst = nullptr;
  int dstRowBytes = 0;
};

// The walk (plan, cursor, written-to column and previous band end) is TileWalk's.
class BlockProcC3P3 : public TileWalk {
public:
  static constexpr float kDefaultRampShape = -0.05f;

  // How tiles are held: one interleaved float tile, three float planes, or by the caller,
  // which reads and writes rows (the tiler then allocates no tile image).
  enum class TileForm { Interleaved, Planar, CallerRows };

  bool planar;                  // hand out three planes instead of one interleaved tile
  bool callerRows = false;      // TileForm::CallerRows
  int type = 0;                 // PS_RGB8 or PS_RGB16 (others are refused by the getters)
  const unsigned char* src = nullptr;
  unsigned char* dst = nullptr;
  int srcRowBytes = 0, dstRowBytes = 0;
  std::unique_ptr<IMG3<float>> block;          // interleaved tile
  std::unique_ptr<GIMG<float>> planeImages[3]; // planar tile
  GIMG<float>* planes[3] = {nullptr, nullptr, nullptr};
  std::unique_ptr<HostBuffer> rowBuffer;       // tileH + 1 rows of rowStride bytes
  int rowStride = 0;                           // bps * width * 3 / 8 * 8 + 8
  float rampShape = kDefaultRampShape;

  explicit BlockProcC3P3(bool planarMode);
  explicit BlockProcC3P3(TileForm form);
  // Never throws; buffers are released, a damaged guard byte is recorded (see release()).
  ~BlockProcC3P3();
  BlockProcC3P3(const BlockProcC3P3&) = delete;
  BlockProcC3P3& operator=(const BlockProcC3P3&) = delete;

  // Plans both axes, (re)creates the tile images and the strip buffer (through the
  // caller's callbacks when given) and starts the walk at tile (0, 0). False for an empty
  // image, missing buffers, a non-positive block size, a source or destination stride
  // that psRowsUsable refuses (not positive, shorter than a row, odd for 16-bit samples,
  // or an odd 16-bit address), and when an object cannot be created. Pixel allocation failures throw 102 (tiles) or 100 (strip buffers).
  bool init(int type, const void* src, int srcRowBytes, void* dst, int dstRowBytes, int width,
            int height, int blockW, int blockH, float overlap, HostAllocFn alloc, HostFreeFn free,
            void* user);
  // As init, for a walk that renders only window of the width x height image (with
  // getBlockC3 or getBlockP3 and setBlock, or the caller-rows form): the tiles are the
  // whole image's, those reaching no pixel of the window are passed over, every other one
  // is read whole and written back over the window alone, the window's pixels being those
  // of the whole walk there. False as init, and for a window that is empty, not inside the
  // image, or whose rows meet the source's.
  bool initWindow(int type, const void* src, int srcRowBytes, int width, int height, const TileWindow& window,
                  int blockW, int blockH, float overlap, HostAllocFn alloc, HostFreeFn free, void* user);
  // Tiles the walk visits: every tile, or in a window's walk those reaching the window.
  int visitedTiles() const;

  // The next tile read from the source (edges replicated), or null when the walk is over,
  // in the other mode, or for a type other than 1 or 3.
  IMG3<float>* getBlockC3();
  GIMG<float>** getBlockP3();
  // Writes the processed tile back. 1 on success; 0, writing nothing, for an unhandled
  // type or a gap between this tile and what was written before (broken get/set order).
  int setBlock();

  // Walks whose tiles are processed out of order (on several threads) and written back
  // in walk order. readTileP3 reads the tile at (x, y) into three tileW x tileH planes
  // from the source as it was before any write-back: in place, every tile of a strip
  // must be read before the strip above it is written back (the last tile of a strip
  // writes it), and a strip may not share rows with the strip two above it
  // (stripsReadAhead). False as getBlockP3. setNextBlockP3 moves the cursor to the next
  // tile (tile (0, 0) first) and writes `tile` there as setBlock does (the planes are
  // scaled in place); 0 past the last tile or as setBlock.
  bool readTileP3(int x, int y, GIMG<float>* const tile[3]);
  int setNextBlockP3(GIMG<float>* const tile[3]);
  // True when the walk's strips allow reading every tile of a strip before the strip
  // above it is written: no strip shares a row with the strip two above it.
  bool stripsReadAhead() const;

  // Tiles the caller holds (TileForm::CallerRows). A row travels as interleaved float RGB
  // (samples 0..1) in a scratch row of the tiler's; handlers run on several threads, one
  // band of consecutive rows each, and are called as handler(tile row, tile column, rgb,
  // pixels from tile column col (0 but where a window's walk writes part of a tile).
  using RowHandler = std::function<void(int row, int col, float* rgb, int pixels)>;
  // Moves to the next tile (the first call: tile (0, 0)). False when the walk is over, in
  // another form, or for a type other than 1 or 3.
  bool nextTile();
  // Hands every row of the current tile to take, tileW pixels read as getBlockC3 reads
  // them (right edge replicated; rows below the image repeat the last one). False as
  // getBlockC3 for a tile outside the image.
  bool readTileRows(const RowHandler& take);
  // Has give fill every row of the current tile inside the image (its first tileCols()
  // pixels; in a window's walk the rows and columns inside the window) and writes the
  // tile back exactly as setBlock writes an interleaved tile. 1, or 0 as setBlock.
  int writeTileRows(const RowHandler& give);
  // Both at once for a transform of single pixels: every row of the current tile inside
  // the image (the window) is read, transformed in place and written back while it is in
  // cache; the same pixels as readTileRows, the transform and writeTileRows.
  int passTileRows(const RowHandler& transform);

  // Releases the strip buffers and tile images now (a repeated init does it first); throws
  // ERR_GUARD_BYTE (104) for an overwritten buffer guard, ERR_GUARD_WORD (103) for an
  // overwritten guard row of a (guarded) tile image, the first found, after releasing all.
  void release();

  // First-revision names.
  int doneRows() const { return writtenY; }
  int stripRowBytes() const { return rowStride; }

private:
  // What the current tile writes: its rows [rowBegin, rowEnd) and columns [colBegin, colEnd).
  struct Span {
    int rowBegin, rowEnd, colBegin, colEnd;
  };

  bool handedOut_ = false;   // a tile was handed out since init: the next get advances first
  // The window, in image pixels [x0, x1) x [y0, y1): the whole image but in a window's walk.
  int winX0_ = 0, winY0_ = 0, winX1_ = 0, winY1_ = 0;
  bool inPlace_ = false;     // source and destination share memory
  bool wholeSource_ = false; // ... other than row for row: the whole source is kept
  std::unique_ptr<HostBuffer> srcRows_;  // in place: original source rows of the current strip
  int srcRowsY_ = -1;                    // image row held by srcRows_ row 0
  std::unique_ptr<GIMG<unsigned char>> tmp8_;    // planar write-back of 8-bit tiles
  std::unique_ptr<GIMG<unsigned short>> tmp16_;  // planar write-back of 16-bit tiles

  // Where the current tile's source rows are read from: the source, or the kept copy.
  struct SourceRows {
    const void* data;
    int rowBytes, y, height;  // the tile's first row and the rows readable there
  };
  SourceRows currentSource();
  bool setUp(int type, const void* src, int srcRowBytes, void* dst, int dstRowBytes, int width, int height,
             const TileWindow& window, int blockW, int blockH, float overlap, HostAllocFn alloc, HostFreeFn free,
             void* user);
  bool readCurrent();
  // Moves to the next tile that reaches the window (the first call: the first one), passing
  // the others as if they were written. False when the walk is over.
  bool advance();
  bool reachesWindow() const;
  // True when no later tile of the band reaches the window: the band then goes out.
  bool endsWindowBand() const;
  Span span() const;
  int writeBlock(GIMG<float>* const tile[3]);
  bool callerTileReady() const;  // CallerRows form, a tile current, a handled type
  bool writableHere() const;     // no gap to what was written before
  std::vector<float> leftRamp() const;
  // The left ramp's weights over columns [colBegin, colEnd) of the current tile.
  std::vector<float> rampOver(const std::vector<float>& ramp, const Span& s) const;
  // Columns [s.colBegin, s.colEnd) of one tile row (float RGB 0..1) back to host units,
  // cross-faded over spanRamp with the strip, converted into strip row i.
  void storeTileRow(float* rgb, int i, const Span& s, const std::vector<float>& spanRamp);
  void endTileWrite();
  int bytesPerPixel() const { return 3 * psBytesPerSample(type); }
  int nextStripY() const;
  void keepSourceRowsFor(int nextY);
  void fillSourceRows(int y);
  void flushStrip(int rows, int overlapY);
};
