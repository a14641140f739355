// The three-scale decomposition (FinoraEngine::decompose): the planes reconstruct the
// luminance and hold the chroma, their bands repeat the edges, the smoothings get smoother
// from scale to scale while a step edge stays sharp, progress (values, order, thread),
// cancellation, failures carried out of the parallel sections, one and eight threads
// alike, and per scale what the tiling and the fixed iteration counts cost against the
// exact solve of the whole level (floors measured).
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mkl/mkl_test_hooks.h"
#include "tests/support/cholmod_solve.h"
#include "tests/support/host_photo.h"
#include "tests/support/param_names.h"
#include "zvenhlib/detail/finora_engine.h"
#include "zvenhlib/detail/three_scale.h"
#include "zvenhlib/detail/wls_solver.h"
#include "zvutils/plane_tiling.h"

namespace {

const FinoraScaleSettings kProduct{{0.1f, 0.6f, 3.2f}, {1.2f, 1.2f, 1.2f}, 384, {0.1f, 0.17f, 0.3f}};

PSImage recordOf(const HostPicture& p) {
  return PSImage{p.type, 0, const_cast<unsigned char*>(p.bytes.data()), p.rowBytes, p.width, p.height, 0};
}

// An engine decomposed from the picture; the result of decompose in *rc.
std::unique_ptr<FinoraEngine> decomposed(const HostPicture& p, int* rc, const EngineCallbacks& cb = {},
                                         const FinoraScaleSettings& s = kProduct) {
  auto e = std::make_unique<FinoraEngine>();
  e->setCallbacks(cb);
  e->createPlanes(p.width, p.height);
  *rc = e->decompose(cb, recordOf(p), s);
  return e;
}

int sample(const FinoraEngine& e, int k, int x, int y) { return *e.planeAt(k, x, y); }

// Luminance and chroma of a host pixel as the engine reads it, in plane units.
struct Ycc {
  double y, c1, c2;
};
Ycc yccOf(const HostPicture& p, int x, int y) {
  const double s = p.type == PS_RGB8 ? 1.0 / 256 : 1.0 / 32768;
  const double r = (p.sample(x, y, 0) + 0.49) * s, g = (p.sample(x, y, 1) + 0.49) * s, b = (p.sample(x, y, 2) + 0.49) * s;
  return {32768 * (0.299 * r + 0.587 * g + 0.114 * b), 32768 * (-0.1306 * r - 0.2564 * g + 0.3871 * b),
          32768 * (0.3729 * r - 0.3122 * g - 0.0606 * b)};
}

struct PhotoCase {
  const char* name;
  const char* file;
  int type;
};

class Decomposition : public ::testing::TestWithParam<PhotoCase> {
protected:
  HostPicture photo() const {
    const PhotoCase& c = GetParam();
    return loadHostPhoto(c.file, c.type, 60, 30, 330, 250);
  }
};

TEST_P(Decomposition, LayersSumToTheLuminanceAndTheChromaIsKept) {
  const HostPicture p = photo();
  int rc = 0;
  auto e = decomposed(p, &rc);
  ASSERT_EQ(rc, 1);
  int worstY = 0, worstC = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const Ycc v = yccOf(p, x, y);
      const int sum = sample(*e, 0, x, y) + sample(*e, 1, x, y) + sample(*e, 2, x, y) + sample(*e, 3, x, y);
      worstY = std::max(worstY, int(std::abs(sum - std::min(32767.0, std::max(0.0, std::round(v.y))))));
      worstC = std::max(worstC, int(std::abs(sample(*e, 4, x, y) - std::round(v.c1))));
      worstC = std::max(worstC, int(std::abs(sample(*e, 5, x, y) - std::round(v.c2))));
    }
  EXPECT_LE(worstY, 2);
  EXPECT_LE(worstC, 1);
}

TEST_P(Decomposition, TheBandsRepeatTheEdgeRowsAndColumns) {
  const HostPicture p = photo();
  int rc = 0;
  auto e = decomposed(p, &rc);
  ASSERT_EQ(rc, 1);
  const int w = p.width, h = p.height, b = FinoraEngine::kBorder;
  auto luma = [&](int x, int y) {
    return sample(*e, 0, x, y) + sample(*e, 1, x, y) + sample(*e, 2, x, y) + sample(*e, 3, x, y);
  };
  for (int y = -b; y < h + b; y += 7)
    for (int x = -b; x < w + b; x += 5) {
      const int cx = std::clamp(x, 0, w - 1), cy = std::clamp(y, 0, h - 1);
      for (int k : {4, 5}) ASSERT_EQ(sample(*e, k, x, y), sample(*e, k, cx, cy)) << k << " at " << x << "," << y;
      ASSERT_EQ(luma(x, y), luma(cx, cy)) << x << "," << y;
    }
}

