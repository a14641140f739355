// Host pixel formats: the small per-type functions, exact host -> float -> host round
// trips for every pixel type and path, the 16-bit clamp, untouched extra channels,
// clipped block reads with edge replication, plane reuse and unhandled types.
#include "tests/support/param_names.h"
#include "zvutils/host_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"

namespace {

// ---- small functions ----------------------------------------------------------------------

struct TypeCase {
  // The code handed to all four functions, including ones that name no pixel type, such as 0 and
  // -1.
  int type;
  int channels, bytesPerSample, bytesPerPixel, pixelStep;  // pixelStep 0: psPixelPtr null
};
// googletest finds this by argument-dependent lookup and prints a case as, say, type5 instead of a
// dump of its bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << "type" << c.type; }

class PixelTypeTable : public ::testing::TestWithParam<TypeCase> {};

TEST_P(PixelTypeTable, AnswersPerCode) {
  const TypeCase c = GetParam();
  EXPECT_EQ(psChannels(c.type), c.channels);
  EXPECT_EQ(psBytesPerSample(c.type), c.bytesPerSample);
  EXPECT_EQ(psBytesPerPixel(c.type), c.bytesPerPixel);
  // Only an address is computed, nothing is read: the largest step is 8, so the offset reaches 2 *
  // 1000 + 5 * 8 = 2040, inside the buffer.
  unsigned char buf[4096];
  unsigned char* p = psPixelPtr(c.type, buf, 1000, 5, 2);
  if (c.pixelStep == 0) {
    EXPECT_EQ(p, nullptr);
  } else {
    EXPECT_EQ(p - buf, 2 * 1000 + 5 * c.pixelStep);
  }
}

// Four-channel types 5 and 6 report 3 channels, the colours alone, but step by 4 and 8 bytes. Grey
// types 7 and 8 report 0 bytes per pixel although their pointers step by 1 and 2. Codes that name
// no type report 0 channels and a null pointer, yet still 1 byte per sample.
INSTANTIATE_TEST_SUITE_P(Codes, PixelTypeTable,
                         ::testing::Values(TypeCase{0, 0, 1, 0, 0}, TypeCase{1, 3, 1, 3, 3},
                                           TypeCase{2, 0, 1, 0, 0}, TypeCase{3, 3, 2, 6, 6},
                                           TypeCase{4, 0, 1, 0, 0}, TypeCase{5, 3, 1, 4, 4},
                                           TypeCase{6, 3, 2, 8, 8}, TypeCase{7, 1, 1, 0, 1},
                                           TypeCase{8, 1, 2, 0, 2}, TypeCase{9, 0, 1, 0, 0},
                                           TypeCase{-1, 0, 1, 0, 0}),
    zvtest::ParamName());

TEST(AlignTo16, RoundsUpToMultiplesOf16) {
  // Values already on a multiple stay, others move up: 1500 lies between 93 * 16 = 1488 and 94 *
  // 16 = 1504, so it becomes 1504.
  const int cases[][2] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {1500, 1504}, {2048, 2048}};
  for (const auto& c : cases) EXPECT_EQ(alignTo16(c[0]), c[1]) << c[0];
}

// ---- host buffers for the tests -------------------------------------------------------------

