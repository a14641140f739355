// The deinterlaced frame over a graph of five source frames whose planes the tests fill:
// the refusals and the source check, the parity rule, the tile grid, the field table, the
// progress poll (stop, missing callback, once per tile, traced), the rows the tiles leave
// to the centre, the chroma rows, a failing tile, thread-count independence, and quality
// on interlaced pans of both field orders.
#include "frames/frame_di.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frames/frame_codes.h"
#include "platform/ipp/ipp_memory.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/moving_scene.h"
#include "tests/support/param_names.h"
#include "tests/support/random_frames.h"
#include "tests/support/sequence_planes.h"
#include "tests/support/temp_folder.h"
#include "platform/omp/thread_count_scope.h"
#include "tests/support/trace_log_file.h"
#include "zvutils/trace.h"

namespace {

using U8 = unsigned char;
using zvtest::samePlane;

template <class T>
constexpr int kScale = sizeof(T) == 1 ? 1 : 128;

constexpr int kPeriod = 20;

// Five source frames of W x H (Y, Cb, Cr) at times 0, 20, ..., 80, and the deinterlaced
// frame at the earlier field of the centre (time 40) computed from them.
template <class T>
struct Graph {
  std::vector<std::unique_ptr<CFrameP<T>>> sources;
  FrameList list;
  DependTimesDI depend{kPeriod};
  RezDIParams params;
  CFrameDIP<T> frame;
  std::atomic<int> calls{0};
  int answer = 0;

