// In-memory JPEG coding: round trips by quality, colour and subsampling, row padding,
// damaged and truncated streams, storms of markers, small buffers, argument errors and
// concurrent use.
#include "platform/ijl/ijl.h"
#include "tests/support/jpeg_samples.h"
#include "tests/support/param_names.h"
#include "tests/support/processor_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Codes generated pictures to JPEG in memory, decodes them again and judges the result by largest
// error, share of large errors and PSNR, or by the status returned. writeJpeg and readJpeg each
// carry a record through init, fill, call and free, so most tests deal only in Image values and
// byte vectors. The vector's size is what links the two: writeJpeg takes it as the capacity and
// cuts it to the coded length, and readJpeg takes it as the length to decode. The argument test
// fills a record by hand to reach states the helpers never produce.
struct Image {
  int w, h, pad;
  std::vector<uint8_t> px;
  // Three bytes a pixel plus the padding: a width of 67 with a pad of 3 gives 204.
  int rowBytes() const { return 3 * w + pad; }
};

// Smooth gradients with a few edges; padding bytes hold a marker.
Image testImage(int w, int h, int pad) {
  // The whole buffer starts as 0xAB and the loops write only the first 3 * w bytes of a row, so
  // the padding keeps the marker.
  Image im{w, h, pad, std::vector<uint8_t>(static_cast<size_t>(3 * w + pad) * h, 0xAB)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &im.px[static_cast<size_t>(y) * im.rowBytes() + 3 * x];
      // The first channel runs from 40 at the left to 190 at the right. max(1, w - 1) avoids a
      // division by zero in the picture one pixel wide.
      p[0] = static_cast<uint8_t>(40 + 150 * x / std::max(1, w - 1));
      p[1] = static_cast<uint8_t>(200 - 120 * y / std::max(1, h - 1));
      // Squares of 16 pixels give the hard edges: x = 16, y = 0 sums to 1 and gives 180, while x =
      // 16, y = 16 sums to 2 and gives 70.
      p[2] = static_cast<uint8_t>(((x / 16 + y / 16) % 2) ? 180 : 70);
    }
  return im;
}

// The caller must size the stream beforehand, since it is never grown here. On failure it keeps
// its size, and -100 means that ijlInit itself failed.
int writeJpeg(const Image& im, std::vector<uint8_t>& stream, int colour, int sub, int quality) {
  JPEG_CORE_PROPERTIES p;
  if (ijlInit(&p) != IJL_OK) return -100;
  p.DIBBytes = const_cast<uint8_t*>(im.px.data());
  p.DIBWidth = im.w;
  p.DIBHeight = im.h;
  p.DIBPadBytes = im.pad;
  p.DIBChannels = 3;
  p.DIBColor = IJL_RGB;
  p.JPGFile = nullptr;
  p.JPGBytes = stream.data();
  // Capacity on the way in; after a successful write the same field holds the coded length.
  p.JPGSizeBytes = static_cast<int64_t>(stream.size());
  p.JPGWidth = im.w;
  p.JPGHeight = im.h;
  p.JPGChannels = 3;
  p.JPGColor = colour;
  p.JPGSubsampling = sub;
  p.jquality = quality;
  const IJLERR rc = ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE);
  // The record is freed whatever the write returned. The coded length is read from it afterwards,
  // so ijlFree has to leave JPGSizeBytes alone.
  EXPECT_EQ(IJL_OK, ijlFree(&p));
  if (rc == IJL_OK) stream.resize(static_cast<size_t>(p.JPGSizeBytes));
  return rc;
}

// Reads parameters, then the whole image into `out` (same layout as `like`).
int readJpeg(const std::vector<uint8_t>& stream, const Image& like, Image& out, JPEG_CORE_PROPERTIES* params = nullptr) {
  JPEG_CORE_PROPERTIES p;
  if (ijlInit(&p) != IJL_OK) return -100;
  p.JPGFile = nullptr;
  p.JPGBytes = const_cast<uint8_t*>(stream.data());
  p.JPGSizeBytes = static_cast<int64_t>(stream.size());
  // The header is read first, and a failure here skips the pixel pass and becomes the result.
  IJLERR rc = ijlRead(&p, IJL_JBUFF_READPARAMS);
  if (rc == IJL_OK) {
    // Copied before the DIB fields are filled in, so the caller sees what the header gave.
    if (params) *params = p;
    out = like;
    // Wiping the pixels copied from the source makes sure that bytes the decoder never wrote can't
    // pass as a good match.
    out.px.assign(like.px.size(), 0xAB);
    p.DIBBytes = out.px.data();
    // The size comes from the expected picture and not from the header, so a stream of another
    // size ends in IJL_ERR_SIZE_MISMATCH.
    p.DIBWidth = like.w;
    p.DIBHeight = like.h;
    p.DIBPadBytes = like.pad;
    p.DIBChannels = 3;
    p.DIBColor = IJL_RGB;
    rc = ijlRead(&p, IJL_JBUFF_READWHOLEIMAGE);
  }
  EXPECT_EQ(IJL_OK, ijlFree(&p));
  return rc;
}