struct HostBuf {
  int type, width, height, rowBytes;
  std::vector<unsigned char> bytes;
  HostBuf(int t, int w, int h) : type(t), width(w), height(h) {
    // Each row is rounded up to 8 bytes and then gets 8 more, so a routine that takes the width
    // for the row length lands on the wrong pixels: 5 RGB8 pixels need 15 bytes and get 16 + 8 =
    // 24. Grey types report 0 bytes per pixel, so their sample size is used instead.
    rowBytes = (w * (psBytesPerPixel(t) ? psBytesPerPixel(t) : psBytesPerSample(t)) + 7) / 8 * 8 + 8;
    bytes.assign(std::size_t(rowBytes) * h, 0);
  }
  // psChannels counts colours only, so the fourth sample of the ARGB types has to be added here;
  // loops over s would otherwise miss the last colour.
  int samplesPerPixel() const {
    return psChannels(type) == 1 ? 1 : (type == PS_ARGB8 || type == PS_ARGB16 ? 4 : 3);
  }
  // s counts stored samples, so in four-channel pixels 0 is the extra one and the colours are 1 to
  // 3. memcpy reads a 16-bit value without needing an aligned short pointer into the byte array.
  unsigned sample(int x, int y, int s) const {
    const unsigned char* p = psPixelPtr(type, bytes.data(), rowBytes, x, y);
    if (psBytesPerSample(type) == 2) {
      unsigned short v;
      std::memcpy(&v, p + 2 * s, 2);
      return v;
    }
    return p[s];
  }
  void set(int x, int y, int s, unsigned v) {
    unsigned char* p = psPixelPtr(type, bytes.data(), rowBytes, x, y);
    if (psBytesPerSample(type) == 2) {
      const unsigned short w = static_cast<unsigned short>(v);
      std::memcpy(p + 2 * s, &w, 2);
    } else {
      p[s] = static_cast<unsigned char>(v);
    }
  }
  // The 16-bit ceiling is kHost16Max, not 65535; colour samples above it would be clamped on
  // writing and break an exact round trip.
  unsigned maxSample() const { return psBytesPerSample(type) == 2 ? kHost16Max : 255; }
  bool isExtra(int s) const { return samplesPerPixel() == 4 && s == 0; }
};

// Every sample value of the type appears (in order, then random), extras random.
void fillAllValues(HostBuf& b, unsigned seed) {
  std::mt19937 rng(seed);
  unsigned next = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      for (int s = 0; s < b.samplesPerPixel(); ++s) {
        if (b.isExtra(s)) {
          // Extra samples use the full 8-bit or 16-bit range, beyond kHost16Max too, and do not
          // advance next, so no colour value is lost to them.
          b.set(x, y, s, rng() % 65536 & (b.maxSample() == 255 ? 255 : 65535));
          continue;
        }
        // next runs from 0 to maxSample() once, and later samples are random within the same
        // range; a buffer with fewer colour samples than values holds only the lower part of the
        // range.
        b.set(x, y, s, next <= b.maxSample() ? next++ : rng() % (b.maxSample() + 1));
      }
}

// ---- round trips ------------------------------------------------------------------------------

enum class Path { ImageC3, PlanesRegion, PlanesBare, BlockC3, BlockP3, Grey };

struct RoundTripCase {
  const char* name;
  int type;
  Path path;
};

class HostRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Host -> float -> host gives every colour sample back exactly and never writes the extra
// channel of four-channel pixels. 257 x 128 pixels hold every 16-bit value 0..32768.
TEST_P(HostRoundTrip, IsExactAndLeavesTheExtraChannelAlone) {
  const RoundTripCase& c = GetParam();
  // Grey has one sample per pixel and is the tight case: 257 * 128 = 32896 samples for the 32769
  // values from 0 to 32768.
  const int w = 257, h = 128;
  HostBuf in(c.type, w, h), out(c.type, w, h);
  fillAllValues(in, 3);
  // the output's extra channel holds its own marker that must survive
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (out.samplesPerPixel() == 4) out.set(x, y, 0, 77);

  // Each branch fills float images from in and writes them to out; the ASSERT on each return code
  // ends the test before an unfilled out could be compared.
  switch (c.path) {
    case Path::ImageC3: {
      IMG3<float> img(w, h);
      ASSERT_EQ(psToC3(c.type, in.bytes.data(), in.rowBytes, 0, 0, img), 1);
      ASSERT_EQ(c3ToPs(img, c.type, out.bytes.data(), out.rowBytes), 1);
      break;
    }
    case Path::PlanesRegion: {
      // The planes start null and are made by the call, which reports 3 on success where the other
      // readers report 1. The raw pointers only borrow them for p3ToPs.
      std::unique_ptr<GIMG<float>> planes[3];
      ASSERT_EQ(psRegionToPlanes(c.type, in.bytes.data(), in.rowBytes, w, h, 0, 0, w, h, planes), 3);
      GIMG<float>* raw[3] = {planes[0].get(), planes[1].get(), planes[2].get()};
      ASSERT_EQ(p3ToPs(raw, c.type, out.bytes.data(), out.rowBytes), 1);
      break;
    }
    case Path::PlanesBare: {
      GIMG<float> r(w, h), g(w, h), b(w, h);
      GIMG<float>* raw[3] = {&r, &g, &b};
      ASSERT_EQ(psToPlanes(c.type, in.bytes.data(), in.rowBytes, raw), 1);
      float* ptr[3] = {r.data, g.data, b.data};
      const int steps[3] = {r.step, g.step, b.step};
      ASSERT_EQ(planesToPs(ptr, steps, {w, h}, c.type, out.bytes.data(), out.rowBytes), 1);
      break;
    }
    case Path::BlockC3: {
      IMG3<float> tile(w, h);
      ASSERT_EQ(psReadBlockC3(c.type, in.bytes.data(), in.rowBytes, w, h, 0, 0, tile), 1);
      ASSERT_EQ(c3ToPs(tile, c.type, out.bytes.data(), out.rowBytes), 1);
      break;
    }
    case Path::BlockP3: {
      GIMG<float> r(w, h), g(w, h), b(w, h);
      GIMG<float>* raw[3] = {&r, &g, &b};
      ASSERT_EQ(psReadBlockP3(c.type, in.bytes.data(), in.rowBytes, w, h, 0, 0, raw), 1);
      ASSERT_EQ(p3ToPs(raw, c.type, out.bytes.data(), out.rowBytes), 1);
      break;
    }
    case Path::Grey: {
      GIMG<float> p(w, h);
      ASSERT_EQ(psC1ToPlane(c.type, in.bytes.data(), in.rowBytes, p), 1);
      ASSERT_EQ(planeToPsC1(p, c.type, out.bytes.data(), out.rowBytes), 1);
      break;
    }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int s = 0; s < in.samplesPerPixel(); ++s) {
        // The marker 77 was put in the output alone, while the input's extras are random, so both
        // copying the extra channel and clearing it would show.
        if (in.isExtra(s))
          ASSERT_EQ(out.sample(x, y, s), 77u) << "extra channel written at " << x << "," << y;
        else
          ASSERT_EQ(out.sample(x, y, s), in.sample(x, y, s)) << x << "," << y << " sample " << s;
      }
}

// The BlockC3 and BlockP3 paths appear with RGB types only, because those two readers return 0 for
// four-channel pixels.
INSTANTIATE_TEST_SUITE_P(
    Paths, HostRoundTrip,
    ::testing::Values(RoundTripCase{"rgb8Image", PS_RGB8, Path::ImageC3},
                      RoundTripCase{"rgb16Image", PS_RGB16, Path::ImageC3},
                      RoundTripCase{"argb8Image", PS_ARGB8, Path::ImageC3},
                      RoundTripCase{"argb16Image", PS_ARGB16, Path::ImageC3},
                      RoundTripCase{"rgb8Region", PS_RGB8, Path::PlanesRegion},
                      RoundTripCase{"rgb16Region", PS_RGB16, Path::PlanesRegion},
                      RoundTripCase{"argb8Region", PS_ARGB8, Path::PlanesRegion},
                      RoundTripCase{"argb16Region", PS_ARGB16, Path::PlanesRegion},
                      RoundTripCase{"rgb8Bare", PS_RGB8, Path::PlanesBare},
                      RoundTripCase{"argb16Bare", PS_ARGB16, Path::PlanesBare},
                      RoundTripCase{"rgb8BlockC3", PS_RGB8, Path::BlockC3},
                      RoundTripCase{"rgb16BlockC3", PS_RGB16, Path::BlockC3},
                      RoundTripCase{"rgb8BlockP3", PS_RGB8, Path::BlockP3},
                      RoundTripCase{"rgb16BlockP3", PS_RGB16, Path::BlockP3},
                      RoundTripCase{"grey8", PS_GRAY8, Path::Grey},
                      RoundTripCase{"grey16", PS_GRAY16, Path::Grey}),
    zvtest::ParamName());

// ---- writes: rounding, saturation and the 16-bit clamp -----------------------------------------

struct WriteCase {
  const char* name;
  int type;
  float value;
  unsigned expected;
};

