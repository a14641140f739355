// Plane tilers: the walk of the stated examples, exact host -> planes -> host and plane ->
// plane round trips, the fixed and straight blend weights (horizontal rounds, vertical
// truncates), the host range at 1.0 and above, the first-band cursor rule, the refused
// set-ups (pixel types, counts, strides, 16-bit alignment) and the band guard.
#include "zvutils/plane_tiling.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "zvutils/engine_errors.h"

namespace {

// A signed 16-bit plane with its own (even) row padding.
struct Plane {
  // step is the distance between rows in bytes, the unit the tilers' init takes, while width and
  // height count samples.
  int width, height, step;
  std::vector<short> samples;
  // Padding counts samples, so step = 2 * (w + padding) stays even: a plane 8 samples wide gets
  // rows of 28 bytes, of which 16 hold samples.
  Plane(int w, int h, int padding = 6) : width(w), height(h), step(2 * (w + padding)) {
    samples.assign(std::size_t(w + padding) * h, 0);
  }
  // step / 2 turns the byte step back into samples; adding step itself to a short pointer would
  // skip two rows at a time.
  short* row(int y) { return samples.data() + std::size_t(y) * (step / 2); }
  const short* row(int y) const { return samples.data() + std::size_t(y) * (step / 2); }
  short& at(int x, int y) { return row(y)[x]; }
};

// An RGB host image of 8- or 16-bit samples with row padding.
struct Host {
  int type, width, height, rowBytes;
  std::vector<unsigned char> bytes;
  // Padding is in bytes here, unlike in Plane. A 16-bit host needs an even value, because the
  // tilers refuse an odd 16-bit stride.
  Host(int t, int w, int h, int padding = 10)
      : type(t), width(w), height(h), rowBytes(3 * psBytesPerSample(t) * w + padding) {
    bytes.assign(std::size_t(rowBytes) * h, 0);
  }
  unsigned get(int x, int y, int c) const {
    const unsigned char* r = bytes.data() + std::size_t(y) * rowBytes;
    if (type == PS_RGB8) return r[3 * x + c];
    unsigned short v;
    // The buffer is made of bytes, so a 16-bit sample is copied in and out with memcpy instead of
    // being read through a cast pointer.
    std::memcpy(&v, r + 2 * (3 * x + c), 2);
    return v;
  }
  // The value is narrowed to the sample width without clamping, so callers must keep v within 255
  // or 65535.
  void set(int x, int y, int c, unsigned v) {
    unsigned char* r = bytes.data() + std::size_t(y) * rowBytes;
    if (type == PS_RGB8) {
      r[3 * x + c] = (unsigned char)v;
    } else {
      const unsigned short s = (unsigned short)v;
      std::memcpy(r + 2 * (3 * x + c), &s, 2);
    }
  }
};

// maxValue is inclusive. The fixed seed repeats the same image on each run, and the row padding
// keeps its zeros because only samples are set.
void fillRandom(Host& h, unsigned maxValue, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<unsigned> d(0, maxValue);
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x)
      for (int c = 0; c < 3; ++c) h.set(x, y, c, d(rng));
}

// ---- the walk ----------------------------------------------------------------------------

struct WalkCase {
  const char* name;
  int width, block;
  // A fraction of the block, not pixels: 8.0f / 384 asks for 8 pixels with a block of 384.
  float overlap;
  int tileWidth;
  std::vector<int> starts;
  std::vector<int> leftOverlaps;  // written-to column - x at each setBlock
};

class PlaneWalk : public ::testing::TestWithParam<WalkCase> {};

// The planes are one row high, so the walk has a single band and only the horizontal steps are
// seen.
TEST_P(PlaneWalk, TileStartsAndLeftOverlaps) {
  const WalkCase& c = GetParam();
  Plane in(c.width, 1), out(c.width, 1);
  const short* ins[1] = {in.row(0)};
  short* outs[1] = {out.row(0)};
  BlockProcPmPn t;
  t.rampShape = 0.01f;
  // The order is input count, rows and step, the same for the outputs, then image size, block size
  // and overlap. The last three arguments are the allocation callback, the release callback and
  // their user pointer.
  ASSERT_TRUE(t.init(1, ins, in.step, 1, outs, out.step, c.width, 1, c.block, c.block, c.overlap,
                     nullptr, nullptr, nullptr));
  EXPECT_EQ(t.tileW, c.tileWidth);
  std::vector<int> starts, overlaps;
  while (t.getBlock()) {
    // Both values must be taken between getBlock and setBlock, while writtenX still tells where
    // the previous tile ended. In the first case that tile covers 0..351 and the next starts at
    // 325, so 352 - 325 = 27 columns overlap.
    starts.push_back(t.curX);
    overlaps.push_back(t.writtenX - t.curX);
    ASSERT_TRUE(t.setBlock());
  }
  EXPECT_EQ(starts, c.starts);
  EXPECT_EQ(overlaps, c.leftOverlaps);
  EXPECT_EQ(t.tilesX, int(c.starts.size())) << "the counts are those of the walk";
}

