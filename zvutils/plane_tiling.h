// The plane tilers: an RGB host image into signed 16-bit planes (BlockProcC3Pn), planes
// into planes (BlockProcPmPn) and planes into an RGB host image (BlockProcPnC3). Each hands
// out one tile at a time as float planes (a plane sample v reads as v / 32768, a host
// sample as (v + 0.49) / 256 or / 32768), takes it back with setBlock and writes it into
// a band buffer one tile tall, cross-fading the left overlap; a finished band goes to the
// destination, cross-fading its top overlap. The walk and the blends are TileWalk's, the
// same as BlockProcC3P3's. Tile images follow the library's allocation default (guarded
// images in the masking engine).
#pragma once

#include <memory>

#include "zvutils/host_buffer.h"
#include "zvutils/host_formats.h"
#include "zvutils/img.h"
#include "zvutils/tile_walk.h"

inline constexpr int kTilerMaxPlanes = 6;

// What the three tilers share: the walk, the owned tile images and band buffers, and the
// reading and writing of signed 16-bit planes. Not used on its own.
class PlaneTilerCore : public TileWalk {
public:
  static constexpr float kDefaultRampShape = -0.05f;

  float rampShape = kDefaultRampShape;
  int bandRowBytes = 0;
  // The tile images handed out by getBlock (null past the used slots).
  GIMG<float>* tiles[2 * kTilerMaxPlanes] = {};

  PlaneTilerCore() = default;
  PlaneTilerCore(const PlaneTilerCore&) = delete;
  PlaneTilerCore& operator=(const PlaneTilerCore&) = delete;
  // Never throws; a damaged band guard is recorded in the engine error slot.
  ~PlaneTilerCore() = default;

  // Frees the band buffers and tile images now; throws ERR_GUARD_BYTE (104) for an
  // overwritten band guard, ERR_GUARD_WORD (103) for an overwritten guard row of a
  // (guarded) tile image, the first found, after freeing all. The tiler needs a new init.
  void release();

protected:
  std::unique_ptr<GIMG<float>> tileImages_[2 * kTilerMaxPlanes];
  std::unique_ptr<HostBuffer> bands_[kTilerMaxPlanes];
  // Host-sample images through which a tiler that writes a host image converts its planes.
  std::unique_ptr<GIMG<unsigned char>> tmp8_;
  std::unique_ptr<GIMG<unsigned short>> tmp16_;
  bool ready_ = false;  // init succeeded

  // Forgets the previous set-up (buffers and images released, a damaged guard recorded).
  void reset();
  // Plans the walk and creates `count` tile images; false (nothing kept) when an image
  // object cannot be created. Pixel allocation failures throw 102.
  bool makeTiles(int w, int h, int blockW, int blockH, float overlap, int count);
  // Creates band buffer k of (tileH + 1) rows of bandRowBytes; throws 100 when no memory.
  void makeBand(int k, HostAllocFn alloc, HostFreeFn free, void* user);
  // getBlock's cursor rule: the first call of a band stays on its first tile until a
  // setBlock has written something; afterwards every call moves on. False at the end.
  bool advance();
  // Tile k from the clipped samples of a 16-bit plane at the cursor: scaled by 1/32768,
  // right columns and bottom rows past the region repeating the last valid ones.
  void readPlane(const short* plane, int step, GIMG<float>& tile) const;
  // The same for the tile whose top-left pixel is (x, y).
  void readPlaneAt(const short* plane, int step, int x, int y, GIMG<float>& tile) const;
  // True when the n images are there and at least tileW x tileH.
  bool tilesFit(GIMG<float>* const* tile, int n) const;
  // The n planes of the tile at (x, y) into the caller's images; false before init, for a
  // tile outside the region or for images that do not fit.
  bool readPlanesAt(const short* const* from, int n, int step, int x, int y, GIMG<float>* const* tile) const;
  // Tiles first .. first + n - 1 back into n signed 16-bit planes (steps of setBlock for
  // one output each); false, writing nothing, on a broken walk.
  bool writePlanes(int first, int n, short* const* out, int outStep);
  // The same from the caller's tile images from[0 .. n - 1].
  bool writePlanesFrom(GIMG<float>* const* from, int n, short* const* out, int outStep);
  // The band's cross-fade ramp over the overlap with what was written before.
  bool overlaps(int* left, int* top) const;
};