class HostWrite : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(HostWrite, RoundsSaturatesAndClampsSixteenBitTo32768) {
  const WriteCase& c = GetParam();
  const int w = 5, h = 3;
  HostBuf out(c.type, w, h);
  // Marks the extra channel with 200, a value no case expects for a colour, so a write into it is
  // seen.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (out.samplesPerPixel() == 4) out.set(x, y, 0, 200);
  // c3ToPs refuses grey types, so those are written from a single plane through planeToPsC1
  // instead of from an interleaved image.
  if (psChannels(c.type) == 3) {
    IMG3<float> img(w, h);
    for (int y = 0; y < h; ++y) std::fill_n(img.row(y), 3 * w, c.value);
    ASSERT_EQ(c3ToPs(img, c.type, out.bytes.data(), out.rowBytes), 1);
  } else {
    GIMG<float> img(w, h);
    for (int y = 0; y < h; ++y) std::fill_n(img.row(y), w, c.value);
    ASSERT_EQ(planeToPsC1(img, c.type, out.bytes.data(), out.rowBytes), 1);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int s = 0; s < out.samplesPerPixel(); ++s)
        ASSERT_EQ(out.sample(x, y, s), out.isExtra(s) ? 200u : c.expected) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Values, HostWrite,
    ::testing::Values(WriteCase{"rgb8Above", PS_RGB8, 1.2f, 255}, WriteCase{"rgb8Below", PS_RGB8, -0.3f, 0},
                      WriteCase{"rgb8TieEven", PS_RGB8, 2.5f / 256, 2},
                      WriteCase{"rgb16Above", PS_RGB16, 1.2f, 32768},
                      WriteCase{"rgb16One", PS_RGB16, 1.0f, 32768},
                      WriteCase{"rgb16WayAbove", PS_RGB16, 3.0f, 32768},
                      WriteCase{"rgb16Below", PS_RGB16, -1.0f, 0},
                      WriteCase{"argb8Above", PS_ARGB8, 1.2f, 255},
                      WriteCase{"argb16Above", PS_ARGB16, 1.2f, 32768},
                      WriteCase{"argb16Mid", PS_ARGB16, 0.5f, 16384},
                      WriteCase{"grey8Above", PS_GRAY8, 1.2f, 255},
                      WriteCase{"grey16Above", PS_GRAY16, 1.2f, 32768},
                      WriteCase{"grey16Just", PS_GRAY16, 32767.4f / 32768, 32767},
                      WriteCase{"rgb8One", PS_RGB8, 1.0f, 255},
                      WriteCase{"rgb8HalfTieToZero", PS_RGB8, 0.5f / 256, 0},
                      WriteCase{"rgb8OneAndHalfTieToTwo", PS_RGB8, 1.5f / 256, 2},
                      WriteCase{"rgb16OneAndHalf", PS_RGB16, 1.5f, 32768},
                      WriteCase{"rgb16MinusTenth", PS_RGB16, -0.1f, 0},
                      WriteCase{"argb16OneAndHalf", PS_ARGB16, 1.5f, 32768}),
    zvtest::ParamName());

// Samples 0, 128 and 255 come out as (v + 0.49) / 256 from psToC3, but as plain v / 256 from
// psReadBlockPlanes, where 255 gives 0.99609375.
TEST(HostRead, EightBitSamplesReadWithTheOffsetExceptByTheOwnFillReaders) {
  HostBuf in(PS_RGB8, 3, 1);
  for (int s = 0; s < 3; ++s) {
    in.set(0, 0, s, 0);
    in.set(1, 0, s, 128);
    in.set(2, 0, s, 255);
  }
  IMG3<float> img(3, 1);
  ASSERT_EQ(psToC3(PS_RGB8, in.bytes.data(), in.rowBytes, 0, 0, img), 1);
  EXPECT_NEAR(img.row(0)[0], 0.0019141f, 1e-7);
  EXPECT_NEAR(img.row(0)[3], 0.5019141f, 1e-7);
  EXPECT_NEAR(img.row(0)[6], 0.9980078f, 1e-7);
  GIMG<float> r(3, 1), g(3, 1), b(3, 1);
  GIMG<float>* raw[3] = {&r, &g, &b};
  ASSERT_EQ(psReadBlockPlanes(PS_RGB8, in.bytes.data(), in.rowBytes, 3, 1, 0, 0, raw), 1);
  EXPECT_EQ(r.row(0)[2], 0.99609375f);
  // written back, the offset values give the samples again
  HostBuf out(PS_RGB8, 3, 1);
  // The offset stays under one half, so rounding removes it: 255.49 goes back to 255.
  ASSERT_EQ(c3ToPs(img, PS_RGB8, out.bytes.data(), out.rowBytes), 1);
  EXPECT_EQ(out.sample(0, 0, 0), 0u);
  EXPECT_EQ(out.sample(1, 0, 1), 128u);
  EXPECT_EQ(out.sample(2, 0, 2), 255u);
}

