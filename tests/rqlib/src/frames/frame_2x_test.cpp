// The 2x frame over a graph of source frames whose planes the tests fill: the refusals and
// the source check, the progress poll (stop, missing callback, once per tile, traced), the
// tile grid, the last row and column, edge enhancement, the chroma modes and their fallback,
// a failing tile, thread-count independence, and quality on a decimated pan.
#include "frames/frame_2x.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "edge_reference.h"
#include "frames/frame_codes.h"
#include "frames/tile_loop.h"
#include "platform/ipp/ipp_memory.h"
#include "sr/tile_core.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/moving_scene.h"
#include "tests/support/param_names.h"
#include "tests/support/photo_frames.h"
#include "tests/support/random_frames.h"
#include "tests/support/temp_folder.h"
#include "platform/omp/thread_count_scope.h"
#include "tests/support/trace_log_file.h"
#include "tests/support/tile_core_probe.h"
#include "zvutils/trace.h"

namespace {

using U8 = unsigned char;
using zvtest::samePlane;

template <class T>
constexpr int kScale = sizeof(T) == 1 ? 1 : 128;

// Seven source frames of W x H (Y, Cb, Cr) at times 0, 10, ..., 60, and the 2x frame at
// time 30 computed from them.
template <class T>
struct Graph {
  std::vector<std::unique_ptr<CFrameP<T>>> sources;
  FrameList list;
  DependTimes2X depend{10};
  Rez2XParams params;
  CFrame2XP<T> frame;
  std::atomic<int> calls{0};
  int answer = 0;