// The last tile is moved left so that it ends on the image edge, which can make its overlap far
// larger than planned. For width 1150 it starts at 1150 - 384 = 766, while the tile before it ends
// at 752 + 384 = 1136, so 370 columns overlap.
INSTANTIATE_TEST_SUITE_P(
    Examples, PlaneWalk,
    ::testing::Values(WalkCase{"w1000_block348", 1000, 348, 0.1f, 352, {0, 325, 648}, {0, 27, 29}},
                      WalkCase{"w1000_block384_8px", 1000, 384, 8.0f / 384, 512, {0, 488}, {0, 24}},
                      WalkCase{"w1150_block384_8px", 1150, 384, 8.0f / 384, 384, {0, 376, 752, 766},
                               {0, 8, 8, 370}}),
    zvtest::ParamName());

// ---- round trips -------------------------------------------------------------------------

struct SizeCase {
  const char* name;
  int width, height, block;
  bool sixteen;
};

class PlaneRoundTrip : public ::testing::TestWithParam<SizeCase> {};

// Host -> 3 planes with BlockProcC3Pn, then planes -> host with BlockProcPnC3, tiles
// untouched: every sample comes back (16-bit 32768 is stored as 32767 in a plane, so the
// test keeps 16-bit samples below it).
TEST_P(PlaneRoundTrip, HostToPlanesToHostIsExact) {
  const SizeCase& c = GetParam();
  const int type = c.sixteen ? PS_RGB16 : PS_RGB8;
  // The two hosts have different row padding, so a pass that mixed up the source and destination
  // strides would fail the comparison.
  Host src(type, c.width, c.height), dst(type, c.width, c.height, 4);
  fillRandom(src, c.sixteen ? 32767u : 255u, 7u + c.width);
  Plane p0(c.width, c.height), p1(c.width, c.height), p2(c.width, c.height);
  short* outs[3] = {p0.row(0), p1.row(0), p2.row(0)};

  BlockProcC3Pn in;
  in.rampShape = 0.01f;
  // Dividing by the block keeps the planned overlap at 8 pixels for both block sizes used: 8 / 64
  // = 0.125 and 8 / 384.
  ASSERT_TRUE(in.init(type, src.bytes.data(), src.rowBytes, 3, outs, p0.step, c.width, c.height, c.block,
                      c.block, 8.0f / c.block, nullptr, nullptr, nullptr));
  int tiles = 0;
  while (in.getBlock()) {
    ASSERT_TRUE(in.setBlock());
    ++tiles;
  }
  EXPECT_EQ(tiles, in.tilesX * in.tilesY);
  // Releasing by hand also checks the band guards: release throws on a damaged one, which fails
  // the test, whereas the destructor would just record the error.
  in.release();

  const short* ins[3] = {p0.row(0), p1.row(0), p2.row(0)};
  BlockProcPnC3 back;
  back.rampShape = 0.01f;
  // The way back uses another block size and overlap than the way in, so in the larger images the
  // seams fall elsewhere and exactness can't depend on matching layouts.
  ASSERT_TRUE(back.init(3, ins, p0.step, type, dst.bytes.data(), dst.rowBytes, c.width, c.height, 348, 348,
                        0.1f, nullptr, nullptr, nullptr));
  while (back.getBlock()) ASSERT_TRUE(back.setBlock());
  back.release();
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_EQ(dst.get(x, y, ch), src.get(x, y, ch)) << x << "," << y << " channel " << ch;
}