TEST(HostRead, FloatConventionAddsFortyNineHundredths) {
  HostBuf in(PS_RGB16, 2, 1);
  in.set(0, 0, 0, 0);
  in.set(0, 0, 1, 32768);
  // Pixel 1, sample 2 lands at index 3 * 1 + 2 = 5 of the interleaved float row.
  in.set(1, 0, 2, 1000);
  IMG3<float> img(2, 1);
  psToC3(PS_RGB16, in.bytes.data(), in.rowBytes, 0, 0, img);
  EXPECT_FLOAT_EQ(img.row(0)[0], 0.49f / 32768);
  EXPECT_FLOAT_EQ(img.row(0)[1], 1.0f + 0.49f / 32768);
  EXPECT_FLOAT_EQ(img.row(0)[5], 1000.49f / 32768);
}

// ---- clipped block reads --------------------------------------------------------------------

enum class Reader { C3, P3, Planes, C1 };

// One read of a tw x th tile whose origin may lie so near the right or bottom edge that part of
// the tile falls outside the iw x ih image.
struct BlockCase {
  const char* name;
  int type;
  Reader reader;
  int x, y;  // block origin
  // Cases that name only an origin read a 32 x 24 tile from a 64 x 40 image.
  int iw = 64, ih = 40, tw = 32, th = 24;  // image and tile size
};

class BlockRead : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockRead, ClipsAndReplicatesTheLastValidColumnAndRow) {
  const BlockCase& c = GetParam();
  const int iw = c.iw, ih = c.ih, tw = c.tw, th = c.th;
  HostBuf in(c.type, iw, ih);
  fillAllValues(in, 9);
  // The C3 and P3 readers add 0.49 of a sample step and the Planes and C1 readers do not, so the
  // expected value depends on the reader and not only on the type.
  const bool offset = c.reader == Reader::C3 || c.reader == Reader::P3;
  const float s = psBytesPerSample(c.type) == 2 ? 1.0f / 32768 : 1.0f / 256;
  auto expected = [&](int tx, int ty, int ch) {
    // Clamping the source position models the replication: with x = 54 in a 64-wide image, tile
    // columns 0 to 9 map to 54 to 63 and columns 10 to 31 all stay at 63.
    const int sx = std::min(c.x + tx, iw - 1), sy = std::min(c.y + ty, ih - 1);
    // Skips the extra sample, which comes first in four-channel pixels.
    const int sample = in.samplesPerPixel() == 4 ? ch + 1 : ch;
    const float v = float(in.sample(sx, sy, sample)) * s;
    return offset ? v + 0.49f * s : v;
  };
  if (c.reader == Reader::C3) {
    IMG3<float> tile(tw, th);
    ASSERT_EQ(psReadBlockC3(c.type, in.bytes.data(), in.rowBytes, iw, ih, c.x, c.y, tile), 1);
    for (int ty = 0; ty < th; ++ty)
      for (int tx = 0; tx < tw; ++tx)
        for (int ch = 0; ch < 3; ++ch)
          ASSERT_FLOAT_EQ(tile.row(ty)[3 * tx + ch], expected(tx, ty, ch)) << tx << "," << ty;
  } else if (c.reader == Reader::C1) {
    GIMG<float> plane(tw, th);
    ASSERT_EQ(psReadBlockC1(c.type, in.bytes.data(), in.rowBytes, iw, ih, c.x, c.y, plane), 1);
    for (int ty = 0; ty < th; ++ty)
      for (int tx = 0; tx < tw; ++tx) ASSERT_FLOAT_EQ(plane.row(ty)[tx], expected(tx, ty, 0));
  } else {
    GIMG<float> r(tw, th), g(tw, th), b(tw, th);
    GIMG<float>* raw[3] = {&r, &g, &b};
    const int rc = c.reader == Reader::P3
                       ? psReadBlockP3(c.type, in.bytes.data(), in.rowBytes, iw, ih, c.x, c.y, raw)
                       : psReadBlockPlanes(c.type, in.bytes.data(), in.rowBytes, iw, ih, c.x, c.y, raw);
    ASSERT_EQ(rc, 1);
    for (int ch = 0; ch < 3; ++ch)
      for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx)
          ASSERT_FLOAT_EQ(raw[ch]->row(ty)[tx], expected(tx, ty, ch)) << ch << ":" << tx << "," << ty;
  }
}