  Graph(int w, int h) {
    for (int i = 0; i < 7; ++i) {
      sources.push_back(std::make_unique<CFrameP<T>>());
      sources.back()->allocPlanes(w, h);
      sources.back()->time = 10 * i;
      list.frames[i] = sources.back().get();
    }
    list.count = 7;
    frame.allocPlanes(2 * w, 2 * h);
    frame.sources = &list;
    frame.depend = &depend;
    frame.params = &params;
    frame.progressFn = [](void* user) {
      auto* g = static_cast<Graph*>(user);
      ++g->calls;
      return g->answer;
    };
    frame.user = this;
    frame.time = 30;
    params.edgeEnhance = 1.0f;
  }
  CFrameP<T>& source(int i) { return *sources[i]; }
  int compute() { return frame.computeFrame(); }
};

// Luma of source t: a smooth scene moved by t - 3 samples a frame in both directions;
// chroma: seeded random planes.
template <class T>
void fillPan(Graph<T>& g) {
  zvtest::fillMovingScene(g.sources, 3, kScale<T>);
}

class Frame2xTest : public zvtest::VideoRevisionTest {};

// ---- refusals, the source check, the progress poll -----------------------------------------

TEST_F(Frame2xTest, DependCountOtherThanSevenWritesNothing) {
  Graph<U8> g(80, 64);
  fillPan(g);
  DependTimes five(5, 10);
  g.frame.depend = &five;
  EXPECT_EQ(g.compute(), REZ_2X_DEPEND_COUNT);
  EXPECT_EQ(g.calls, 0);
  EXPECT_EQ(g.frame.planes[0].at(5, 5), CFrameP<U8>::blackLuma());
  EXPECT_EQ(g.frame.planes[1].at(5, 5), CFrameP<U8>::neutralChroma());
}

TEST_F(Frame2xTest, CentreWithoutContentLeavesTheFrameEmpty) {
  Graph<short> g(80, 64);
  fillPan(g);
  g.source(0).time = TIME_NONE;  // the first without content is checked against the centre
  g.source(3).time = TIME_NONE;
  EXPECT_EQ(g.compute(), 0);
  EXPECT_EQ(g.frame.time, TIME_NONE);
  EXPECT_EQ(g.calls, 0);
  EXPECT_EQ(g.frame.planes[0].at(7, 9), CFrameP<short>::blackLuma());
}

template <class T>
void checkMissingNeighbour() {
  Graph<T> g(96, 80);
  fillPan(g);
  g.source(0).time = TIME_NONE;
  zvtest::RecordingProbe probe;
  {
    zvtest::ProbeScope scope(&probe);
    EXPECT_EQ(g.compute(), 0);
  }
  ASSERT_EQ(probe.records.size(), 16u);  // 4 x 4 tiles
  for (const TileCoreRecord& r : probe.records) {
    EXPECT_FALSE(r.motionSearched);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(r.temporalInserts[p], 0);
  }
  // The same as a spatial-only run with every source present.
  Graph<T> spatial(96, 80);
  fillPan(spatial);
  spatial.params.temporalBalance = 0.0f;
  EXPECT_EQ(spatial.compute(), 0);
  EXPECT_TRUE(samePlane(g.frame.planes[0], spatial.frame.planes[0]));
}

TEST_F(Frame2xTest, NeighbourWithoutContentSwitchesEveryTileToSpatialCandidates) {
  checkMissingNeighbour<U8>();
  checkMissingNeighbour<short>();
}

TEST_F(Frame2xTest, CallbackAnsweringNonZeroStopsBeforeAnyTile) {
  Graph<U8> g(96, 80);
  fillPan(g);
  g.answer = 7;
  zvtest::RecordingProbe probe;
  {
    zvtest::ProbeScope scope(&probe);
    EXPECT_EQ(g.compute(), 7);
  }
  EXPECT_EQ(g.calls, 1);
  EXPECT_TRUE(probe.records.empty());
  EXPECT_EQ(g.frame.planes[0].at(100, 100), CFrameP<U8>::blackLuma());
  EXPECT_EQ(g.frame.planes[1].at(100, 100), CFrameP<U8>::neutralChroma());  // no chroma either
}

TEST_F(Frame2xTest, MissingCallbackGoesOnAndEveryTilePollsOnce) {
  Graph<U8> g(96, 80);
  fillPan(g);
  EXPECT_EQ(g.compute(), 0);
  EXPECT_EQ(g.calls, 16);
  Graph<U8> silent(96, 80);
  fillPan(silent);
  silent.frame.progressFn = nullptr;
  EXPECT_EQ(silent.compute(), 0);
  EXPECT_TRUE(samePlane(g.frame.planes[0], silent.frame.planes[0]));
}

TEST_F(Frame2xTest, FailingTileEndsTheFrameWithTheException) {
  Graph<U8> g(96, 80);
  fillPan(g);
  zv::ThreadCountScope threads(4);
  zvIppFailAllocations(3);
  EXPECT_THROW(g.compute(), MemoryException);
  zvIppFailAllocations(0);
  EXPECT_LT(g.calls, 16);  // the remaining tiles were skipped
}

// ---- tile grid -----------------------------------------------------------------------------

struct SpanRow {
  std::string name;
  int extent, count, size;
};
class TileSpanTest : public ::testing::TestWithParam<SpanRow> {};

TEST_P(TileSpanTest, AtLeastFourEvenTiles) {
  const TileSpan s = twoXTileSpan(GetParam().extent);
  EXPECT_EQ(s.count, GetParam().count);
  EXPECT_EQ(s.size, GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Extents, TileSpanTest,
                         ::testing::Values(SpanRow{"w720", 720, 5, 146}, SpanRow{"w1920", 1920, 15, 130},
                                           SpanRow{"w500", 500, 4, 128}, SpanRow{"w2", 2, 4, 2},
                                           SpanRow{"h1080", 1080, 8, 138}, SpanRow{"h480", 480, 4, 122}),
                         zvtest::ParamName());

TEST_F(Frame2xTest, TwoColumnsComputeOneTileColumn) {
  Graph<U8> g(2, 80);
  fillPan(g);
  zvtest::RecordingProbe probe;
  {
    zvtest::ProbeScope scope(&probe);
    EXPECT_EQ(g.compute(), 0);
  }
  EXPECT_EQ(g.calls, 16);
  EXPECT_EQ(probe.records.size(), 4u);  // only the first tile column lies inside the frame
}

// ---- last row and column, edge enhancement --------------------------------------------------

template <class T>
void checkLastRowAndColumn() {
  Graph<T> g(96, 80);
  fillPan(g);
  EXPECT_EQ(g.compute(), 0);
  for (int k = 0; k < 3; ++k) {
    const ImgBuf<T, 1>& p = g.frame.planes[k];
    const int w = p.width(), h = p.height();
    for (int x = 0; x < w; ++x) ASSERT_EQ(p.at(x, h - 1), p.at(x, h - 2)) << "plane " << k << " column " << x;
    for (int y = 0; y < h; ++y) ASSERT_EQ(p.at(w - 1, y), p.at(w - 2, y)) << "plane " << k << " row " << y;
  }
}

TEST_F(Frame2xTest, LastRowAndColumnRepeatTheirNeighbours) {
  checkLastRowAndColumn<U8>();
  checkLastRowAndColumn<short>();
}

struct EdgeRow {
  std::string name;
  float strength;
  bool enhances;
};
class Frame2xEdgeTest : public zvtest::VideoRevisionTestWithParam<EdgeRow> {};

// The enhanced luma equals the plain luma put through EnhEdge with edge gain 3 x strength
// and base gain strength on samples scaled to 0..1.
template <class T>
void checkEdges(const EdgeRow& row) {
  Graph<T> plain(96, 80), enhanced(96, 80);
  fillPan(plain);
  fillPan(enhanced);
  enhanced.params.edgeEnhance = row.strength;
  EXPECT_EQ(plain.compute(), 0);
  EXPECT_EQ(enhanced.compute(), 0);
  if (!row.enhances) {
    EXPECT_TRUE(samePlane(plain.frame.planes[0], enhanced.frame.planes[0]));
    return;
  }
  const ImgBuf<T, 1> want = frames_test::wholePlaneEdges(plain.frame.planes[0], row.strength);
  EXPECT_TRUE(samePlane(enhanced.frame.planes[0], want));
  EXPECT_FALSE(samePlane(enhanced.frame.planes[0], plain.frame.planes[0]));
}

TEST_P(Frame2xEdgeTest, EnhancementAboveOnePointZeroFive) {
  checkEdges<U8>(GetParam());
  checkEdges<short>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Strengths, Frame2xEdgeTest,
                         ::testing::Values(EdgeRow{"floatOnePointZeroFive", 1.05f, false},
                                           EdgeRow{"onePointOne", 1.1f, true}, EdgeRow{"onePointFive", 1.5f, true}),
                         zvtest::ParamName());

// ---- chroma --------------------------------------------------------------------------------

TEST_F(Frame2xTest, ChromaModeZeroDoublesByRoundedMeans) {
  Graph<U8> g(96, 80);
  fillPan(g);
  ImgBuf<U8, 1>& cb = g.source(3).planes[1];
  cb.at(10, 20) = 10, cb.at(11, 20) = 11, cb.at(10, 21) = 11;
  cb.at(30, 20) = 11, cb.at(31, 20) = 12, cb.at(30, 21) = 13;
  EXPECT_EQ(g.compute(), 0);
  const ImgBuf<U8, 1>& out = g.frame.planes[1];
  EXPECT_EQ(out.at(20, 40), 10);
  EXPECT_EQ(out.at(21, 40), 10);  // mean of 10 and 11: ties to even
  EXPECT_EQ(out.at(20, 41), 10);
  EXPECT_EQ(out.at(60, 40), 11);
  EXPECT_EQ(out.at(61, 40), 12);  // mean of 11 and 12
  EXPECT_EQ(out.at(60, 41), 12);  // mean of 11 and 13
  EXPECT_EQ(out.at(61, 41), 12);  // mean of the two means 12 and 12
}

struct ChromaRow {
  std::string name;
  int mode;
  int missing;  // a source without content, or -1
  int wantFrom; // 0: the centre's own chroma; 3 or 5: the median of that many frames
};
class Frame2xChromaTest : public zvtest::VideoRevisionTestWithParam<ChromaRow> {};

TEST_P(Frame2xChromaTest, SampleOnTheSourceGrid) {
  const ChromaRow& row = GetParam();
  Graph<short> g(96, 80);
  fillPan(g);
  const short values[7] = {900, 200, 700, 800, 600, 100, 50};  // sources 0..6 at one sample
  for (int t = 0; t < 7; ++t) g.source(t).planes[2].at(40, 30) = values[t];
  g.params.chromaMode = row.mode;
  if (row.missing >= 0) g.source(row.missing).time = TIME_NONE;
  EXPECT_EQ(g.compute(), 0);
  const short want = row.wantFrom == 0 ? 800 : (row.wantFrom == 3 ? 700 : 600);
  EXPECT_EQ(g.frame.planes[2].at(80, 60), want);
}

// The centre holds 800; sources 2..4 hold 700, 800, 600 (median 700); sources 1..5 add 200
// and 100 (median 600).
INSTANTIATE_TEST_SUITE_P(Modes, Frame2xChromaTest,
                         ::testing::Values(ChromaRow{"copy", 0, -1, 0}, ChromaRow{"medianOfThree", 1, -1, 3},
                                           ChromaRow{"medianOfFive", 2, -1, 5},
                                           ChromaRow{"threeWithAnOuterSourceMissing", 1, 0, 3},
                                           ChromaRow{"threeWithANeededSourceMissing", 1, 4, 0},
                                           ChromaRow{"fiveWithANeededSourceMissing", 2, 1, 0}),
                         zvtest::ParamName());

TEST_F(Frame2xTest, MissingNeighbourInModeTwoGivesModeZerosChroma) {
  Graph<U8> median(96, 80), copy(96, 80);
  for (Graph<U8>* g : {&median, &copy}) {
    fillPan(*g);
    g->source(5).time = TIME_NONE;
  }
  median.params.chromaMode = 2;
  EXPECT_EQ(median.compute(), 0);
  EXPECT_EQ(copy.compute(), 0);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(samePlane(median.frame.planes[k], copy.frame.planes[k])) << k;
}

TEST_F(Frame2xTest, UnknownChromaModeKeepsTheChromaAfterTheLuma) {
  Graph<U8> g(96, 80), reference(96, 80);
  fillPan(g);
  fillPan(reference);
  g.params.chromaMode = 3;
  g.params.edgeEnhance = 1.1f;
  reference.params.edgeEnhance = 1.1f;
  EXPECT_EQ(g.compute(), REZ_BAD_CHROMA_MODE);
  EXPECT_EQ(reference.compute(), 0);
  EXPECT_TRUE(samePlane(g.frame.planes[0], reference.frame.planes[0]));
  for (int k = 1; k <= 2; ++k)
    for (int y = 0; y < g.frame.planes[k].height(); y += 7)
      for (int x = 0; x < g.frame.planes[k].width(); x += 7)
        ASSERT_EQ(g.frame.planes[k].at(x, y), CFrameP<U8>::neutralChroma());
}

// ---- threads and trace ---------------------------------------------------------------------

template <class T>
void checkThreads() {
  Graph<T> one(200, 150), eight(200, 150);
  fillPan(one);
  fillPan(eight);
  {
    zv::ThreadCountScope threads(1);
    EXPECT_EQ(one.compute(), 0);
  }
  {
    zv::ThreadCountScope threads(8);
    EXPECT_EQ(eight.compute(), 0);
  }
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(samePlane(one.frame.planes[k], eight.frame.planes[k])) << k;
}

TEST_F(Frame2xTest, OneAndEightThreadsGiveTheSameFrame) {
  checkThreads<U8>();
  checkThreads<short>();
}

TEST_F(Frame2xTest, EightBitFrameTracesOneProgressEntryPerTile) {
  zvtest::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  ASSERT_EQ(setTrace(1, folder.path.c_str()), 1);
  Graph<U8> g8(96, 80);
  fillPan(g8);
  EXPECT_EQ(g8.compute(), 0);
  Graph<short> g16(96, 80);
  fillPan(g16);
  EXPECT_EQ(g16.compute(), 0);
  setTrace(0, "/tmp/");
  const std::string log = zvtest::traceLogText(folder.path);
  EXPECT_EQ(zvtest::occurrencesOf(log, ": CB: Progress  rc= 0 \n>>>>\n"), 16);  // the 16-bit frame traces none
}

// ---- quality -------------------------------------------------------------------------------

struct PanRow {
  std::string name;
  float edgeEnhance;
  double floor;  // luma dB, measured minus a margin
};
class Frame2xPanTest : public zvtest::VideoRevisionTestWithParam<PanRow> {};

// The astronaut crop (384 x 384 at (64, 64)) moved by (t, t) full-resolution samples per
// frame, decimated co-sited: the centre's luma PSNR against the crop, 48 samples left out
// per edge, with the default settings.
TEST_P(Frame2xPanTest, CentreFrameAgainstTheTruth) {
  Graph<U8> g(192, 192);
  for (int t = 0; t < 7; ++t) {
    const ImgBufP3<U8> half = zvtest::coSitedHalf(zvtest::photoYCbCr("astronaut.png", 64 + t - 3, 64 + t - 3, 384, 384));
    for (int k = 0; k < 3; ++k) zvtest::planeOf<U8>(half, k, 1).copyTo(g.source(t).planes[k]);
  }
  g.params.edgeEnhance = GetParam().edgeEnhance;
  EXPECT_EQ(g.compute(), 0);
  const ImgBufP3<U8> truth = zvtest::photoYCbCr("astronaut.png", 64, 64, 384, 384);
  double se = 0;
  long n = 0;
  for (int y = 48; y < 384 - 48; ++y)
    for (int x = 48; x < 384 - 48; ++x) {
      const double d = double(g.frame.planes[0].at(x, y)) - truth.at(0, x, y);
      se += d * d;
      ++n;
    }
  const double psnr = 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
  std::printf("%s: luma %.2f dB\n", GetParam().name.c_str(), psnr);
  EXPECT_GT(psnr, GetParam().floor);
}

INSTANTIATE_TEST_SUITE_P(Astronaut, Frame2xPanTest,
                         // Measured: 29.39 dB plain, 26.16 dB with the default edge enhancement (it
                         // sharpens beyond the truth); co-sited Lanczos of the same crop 27.55 dB.
                         ::testing::Values(PanRow{"plain", 1.0f, 29.1}, PanRow{"edgeEnhanced", 1.1f, 25.9}),
                         zvtest::ParamName());

}  // namespace