// Planes -> planes with BlockProcPmPn, two inputs, outputs copied from the inputs.
TEST_P(PlaneRoundTrip, PlanesToPlanesIsExact) {
  const SizeCase& c = GetParam();
  // The outputs have 2 samples of padding against 6 for the inputs, which makes the input and
  // output steps differ.
  Plane a(c.width, c.height), b(c.width, c.height), oa(c.width, c.height, 2), ob(c.width, c.height, 2);
  std::mt19937 rng(3);
  // Planes carry negative samples too, so the whole signed range has to survive. A 16-bit sample
  // scaled by a power of two fits a float exactly.
  std::uniform_int_distribution<int> d(-32768, 32767);
  for (short& s : a.samples) s = short(d(rng));
  for (short& s : b.samples) s = short(d(rng));
  const short* ins[2] = {a.row(0), b.row(0)};
  short* outs[2] = {oa.row(0), ob.row(0)};
  BlockProcPmPn t;
  t.rampShape = 0.02f;
  ASSERT_TRUE(t.init(2, ins, a.step, 2, outs, oa.step, c.width, c.height, c.block, c.block, 0.17f, nullptr,
                     nullptr, nullptr));
  // The array lists the input tiles first and the output tiles after them, so with two inputs the
  // outputs are at 2 and 3. A null return ends the walk.
  while (GIMG<float>** tiles = t.getBlock()) {
    // Rows are copied one by one, through row() on both sides, so nothing is assumed about how far
    // apart a tile's rows lie.
    for (int k = 0; k < 2; ++k)
      for (int y = 0; y < t.tileH; ++y)
        std::memcpy(tiles[2 + k]->row(y), tiles[k]->row(y), sizeof(float) * t.tileW);
    ASSERT_TRUE(t.setBlock());
  }
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      ASSERT_EQ(oa.at(x, y), a.at(x, y)) << x << "," << y;
      ASSERT_EQ(ob.at(x, y), b.at(x, y)) << x << "," << y;
    }
}

// Tiles read in reverse order into the caller's images (as a parallel walk may read them)
// and handed back in walk order write the planes of the serial getBlock/setBlock walk.
TEST_P(PlaneRoundTrip, OutOfOrderTilesWriteTheSerialPlanes) {
  const SizeCase& c = GetParam();
  Plane a(c.width, c.height), b(c.width, c.height);
  Plane serial(c.width, c.height, 2), walked(c.width, c.height, 2);
  std::mt19937 rng(5);
  // With samples from 0 up and weights 0.7 and 0.2 the mix stays below 0.9, so no difference can
  // be hidden by saturation.
  std::uniform_int_distribution<int> d(0, 32767);
  for (short& s : a.samples) s = short(d(rng));
  for (short& s : b.samples) s = short(d(rng));
  const short* ins[2] = {a.row(0), b.row(0)};
  // The output tile: a mix of both inputs, different in every tile's overlap.
  auto mix = [](GIMG<float>* const* t, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t[2]->row(y)[x] = 0.7f * t[0]->row(y)[x] + 0.2f * t[1]->row(y)[x];
  };
  {
    // The reference comes from the plain walk in its own scope, so that tiler is gone before the
    // second one starts.
    short* outs[1] = {serial.row(0)};
    BlockProcPmPn t;
    ASSERT_TRUE(t.init(2, ins, a.step, 1, outs, serial.step, c.width, c.height, c.block, c.block, 0.17f, nullptr,
                       nullptr, nullptr));
    while (GIMG<float>** tiles = t.getBlock()) {
      mix(tiles, t.tileW, t.tileH);
      ASSERT_TRUE(t.setBlock());
    }
  }
  short* outs[1] = {walked.row(0)};
  BlockProcPmPn t;
  ASSERT_TRUE(t.init(2, ins, a.step, 1, outs, walked.step, c.width, c.height, c.block, c.block, 0.17f, nullptr,
                     nullptr, nullptr));
  const std::vector<TileOrigin> origins = t.origins();
  // Keeps the three images of each tile alive between the reading loop and the writing loop.
  std::vector<std::vector<std::unique_ptr<GIMG<float>>>> held(origins.size());
  // The test comes before the decrement, so the unsigned index runs from the last tile down to 0
  // and stops there without wrapping.
  for (std::size_t i = origins.size(); i-- > 0;) {
    for (int k = 0; k < 3; ++k) held[i].push_back(std::make_unique<GIMG<float>>(t.tileW, t.tileH));
    GIMG<float>* tile[3] = {held[i][0].get(), held[i][1].get(), held[i][2].get()};
    // readTile is told its origin, so the order of the reads is free; the images belong to the
    // caller and must have the tiler's tile size.
    ASSERT_TRUE(t.readTile(origins[i].x, origins[i].y, tile));
    mix(tile, t.tileW, t.tileH);
  }
  // setNextBlock takes no origin and assumes the next one of the walk. Tiles must therefore come
  // in the order of origins(), or they would land and blend in the wrong place.
  for (std::size_t i = 0; i < origins.size(); ++i) {
    GIMG<float>* tile[3] = {held[i][0].get(), held[i][1].get(), held[i][2].get()};
    ASSERT_TRUE(t.setNextBlock(tile)) << "tile " << i;
  }
  GIMG<float>* none[3] = {held[0][0].get(), held[0][1].get(), held[0][2].get()};
  EXPECT_FALSE(t.setNextBlock(none));  // past the last tile
  // This compares the whole buffers, row padding included. The padding starts as zeros in both
  // planes, so a write beyond the row in just one of the walks would show up.
  EXPECT_EQ(walked.samples, serial.samples);
}