// Loops over the size of a, so b must be at least as large. Each picture uses its own row length,
// so the pads may differ, and padding is left out of the comparison.
int maxError(const Image& a, const Image& b) {
  int e = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < 3 * a.w; ++x)
      e = std::max(e, std::abs(int(a.px[y * a.rowBytes() + x]) - int(b.px[y * b.rowBytes() + x])));
  return e;
}

// share of samples that differ by more than `levels`
double shareBeyond(const Image& a, const Image& b, int levels) {
  // Counts samples, not pixels, and strictly: with levels at 2, a difference of 2 is not counted
  // and 3 is.
  int n = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < 3 * a.w; ++x)
      n += std::abs(int(a.px[y * a.rowBytes() + x]) - int(b.px[y * b.rowBytes() + x])) > levels;
  return double(n) / (3.0 * a.w * a.h);
}

// Measured against a peak of 255: a mean squared error of 1 gives about 48 dB, and the 45 dB asked
// at quality 100 allows about 2. Equal pictures would divide by zero, so they get 99.
double psnr(const Image& a, const Image& b) {
  double s = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < 3 * a.w; ++x) {
      const double d = double(a.px[y * a.rowBytes() + x]) - b.px[y * b.rowBytes() + x];
      s += d * d;
    }
  const double mse = s / (3.0 * a.w * a.h);
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Raw size plus eight rows and 4096 bytes, so that tiny pictures still have room for the headers:
// 1 by 1 with a pad of 1 gives 4 * 9 + 4096 = 4132.
size_t bufferFor(const Image& im) { return static_cast<size_t>(im.rowBytes()) * (im.h + 8) + 4096; }

struct RoundCase {
  int w, h, pad, colour, sub, quality;
  int maxErr;        // -1: not checked
  double minPsnr;
};

class JpegRoundTrip : public ::testing::TestWithParam<RoundCase> {};

TEST_P(JpegRoundTrip, DecodesCloseToTheInputAndKeepsPadding) {
  const RoundCase c = GetParam();
  const Image im = testImage(c.w, c.h, c.pad);
  std::vector<uint8_t> stream(bufferFor(im));
  ASSERT_EQ(IJL_OK, writeJpeg(im, stream, c.colour, c.sub, c.quality));
  ASSERT_GT(stream.size(), 100u);
  Image out;
  JPEG_CORE_PROPERTIES params;
  ASSERT_EQ(IJL_OK, readJpeg(stream, im, out, &params));
  EXPECT_EQ(c.w, params.JPGWidth);
  EXPECT_EQ(c.h, params.JPGHeight);
  EXPECT_EQ(3, params.JPGChannels);
  EXPECT_EQ(c.colour, params.JPGColor);
  // RGB streams carry no subsampling whatever was asked: the 40 by 33 case asks for IJL_422 and
  // must read back as IJL_NONE.
  EXPECT_EQ(c.colour == IJL_RGB ? IJL_NONE : c.sub, params.JPGSubsampling);
  if (c.maxErr >= 0) {
    // Quality 100 quantises every coefficient by 1; with the 8-bit colour conversion a
    // few samples still move by 3 or 4 levels, almost all by at most 2.
    EXPECT_LE(maxError(im, out), c.maxErr);
    EXPECT_LE(shareBeyond(im, out, 2), 0.01);
  }
  EXPECT_GE(psnr(im, out), c.minPsnr);
  // Starts just past the last pixel of a row, so it does nothing where the pad is 0. It stops at
  // the first byte overwritten instead of reporting each one.
  for (int y = 0; y < c.h; ++y)
    for (int x = 3 * c.w; x < im.rowBytes(); ++x) ASSERT_EQ(0xAB, out.px[y * im.rowBytes() + x]) << "padding";
}