double totalVariation(const std::function<int(int, int)>& f, int w, int h) {
  double tv = 0;
  for (int y = 0; y + 1 < h; ++y)
    for (int x = 0; x + 1 < w; ++x) tv += std::abs(f(x + 1, y) - f(x, y)) + std::abs(f(x, y + 1) - f(x, y));
  return tv;
}

TEST_P(Decomposition, EachScaleIsSmootherThanTheOneBefore) {
  const HostPicture p = photo();
  int rc = 0;
  auto e = decomposed(p, &rc);
  ASSERT_EQ(rc, 1);
  auto s = [&](int from) {
    return [&, from](int x, int y) {
      int v = 0;
      for (int k = from; k <= 3; ++k) v += sample(*e, k, x, y);
      return v;
    };
  };
  const double tvY = totalVariation(s(0), p.width, p.height), tv1 = totalVariation(s(1), p.width, p.height),
               tv2 = totalVariation(s(2), p.width, p.height), tv3 = totalVariation(s(3), p.width, p.height);
  EXPECT_LT(tv1, tvY);
  EXPECT_LT(tv2, tv1);
  EXPECT_LT(tv3, tv2);
}

INSTANTIATE_TEST_SUITE_P(Photos, Decomposition,
                         ::testing::Values(PhotoCase{"astronaut8", "astronaut.png", PS_RGB8},
                                           PhotoCase{"astronaut16", "astronaut.png", PS_RGB16},
                                           PhotoCase{"chelsea8", "chelsea.png", PS_RGB8},
                                           PhotoCase{"chelsea16", "chelsea-16.png", PS_RGB16}),
                         zvtest::ParamName());

// A vertical step from 0.2 to 0.8 (with a faint texture on both sides) stays a step in
// the base: its 10-90 % rise in S3 is measured at 3 pixels; asserted at most 5.
TEST(DecompositionEdges, AStepEdgeStaysSharpInTheBase) {
  HostPicture p(PS_RGB8, 240, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 240; ++x)
      for (int c = 0; c < 3; ++c) p.set(x, y, c, (x < 120 ? 51 : 204) + ((x * 7 + y * 3) % 5) - 2);
  int rc = 0;
  auto e = decomposed(p, &rc);
  ASSERT_EQ(rc, 1);
  int width = 0;
  for (int y = 20; y < 100; y += 10) {
    std::vector<double> row(240);
    for (int x = 0; x < 240; ++x) row[x] = sample(*e, 3, x, y);
    const double lo = row[60], hi = row[180];
    int x10 = 0, x90 = 239;
    for (int x = 60; x < 180; ++x)
      if (row[x] < lo + 0.1 * (hi - lo)) x10 = x;
    for (int x = 179; x >= 60; --x)
      if (row[x] > lo + 0.9 * (hi - lo)) x90 = x;
    width = std::max(width, x90 - x10);
  }
  RecordProperty("riseWidth", width);
  EXPECT_LE(width, 5);
}

// ---- progress and cancellation -----------------------------------------------------------------

struct ProgressLog {
  std::vector<int> done;
  std::vector<std::thread::id> threads;
  int stopAbove = 1 << 30;
  static int record(int done, int total, void* user) {
    auto* log = static_cast<ProgressLog*>(user);
    EXPECT_EQ(total, 100000);
    log->done.push_back(done);
    log->threads.push_back(std::this_thread::get_id());
    return done > log->stopAbove ? 0 : 1;
  }
};

struct ProgressCase {
  const char* name;
  int width, height;
};

class DecompositionProgress : public ::testing::TestWithParam<ProgressCase> {};

