// 2x tile core, 8- and 16-bit: refusals, the quick path, phase 0 left to the sharpened
// centre, the candidates each phase tries (counted through a probe), the motion search's
// trigger, the weight display, flat blocks, the 16-bit form against the 8-bit one, and the
// quality of seven-frame pans processed tile by tile against a co-sited Lanczos doubling.
#include "sr/tile_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "imgbuf/img_buf_blocks.h"
#include "imgbuf/img_buf_p3.h"
#include "kernels/candidate_set.h"
#include "platform/ipp/ipp_memory.h"
#include "platform/ipp/ipp_resize.h"
#include "sr/phase_interpolation.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tests/support/photo_frames.h"
#include "tests/support/random_frames.h"
#include "tests/support/tile_core_probe.h"

namespace {

using U8 = unsigned char;
using zvtest::copyOfPlane;
using zvtest::samePlane;

template <class T>
constexpr int kScale = sizeof(T) == 1 ? 1 : 128;  // 16-bit samples and sigmas are 128 x the 8-bit ones

// The call's settings on the 8-bit scale (sigmas are scaled for 16-bit runs).
struct Settings {
  float sigma[4] = {12, 12, 12, 12};
  float amount = 1.0f;
  float own[4] = {0.2f, 0.2f, 0.2f, 0.2f};
  int keep[2] = {2, 4};
  float balance[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  int showWeights = 0;
  int centre = 3;
};

template <class T>
struct CoreRun {
  std::vector<ImgBuf<T, 1>> blocks;
  ImgBuf<T, 1> out[4];
  int result = -1;
};

template <class T>
void runCore(CoreRun<T>& r, const Settings& s) {
  float sigma[4];
  for (int p = 0; p < 4; ++p) sigma[p] = s.sigma[p] * float(kScale<T>);
  r.result = upscale2xCore(r.blocks.data(), s.centre, r.out[0], r.out[1], r.out[2], r.out[3], sigma, s.amount, s.own,
                           s.keep, s.balance, s.showWeights);
}

// Seven luma blocks (w x h) of a photograph crop at (x0, y0), frame 3 + k moved by k (dx, dy).
template <class T>
std::vector<ImgBuf<T, 1>> panBlocks(const char* photo, int x0, int y0, int w, int h, int dx, int dy) {
  std::vector<ImgBuf<T, 1>> blocks;
  for (int t = -3; t <= 3; ++t)
    blocks.push_back(zvtest::planeOf<T>(zvtest::photoYCbCr(photo, x0 - t * dx, y0 - t * dy, w, h), 0, kScale<T>));
  return blocks;
}

// Seven blocks of a smooth synthetic scene (no repeats within the search's reach), frame
// 3 + k moved by k (d, d).
template <class T>
std::vector<ImgBuf<T, 1>> smoothPanBlocks(int w, int h, int d) {
  std::vector<ImgBuf<T, 1>> blocks;
  for (int t = -3; t <= 3; ++t) {
    ImgBuf<T, 1> b;
    b.resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double u = x - t * d, v = y - t * d;
        const double s = 128 + 50 * std::sin(0.09 * u + 0.03 * v) + 40 * std::cos(0.07 * v - 0.04 * u);
        b.at(x, y) = T(std::lround(s) * kScale<T>);
      }
    blocks.push_back(std::move(b));
  }
  return blocks;
}

template <class T>
std::vector<ImgBuf<T, 1>> copies(const std::vector<ImgBuf<T, 1>>& blocks) {
  std::vector<ImgBuf<T, 1>> c;
  for (const auto& b : blocks) c.push_back(copyOfPlane(b));
  return c;
}

template <class T>
bool sameBlocks(const std::vector<ImgBuf<T, 1>>& a, const std::vector<ImgBuf<T, 1>>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!samePlane(a[i], b[i])) return false;
  return true;
}