// p3Corner starts at the last pixel (63, 39), so that one pixel fills the whole tile; p3BottomOnly
// has full columns but just rows 38 and 39 to read.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockRead,
    ::testing::Values(BlockCase{"c3Inside", PS_RGB8, Reader::C3, 8, 4},
                      BlockCase{"c3TenColumnsLeft", PS_RGB8, Reader::C3, 54, 0},
                      BlockCase{"c3Corner16", PS_RGB16, Reader::C3, 50, 30},
                      BlockCase{"p3BottomOnly", PS_RGB16, Reader::P3, 0, 38},
                      BlockCase{"p3Corner", PS_RGB8, Reader::P3, 63, 39},
                      BlockCase{"planesArgb8Corner", PS_ARGB8, Reader::Planes, 40, 20},
                      BlockCase{"planesArgb16Right", PS_ARGB16, Reader::Planes, 60, 0},
                      BlockCase{"planesRgb8Inside", PS_RGB8, Reader::Planes, 1, 1},
                      BlockCase{"grey8Corner", PS_GRAY8, Reader::C1, 50, 30},
                      BlockCase{"grey16Right", PS_GRAY16, Reader::C1, 54, 10},
                      // 100 x 100 at (60, 60) of 120 x 120: a 60 x 60 valid part, so (99, 99)
                      // repeats (59, 59) of it
                      BlockCase{"c3Rgb8Block100At60", PS_RGB8, Reader::C3, 60, 60, 120, 120, 100, 100},
                      BlockCase{"p3Rgb16Block100At60", PS_RGB16, Reader::P3, 60, 60, 120, 120, 100, 100},
                      BlockCase{"planesArgb16Block100At60", PS_ARGB16, Reader::Planes, 60, 60, 120, 120, 100, 100},
                      BlockCase{"c1Grey8Block100At60", PS_GRAY8, Reader::C1, 60, 60, 120, 120, 100, 100}),
    zvtest::ParamName());

// Each sample holds its column number, so a value read back names the column it came from: tile
// column 9 gives 99, and so do columns 10 to 63.
TEST(BlockReadWide, SixtyFourWideTileHoldsTenRealColumns) {
  HostBuf in(PS_RGB8, 100, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 100; ++x)
      for (int s = 0; s < 3; ++s) in.set(x, y, s, x);
  IMG3<float> tile(64, 8);
  ASSERT_EQ(psReadBlockC3(PS_RGB8, in.bytes.data(), in.rowBytes, 100, 8, 90, 0, tile), 1);
  for (int x = 0; x < 64; ++x)
    EXPECT_FLOAT_EQ(tile.row(3)[3 * x], (float(std::min(90 + x, 99)) + 0.49f) / 256) << x;
}

// ---- plane reuse, unhandled types, memory probe -------------------------------------------------