  Graph(int w, int h) {
    for (int i = 0; i < 5; ++i) {
      sources.push_back(std::make_unique<CFrameP<T>>());
      sources.back()->allocPlanes(w, h);
      sources.back()->time = kPeriod * i;
      list.frames[i] = sources.back().get();
    }
    list.count = 5;
    frame.allocPlanes(w, h);
    frame.sources = &list;
    frame.depend = &depend;
    frame.params = &params;
    frame.progressFn = [](void* user) {
      auto* g = static_cast<Graph*>(user);
      ++g->calls;
      return g->answer;
    };
    frame.user = this;
    frame.time = 2 * kPeriod;
  }
  CFrameP<T>& source(int i) { return *sources[i]; }
  // The frame at the centre's earlier (parity 1) or later (parity 0) field.
  void atField(int parity) {
    frame.time = 2 * kPeriod + (parity != 0 ? 0 : kPeriod / 2);
    depend.parity = parity;
  }
  int compute() { return frame.computeFrame(); }
};

// Luma of source t: a smooth scene moved by t - 2 samples a frame across and down; chroma:
// seeded random planes.
template <class T>
void fillScene(Graph<T>& g) {
  zvtest::fillMovingScene(g.sources, 2, kScale<T>);
}

template <class T>
T roundedMean(T a, T b) {
  const int s = int(a) + int(b);
  return T((s + ((s >> 1) & 1)) >> 1);
}

class FrameDiTest : public zvtest::VideoRevisionTest {};

// ---- refusals and the source check ---------------------------------------------------------

TEST_F(FrameDiTest, DependCountOtherThanFiveWritesNothing) {
  Graph<U8> g(96, 80);
  fillScene(g);
  DependTimes seven(7, kPeriod);
  g.frame.depend = &seven;
  EXPECT_EQ(g.compute(), REZ_DI_DEPEND_COUNT);
  EXPECT_EQ(g.calls, 0);
  EXPECT_EQ(g.frame.planes[0].at(0, 0), CFrameP<U8>::blackLuma());
  EXPECT_EQ(g.frame.planes[0].at(40, 41), CFrameP<U8>::blackLuma());
  EXPECT_EQ(g.frame.planes[1].at(40, 41), CFrameP<U8>::neutralChroma());
}

TEST_F(FrameDiTest, MissingSettingsOrSourceOfAnotherKindIsRefused) {
  Graph<U8> g(96, 80);
  fillScene(g);
  g.frame.params = nullptr;
  EXPECT_EQ(g.compute(), REZ_INVALID_HANDLE);
  g.frame.params = &g.params;
  CFrameP<short> wide;
  wide.allocPlanes(96, 80);
  wide.time = 0;
  g.list.frames[0] = &wide;
  EXPECT_EQ(g.compute(), REZ_INVALID_HANDLE);
  EXPECT_EQ(g.calls, 0);
}

TEST_F(FrameDiTest, CentreWithoutContentLeavesTheFrameEmpty) {
  Graph<short> g(96, 80);
  fillScene(g);
  g.source(0).time = TIME_NONE;  // the first without content is checked against the centre
  g.source(2).time = TIME_NONE;
  EXPECT_EQ(g.compute(), 0);
  EXPECT_EQ(g.frame.time, TIME_NONE);
  EXPECT_EQ(g.calls, 0);
  EXPECT_EQ(g.frame.planes[0].at(0, 0), CFrameP<short>::blackLuma());
  EXPECT_EQ(g.frame.planes[2].at(7, 9), CFrameP<short>::neutralChroma());
}

// A neighbour without content gives the frame of balance 0 with every source present (its
// planes are read, but no motion candidate uses them), which differs from the default's.
template <class T>
void checkMissingNeighbour(int missing) {
  Graph<T> g(160, 144), directional(160, 144), motion(160, 144);
  for (Graph<T>* x : {&g, &directional, &motion}) fillScene(*x);
  g.source(missing).time = TIME_NONE;
  ImgBuf<T, 1> noise = zvtest::randomPlane<T>(160, 144, 7, 0, 255 * kScale<T>);
  noise.copyTo(g.source(missing).planes[0]);  // what a never-read frame might hold
  directional.params.diTemporalBalance = 0.0f;
  directional.source(missing).planes[0].fill(0);
  EXPECT_EQ(g.compute(), 0);
  EXPECT_EQ(directional.compute(), 0);
  EXPECT_EQ(motion.compute(), 0);
  EXPECT_TRUE(samePlane(g.frame.planes[0], directional.frame.planes[0]));
  EXPECT_FALSE(samePlane(g.frame.planes[0], motion.frame.planes[0]));
}

TEST_F(FrameDiTest, NeighbourWithoutContentSwitchesEveryTileToDirectionalCandidates) {
  checkMissingNeighbour<U8>(4);
  checkMissingNeighbour<short>(4);
  checkMissingNeighbour<U8>(1);
}

// ---- parity rule ---------------------------------------------------------------------------

struct ParityRow {
  std::string name;
  int time, period, ruleParity, fieldOrder;
  int parity, keepEven, evenFirst;
};
class DeinterlaceParityTest : public ::testing::TestWithParam<ParityRow> {};

TEST_P(DeinterlaceParityTest, FieldOfTheTime) {
  const ParityRow& r = GetParam();
  const DeinterlaceParity p = deinterlaceParity(r.time, r.period, r.ruleParity, r.fieldOrder);
  EXPECT_EQ(p.parity, r.parity);
  EXPECT_EQ(p.keepEven, r.keepEven);
  EXPECT_EQ(p.evenFirst, r.evenFirst);
}

// Period 20: quarter 5, three quarters 15.
INSTANTIATE_TEST_SUITE_P(
    Times, DeinterlaceParityTest,
    ::testing::Values(ParityRow{"quarterIsEarlierDespiteTheRule", 45, 20, 0, 0, 1, 1, 1},
                      ParityRow{"threeQuartersIsEarlier", 55, 20, 0, 0, 1, 1, 1},
                      ParityRow{"insideTheQuartersKeepsTheRule", 46, 20, 0, 0, 0, 0, 1},
                      ParityRow{"insideBeforeThreeQuarters", 54, 20, 0, 0, 0, 0, 1},
                      ParityRow{"ruleParityOneInside", 50, 20, 1, 0, 1, 1, 1},
                      ParityRow{"oddFirstEarlierKeepsOddRows", 40, 20, 0, 1, 1, 0, 0},
                      ParityRow{"oddFirstLaterKeepsEvenRows", 50, 20, 0, 1, 0, 1, 0},
                      ParityRow{"negativeRemainderInTheFirstQuarter", -30, 20, 0, 0, 1, 1, 1},
                      ParityRow{"fieldOrderTwoCountsAsOddFirst", 50, 20, 0, 2, 0, 1, 0},
                      ParityRow{"periodThreeTwoIsAtThreeQuarters", 2, 3, 0, 0, 1, 1, 1}),
    zvtest::ParamName());

// ---- tile grid -----------------------------------------------------------------------------

struct SpanRow {
  std::string name;
  bool across;
  int extent, count, size;
};
class DiTileSpanTest : public ::testing::TestWithParam<SpanRow> {};

TEST_P(DiTileSpanTest, AtLeastTwoTiles) {
  const SpanRow& r = GetParam();
  const TileSpan s = r.across ? diTileSpanAcross(r.extent) : diTileSpanDown(r.extent);
  EXPECT_EQ(s.count, r.count);
  EXPECT_EQ(s.size, r.size);
}

INSTANTIATE_TEST_SUITE_P(Extents, DiTileSpanTest,
                         ::testing::Values(SpanRow{"w720", true, 720, 5, 146}, SpanRow{"w1920", true, 1920, 15, 130},
                                           SpanRow{"w100", true, 100, 2, 52}, SpanRow{"w3MadeEven", true, 3, 2, 4},
                                           SpanRow{"h480", false, 480, 3, 164}, SpanRow{"h576", false, 576, 4, 148},
                                           SpanRow{"h1080", false, 1080, 8, 140}, SpanRow{"h2", false, 2, 2, 4}),
                         zvtest::ParamName());

// ---- field table ---------------------------------------------------------------------------

// The table against the rule it encodes: the ten fields in display order (the even-row
// field of a frame first when evenFirst), F0 the current field of frame 2, F+-n the n-th
// after or before it; fields of the current parity read with its own offset, the others
// so that their row j lies between the current rows j and j + 1.
TEST(DiFieldTableTest, FollowsTheDisplayOrderOfTheTenFields) {
  for (int keepEven = 0; keepEven <= 1; ++keepEven)
    for (int evenFirst = 0; evenFirst <= 1; ++evenFirst) {
      // display[i] = (frame, odd rows?)
      std::vector<std::pair<int, bool>> display;
      for (int f = 0; f < 5; ++f) {
        display.emplace_back(f, evenFirst == 0);
        display.emplace_back(f, evenFirst != 0);
      }
      int centre = 0;
      while (display[std::size_t(centre)] != std::make_pair(2, keepEven == 0)) ++centre;
      for (int block = 0; block < 9; ++block) {
        const int n = block == 0 ? 0 : (block <= 4 ? -block : block - 4);
        const auto [frame, odd] = display[std::size_t(centre + n)];
        const bool sameParity = odd == (keepEven == 0);
        const int offset = sameParity ? (odd ? 1 : 0) : (keepEven != 0 ? 1 : 2);
        const FieldSource s = diFieldSource(block, keepEven, evenFirst);
        EXPECT_EQ(s.frame, frame) << "keepEven " << keepEven << " evenFirst " << evenFirst << " block " << block;
        EXPECT_EQ(s.offset, offset) << "keepEven " << keepEven << " evenFirst " << evenFirst << " block " << block;
      }
    }
}

// ---- progress poll and trace ---------------------------------------------------------------

TEST_F(FrameDiTest, CallbackStoppingAtTheFirstPollLeavesTheBorderAndBuildsTheChroma) {
  Graph<U8> g(96, 80);
  fillScene(g);
  g.params.fieldOrder = 0;  // the even rows are current at the earlier field
  g.answer = 3;
  EXPECT_EQ(g.compute(), 3);
  EXPECT_EQ(g.calls, 1);
  const ImgBuf<U8, 1>& y = g.frame.planes[0];
  const ImgBuf<U8, 1>& centre = g.source(2).planes[0];
  for (int r = 0; r < 80; ++r)
    for (int c = 0; c < 96; ++c) {
      const bool border = r < 2 || r >= 78 || c < 2 || c >= 94;
      ASSERT_EQ(y.at(c, r), border ? centre.at(c, r) : CFrameP<U8>::blackLuma()) << c << ", " << r;
    }
  const ImgBuf<U8, 1>& cb = g.source(2).planes[1];
  EXPECT_EQ(g.frame.planes[1].at(30, 20), cb.at(30, 20));
  EXPECT_EQ(g.frame.planes[1].at(30, 21), roundedMean(cb.at(30, 20), cb.at(30, 22)));
}

TEST_F(FrameDiTest, MissingCallbackGoesOnAndEveryTilePollsOnce) {
  Graph<U8> g(300, 280), silent(300, 280);
  fillScene(g);
  fillScene(silent);
  silent.frame.progressFn = nullptr;
  EXPECT_EQ(g.compute(), 0);
  EXPECT_EQ(g.calls, 4);  // 2 x 2 tiles
  EXPECT_EQ(silent.compute(), 0);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(samePlane(g.frame.planes[k], silent.frame.planes[k])) << k;
}

TEST_F(FrameDiTest, FailingTileEndsTheFrameWithTheException) {
  Graph<U8> g(400, 400);
  fillScene(g);
  zv::ThreadCountScope threads(4);
  zvIppFailAllocations(3);
  EXPECT_THROW(g.compute(), MemoryException);
  zvIppFailAllocations(0);
  EXPECT_LT(g.calls, 9);  // the remaining tiles were skipped
}

TEST_F(FrameDiTest, EightBitFrameTracesOneProgressEntryPerTile) {
  zvtest::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  ASSERT_EQ(setTrace(1, folder.path.c_str()), 1);
  Graph<U8> g8(400, 280);
  fillScene(g8);
  EXPECT_EQ(g8.compute(), 0);
  Graph<short> g16(400, 280);
  fillScene(g16);
  EXPECT_EQ(g16.compute(), 0);
  setTrace(0, "/tmp/");
  const std::string log = zvtest::traceLogText(folder.path);
  EXPECT_EQ(zvtest::occurrencesOf(log, ": CB: Progress  rc= 0 \n>>>>\n"), 6);  // 3 x 2 tiles; the 16-bit frame traces none
}

// ---- rows the tiles leave, chroma rows -----------------------------------------------------

struct KeptRow {
  std::string name;
  int fieldOrder, parity;  // keepEven = 1 for (0, 1) and (1, 0)
  std::vector<int> lumaKept, chromaKept;
  int rebuilt;  // a chroma row that is the mean of the rows above and below
};
class FrameDiRowsTest : public zvtest::VideoRevisionTestWithParam<KeptRow> {};

template <class T>
void checkRows(const KeptRow& row) {
  constexpr int W = 96, H = 480;
  Graph<T> g(W, H);
  fillScene(g);
  g.params.fieldOrder = row.fieldOrder;
  g.atField(row.parity);
  EXPECT_EQ(g.compute(), 0);
  for (int r : row.lumaKept)
    for (int c = 0; c < W; ++c) ASSERT_EQ(g.frame.planes[0].at(c, r), g.source(2).planes[0].at(c, r)) << r << " " << c;
  for (int k = 1; k <= 2; ++k) {
    const ImgBuf<T, 1>& s = g.source(2).planes[k];
    const ImgBuf<T, 1>& o = g.frame.planes[k];
    for (int r : row.chromaKept)
      for (int c = 0; c < W; ++c) ASSERT_EQ(o.at(c, r), s.at(c, r)) << k << " " << r << " " << c;
    for (int c = 0; c < W; ++c)
      ASSERT_EQ(o.at(c, row.rebuilt), roundedMean(s.at(c, row.rebuilt - 1), s.at(c, row.rebuilt + 1))) << k << " " << c;
  }
  // Inside, the tiles wrote every row: the current ones are the centre's, the missing ones
  // no longer black (the scene never is).
  const int current = row.lumaKept[0] == 0 ? 1 : 0;
  for (int r = 2; r < H - 2; ++r)
    for (int c = 2; c < W - 2; ++c) {
      if (r % 2 == current) ASSERT_EQ(g.frame.planes[0].at(c, r), g.source(2).planes[0].at(c, r)) << r << " " << c;
      else ASSERT_NE(g.frame.planes[0].at(c, r), CFrameP<T>::blackLuma()) << r << " " << c;
    }
}

TEST_P(FrameDiRowsTest, KeepTheCentresSamples) {
  checkRows<U8>(GetParam());
  checkRows<short>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Fields, FrameDiRowsTest,
                         ::testing::Values(KeptRow{"keepEven", 0, 1, {478, 479}, {477, 479, 0, 2}, 475},
                                           KeptRow{"keepEvenFromTheLaterOddFirstField", 1, 0, {478, 479}, {477, 479}, 1},
                                           KeptRow{"keepOdd", 1, 1, {0, 479}, {0, 478, 1, 477}, 476},
                                           KeptRow{"keepOddFromTheLaterEvenFirstField", 0, 0, {0, 479}, {0, 478}, 2}),
                         zvtest::ParamName());

// ---- threads -------------------------------------------------------------------------------

template <class T>
void checkThreads() {
  Graph<T> one(300, 280), eight(300, 280);
  fillScene(one);
  fillScene(eight);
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

TEST_F(FrameDiTest, OneAndEightThreadsGiveTheSameFrame) {
  checkThreads<U8>();
  checkThreads<short>();
}

// ---- quality -------------------------------------------------------------------------------

struct PanRow {
  std::string name;
  std::string photo;
  int dx, dy;             // pan motion per field time
  int fieldOrder, parity; // which field comes first, which field of the centre is asked for
  bool sixteen;
  double floor;           // luma dB of the missing rows, measured minus a margin
  double gainFloor;       // least gain over the line average, dB
};
class FrameDiPanTest : public zvtest::VideoRevisionTestWithParam<PanRow> {};

// A photograph's pan of one position per field time, interlaced in the row's field order
// (frame k: its earlier field from position 2k, the later from 2k + 1), through the frame
// at one field of the centre: the luma PSNR of the rows the frame made against the
// progressive truth of that field time, beside the line average of the current field.
template <class T>
void measurePan(const PanRow& row) {
  const int depth = sizeof(T) == 1 ? 8 : 16;
  const double peak = sizeof(T) == 1 ? 255.0 : 32767.0;
  const auto pan = zvtest::photoPan(row.photo, 10, row.dx, row.dy, depth);
  std::vector<ImgBufP3<T>> positions;
  for (const zvvideo::RgbFrame& f : pan) positions.push_back(zvtest::ycbcrPlanes<T>(f));
  const int w = positions[0].size.width, h = positions[0].size.height;
  Graph<T> g(w, h);
  const int earlierRows = row.fieldOrder == 0 ? 0 : 1;
  for (int k = 0; k < 5; ++k)
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < h; ++y) {
        const ImgBufP3<T>& from = positions[std::size_t(2 * k + (y % 2 == earlierRows ? 0 : 1))];
        for (int x = 0; x < w; ++x) g.source(k).planes[p].at(x, y) = from.at(p, x, y);
      }
  g.params.fieldOrder = row.fieldOrder;
  g.atField(row.parity);
  EXPECT_EQ(g.compute(), 0);
  const ImgBufP3<T>& truth = positions[std::size_t(row.parity != 0 ? 4 : 5)];
  const int missingRows = (row.parity != 0) == (row.fieldOrder == 0) ? 1 : 0;
  double se = 0, seAverage = 0;
  long n = 0;
  for (int y = 16 + missingRows; y < h - 16; y += 2)
    for (int x = 16; x < w - 16; ++x) {
      const double t = truth.at(0, x, y);
      const double d = double(g.frame.planes[0].at(x, y)) - t;
      const double a = double(roundedMean(g.source(2).planes[0].at(x, y - 1), g.source(2).planes[0].at(x, y + 1))) - t;
      se += d * d;
      seAverage += a * a;
      ++n;
    }
  const double ours = 10.0 * std::log10(peak * peak / (se / double(n)));
  const double average = 10.0 * std::log10(peak * peak / (seAverage / double(n)));
  std::printf("%s: line average %.2f dB, frame %.2f dB\n", row.name.c_str(), average, ours);
  EXPECT_GT(ours, row.floor);
  EXPECT_GT(ours - average, row.gainFloor);
}

TEST_P(FrameDiPanTest, MissingRowsAgainstTheTruth) {
  if (GetParam().sixteen) measurePan<short>(GetParam());
  else measurePan<U8>(GetParam());
}

// Measured (missing rows; line average beside): astronaut one sample across per field time
// 45.75 / 45.22 / 45.22 / 45.75 dB (29.5-29.6), chelsea two on both axes, 16-bit, 41.76 dB
// (30.75), chelsea still 45.28 dB (31.03). With the even-first and odd-first columns of the
// field table swapped, the moving pans fall to 24.5 dB (chelsea 27.6 dB).
INSTANTIATE_TEST_SUITE_P(
    Pans, FrameDiPanTest,
    ::testing::Values(PanRow{"astronautEvenFirstEarlier", "astronaut.png", 1, 0, 0, 1, false, 45.5, 15.9},
                      PanRow{"astronautEvenFirstLater", "astronaut.png", 1, 0, 0, 0, false, 45.0, 15.3},
                      PanRow{"astronautOddFirstEarlier", "astronaut.png", 1, 0, 1, 1, false, 45.0, 15.3},
                      PanRow{"astronautOddFirstLater", "astronaut.png", 1, 0, 1, 0, false, 45.5, 15.9},
                      PanRow{"chelseaOddFirstEarlier16bit", "chelsea.png", 2, 2, 1, 1, true, 41.5, 10.7},
                      PanRow{"chelseaStill", "chelsea.png", 0, 0, 1, 0, false, 45.0, 14.0}),
    zvtest::ParamName());

}  // namespace