// Colour-split steps of floor(floor(99980 / tiles) / 20); per scale a budget of
// floor((100000 - done - 20) / 3), each tile adding floor(budget / tiles) + 1 (the large
// scale's passes a quarter and three quarters of it); then 99985, 99993, 100000.
TEST_P(DecompositionProgress, FollowsTheStepFormulasOnTheCallingThread) {
  const ProgressCase& c = GetParam();
  HostPicture p(PS_RGB8, c.width, c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int k = 0; k < 3; ++k) p.set(x, y, k, (x * 3 + y * (k + 1)) % 256);
  ProgressLog log;
  const EngineCallbacks cb{nullptr, nullptr, nullptr, &ProgressLog::record, &log};
  int rc = 0;
  auto e = decomposed(p, &rc, cb);
  ASSERT_EQ(rc, 1);
  ASSERT_GE(log.done.size(), 4u);
  for (std::size_t i = 1; i < log.done.size(); ++i) ASSERT_LE(log.done[i - 1], log.done[i]);
  for (const auto& id : log.threads) ASSERT_EQ(id, std::this_thread::get_id());
  const std::size_t n = log.done.size();
  EXPECT_EQ(log.done[n - 3], 99985);
  EXPECT_EQ(log.done[n - 2], 99993);
  EXPECT_EQ(log.done[n - 1], 100000);

  // The expected counts, from the tilers' own plans.
  auto tiles = [](int w, int h, int block, float overlap) {
    TileWalk walk;
    walk.plan(w, h, block, block, overlap);
    return walk.tilesX * walk.tilesY;
  };
  const int bw = c.width + 96, bh = c.height + 96;
  const int l1w = (bw + 1) / 2, l1h = (bh + 1) / 2, l2w = (l1w + 1) / 2, l2h = (l1h + 1) / 2;
  const int splitTiles = tiles(c.width, c.height, 384, 8.0f / 384);
  const int splitStep = 99980 / splitTiles / 20;
  EXPECT_EQ(log.done[0], splitStep);
  const int afterSplit = splitStep * splitTiles;
  EXPECT_EQ(log.done[splitTiles - 1], afterSplit);
  const int budget = (100000 - afterSplit - 20) / 3;
  const int small = tiles(l1w, l1h, 384, 0.1f), medium = tiles(l1w, l1h, 384, 0.17f);
  const int coarse = tiles(l2w, l2h, 384, 0.3f), fine = tiles(l1w, l1h, 384, 0.3f);
  const int total = afterSplit + small * (budget / small + 1) + medium * (budget / medium + 1) +
                    coarse * (budget / coarse / 4 + 1) + fine * (3 * budget / fine / 4 + 1);
  EXPECT_EQ(e->progressDone, total);
  EXPECT_LE(log.done[n - 4], total);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DecompositionProgress,
                         ::testing::Values(ProgressCase{"oneTile", 160, 120}, ProgressCase{"manyTiles", 1500, 900}),
                         zvtest::ParamName());

struct CancelCase {
  const char* name;
  bool inTheScales;  // the callback answers 0 from its first call after the colour split, else at once
};

class DecompositionCancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(DecompositionCancel, ReturnsZero) {
  HostPicture p(PS_RGB8, 900, 700);
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 900; ++x)
      for (int k = 0; k < 3; ++k) p.set(x, y, k, (x + y * k) % 256);
  ProgressLog log;
  TileWalk split;
  split.plan(900, 700, 384, 384, 8.0f / 384);
  const int splitTiles = split.tilesX * split.tilesY;
  log.stopAbove = GetParam().inTheScales ? 99980 / splitTiles / 20 * splitTiles : -1;
  const EngineCallbacks cb{nullptr, nullptr, nullptr, &ProgressLog::record, &log};
  int rc = 1;
  auto e = decomposed(p, &rc, cb);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(log.done.size(), GetParam().inTheScales ? std::size_t(splitTiles) + 1 : 1u);
  EXPECT_LT(log.done.back(), 99985) << "no final report after a cancel";
}

INSTANTIATE_TEST_SUITE_P(Points, DecompositionCancel,
                         ::testing::Values(CancelCase{"atTheFirstCall", false},
                                           CancelCase{"duringTheScales", true}),
                         zvtest::ParamName());

// An allocation failure inside a section is carried out of the parallel region as the
// engine's integer code.
TEST(DecompositionFailure, SolverAllocationFailureLeavesTheSectionsAs120) {
  HostPicture p(PS_RGB8, 200, 150);
  zvMklFailAllocations(1);
  int code = 0;
  try {
    int rc = 0;
    decomposed(p, &rc);
  } catch (int e) {
    code = e;
  }
  zvMklFailAllocations(0);
  EXPECT_EQ(code, 120);
}