TEST(RegionToPlanes, ReusesPlanesOfTheSameSizeAndReplacesOthers) {
  HostBuf in(PS_RGB8, 20, 10);
  std::unique_ptr<GIMG<float>> planes[3];
  ASSERT_EQ(psRegionToPlanes(PS_RGB8, in.bytes.data(), in.rowBytes, 20, 10, 2, 1, 8, 6, planes), 3);
  GIMG<float>* first[3] = {planes[0].get(), planes[1].get(), planes[2].get()};
  ASSERT_EQ(psRegionToPlanes(PS_RGB8, in.bytes.data(), in.rowBytes, 20, 10, 4, 3, 8, 6, planes), 3);
  // Same size at another origin: the objects must be the very same, so pointers a caller keeps
  // stay valid.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(planes[k].get(), first[k]);
  // A width of 9 instead of 8 calls for new planes; only their sizes are compared, as a new object
  // may land at an old address.
  ASSERT_EQ(psRegionToPlanes(PS_RGB8, in.bytes.data(), in.rowBytes, 20, 10, 0, 0, 9, 6, planes), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(planes[k]->width, 9);
    EXPECT_EQ(planes[k]->height, 6);
  }
}

TEST(RegionToPlanes, ReadsFromTheGivenPixel) {
  HostBuf in(PS_ARGB16, 20, 10);
  fillAllValues(in, 1);
  std::unique_ptr<GIMG<float>> planes[3];
  psRegionToPlanes(PS_ARGB16, in.bytes.data(), in.rowBytes, 20, 10, 5, 4, 3, 2, planes);
  // Plane pixel (2, 1) of the region at (5, 4) is image pixel (7, 5), the last one of the 3 x 2
  // region; k + 1 steps over the extra sample.
  for (int k = 0; k < 3; ++k)
    EXPECT_FLOAT_EQ(planes[k]->row(1)[2], (float(in.sample(7, 5, k + 1)) + 0.49f) / 32768);
}

struct BadTypeCase {
  const char* name;
  int type;
};

class UnhandledType : public ::testing::TestWithParam<BadTypeCase> {};