// Sizes such as 67 by 45 and 17 by 9 are no multiples of 8, so the last blocks are only partly
// filled. Subsampled and lower-quality cases carry -1 and are judged by PSNR alone, since single
// samples at an edge may be far off.
INSTANTIATE_TEST_SUITE_P(
    Modes, JpegRoundTrip,
    ::testing::Values(RoundCase{64, 48, 0, IJL_YCBCR, IJL_NONE, 100, 4, 45},
                      RoundCase{67, 45, 3, IJL_YCBCR, IJL_NONE, 100, 4, 45},
                      RoundCase{64, 48, 4, IJL_RGB, IJL_NONE, 100, 4, 45},
                      RoundCase{65, 40, 1, IJL_YCBCR, IJL_422, 90, -1, 30},
                      RoundCase{65, 41, 2, IJL_YCBCR, IJL_411, 90, -1, 30},
                      RoundCase{17, 9, 0, IJL_YCBCR, IJL_411, 75, -1, 24},
                      RoundCase{1, 1, 1, IJL_YCBCR, IJL_NONE, 100, 4, 40},
                      RoundCase{40, 33, 0, IJL_RGB, IJL_422, 50, -1, 24}), zvtest::ParamName());

TEST(JpegQuality, LowerQualityGivesSmallerStreamsAndLargerErrors) {
  const Image im = testImage(96, 64, 2);
  // Start values that the first round is sure to stay below. The qualities must run downwards, as
  // each round is compared with the one before.
  double lastPsnr = 1e9;
  size_t lastSize = SIZE_MAX;
  for (int q : {100, 90, 60, 30, 5}) {
    std::vector<uint8_t> stream(bufferFor(im));
    ASSERT_EQ(IJL_OK, writeJpeg(im, stream, IJL_YCBCR, IJL_NONE, q));
    Image out;
    ASSERT_EQ(IJL_OK, readJpeg(stream, im, out));
    const double p = psnr(im, out);
    EXPECT_LT(p, lastPsnr) << "quality " << q;
    EXPECT_LT(stream.size(), lastSize) << "quality " << q;
    lastPsnr = p;
    lastSize = stream.size();
  }
  // This is the figure for quality 5; it makes sure the errors really grow and don't just creep.
  EXPECT_LT(lastPsnr, 32.0);
}

struct DamageCase {
  const char* name;
  int keepBytes;     // > 0: truncate to this many bytes; <= 0: keep stream.size() + keepBytes
  int garbageFrom;   // >= 0: overwrite from this offset with pseudo-random bytes
};

class JpegDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(JpegDamaged, ReadingFailsWithANegativeStatus) {
  const DamageCase c = GetParam();
  const Image im = testImage(64, 48, 0);
  std::vector<uint8_t> stream(bufferFor(im));
  ASSERT_EQ(IJL_OK, writeJpeg(im, stream, IJL_YCBCR, IJL_NONE, 80));
  const int n = static_cast<int>(stream.size());
  // A count of 0 keeps the whole stream, for the garbage cases, and -2 takes off just the two
  // bytes of the end marker. min() stops a stream shorter than the count from being lengthened
  // with zeros.
  stream.resize(c.keepBytes > 0 ? std::min(n, c.keepBytes) : n + c.keepBytes);
  if (c.garbageFrom >= 0) {
    // A fixed seed makes the garbage the same on every run. The bytes come from bits 16 to 23,
    // since the low bits of such a generator repeat after few steps.
    uint32_t s = 12345;
    for (size_t i = c.garbageFrom; i < stream.size(); ++i) {
      s = s * 1103515245u + 12345u;
      stream[i] = static_cast<uint8_t>(s >> 16);
    }
  }
  Image out;
  // The failure may come from the header pass or the pixel pass; both end up in this status.
  const int rc = readJpeg(stream, im, out);
  EXPECT_LT(rc, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Streams, JpegDamaged,
                         ::testing::Values(DamageCase{"header only", 20, -1}, DamageCase{"half", 400, -1},
                                           DamageCase{"last bytes lost", -40, -1},
                                           DamageCase{"end marker lost", -2, -1},
                                           DamageCase{"garbage from start", 0 - 0, 0},
                                           DamageCase{"garbage after header", 0, 30},
                                           DamageCase{"single byte", 1, -1}), zvtest::ParamName());

struct StormCase {
  const char* label;
  int count;
  zvtest::MarkerPlace place;
  // A plain function pointer, so the lambdas below can't capture; the index lets successive
  // markers differ.
  std::string (*marker)(int i);
};

class JpegMarkerStorm : public ::testing::TestWithParam<StormCase> {};

// The decoder keeps no marker of a stream: tens of thousands of small ones are passed over
// in a time the stream's size bounds, and the pixels are those of the stream without them.
TEST_P(JpegMarkerStorm, IsPassedOverInTimeLinearInTheStream) {
  const StormCase& c = GetParam();
  const Image im = testImage(64, 48, 0);
  std::vector<uint8_t> stream(bufferFor(im));
  ASSERT_EQ(IJL_OK, writeJpeg(im, stream, IJL_YCBCR, IJL_422, 80));
  const std::string storm =
      zvtest::jpegWithManyMarkers(std::string(stream.begin(), stream.end()), c.count, c.place, c.marker);
  const std::vector<uint8_t> stormStream(storm.begin(), storm.end());
  Image plain, out;
  // Decoded before the clock starts: it supplies the reference pixels, and its time is not
  // counted.
  ASSERT_EQ(IJL_OK, readJpeg(stream, im, plain));
  // Processor time is used because elapsed time would also count waiting on a busy machine.
  const double before = zvtest::processCpuSeconds();
  ASSERT_EQ(IJL_OK, readJpeg(stormStream, im, out));
  EXPECT_LT(zvtest::processCpuSeconds() - before, 0.5) << "processor seconds";
  EXPECT_EQ(plain.px, out.px);
}

// Profile pieces are numbered from 1 to 255 and then start again: i = 254 gives 255 and i = 255
// gives 1. So 40000 markers repeat each number over 150 times.
INSTANTIATE_TEST_SUITE_P(
    Streams, JpegMarkerStorm,
    ::testing::Values(
        StormCase{"emptyApp1", 60000, zvtest::MarkerPlace::AfterTheStart,
                  [](int) { return zvtest::jpegMarker(0xE1, ""); }},
        StormCase{"twoByteApp1AfterTheScan", 60000, zvtest::MarkerPlace::BeforeTheEnd,
                  [](int) { return zvtest::jpegMarker(0xE1, std::string(2, '\0')); }},
        StormCase{"profilePieces", 40000, zvtest::MarkerPlace::AfterTheStart,
                  [](int i) { return zvtest::jpegMarker(0xE2, zvtest::profilePiece(i % 255 + 1, 255, "abcd")); }},
        StormCase{"comments", 60000, zvtest::MarkerPlace::BeforeTheTables,
                  [](int) { return zvtest::jpegMarker(0xFE, "ab"); }}),
    zvtest::ParamName());

TEST(JpegBuffers, TooSmallBufferIsReportedAndExactFitWorks) {
  const Image im = testImage(64, 48, 0);
  std::vector<uint8_t> stream(bufferFor(im));
  ASSERT_EQ(IJL_OK, writeJpeg(im, stream, IJL_YCBCR, IJL_NONE, 95));
  // writeJpeg has already cut the stream, so this is the exact coded length.
  const size_t needed = stream.size();
  std::vector<uint8_t> small(needed / 2);
  EXPECT_EQ(IJL_ERR_BUFFER_TOO_SMALL, writeJpeg(im, small, IJL_YCBCR, IJL_NONE, 95));
  std::vector<uint8_t> exact(needed);
  EXPECT_EQ(IJL_OK, writeJpeg(im, exact, IJL_YCBCR, IJL_NONE, 95));
  // Success with no spare byte, and the same bytes as with ample room, show that the capacity
  // doesn't affect the coding.
  EXPECT_EQ(stream, exact);
  // reading with the full, larger buffer size (bytes after the stream ignored)
  std::vector<uint8_t> padded = stream;
  padded.resize(needed + 500, 0x5A);
  Image out;
  EXPECT_EQ(IJL_OK, readJpeg(padded, im, out));
}

TEST(JpegArgs, BadRecordsAndArgumentsAreRefused) {
  const Image im = testImage(16, 16, 0);
  std::vector<uint8_t> stream(bufferFor(im));
  // 0 and 101 lie just outside the accepted range of 1 to 100.
  EXPECT_EQ(IJL_ERR_BAD_ARGUMENT, writeJpeg(im, stream, IJL_YCBCR, IJL_NONE, 0));
  EXPECT_EQ(IJL_ERR_BAD_ARGUMENT, writeJpeg(im, stream, IJL_YCBCR, IJL_NONE, 101));
  EXPECT_EQ(IJL_ERR_UNSUPPORTED, writeJpeg(im, stream, 7, IJL_NONE, 50));
  EXPECT_EQ(IJL_ERR_UNSUPPORTED, writeJpeg(im, stream, IJL_YCBCR, 5, 50));

  JPEG_CORE_PROPERTIES p;
  // An all-zero record must not pass for one that ijlInit has prepared.
  std::memset(&p, 0, sizeof(p));
  EXPECT_EQ(IJL_ERR_NOT_INITIALIZED, ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE));
  EXPECT_EQ(IJL_ERR_NOT_INITIALIZED, ijlRead(&p, IJL_JBUFF_READPARAMS));
  EXPECT_EQ(IJL_ERR_BAD_ARGUMENT, ijlInit(nullptr));
  ASSERT_EQ(IJL_OK, ijlInit(&p));
  EXPECT_EQ(IJL_ERR_BAD_ARGUMENT, ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE)) << "no pixels";
  p.DIBBytes = const_cast<uint8_t*>(im.px.data());
  // From here the record is valid but for one field or argument at a time, and each field is put
  // back before the next check; otherwise an earlier error could hide the one meant.
  p.DIBWidth = p.JPGWidth = 16;
  p.DIBHeight = p.JPGHeight = 16;
  p.JPGBytes = stream.data();
  p.JPGSizeBytes = static_cast<int64_t>(stream.size());
  EXPECT_EQ(IJL_ERR_BAD_IOTYPE, ijlWrite(&p, IJL_JBUFF_READWHOLEIMAGE));
  p.JPGFile = "x.jpg";
  EXPECT_EQ(IJL_ERR_UNSUPPORTED, ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE));
  p.JPGFile = nullptr;
  p.DIBPadBytes = -1;
  EXPECT_EQ(IJL_ERR_BAD_ARGUMENT, ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE));
  p.DIBPadBytes = 0;
  p.JPGWidth = 8;
  // A JPEG width of 8 for pixels 16 wide is refused, not scaled.
  EXPECT_EQ(IJL_ERR_SIZE_MISMATCH, ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE));
  p.JPGWidth = 16;
  // The same record now succeeds, so the refusals before it left it usable.
  ASSERT_EQ(IJL_OK, ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE));
  EXPECT_EQ(IJL_OK, ijlFree(&p));
  // Freeing ends the initialised state, so a second free is reported like a record never set up.
  EXPECT_EQ(IJL_ERR_NOT_INITIALIZED, ijlFree(&p));

  // decoding into a pixel buffer of another size
  stream.resize(static_cast<size_t>(p.JPGSizeBytes));
  // One column narrower than the stream's 16: the header pass succeeds and the pixel pass has to
  // refuse.
  Image other = testImage(15, 16, 0), out;
  EXPECT_EQ(IJL_ERR_SIZE_MISMATCH, readJpeg(stream, other, out));
}