TEST(DecompositionFailure, APassWhoseTilerCannotBeSetUpLeavesItsLevel) {
  FinoraEngine e;
  PlaneU16 level(20, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) level.row(y)[x] = (unsigned short)(x * 100 + y);
  PlaneU16* inputs[1] = {&level};
  const zv::detail::SmoothingPass badBlock{0.1f, 1.2f, 30, 0, 0.1f, 0.01f, -1};
  EXPECT_FALSE(zv::detail::smoothingPass(e, inputs, 1, level, badBlock, 1000));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(level.row(y)[x], x * 100 + y);
}

// Every bordered plane of p's decomposition on `threads` threads, one after another.
std::vector<short> planesWith(const HostPicture& p, int threads) {
  omp_set_num_threads(threads);
  int rc = 0;
  auto e = decomposed(p, &rc);
  EXPECT_EQ(rc, 1);
  std::vector<short> all;
  for (int k = 0; k < 6; ++k)
    for (int y = -48; y < p.height + 48; ++y) {
      const short* r = e->planeAt(k, -48, y);
      all.insert(all.end(), r, r + p.width + 96);
    }
  return all;
}

TEST(DecompositionThreads, OneAndEightThreadsGiveTheSamePlanes) {
  const HostPicture p = loadHostPhoto("astronaut.png", PS_RGB8, 0, 0, 512, 512);
  auto run = [&](int threads) { return planesWith(p, threads); };
  const int before = omp_get_max_threads();
  const std::vector<short> one = run(1), eight = run(8);
  omp_set_num_threads(before);
  EXPECT_EQ(one, eight);
}

// Larger images, whose passes have many tiles each solved on its own thread: the planes
// are those of one thread.
struct ThreadCase {
  const char* name;
  int width, height;
  std::vector<int> threads;  // compared with one thread
};

class DecompositionTileThreads : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(DecompositionTileThreads, SamePlanesAsOneThread) {
  const ThreadCase& c = GetParam();
  const HostPicture photo = loadHostPhoto("astronaut.png", PS_RGB8, 0, 0, 512, 512);
  HostPicture p(PS_RGB8, c.width, c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int k = 0; k < 3; ++k) p.set(x, y, k, photo.sample(x % 512, y % 512, k));
  const int before = omp_get_max_threads();
  const std::vector<short> one = planesWith(p, 1);
  for (int threads : c.threads) EXPECT_EQ(planesWith(p, threads), one) << threads << " threads";
  omp_set_num_threads(before);
}

// Level one of 1100 x 700 (598 x 398 with its border) is two tiles of 384 side by side a
// pass, of 700 x 1100 two strips of one.
INSTANTIATE_TEST_SUITE_P(Sizes, DecompositionTileThreads,
                         ::testing::Values(ThreadCase{"twoTiles", 1100, 700, {8}},
                                           ThreadCase{"twoStrips", 700, 1100, {3}}),
                         zvtest::ParamName());

// ---- what the tiles and the iteration counts cost ----------------------------------------------

// The exact solution of the whole level's system: rhs and guide `a`, as smoothTile builds it.
std::vector<double> exactLevel(const PlaneU16& a, float lambda, float alpha) {
  const int w = a.roiWidth, h = a.roiHeight, n = w * h;
  WlsSolver s;
  s.resize(w, h);
  std::vector<double> b(n);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double v = std::min(1.0, a.row(y)[x] / 32768.0);
      b[y * w + x] = v;
      s.guide[y * w + x] = std::log(0.8 * double(float(v)) + 0.1);
    }
  std::vector<double> x0 = b;
  s.solve(b.data(), x0.data(), w, h, lambda, alpha, s.guide, 0);
  return zvtest::cholmodSolve(n, std::vector<double>(s.values, s.values + s.rowStart[n] - 1),
                              std::vector<int>(s.rowStart, s.rowStart + n + 1),
                              std::vector<int>(s.columns, s.columns + s.rowStart[n] - 1), b);
}

double relativeError(const PlaneU16& level, const std::vector<double>& exact) {
  double d = 0, r = 0;
  for (int y = 0; y < level.roiHeight; ++y)
    for (int x = 0; x < level.roiWidth; ++x) {
      const double v = level.row(y)[x] / 32768.0, t = exact[y * level.roiWidth + x];
      d += (v - t) * (v - t);
      r += t * t;
    }
  return std::sqrt(d / r);
}

struct LevelCase {
  const char* name;
  const char* file;
  int size;            // crop of size x size luminance (chelsea: 448 x 296)
  int scale;           // 0 small, 1 medium, 2 large at level 2, 3 large at level 1
  double ceiling;
};

class ScaleCost : public ::testing::TestWithParam<LevelCase> {};