TEST_P(UnhandledType, ReturnsZeroAndTouchesNothing) {
  const int t = GetParam().type;
  // 0x3C here and 0.5f below are fillers: the loops at the end find a byte or float that a
  // refusing call changed.
  std::vector<unsigned char> host(4096, 0x3C);
  IMG3<float> img(4, 4);
  GIMG<float> r(4, 4), g(4, 4), b(4, 4);
  GIMG<float>* raw[3] = {&r, &g, &b};
  for (int y = 0; y < 4; ++y) {
    std::fill_n(img.row(y), 12, 0.5f);
    std::fill_n(r.row(y), 4, 0.5f);
    std::fill_n(g.row(y), 4, 0.5f);
    std::fill_n(b.row(y), 4, 0.5f);
  }
  // Which functions must refuse depends on the kind of type: the C3 and P3 block readers take RGB
  // only, the other colour functions also take four-channel pixels, and the C1 functions take
  // grey.
  const bool colour = psChannels(t) == 3, grey = psChannels(t) == 1;
  const bool rgbOnly = t == PS_RGB8 || t == PS_RGB16;
  EXPECT_EQ(psReadBlockC3(t, host.data(), 64, 4, 4, 0, 0, img), rgbOnly ? 1 : 0);
  EXPECT_EQ(psReadBlockP3(t, host.data(), 64, 4, 4, 0, 0, raw), rgbOnly ? 1 : 0);
  // PS_ARGB8 stops here, because the colour calls below accept it and would convert the data.
  if (colour) return;
  EXPECT_EQ(psReadBlockPlanes(t, host.data(), 64, 4, 4, 0, 0, raw), 0);
  EXPECT_EQ(psToPlanes(t, host.data(), 64, raw), 0);
  EXPECT_EQ(psToC3(t, host.data(), 64, 0, 0, img), 0);
  EXPECT_EQ(c3ToPs(img, t, host.data(), 64), 0);
  EXPECT_EQ(p3ToPs(raw, t, host.data(), 64), 0);
  std::unique_ptr<GIMG<float>> owned[3];
  EXPECT_EQ(psRegionToPlanes(t, host.data(), 64, 4, 4, 0, 0, 4, 4, owned), 0);
  // Refusal has to come before allocation, so the planes stay null.
  EXPECT_EQ(owned[0], nullptr);
  if (!grey) {
    EXPECT_EQ(psReadBlockC1(t, host.data(), 64, 4, 4, 0, 0, r), 0);
    EXPECT_EQ(psC1ToPlane(t, host.data(), 64, r), 0);
    EXPECT_EQ(planeToPsC1(r, t, host.data(), 64), 0);
  }
  for (unsigned char v : host) ASSERT_EQ(v, 0x3C);
  for (int y = 0; y < 4; ++y) {
    for (int i = 0; i < 12; ++i) ASSERT_EQ(img.row(y)[i], 0.5f);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(r.row(y)[i], 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, UnhandledType,
                         ::testing::Values(BadTypeCase{"zero", 0}, BadTypeCase{"two", 2},
                                           BadTypeCase{"four", 4}, BadTypeCase{"nine", 9},
                                           BadTypeCase{"argb8ForRgbReaders", PS_ARGB8},
                                           BadTypeCase{"grey8", PS_GRAY8},
                                           BadTypeCase{"grey16", PS_GRAY16}),
                         zvtest::ParamName());

// The job check every tiled export makes before it touches a buffer or calls back.
struct JobCase {
  const char* name;
  int type, width, height, srcRowBytes, dstRowBytes;
  bool withSrc, withDst, oddDst;
  bool usable;
};

class RgbJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(RgbJob, IsUsableOnlyWithRgbPixelsAndWalkableRows) {
  const JobCase& c = GetParam();
  // Aligned to 8, so that dst + 1 is certain to be an odd address for the misaligned 16-bit case.
  alignas(8) static unsigned char src[256], dst[256];
  PSJob job{};
  job.type = c.type;
  job.width = c.width;
  job.height = c.height;
  job.src = c.withSrc ? src : nullptr;
  job.dst = c.withDst ? dst + (c.oddDst ? 1 : 0) : nullptr;
  job.srcRowBytes = c.srcRowBytes;
  job.dstRowBytes = c.dstRowBytes;
  EXPECT_EQ(psRgbJobUsable(&job), c.usable);
}

// Four RGB8 pixels need 12 bytes per row: 16 passes as a padded row and 11 is refused. Sixteen-bit
// samples double that to 24 and also need an even address, which the last case denies.
INSTANTIATE_TEST_SUITE_P(
    Jobs, RgbJob,
    ::testing::Values(JobCase{"rgb8", PS_RGB8, 4, 2, 12, 16, true, true, false, true},
                      JobCase{"rgb16", PS_RGB16, 4, 2, 24, 24, true, true, false, true},
                      JobCase{"argb8", PS_ARGB8, 4, 2, 16, 16, true, true, false, false},
                      JobCase{"grey8", PS_GRAY8, 4, 2, 4, 4, true, true, false, false},
                      JobCase{"noWidth", PS_RGB8, 0, 2, 12, 12, true, true, false, false},
                      JobCase{"noHeight", PS_RGB8, 4, 0, 12, 12, true, true, false, false},
                      JobCase{"noSource", PS_RGB8, 4, 2, 12, 12, false, true, false, false},
                      JobCase{"noDestination", PS_RGB8, 4, 2, 12, 12, true, false, false, false},
                      JobCase{"shortDestinationRows", PS_RGB8, 4, 2, 12, 11, true, true, false, false},
                      JobCase{"odd16BitDestination", PS_RGB16, 4, 2, 24, 24, true, true, true, false}),
    zvtest::ParamName());

// A plain TEST under the same name as the fixture; googletest keeps the two apart because the
// parameterised suite is called Jobs/RgbJob.
TEST(RgbJob, NoJobIsNotUsable) { EXPECT_FALSE(psRgbJobUsable(nullptr)); }

TEST(ProbeImageAlloc, CountsAndFailures) {
  EXPECT_TRUE(probeImageAlloc(64, 64, 0));
  // A count of zero or less asks for nothing and succeeds.
  EXPECT_TRUE(probeImageAlloc(64, 64, -3));
  EXPECT_TRUE(probeImageAlloc(64, 64, 20));
  EXPECT_TRUE(probeImageMemory(16, 16, 2));
  int code = 0;
  try {
    // Failure is a thrown code, not a false result. This plain TEST does not use the masking
    // settings fixture, and even so wide an image reports ERR_IMAGE_ALLOC instead of a code for
    // its width.
    probeImageAlloc(200000000, 4, 1);
  } catch (int e) {
    code = e;
  }
  EXPECT_EQ(code, ERR_IMAGE_ALLOC);
}

}  // namespace