// The sizes cover images smaller than one block, several tiles both ways, and width 1150, where
// the first pass has the 370 column overlap of the walk test.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PlaneRoundTrip,
    ::testing::Values(SizeCase{"px1x1_8bit", 1, 1, 384, false}, SizeCase{"px1x1_16bit", 1, 1, 384, true},
                      SizeCase{"px17x5_8bit", 17, 5, 384, false}, SizeCase{"px17x5_16bit", 17, 5, 384, true},
                      SizeCase{"px1000x750_8bit", 1000, 750, 384, false},
                      SizeCase{"px1000x750_16bit", 1000, 750, 384, true},
                      SizeCase{"px1150x40_8bit", 1150, 40, 384, false},
                      SizeCase{"px1150x40_16bit", 1150, 40, 384, true},
                      SizeCase{"px300x200_block64_8bit", 300, 200, 64, false}),
    zvtest::ParamName());

// ---- blend weights -----------------------------------------------------------------------

// Two tiles along an axis whose second tile overlaps the first by `overlap` pixels: the
// first tile writes 0, the second `value`; the overlap holds the blend.
struct BlendCase {
  const char* name;
  // Two 16 pixel tiles cover the length, so the overlap is 32 - length: 32 - 29 = 3.
  int length;      // 31, 30, 29 give overlaps 1, 2, 3 with block 16 and no planned overlap
  int overlap;
  short value;
  std::vector<short> horizontal;  // rounded
  std::vector<short> vertical;    // truncated
};

class PlaneBlend : public ::testing::TestWithParam<BlendCase> {};

// Runs the two-tile walk along one axis, the other being 1 pixel long, and returns the blended
// samples of the overlap.
std::vector<short> blendOf(int w, int h, short value, bool acrossRows, int overlap) {
  Plane in(w, h), out(w, h);
  const short* ins[1] = {in.row(0)};
  short* outs[1] = {out.row(0)};
  BlockProcPmPn t;
  t.rampShape = 0.01f;
  // No overlap is planned, so what there is comes from moving the second tile back to the edge.
  // The checks are EXPECT because ASSERT can't be used in a function that returns a value.
  EXPECT_TRUE(t.init(1, ins, in.step, 1, outs, out.step, w, h, 16, 16, 0.0f, nullptr, nullptr, nullptr));
  int k = 0;
  while (GIMG<float>** tiles = t.getBlock()) {
    // The first tile is all 0, so a sample in the overlap is simply the second tile's weight times
    // value. Dividing by 32768 is the plane scale and is exact in a float.
    const float v = k++ == 0 ? 0.0f : float(value) / 32768.0f;
    for (int y = 0; y < t.tileH; ++y)
      for (int x = 0; x < t.tileW; ++x) tiles[1]->row(y)[x] = v;
    EXPECT_TRUE(t.setBlock());
  }
  EXPECT_EQ(k, 2);
  std::vector<short> got;
  // The second tile ends on the edge and is 16 long, so the overlap begins where it starts: at 13
  // for a length of 29.
  const int first = (acrossRows ? h : w) - 16;
  for (int i = 0; i < overlap; ++i) got.push_back(acrossRows ? out.at(0, first + i) : out.at(first + i, 0));
  return got;
}