TEST(JpegThreads, EightThreadsAtOnceGiveTheSameBytesAsOne) {
  const Image im = testImage(160, 120, 5);
  std::vector<uint8_t> reference(bufferFor(im));
  // The reference is made before any thread starts, so it comes from undisturbed calls.
  ASSERT_EQ(IJL_OK, writeJpeg(im, reference, IJL_YCBCR, IJL_422, 70));
  Image refOut;
  ASSERT_EQ(IJL_OK, readJpeg(reference, im, refOut));
  std::vector<std::vector<uint8_t>> streams(8);
  std::vector<Image> decoded(8);
  // Starts as a failure, so a thread that never stored a result can't count as a success.
  std::vector<int> status(8, -1);
  std::vector<std::thread> threads;
  // Each thread takes t by value and writes only its own slot of vectors sized beforehand, while
  // the picture is only read, so no lock is needed.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        // The last round cut the stream to its coded length, so the full capacity is restored
        // before each write.
        streams[t].assign(bufferFor(im), 0);
        status[t] = writeJpeg(im, streams[t], IJL_YCBCR, IJL_422, 70);
        // Leaving at once keeps the failing status from being overwritten by a later round.
        if (status[t] != IJL_OK) return;
        status[t] = readJpeg(streams[t], im, decoded[t]);
        if (status[t] != IJL_OK) return;
      }
    });
  // All threads must have ended before their slots are read below.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) {
    ASSERT_EQ(IJL_OK, status[t]) << t;
    EXPECT_EQ(reference, streams[t]) << t;
    EXPECT_EQ(refOut.px, decoded[t].px) << t;
  }
}

}  // namespace