// Differences of two planes inside [m, w - m) x [m, h - m).
template <class T>
int differingSamples(const ImgBuf<T, 1>& a, const ImgBuf<T, 1>& b, int m) {
  int n = 0;
  for (int y = m; y < a.size.height - m; ++y)
    for (int x = m; x < a.size.width - m; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

class TileCoreTest : public zvtest::VideoRevisionTest {};

// ---- refusals ------------------------------------------------------------------------------

struct RefusalRow {
  std::string name;
  int w, h, centre, e0, e1;
  int oddBlock = -1;  // a block of another size at this index
};
class TileCoreRefusalTest : public zvtest::VideoRevisionTestWithParam<RefusalRow> {};

template <class T>
void checkRefusal(const RefusalRow& row) {
  CoreRun<T> r;
  for (int i = 0; i < 7; ++i) {
    const int w = i == row.oddBlock ? row.w - 2 : row.w;
    r.blocks.push_back(zvtest::randomPlane<T>(w, row.h, 10 + i, 0, 255 * kScale<T>));
  }
  const auto before = copies(r.blocks);
  Settings s;
  s.amount = 2.0f;
  s.centre = row.centre;
  s.keep[0] = row.e0, s.keep[1] = row.e1;
  runCore(r, s);
  EXPECT_EQ(r.result, 0);
  for (const ImgBuf<T, 1>& o : r.out) EXPECT_TRUE(samePlane(o, r.blocks[3]));
  EXPECT_TRUE(sameBlocks(r.blocks, before));  // not sharpened
}

TEST_P(TileCoreRefusalTest, EveryOutputIsTheUnsharpenedCentre) {
  checkRefusal<U8>(GetParam());
  checkRefusal<short>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Arguments, TileCoreRefusalTest,
                         ::testing::Values(RefusalRow{"areaOneWide", 53, 100, 3, 2, 4},
                                           RefusalRow{"areaOneHigh", 100, 53, 3, 2, 4},
                                           RefusalRow{"noSpatialEntry", 64, 64, 3, 0, 3},
                                           RefusalRow{"noTemporalEntry", 64, 64, 3, 3, 0},
                                           RefusalRow{"thirteenEntries", 64, 64, 3, 6, 7},
                                           RefusalRow{"centreTwo", 64, 64, 2, 2, 4},
                                           RefusalRow{"blockOfAnotherSize", 64, 64, 3, 2, 4, 5}),
                         zvtest::ParamName());

TEST_F(TileCoreTest, NoBlocksWriteNothing) {
  ImgBuf<U8, 1> out[4];
  const float sigma[4] = {12, 12, 12, 12}, own[4] = {1, 1, 1, 1}, balance[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  const int keep[2] = {2, 4};
  EXPECT_EQ(upscale2xCore(static_cast<ImgBuf<U8, 1>*>(nullptr), 3, out[0], out[1], out[2], out[3], sigma, 1.0f, own,
                          keep, balance, 0),
            0);
  EXPECT_TRUE(out[0].empty());
}

// ---- quick path and phase 0 ----------------------------------------------------------------

template <class T>
void checkQuickPath() {
  CoreRun<T> r;
  r.blocks = panBlocks<T>("astronaut.png", 100, 100, 64, 60, 1, 1);
  const auto before = copies(r.blocks);
  Settings s;
  for (float& v : s.sigma) v = 0.5f / float(kScale<T>);  // the threshold is on the form's own scale
  s.amount = 2.0f;
  runCore(r, s);
  EXPECT_EQ(r.result, 1);
  EXPECT_TRUE(samePlane(r.out[0], r.blocks[3]));
  const int phase[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int p = 1; p < 4; ++p) {
    ImgBuf<T, 1> want = copyOfPlane(r.out[p]);
    interpolatePhase(before[3], want, phase[p][0], phase[p][1]);
    EXPECT_TRUE(samePlane(r.out[p], want)) << "phase " << p;
    EXPECT_NE(differingSamples(r.out[p], r.blocks[3], 3), 0) << "phase " << p;  // not a copy
  }
  EXPECT_TRUE(sameBlocks(r.blocks, before));
}

TEST_F(TileCoreTest, AllSigmasBelowTheThresholdGiveTheCentreAndItsInterpolations) {
  checkQuickPath<U8>();
  checkQuickPath<short>();
}

template <class T>
void checkUnrefinedPhaseZero() {
  CoreRun<T> r;
  r.blocks = panBlocks<T>("astronaut.png", 100, 100, 64, 60, 1, 1);
  const auto before = copies(r.blocks);
  Settings s;
  s.sigma[0] = 0.f;
  s.amount = 2.0f;
  runCore(r, s);
  EXPECT_EQ(r.result, 1);
  ImgBuf<T, 1> sharpened = copyOfPlane(before[3]);
  UnsharpWork<T> work;
  unsharpMask(work, sharpened, 2.0f, false);
  EXPECT_FALSE(samePlane(sharpened, before[3]));
  EXPECT_TRUE(samePlane(r.out[0], sharpened));
  EXPECT_TRUE(samePlane(r.blocks[3], sharpened));
  // Phases 1..3 are refined: the working area is no longer the interpolation of the block.
  ImgBuf<T, 1> interpolated = copyOfPlane(r.out[1]);
  interpolatePhase(r.blocks[3], interpolated, 1, 0);
  EXPECT_GT(differingSamples(r.out[1], interpolated, kTileCoreMargin), 0);
  EXPECT_EQ(differingSamples(r.out[1], interpolated, 0) - differingSamples(r.out[1], interpolated, kTileCoreMargin), 0)
      << "outside the working area the phase keeps the interpolation";
}

TEST_F(TileCoreTest, PhaseZeroBelowTheThresholdIsTheSharpenedCentre) {
  checkUnrefinedPhaseZero<U8>();
  checkUnrefinedPhaseZero<short>();
}

// ---- the candidates each phase tries -------------------------------------------------------

struct CountRow {
  std::string name;
  int motion;  // full samples per frame, both directions
  float sigma[4];
  float balance[4];
  bool searched;
  bool zeroVector;
  int spatial[4];
  int temporal[4];
};
class TileCoreCountTest : public zvtest::VideoRevisionTestWithParam<CountRow> {};

template <class T>
void checkCounts(const CountRow& row) {
  CoreRun<T> r;
  r.blocks = smoothPanBlocks<T>(72, 72, row.motion);
  Settings s;
  std::copy(row.sigma, row.sigma + 4, s.sigma);
  std::copy(row.balance, row.balance + 4, s.balance);
  zvtest::RecordingProbe probe;
  {
    zvtest::ProbeScope scope(&probe);
    runCore(r, s);
  }
  ASSERT_EQ(r.result, 1);
  ASSERT_EQ(probe.records.size(), 1u);
  const TileCoreRecord& rec = probe.records[0];
  EXPECT_EQ(rec.motionSearched, row.searched);
  EXPECT_EQ(rec.dx == 0 && rec.dy == 0, row.zeroVector) << rec.dx << ", " << rec.dy;
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(rec.spatialInserts[p], row.spatial[p]) << "phase " << p;
    EXPECT_EQ(rec.temporalInserts[p], row.temporal[p]) << "phase " << p;
  }
}

TEST_P(TileCoreCountTest, CandidatesInsertedPerPhase) {
  checkCounts<U8>(GetParam());
  checkCounts<short>(GetParam());
}

// Spatial: 16, 15, 15, 18 directions. Temporal, zero vector: 5x5 + 4x4 + 4x4 for phase 0,
// 6x5 + 4x4 + 4x4 for phases 1 and 2, 6x6 + 4x4 + 4x4 for phase 3; another vector keeps two
// offsets per axis at distance 3.
INSTANTIATE_TEST_SUITE_P(
    Switches, TileCoreCountTest,
    ::testing::Values(
        CountRow{"bothStill", 0, {12, 12, 12, 12}, {0.5f, 0.5f, 0.5f, 0.5f}, true, true, {16, 15, 15, 18}, {57, 62, 62, 68}},
        CountRow{"bothMoving", 1, {12, 12, 12, 12}, {0.5f, 0.5f, 0.5f, 0.5f}, true, false, {16, 15, 15, 18},
                 {45, 50, 50, 56}},
        CountRow{"spatialOnly", 1, {12, 12, 12, 12}, {0.f, 0.f, 0.f, 0.f}, false, true, {16, 15, 15, 18}, {0, 0, 0, 0}},
        CountRow{"temporalOnly", 1, {12, 12, 12, 12}, {1.f, 1.f, 1.f, 1.f}, true, false, {0, 0, 0, 0}, {45, 50, 50, 56}},
        // In double precision the float 0.05 is above 0.05 and the float 0.95 below 0.95.
        CountRow{"floatEdges", 1, {12, 12, 12, 12}, {0.05f, 0.95f, 0.04f, 0.96f}, true, false, {16, 15, 15, 0},
                 {45, 50, 0, 56}},
        // Phase 3 is not refined, yet its balance starts the search.
        CountRow{"searchForAnUnrefinedPhase", 1, {12, 12, 12, 0}, {0.f, 0.f, 0.f, 0.06f}, true, false,
                 {16, 15, 15, 0}, {0, 0, 0, 0}}),
    zvtest::ParamName());

// ---- weight display and flat blocks --------------------------------------------------------

struct FlatRow {
  std::string name;
  int value;  // 8-bit scale
  int showWeights;
};
class TileCoreFlatTest : public zvtest::VideoRevisionTestWithParam<FlatRow> {};

// Seven flat blocks of v: every candidate is v with error 0, so every phase is v except its
// outer three rows and columns, which keep what the output held. With the weight display,
// phases 0..2 show the mean candidate weight (full: error 0) over the working area.
template <class T>
void checkFlat(const FlatRow& row) {
  constexpr int kW = 70, kH = 64;
  const T v = T(row.value * kScale<T>), untouched = T(13);
  CoreRun<T> r;
  for (int i = 0; i < 7; ++i) {
    r.blocks.emplace_back();
    r.blocks.back().resize(kW, kH);
    r.blocks.back().fill(v);
  }
  for (ImgBuf<T, 1>& o : r.out) {
    o.resize(kW, kH);
    o.fill(untouched);
  }
  Settings s;
  s.amount = 1.5f;
  s.own[1] = 0.f;
  s.showWeights = row.showWeights;
  runCore(r, s);
  ASSERT_EQ(r.result, 1);
  // An error of 0 weighs fully (8-bit). The 16-bit blend takes errors at 1 at least, and for
  // phases 1..3 subtracts a floor of (activity 0 - trunc(sigma)) / 4, which is negative: the
  // weighing error becomes trunc(sigma) / 4.
  const auto shownWeight = [&](int p) {
    if (sizeof(T) == 1) return 255;
    const float sigma = s.sigma[p] * 128.0f, error = p == 0 ? 1.0f : std::trunc(sigma) / 4.0f;
    return int(std::lround(32767.0 * knotWeight(error, sigma)));
  };
  for (int p = 0; p < 4; ++p)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool ring = x < 3 || y < 3 || x >= kW - 3 || y >= kH - 3;
        const bool area = x >= kTileCoreMargin && y >= kTileCoreMargin && x < kW - kTileCoreMargin &&
                          y < kH - kTileCoreMargin;
        const int want = ring ? untouched : (row.showWeights && p < 3 && area ? shownWeight(p) : v);
        ASSERT_EQ(r.out[p].at(x, y), want) << "phase " << p << " at " << x << ", " << y;
      }
}

TEST_P(TileCoreFlatTest, FlatBlocksStayFlat) {
  checkFlat<U8>(GetParam());
  checkFlat<short>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Values, TileCoreFlatTest,
                         ::testing::Values(FlatRow{"black", 0, 0}, FlatRow{"grey", 77, 0}, FlatRow{"white", 255, 0},
                                           FlatRow{"greyShowingWeights", 77, 1}),
                         zvtest::ParamName());

TEST_F(TileCoreTest, WeightDisplayLeavesPhaseThreeAndTheBandOutsideTheArea) {
  CoreRun<U8> plain, shown;
  plain.blocks = panBlocks<U8>("astronaut.png", 120, 110, 72, 72, 1, 1);
  shown.blocks = copies(plain.blocks);
  Settings s;
  runCore(plain, s);
  s.showWeights = 1;
  runCore(shown, s);
  for (int p = 0; p < 4; ++p) {
    const int inside = differingSamples(plain.out[p], shown.out[p], kTileCoreMargin);
    EXPECT_EQ(differingSamples(plain.out[p], shown.out[p], 0), inside) << "phase " << p;
    if (p < 3) EXPECT_GT(inside, 20 * 20 / 2) << "phase " << p;
    else EXPECT_EQ(inside, 0);
  }
}

TEST_F(TileCoreTest, AllocationFailureThrowsMemoryException) {
  CoreRun<U8> r;
  r.blocks = panBlocks<U8>("astronaut.png", 120, 110, 72, 72, 1, 1);
  Settings s;
  zvIppFailAllocations(1);
  EXPECT_THROW(runCore(r, s), MemoryException);
  zvIppFailAllocations(0);
}

// ---- the 16-bit form against the 8-bit one -------------------------------------------------

TEST_F(TileCoreTest, SixteenBitFormAgreesWithTheEightBitForm) {
  CoreRun<U8> r8;
  CoreRun<short> r16;
  r8.blocks = panBlocks<U8>("chelsea.png", 150, 60, 96, 90, 1, 1);
  r16.blocks = panBlocks<short>("chelsea.png", 150, 60, 96, 90, 1, 1);
  Settings s;
  s.amount = 1.5f;
  runCore(r8, s);
  // The 16-bit blend weighs its own value by ownWeight (the 8-bit one by 255 x ownWeight)
  // on weights of 0..1: the same proportion.
  runCore(r16, s);
  ASSERT_EQ(r8.result, 1);
  ASSERT_EQ(r16.result, 1);
  for (int p = 0; p < 4; ++p) {
    double sum = 0;
    int worst = 0;
    long n = 0;
    for (int y = kTileCoreMargin; y < 90 - kTileCoreMargin; ++y)
      for (int x = kTileCoreMargin; x < 96 - kTileCoreMargin; ++x) {
        const int d = std::abs(int(std::lround(r16.out[p].at(x, y) / 128.0)) - int(r8.out[p].at(x, y)));
        worst = std::max(worst, d);
        sum += d;
        ++n;
      }
    std::printf("phase %d: mean |16/128 - 8| %.3f, largest %d\n", p, sum / double(n), worst);
    // Measured: mean 0.41, 0.50, 0.43, 0.51; largest 4, 7, 5, 8 (the 16-bit floor goes
    // negative and its weights are piecewise linear).
    EXPECT_LT(sum / double(n), 0.7) << "phase " << p;
    EXPECT_LE(worst, 12) << "phase " << p;
  }
}

// ---- quality on seven-frame pans, tile by tile ---------------------------------------------

struct PanRow {
  std::string name;
  std::string photo;
  int x0, y0, width, height;  // the full-resolution crop of the centre frame
  int bits;
  double floor;  // luma dB, the measured figure minus a margin
  double lead;   // dB above co-sited Lanczos, the measured lead minus a margin
};
class TileCorePanTest : public zvtest::VideoRevisionTestWithParam<PanRow> {};

// Frame t of the pan: the crop moved by (t, t) full-resolution samples, decimated co-sited
// (plain even samples); the core with sigma 12 (x 128 at 16 bits), own weight 0.2, balance
// 0.5, 2 spatial and 4 temporal entries, no sharpening.
constexpr int kTile = 128, kTileMargin = 38, kPanBorder = 48;

// Luma PSNR of a 2x plane (samples / scale) against the truth, kPanBorder left out per edge.
template <class T>
double lumaPsnr(const ImgBuf<T, 1>& doubled, const ImgBuf<U8, 1>& truth, double scale) {
  double se = 0;
  long n = 0;
  for (int y = kPanBorder; y < truth.size.height - kPanBorder; ++y)
    for (int x = kPanBorder; x < truth.size.width - kPanBorder; ++x) {
      const double d = doubled.at(x, y) / scale - truth.at(x, y);
      se += d * d;
      ++n;
    }
  return 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
}

// The decimated frames' luma doubled tile by tile: blocks of 128 + 2 x 38 read around each
// tile, the core's phases merged back for the tile's samples.
template <class T>
ImgBuf<T, 1> tiledDouble(const std::vector<ImgBuf<T, 1>>& frames) {
  const ImgSize size = frames[3].size;
  ImgBuf<T, 1> target;
  target.resize(2 * size.width, 2 * size.height);
  const float sigma[4] = {12.f * kScale<T>, 12.f * kScale<T>, 12.f * kScale<T>, 12.f * kScale<T>};
  const float own[4] = {0.2f, 0.2f, 0.2f, 0.2f}, balance[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  const int keep[2] = {2, 4};
  for (int ty = 0; ty < size.height; ty += kTile)
    for (int tx = 0; tx < size.width; tx += kTile) {
      ImgBuf<T, 1> blocks[7], out[4];
      for (int i = 0; i < 7; ++i) {
        blocks[i].resize(kTile + 2 * kTileMargin, kTile + 2 * kTileMargin);
        EXPECT_TRUE(getBlock(frames[i], tx - kTileMargin, ty - kTileMargin, blocks[i]));
      }
      EXPECT_EQ(upscale2xCore(blocks, 3, out[0], out[1], out[2], out[3], sigma, 1.0f, own, keep, balance, 0), 1);
      const int tw = std::min(kTile, size.width - tx), th = std::min(kTile, size.height - ty);
      EXPECT_EQ(mergePolyphaseBlock(out[0], out[1], out[2], out[3], kTileMargin, kTileMargin, target, tx, ty, tw, th),
                1);
    }
  return target;
}

// Co-sited Lanczos doubling: output (2x, 2y) is source (x, y).
ImgBuf<U8, 1> lanczosDouble(const ImgBuf<U8, 1>& src) {
  ImgBuf<U8, 1> dst;
  dst.resize(2 * src.size.width, 2 * src.size.height);
  const IppiSize size{src.size.width, src.size.height};
  EXPECT_EQ(ippStsNoErr, ippiResize_8u_C1R(src.data, size, src.step, IppiRect{0, 0, size.width, size.height}, dst.data, dst.step,
                                           IppiSize{dst.size.width, dst.size.height}, 2.0, 2.0, IPPI_INTER_LANCZOS));
  return dst;
}

template <class T>
double panPsnr(const PanRow& row, double* lanczos) {
  const ImgBuf<U8, 1> truth =
      zvtest::planeOf<U8>(zvtest::photoYCbCr(row.photo, row.x0, row.y0, row.width, row.height), 0, 1);
  std::vector<ImgBuf<T, 1>> frames;
  for (int t = -3; t <= 3; ++t)
    frames.push_back(zvtest::planeOf<T>(
        zvtest::coSitedHalf(zvtest::photoYCbCr(row.photo, row.x0 + t, row.y0 + t, row.width, row.height)), 0,
        kScale<T>));
  ImgBuf<U8, 1> centre8;
  ImgBuf<T, 1> centre = copyOfPlane(frames[3]);
  centre8.resize(centre.size);
  for (int y = 0; y < centre.size.height; ++y)
    for (int x = 0; x < centre.size.width; ++x) centre8.at(x, y) = U8(centre.at(x, y) / kScale<T>);
  *lanczos = lumaPsnr(lanczosDouble(centre8), truth, 1.0);
  return lumaPsnr(tiledDouble(frames), truth, double(kScale<T>));
}

TEST_P(TileCorePanTest, CentreFrameAgainstCoSitedLanczos) {
  const PanRow& row = GetParam();
  double lanczos = 0;
  const double ours = row.bits == 8 ? panPsnr<U8>(row, &lanczos) : panPsnr<short>(row, &lanczos);
  std::printf("%s: tile core %.2f dB, co-sited Lanczos %.2f dB\n", row.name.c_str(), ours, lanczos);
  EXPECT_GT(ours, row.floor);
  EXPECT_GT(ours - lanczos, row.lead);
}

INSTANTIATE_TEST_SUITE_P(Photos, TileCorePanTest,
                         // Measured (luma): astronaut 30.71 dB (16-bit 30.76), co-sited Lanczos 27.55;
                         // chelsea 32.76 (16-bit 32.76), Lanczos 31.24.
                         ::testing::Values(PanRow{"astronaut8", "astronaut.png", 64, 64, 384, 384, 8, 30.45, 2.9},
                                           PanRow{"astronaut16", "astronaut.png", 64, 64, 384, 384, 16, 30.5, 2.9},
                                           PanRow{"chelsea8", "chelsea.png", 40, 8, 384, 280, 8, 32.5, 1.25},
                                           PanRow{"chelsea16", "chelsea.png", 40, 8, 384, 280, 16, 32.5, 1.25}),
                         zvtest::ParamName());

}  // namespace