// n signed 16-bit planes into an RGB host image (pixel types 1 and 3). The caller leaves
// the red, green and blue result in tiles 0, 1, 2 (at least three tiles exist).
class BlockProcPnC3 : public PlaneTilerCore {
public:
  int type = 0;
  int planeCount = 0;
  const short* planes[kTilerMaxPlanes] = {};
  int planeStep = 0;
  unsigned char* hostData = nullptr;
  int hostRowBytes = 0;

  // False for counts outside 1..6, a pixel type other than 1 and 3, unusable host rows
  // (see psRowsUsable), missing planes or steps shorter than a plane row,
  // an empty region or a non-positive block.
  bool init(int n, const short* const* inputPlanes, int inputStep, int pixelType, void* data,
            int rowBytes, int w, int h, int blockW, int blockH, float overlap, HostAllocFn alloc,
            HostFreeFn free, void* user);
  GIMG<float>** getBlock();
  bool setBlock();

  // Walks whose tiles are processed out of order (on several threads) and written back in
  // walk order: readTile reads the planes of the tile at (x, y) into tile[0 .. n-1]
  // (images of at least tileW x tileH); setNextBlock moves the cursor to the next tile
  // (tile (0, 0) first) and writes tile[0 .. 2] there as setBlock does (scaled in place).
  // False as getBlock and setBlock, and for smaller images.
  bool readTile(int x, int y, GIMG<float>* const* tile) const;
  bool setNextBlock(GIMG<float>* const* tile);

private:
  bool writeFrom(GIMG<float>* const* from);
};

// m signed 16-bit planes into n signed 16-bit planes; tiles 0..m-1 are the inputs, tiles
// m..m+n-1 the outputs the caller fills.
class BlockProcPmPn : public PlaneTilerCore {
public:
  int inputCount = 0;
  const short* inputs[kTilerMaxPlanes] = {};
  int outputCount = 0;
  short* outputs[kTilerMaxPlanes] = {};
  int inputStep = 0, outputStep = 0;

  // False for m outside 1..6, n outside 0..6, missing planes, steps shorter than a plane
  // row, an empty region or a non-positive block.
  bool init(int m, const short* const* inputPlanes, int inStep, int n, short* const* outputPlanes,
            int outStep, int w, int h, int blockW, int blockH, float overlap, HostAllocFn alloc,
            HostFreeFn free, void* user);
  GIMG<float>** getBlock();
  bool setBlock();

  // Walks whose tiles are processed out of order (on several threads) and written back
  // in walk order. readTile reads the inputs of the tile at (x, y) into tile[0 .. m-1]
  // (images of at least tileW x tileH); false before init or for smaller images.
  // setNextBlock moves the cursor to the next tile (tile (0, 0) first) and writes
  // tile[m .. m+n-1] there as setBlock does (the images are scaled in place); false past
  // the last tile or as setBlock.
  bool readTile(int x, int y, GIMG<float>* const* tile) const;
  bool setNextBlock(GIMG<float>* const* tile);
};

// An RGB host image (pixel types 1 and 3) into n signed 16-bit planes: tiles 0, 1, 2 arrive
// holding R, G, B and tile i goes to output plane i (at least three tiles exist).
class BlockProcC3Pn : public PlaneTilerCore {
public:
  int type = 0;
  const unsigned char* hostData = nullptr;
  int hostRowBytes = 0;
  int outputCount = 0;
  short* outputs[kTilerMaxPlanes] = {};
  int outputStep = 0;

  // False for n outside 1..6, missing planes, steps shorter than a plane row, an empty
  // region, a non-positive block, and RGB host rows that are unusable. Other pixel types
  // are accepted; getBlock then hands out nothing.
  bool init(int pixelType, const void* data, int rowBytes, int n, short* const* outputPlanes,
            int outStep, int w, int h, int blockW, int blockH, float overlap, HostAllocFn alloc,
            HostFreeFn free, void* user);
  GIMG<float>** getBlock();
  bool setBlock();
};