TEST_P(PlaneBlend, HorizontalRoundsVerticalTruncates) {
  const BlendCase& c = GetParam();
  EXPECT_EQ(blendOf(c.length, 1, c.value, false, c.overlap), c.horizontal);
  EXPECT_EQ(blendOf(1, c.length, c.value, true, c.overlap), c.vertical);
}

INSTANTIATE_TEST_SUITE_P(
    Overlaps, PlaneBlend,
    ::testing::Values(BlendCase{"one", 31, 1, 16383, {8192}, {8191}},
                      BlendCase{"two", 30, 2, 16383, {5461, 10922}, {5460, 10922}},
                      BlendCase{"three", 29, 3, 16383, {4096, 8192, 12287}, {4095, 8191, 12287}},
                      // from 4 pixels on, the straight ramp k / (n - 1) from 0 to 1
                      BlendCase{"four", 28, 4, 16383, {0, 5461, 10922, 16383}, {0, 5461, 10922, 16383}}),
    zvtest::ParamName());

// ---- host range --------------------------------------------------------------------------

struct RangeCase {
  const char* name;
  bool sixteen;
  float value;
  unsigned expected;
};

class PlaneHostRange : public ::testing::TestWithParam<RangeCase> {};

// One input plane is enough here, since the test overwrites the three tiles that become the host's
// channels.
TEST_P(PlaneHostRange, TileValueBecomesHostSample) {
  const RangeCase& c = GetParam();
  const int type = c.sixteen ? PS_RGB16 : PS_RGB8;
  Plane p(8, 3);
  const short* ins[1] = {p.row(0)};
  Host dst(type, 8, 3);
  BlockProcPnC3 t;
  ASSERT_TRUE(t.init(1, ins, p.step, type, dst.bytes.data(), dst.rowBytes, 8, 3, 348, 348, 0.1f, nullptr,
                     nullptr, nullptr));
  GIMG<float>** tiles = t.getBlock();
  ASSERT_NE(tiles, nullptr);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < t.tileH; ++y)
      for (int x = 0; x < t.tileW; ++x) tiles[k]->row(y)[x] = c.value;
  ASSERT_TRUE(t.setBlock());
  // The 8 x 3 image fits in one block, so the walk is over after a single tile.
  EXPECT_EQ(t.getBlock(), nullptr);
  EXPECT_EQ(dst.get(0, 0, 0), c.expected);
  // The last pixel and channel are checked as well, so the conversion has to reach the end of the
  // last row.
  EXPECT_EQ(dst.get(7, 2, 2), c.expected);
}

// A value of 1.0 becomes 32768 in a 16-bit host, one more than a signed plane sample can hold, so
// the two ranges must not be confused.
INSTANTIATE_TEST_SUITE_P(
    Values, PlaneHostRange,
    ::testing::Values(RangeCase{"one_8bit", false, 1.0f, 255}, RangeCase{"one_16bit", true, 1.0f, 32768},
                      // the host's 16-bit range ends at 32768: larger values are clamped
                      RangeCase{"two_16bit", true, 2.0f, 32768}, RangeCase{"negative_8bit", false, -0.5f, 0},
                      RangeCase{"half_8bit", false, 0.5f, 128}),
    zvtest::ParamName());

// ---- cursor rule -------------------------------------------------------------------------

TEST(PlaneTilerCursor, GetBlockTwiceInTheFirstBandGivesTheSameTile) {
  Plane in(1000, 20), out(1000, 20);
  const short* ins[1] = {in.row(0)};
  short* outs[1] = {out.row(0)};
  BlockProcPmPn t;
  ASSERT_TRUE(t.init(1, ins, in.step, 1, outs, out.step, 1000, 20, 348, 348, 0.1f, nullptr, nullptr, nullptr));
  ASSERT_NE(t.getBlock(), nullptr);
  EXPECT_EQ(t.curX, 0);
  // Without a setBlock in between, the second call hands out the tile at 0 again. Once the tile is
  // set, the next one starts at 325, as in the walk test with the same width, block and overlap.
  ASSERT_NE(t.getBlock(), nullptr);
  EXPECT_EQ(t.curX, 0);
  ASSERT_TRUE(t.setBlock());
  ASSERT_NE(t.getBlock(), nullptr);
  EXPECT_EQ(t.curX, 325);
}

// ---- refusals ----------------------------------------------------------------------------