// The luminance of the crop (plane units), its pyramid, each scale's inputs as the scale
// routine prepares them, one pass, and the exact solve of the same level system.
TEST_P(ScaleCost, AgainstTheExactSolveOfTheWholeLevel) {
  const LevelCase& c = GetParam();
  const int w = std::min(c.size, 448), h = std::min(c.size, 296);
  const HostPicture p = loadHostPhoto(c.file, PS_RGB8, 0, 0, w, h);
  PlaneU16 y(w, h), out(w, h);
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) y.row(r)[x] = (unsigned short)std::lround(std::max(0.0, yccOf(p, x, r).y));
  FinoraEngine e;
  ScalePyramid pyramid;
  pyramid.build(y, out, c.scale >= 2 ? 2 : 1);
  PlaneU16& a1 = *pyramid.luminanceLevels[1];
  PlaneU16& b1 = *pyramid.resultLevels[1];
  const float l = kProduct.lambda[c.scale >= 2 ? 2 : c.scale];
  const float alpha = 1.2f, overlap = kProduct.overlap[c.scale >= 2 ? 2 : c.scale];
  double error = 0;
  if (c.scale == 0 || c.scale == 1) {
    if (c.scale == 0) {
      zv::detail::limitTo32767(b1);
    } else {
      zv::detail::limitTo32767(a1);
      zv::detail::crossMedian(a1, b1);
    }
    const std::vector<double> exact = exactLevel(b1, zv::detail::levelOneLambda(l), alpha);
    PlaneU16* in[1] = {&b1};
    ASSERT_TRUE(zv::detail::smoothingPass(e, in, 1, b1, {zv::detail::levelOneLambda(l), alpha, 30, 384, overlap,
                                                         c.scale == 0 ? 0.02f : 0.01f, 0}, 0));
    error = relativeError(b1, exact);
  } else {
    PlaneU16& a2 = *pyramid.luminanceLevels[2];
    PlaneU16& b2 = *pyramid.resultLevels[2];
    zv::detail::limitTo32767(a2);
    zv::detail::crossMedian(a2, b2);
    const std::vector<double> exact2 = exactLevel(b2, zv::detail::levelTwoLambda(l), alpha);
    PlaneU16* in2[1] = {&b2};
    ASSERT_TRUE(zv::detail::smoothingPass(e, in2, 1, b2, {zv::detail::levelTwoLambda(l), alpha, 35, 384, overlap, 0.01f, 0}, 0));
    if (c.scale == 2) {
      error = relativeError(b2, exact2);
    } else {
      pyramid.upsample(2);
      zv::detail::limitTo32767(b1);
      const std::vector<double> exact1 = exactLevel(a1, zv::detail::levelOneLambda(l), alpha);
      PlaneU16* both[2] = {&b1, &a1};
      ASSERT_TRUE(zv::detail::smoothingPass(e, both, 2, b1, {zv::detail::levelOneLambda(l), alpha, 15, 384, overlap, 0.01f, 0}, 0));
      error = relativeError(b1, exact1);
    }
  }
  RecordProperty("relativeL2", std::to_string(error));
  EXPECT_LT(error, c.ceiling);
}

// Measured relative L2 errors (astronaut 512 x 512, chelsea 448 x 296): small 1.24e-3 and
// 1.33e-3, medium 1.59e-2 and 1.72e-2, large at level 2 2.76e-2 and 2.55e-2, large at level 1
// 2.67e-2 and 2.18e-2.
INSTANTIATE_TEST_SUITE_P(Levels, ScaleCost,
                         ::testing::Values(LevelCase{"astronautSmall", "astronaut.png", 512, 0, 1.5e-3},
                                           LevelCase{"astronautMedium", "astronaut.png", 512, 1, 1.9e-2},
                                           LevelCase{"astronautLargeCoarse", "astronaut.png", 512, 2, 3.2e-2},
                                           LevelCase{"astronautLargeFine", "astronaut.png", 512, 3, 3.1e-2},
                                           LevelCase{"chelseaSmall", "chelsea.png", 512, 0, 1.6e-3},
                                           LevelCase{"chelseaMedium", "chelsea.png", 512, 1, 2.0e-2},
                                           LevelCase{"chelseaLargeCoarse", "chelsea.png", 512, 2, 3.0e-2},
                                           LevelCase{"chelseaLargeFine", "chelsea.png", 512, 3, 2.6e-2}),
                         zvtest::ParamName());

}  // namespace