TEST(PlaneTilerRefuses, PixelTypesOtherThanRgbInPnC3) {
  Plane p(8, 8);
  // One plane may stand in for three because just the set-up is tested and no tile is processed.
  const short* ins[3] = {p.row(0), p.row(0), p.row(0)};
  Host dst(PS_RGB8, 8, 8);
  for (int type : {0, 2, 5, 6, 7, 8}) {
    BlockProcPnC3 t;
    EXPECT_FALSE(t.init(3, ins, p.step, type, dst.bytes.data(), dst.rowBytes, 8, 8, 348, 348, 0.1f, nullptr,
                        nullptr, nullptr))
        << type;
    // After a refused init the tiler must hand out nothing, so a caller that ignores the result
    // gets an empty walk.
    EXPECT_EQ(t.getBlock(), nullptr);
  }
}

TEST(PlaneTilerRefuses, PlaneCountsOutsideTheSixSlots) {
  Plane p(8, 8);
  // Seven entries are supplied so that the count of 7 is backed by real pointers and the refusal
  // is due to the count alone.
  const short* ins[7] = {p.row(0), p.row(0), p.row(0), p.row(0), p.row(0), p.row(0), p.row(0)};
  short* outs[7] = {p.row(0), p.row(0), p.row(0), p.row(0), p.row(0), p.row(0), p.row(0)};
  Host host(PS_RGB8, 8, 8);
  for (int n : {0, 7, -1}) {
    BlockProcPnC3 a;
    EXPECT_FALSE(a.init(n, ins, p.step, PS_RGB8, host.bytes.data(), host.rowBytes, 8, 8, 348, 348, 0.1f,
                        nullptr, nullptr, nullptr));
    BlockProcC3Pn b;
    EXPECT_FALSE(b.init(PS_RGB8, host.bytes.data(), host.rowBytes, n, outs, p.step, 8, 8, 348, 348, 0.1f,
                        nullptr, nullptr, nullptr));
    BlockProcPmPn c;
    EXPECT_FALSE(c.init(n, ins, p.step, 1, outs, p.step, 8, 8, 348, 348, 0.1f, nullptr, nullptr, nullptr));
  }
  BlockProcPmPn c;
  EXPECT_FALSE(c.init(1, ins, p.step, 7, outs, p.step, 8, 8, 348, 348, 0.1f, nullptr, nullptr, nullptr));
  // The same object is set up again after a refusal, and below after a success without a release
  // between, so init must cope with both.
  EXPECT_TRUE(c.init(1, ins, p.step, 0, outs, p.step, 8, 8, 348, 348, 0.1f, nullptr, nullptr, nullptr))
      << "no output is a valid pass";
  // Six is the limit for inputs and outputs separately: six of each are accepted together.
  EXPECT_TRUE(c.init(6, ins, p.step, 6, outs, p.step, 8, 8, 348, 348, 0.1f, nullptr, nullptr, nullptr));
}

// Host rows: strides at least a row long; 16-bit rows on an even address and stride.
struct StrideCase {
  const char* name;
  int type;
  int rowBytes;
  int offset;  // bytes added to the data address
  bool accepted;
};

class PlaneTilerStride : public ::testing::TestWithParam<StrideCase> {};

TEST_P(PlaneTilerStride, HostRowsFollowTheStrideRule) {
  const StrideCase& c = GetParam();
  const int w = 10, h = 4;
  // Rows of 64 bytes fit the widest stride in the cases, and the 8 spare bytes leave room for the
  // address offset.
  std::vector<unsigned char> bytes(std::size_t(64) * h + 8, 0);
  unsigned char* data = bytes.data() + c.offset;
  Plane p(w, h);
  const short* ins[3] = {p.row(0), p.row(0), p.row(0)};
  short* outs[3] = {p.row(0), p.row(0), p.row(0)};
  // The host is the destination for this tiler and the source for the next; both must apply the
  // same rule.
  BlockProcPnC3 a;
  EXPECT_EQ(a.init(3, ins, p.step, c.type, data, c.rowBytes, w, h, 348, 348, 0.1f, nullptr, nullptr, nullptr),
            c.accepted);
  BlockProcC3Pn b;
  EXPECT_EQ(b.init(c.type, data, c.rowBytes, 3, outs, p.step, w, h, 348, 348, 0.1f, nullptr, nullptr, nullptr),
            c.accepted);
}

// At 10 pixels a row needs 30 bytes in 8 bits and 60 in 16 bits. A stride of 61 is long enough but
// odd, and 58 is even but one sample short, so each half of the rule is tested by itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaneTilerStride,
    ::testing::Values(StrideCase{"rgb8_exact", PS_RGB8, 30, 0, true}, StrideCase{"rgb8_odd", PS_RGB8, 31, 1, true},
                      StrideCase{"rgb8_short", PS_RGB8, 29, 0, false}, StrideCase{"rgb8_zero", PS_RGB8, 0, 0, false},
                      StrideCase{"rgb8_negative", PS_RGB8, -30, 0, false},
                      StrideCase{"rgb16_exact", PS_RGB16, 60, 0, true},
                      StrideCase{"rgb16_padded_even", PS_RGB16, 64, 0, true},
                      StrideCase{"rgb16_odd_stride", PS_RGB16, 61, 0, false},
                      StrideCase{"rgb16_odd_address", PS_RGB16, 60, 1, false},
                      StrideCase{"rgb16_short", PS_RGB16, 58, 0, false}),
    zvtest::ParamName());

TEST(PlaneTilerRefuses, PlaneStepsShorterThanARowOrOdd) {
  Plane p(8, 8);
  const short* ins[1] = {p.row(0)};
  short* outs[1] = {p.row(0)};
  BlockProcPmPn t;
  // A row of 8 samples takes 16 bytes, so 14 is one sample short, while the 17 below is long
  // enough but odd.
  EXPECT_FALSE(t.init(1, ins, 14, 1, outs, p.step, 8, 8, 348, 348, 0.1f, nullptr, nullptr, nullptr));
  EXPECT_FALSE(t.init(1, ins, p.step, 1, outs, 17, 8, 8, 348, 348, 0.1f, nullptr, nullptr, nullptr));
  const short* none[1] = {nullptr};
  EXPECT_FALSE(t.init(1, none, p.step, 1, outs, p.step, 8, 8, 348, 348, 0.1f, nullptr, nullptr, nullptr));
  EXPECT_FALSE(t.init(1, ins, p.step, 1, outs, p.step, 8, 0, 348, 348, 0.1f, nullptr, nullptr, nullptr));
  EXPECT_FALSE(t.init(1, ins, p.step, 1, outs, p.step, 8, 8, 0, 348, 0.1f, nullptr, nullptr, nullptr));
  EXPECT_EQ(t.getBlock(), nullptr);
}

// A grey source passes init (its rows are not RGB rows) but hands out no tile.
TEST(PlaneTilerRefuses, GreySourceGivesNoTile) {
  Plane p(8, 8);
  short* outs[3] = {p.row(0), p.row(0), p.row(0)};
  std::vector<unsigned char> grey(64, 0);
  BlockProcC3Pn t;
  // The stride of 8 bytes is one full grey row; the RGB rule would ask for 24 and refuse it.
  ASSERT_TRUE(t.init(PS_GRAY8, grey.data(), 8, 3, outs, p.step, 8, 8, 348, 348, 0.1f, nullptr, nullptr, nullptr));
  EXPECT_EQ(t.getBlock(), nullptr);
}

// ---- band buffers ------------------------------------------------------------------------

struct Counting {
  int allocations = 0, frees = 0;
  // The callbacks are static so that they pass as plain function pointers; the counter comes in
  // through the user pointer.
  static void* alloc(std::size_t n, void* u) {
    ++static_cast<Counting*>(u)->allocations;
    return std::malloc(n);
  }
  static void release(void* p, void* u) {
    ++static_cast<Counting*>(u)->frees;
    std::free(p);
  }
};

TEST(PlaneTilerBands, ComeFromTheCallbacksOnePerOutput) {
  // Declared outside the inner block because the tiler's destructor still calls the release
  // callback with this address.
  Counting count;
  {
    Plane p(40, 8);
    const short* ins[2] = {p.row(0), p.row(0)};
    short* outs[3] = {p.row(0), p.row(0), p.row(0)};
    BlockProcPmPn t;
    ASSERT_TRUE(t.init(2, ins, p.step, 3, outs, p.step, 40, 8, 348, 348, 0.1f, &Counting::alloc,
                       &Counting::release, &count));
    // 40 samples of 2 bytes make 80, already a multiple of 16, so nothing is added.
    EXPECT_EQ(t.bandRowBytes, 80);
    // The bands follow the three outputs and not the two inputs, and they are already allocated by
    // init.
    EXPECT_EQ(count.allocations, 3);
  }
  EXPECT_EQ(count.frees, 3);
}

// The band buffers are protected members; a test-only subclass reaches them.
struct PeekPnC3 : BlockProcPnC3 {
  // The pointer doesn't pass ownership, so it must not be used after release.
  HostBuffer* band() { return bands_[0].get(); }
};

TEST(PlaneTilerBands, OverwrittenGuardIsReportedAt104) {
  Plane p(40, 8);
  const short* ins[3] = {p.row(0), p.row(0), p.row(0)};
  Host dst(PS_RGB8, 40, 8);
  PeekPnC3 t;
  ASSERT_TRUE(t.init(3, ins, p.step, PS_RGB8, dst.bytes.data(), dst.rowBytes, 40, 8, 348, 348, 0.1f, nullptr,
                     nullptr, nullptr));
  EXPECT_EQ(t.bandRowBytes, 128);  // 3 x 40 rounded up to 16
  ASSERT_NE(t.band(), nullptr);
  EXPECT_EQ(t.band()->size, (t.tileH + 1) * 128);
  // The guard byte lies at index size, directly behind the usable bytes, so this imitates an
  // overrun by one.
  t.band()->data[t.band()->size] = 'x';
  int code = 0;
  // release throws the error code as an int. If nothing is thrown, code stays 0 and the check
  // below fails.
  try {
    t.release();
  } catch (int e) {
    code = e;
  }
  EXPECT_EQ(code, ERR_GUARD_BYTE);
}

TEST(PlaneTilerBands, DestructorRecordsADamagedGuardInsteadOfThrowing) {
  // Takes away an error left by an earlier test, which would otherwise be read as this one's at
  // the end.
  zv::takeEngineError();
  {
    Plane p(40, 8);
    const short* ins[1] = {p.row(0)};
    short* outs[1] = {p.row(0)};
    struct Peek : BlockProcPmPn {
      HostBuffer* band() { return bands_[0].get(); }
    } t;
    ASSERT_TRUE(t.init(1, ins, p.step, 1, outs, p.step, 40, 8, 348, 348, 0.1f, nullptr, nullptr, nullptr));
    // The destructor runs at the end of this block. It can't let an exception out without ending
    // the program, so the code has to be fetched afterwards.
    t.band()->data[t.band()->size] = 0;
  }
  EXPECT_EQ(zv::takeEngineError(), ERR_GUARD_BYTE);
}

// ---- threads -----------------------------------------------------------------------------

TEST(PlaneTilerThreads, OneAndManyThreadsWriteTheSamePlanes) {
  const int w = 900, h = 700;
  Host src(PS_RGB16, w, h);
  // Here 32768 is included, the top of the host's 16-bit range, although a plane can't store it
  // exactly: the two runs need only agree with each other.
  fillRandom(src, 32768u, 11);
  auto run = [&](int threads) {
    omp_set_num_threads(threads);
    Plane p0(w, h), p1(w, h), p2(w, h);
    short* outs[3] = {p0.row(0), p1.row(0), p2.row(0)};
    BlockProcC3Pn t;
    t.rampShape = 0.01f;
    EXPECT_TRUE(t.init(PS_RGB16, src.bytes.data(), src.rowBytes, 3, outs, p0.step, w, h, 256, 256, 0.2f,
                       nullptr, nullptr, nullptr));
    while (GIMG<float>** tiles = t.getBlock()) {
      // Changes the tiles in place, so the overlaps blend converted values and not copies of the
      // source.
      p3RGBToYCC(tiles, true);
      t.setBlock();
    }
    // The planes are local to the run, so their samples are copied into one vector before they go;
    // the row padding is compared too.
    std::vector<short> all = p0.samples;
    all.insert(all.end(), p1.samples.begin(), p1.samples.end());
    all.insert(all.end(), p2.samples.begin(), p2.samples.end());
    return all;
  };
  // The thread count outlives this test, so it is read before the runs and put back afterwards.
  const int before = omp_get_max_threads();
  const std::vector<short> one = run(1), many = run(8);
  omp_set_num_threads(before);
  EXPECT_EQ(one, many);
}

}  // namespace
