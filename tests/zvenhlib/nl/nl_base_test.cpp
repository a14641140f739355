// Block walk of CNLBase: FFT distances against a direct sum of squared differences,
// the visited patches (positions, coverage, independence of the thread count),
// refusals, and errors carried out of the walk's threads.
#include "zvenhlib/nl/nl_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "nl_test_support.h"
#include "tests/support/param_names.h"
#include "zvutils/engine_errors.h"

namespace {

// The comma expression sets the planner flags during static initialization, before a test builds
// its first walk. FFTW_ESTIMATE picks a plan by heuristic instead of timing candidates, which
// keeps the many walks constructed here quick. The constant itself is always true.
const bool kCheapPlans = (zv::nl::setPlannerFlags(FFTW_ESTIMATE), true);

struct Visit {
  int refX, refY, winX, winY;
  // Orders visits by refX, then refY, winX and winY, and also supplies ==. The thread count test
  // needs both, to sort two recordings and compare them as vectors.
  auto operator<=>(const Visit&) const = default;
};

// Records every patch the walk hands over and, on request, checks its distance map
// against a direct computation.
class RecordingWalk : public CNLBase {
public:
  using CNLBase::CNLBase;

  // Filled in the order the blocks arrive, which depends on scheduling when several threads walk.
  // Tests therefore sort it or reduce it to sets, and read it only after proc has returned.
  std::vector<Visit> visits;
  // Borrowed pointers to the planes given to proc. Set them together with planeCount before a walk
  // with checkDistances on, because TFdoABlock reads them to compute the reference values.
  GIMG<float>* const* planes = nullptr;
  int planeCount = 0;
  bool checkDistances = false;
  int checkFromRow = 0;           // only patches from this row on are checked
  double worstError = 0.0;        // |d - ssd| / max(1, energies of both patches)
  double worstAbsolute = 0.0;     // |d - ssd|
  double worstOutside = 0.0;      // outside the meaningful block the map holds refEnergy
  double worstEnergyError = 0.0;  // refEnergy against the direct sum of squares
  // Visits are numbered from 0, so -1 matches none and nothing is thrown.
  int throwAtVisit = -1;          // TFdoABlock throws throwCode at this visit
  int throwCode = ERR_SCRATCH_ALLOC;
  bool damageOnFree = false;      // freeWorkspace throws ERR_GUARD_WORD
  // Atomic because workspaces can be made and released on several walk threads, and these two
  // counters are updated outside mutex_.
  std::atomic<int> created{0}, freed{0};

protected:
  void* newWorkspace() override {
    ++created;
    return new int(0);
  }
  // Deletes and counts before it throws, so freed still matches created when every release reports
  // damage.
  void freeWorkspace(void* ws) override {
    delete static_cast<int*>(ws);
    ++freed;
    if (damageOnFree) throw ERR_GUARD_WORD;
  }
  // Records the visit, then optionally throws, then optionally compares the whole distance map
  // with sums computed in double from the planes. The comparison works on local maxima and takes
  // the lock again only to merge them, so threads do not wait for each other during the slow part.
  int TFdoABlock(void*, int refX, int refY, int winX, int winY, float refEnergy,
                 GIMG<float>& distances) override {
    int index;
    {
      // The number is taken and the visit stored under one lock, so each index is handed out once
      // and a single call can match throwAtVisit.
      std::lock_guard<std::mutex> lock(mutex_);
      index = int(visits.size());
      visits.push_back({refX, refY, winX, winY});
    }
    // The lock is already released here, and the failing visit is part of the record.
    if (index == throwAtVisit) throw throwCode;
    if (!checkDistances || refY < checkFromRow) return 0;
    double energy = 0.0;
    for (int c = 0; c < planeCount; ++c)
      for (int r = 0; r < patchHeight; ++r)
        for (int j = 0; j < patchWidth; ++j) {
          const double v = planes[c]->row(refY + r)[refX + j];
          energy += v * v;
        }
    double worst = 0.0, outside = 0.0, absolute = 0.0;
    for (int v = 0; v < windowHeight; ++v)
      for (int u = 0; u < windowWidth; ++u) {
        const double d = distances.row(v)[u];
        // Offsets at which the candidate patch still lies wholly in the window. With window 32 and
        // patch 8, u and v run from 0 to 24, so 25 x 25 of the 32 x 32 entries are distances; the
        // rest belong to the else branch.
        if (u <= windowWidth - patchWidth && v <= windowHeight - patchHeight) {
          // The map is indexed relative to the window, so entry (u, v) stands for the candidate
          // whose top left pixel is (winX + u, winY + v) in the plane.
          const double ssd = nltest::patchSsd(planes, planeCount, refX, refY, winX + u, winY + v,
                                              patchWidth, patchHeight);
          double candEnergy = 0.0;
          for (int c = 0; c < planeCount; ++c)
            for (int r = 0; r < patchHeight; ++r)
              for (int j = 0; j < patchWidth; ++j) {
                const double s = planes[c]->row(winY + v + r)[winX + u + j];
                candEnergy += s * s;
              }
          // Rounding grows with the energies that cancel in the distance, not with the distance
          // itself, so the error is divided by their sum. The floor of 1.0 keeps dark patches from
          // turning a tiny absolute error into a large relative one.
          worst = std::max(worst, std::fabs(d - ssd) / std::max(1.0, energy + candEnergy));
          absolute = std::max(absolute, std::fabs(d - ssd));
        } else {
          outside = std::max(outside, std::fabs(d - refEnergy) / std::max(1.0, energy));
        }
      }
    std::lock_guard<std::mutex> lock(mutex_);
    worstError = std::max(worstError, worst);
    worstAbsolute = std::max(worstAbsolute, absolute);
    worstOutside = std::max(worstOutside, outside);
    worstEnergyError = std::max(worstEnergyError, std::fabs(refEnergy - energy) / std::max(1.0, energy));
    return 0;
  }

private:
  // Guards visits and the four worst values.
  std::mutex mutex_;
};

using nltest::ThreadCount;

// Each plane gets its own seed, 17 apart, so that mixing up channels changes the distances. A base
// seed of 1103 with three planes gives 1103, 1120 and 1137.
std::vector<nltest::Plane> randomPlanes(int n, int w, int h, unsigned seed) {
  std::vector<nltest::Plane> planes;
  for (int c = 0; c < n; ++c) planes.push_back(nltest::randomPlane(w, h, seed + 17 * c));
  return planes;
}

// The result only borrows: the vector of planes has to outlive every use of these pointers.
std::vector<GIMG<float>*> pointers(const std::vector<nltest::Plane>& planes) {
  std::vector<GIMG<float>*> p;
  for (auto& plane : planes) p.push_back(plane.get());
  return p;
}

// ---- distances ------------------------------------------------------------------

struct DistanceCase {
  int width, height, refs, patch, window;
  double absoluteBound;  // float FFT rounding grows with the patch energy
};

class NLBaseDistanceTest : public ::testing::TestWithParam<DistanceCase> {};

// The map is summed over all reference planes, so the walk's planeCount must equal the count
// passed to proc; otherwise the direct sums would cover other channels than the FFT.
TEST_P(NLBaseDistanceTest, FftDistanceEqualsDirectSumOfSquaredDifferences) {
  const DistanceCase k = GetParam();
  auto planes = randomPlanes(k.refs, k.width, k.height, 11u * k.width + k.refs);
  auto ptrs = pointers(planes);
  RecordingWalk walk(k.patch, k.window);
  walk.planes = ptrs.data();
  walk.planeCount = k.refs;
  walk.checkDistances = true;
  ASSERT_EQ(walk.proc(ptrs.data(), k.refs), 0);
  ASSERT_FALSE(walk.visits.empty());
  EXPECT_LE(walk.worstAbsolute, k.absoluteBound);
  // Relative to the energies the distance is formed from (one float cancellation).
  EXPECT_LE(walk.worstError, 1e-5);
  EXPECT_LE(walk.worstOutside, 1e-6);
  EXPECT_LE(walk.worstEnergyError, 1e-6);
}

// Covers planes exactly as large as the window (32 with 32, 48 with 48), larger ones, and 45 x 37,
// whose sides are no multiple of the step. The bound rises with the samples per patch: 16 x 16 in
// three planes is 768 samples and gets 4e-4, while 8 x 8 in three planes is 192 and gets 1e-4.
INSTANTIATE_TEST_SUITE_P(Planes, NLBaseDistanceTest,
                         ::testing::Values(DistanceCase{32, 32, 1, 8, 32, 1e-4}, DistanceCase{32, 32, 3, 8, 32, 1e-4},
                                           DistanceCase{100, 80, 1, 8, 32, 1e-4}, DistanceCase{100, 80, 2, 8, 32, 1e-4},
                                           DistanceCase{100, 80, 3, 8, 32, 1e-4}, DistanceCase{45, 37, 2, 8, 32, 1e-4},
                                           DistanceCase{200, 150, 1, 8, 32, 1e-4}, DistanceCase{200, 150, 3, 8, 32, 1e-4},
                                           DistanceCase{64, 50, 1, 10, 40, 2e-4},
                                           DistanceCase{48, 48, 3, 16, 48, 4e-4}), zvtest::ParamName());

// At the reference's own offset the direct sum is exactly 0, so there worstError measures how far
// the map is from zero. The other offsets are held to the same bound.
TEST(NLBaseDistance, OwnPositionIsZeroOnPhotographicContent) {
  auto plane = nltest::loadLumaCrop(nltest::dataPath("astronaut.png"), 192, 64, 64, 64);
  GIMG<float>* ptr = plane.get();
  RecordingWalk walk;
  walk.planes = &ptr;
  walk.planeCount = 1;
  walk.checkDistances = true;
  ASSERT_EQ(walk.proc(&ptr, 1), 0);
  EXPECT_LE(walk.worstError, 1e-4);
}

TEST(NLBaseDistance, CloseMatchesStayExactFarFromTheOrigin) {
  // A bright 480 x 400 plane with faint texture: the integral image reaches about 1.7e5
  // at the far corner, where close matches differ by about 0.01.
  auto plane = nltest::makePlane(480, 400, 0.93f);
  nltest::addNoise(*plane, 0.01f, 12);
  GIMG<float>* ptr = plane.get();
  RecordingWalk walk;
  walk.planes = &ptr;
  walk.planeCount = 1;
  walk.checkDistances = true;
  // Patches are 8 high, so the last reference row is 392. Starting at 386 limits the slow direct
  // check to the bottom rows, where the integral image is largest.
  walk.checkFromRow = 400 - 14;
  ASSERT_EQ(walk.proc(&ptr, 1), 0);
  EXPECT_LE(walk.worstAbsolute, 1e-4);
}

TEST(NLBaseIntegral, IntegralImageHoldsSumsOfSquares) {
  auto plane = nltest::randomPlane(70, 45, 5);
  GIMG<float>* ptr = plane.get();
  RecordingWalk walk;
  ASSERT_EQ(walk.computeSSI(&ptr, 1), 0);
  const GIMG<double>& ssi = *walk.integralImage(0);
  // Takes the first two and the last row and column (44 of 45, 69 of 70) plus an interior one.
  // Entry (x, y) includes row y and column x themselves, hence the <= in the loops below.
  for (int y : {0, 1, 20, 44})
    for (int x : {0, 1, 33, 69}) {
      double s = 0.0;
      for (int yy = 0; yy <= y; ++yy)
        for (int xx = 0; xx <= x; ++xx) s += double(ptr->row(yy)[xx]) * ptr->row(yy)[xx];
      EXPECT_NEAR(ssi.row(y)[x], s, 1e-9 * std::max(1.0, s)) << x << "," << y;
    }
  // The box sum has no neighbour above or to the left at (0, 0), none above at (5, 0) and none to
  // the left at (0, 7). (62, 37) is the last position that fits, since 62 + 8 = 70 and 37 + 8 =
  // 45.
  for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {0, 7}, {62, 37}, {30, 20}}) {
    double s = 0.0;
    for (int r = 0; r < 8; ++r)
      for (int j = 0; j < 8; ++j) s += double(ptr->row(y + r)[x + j]) * ptr->row(y + r)[x + j];
    EXPECT_NEAR(walk.boxSum(0, x, y), s, 1e-9) << x << "," << y;
  }
}

// ---- visited patches ----------------------------------------------------------------

struct StepCase {
  int patch, step;
};

class NLBaseStepTest : public ::testing::TestWithParam<StepCase> {};

// A square patch's reference step: int(patch / 3.0 + 0.5).
TEST_P(NLBaseStepTest, StepFromThePatchSize) {
  RecordingWalk walk(GetParam().patch, 48);
  EXPECT_EQ(walk.stepX, GetParam().step);
  EXPECT_EQ(walk.stepY, GetParam().step);
  EXPECT_EQ(walk.patchWidth, GetParam().patch);
  EXPECT_EQ(walk.windowWidth, 48);
}

// The conversion to int truncates: 10 / 3.0 + 0.5 is 3.83 and gives 3, 12 gives 4.5 and so 4, 16
// gives 5.83 and so 5.
INSTANTIATE_TEST_SUITE_P(Sizes, NLBaseStepTest,
                         ::testing::Values(StepCase{8, 3}, StepCase{10, 3}, StepCase{12, 4}, StepCase{16, 5}),
                         zvtest::ParamName());

// The defaults on 32 x 32: x = 0, 3, ..., 24 (nine), bands y = 0, 6, ..., 24 (five), four
// reference patches each, all in the one window at (0, 0).
TEST(NLBaseWalk, DefaultsOnTheWindowSizeVisitNineColumnsOfFiveBands) {
  auto plane = nltest::randomPlane(32, 32, 3);
  GIMG<float>* ptr = plane.get();
  RecordingWalk walk;
  ASSERT_EQ(walk.proc(&ptr, 1), 0);
  // Repeats count here: neighbouring columns share patches and those past the edge clip to 24, so
  // the 180 visits fall on only 9 x 9 = 81 distinct positions.
  EXPECT_EQ(walk.visits.size(), 9u * 5u * 4u);
  std::set<std::pair<int, int>> windows;
  for (const Visit& v : walk.visits) windows.insert({v.winX, v.winY});
  EXPECT_EQ(windows, (std::set<std::pair<int, int>>{{0, 0}}));
}

struct WalkCase {
  int width, height, stepX, stepY;
  std::set<int> refXs, refYs, winXs;  // empty: not checked
};
// gtest prints parameters through this overload. The steps are in the text because two cases share
// the size 32x32 and would otherwise read the same.
void PrintTo(const WalkCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << "_step" << c.stepX << "x" << c.stepY;
}

// last is included when the steps reach it: range(0, 24, 3) holds nine values ending in 24. step
// must be positive or the loop does not end.
std::set<int> range(int first, int last, int step) {
  std::set<int> s;
  for (int v = first; v <= last; v += step) s.insert(v);
  return s;
}

class NLBaseWalkPositionTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(NLBaseWalkPositionTest, PatchAndWindowPositions) {
  const WalkCase& k = GetParam();
  auto plane = nltest::randomPlane(k.width, k.height, 3);
  GIMG<float>* ptr = plane.get();
  RecordingWalk walk;
  // The steps are plain fields that proc reads when it starts, so replacing the constructor's
  // values here is enough.
  walk.stepX = k.stepX;
  walk.stepY = k.stepY;
  ASSERT_EQ(walk.proc(&ptr, 1), 0);
  std::set<int> xs, ys, wxs;
  for (const Visit& v : walk.visits) {
    xs.insert(v.refX);
    ys.insert(v.refY);
    wxs.insert(v.winX);
  }
  if (!k.refXs.empty()) {
    EXPECT_EQ(xs, k.refXs);
  }
  if (!k.refYs.empty()) {
    EXPECT_EQ(ys, k.refYs);
  }
  if (!k.winXs.empty()) {
    EXPECT_EQ(wxs, k.winXs);
  }
}

// In the 40-wide case the window starts at x - 10 held to 0..8: columns up to x = 9 give 0, then
// 12 gives 2, 15 gives 5, and from 18 on it stays at 8.
INSTANTIATE_TEST_SUITE_P(
    Geometry, NLBaseWalkPositionTest,
    ::testing::Values(
        // Window of the plane's size: the window never moves, patches clip to 24.
        WalkCase{32, 32, 3, 3, range(0, 24, 3), range(0, 24, 3), {0}},
        // x = 0, 4, ..., 24; the second patch of x = 24 (28) clips to 24.
        WalkCase{32, 32, 4, 3, range(0, 24, 4), range(0, 24, 3), {0}},
        // x < 35; x = 33 gives 33 and 36, both clipped to 32; the window follows
        // x - 10 (margin (32 - 8 - 3) / 2) and stops at 40 - 32 = 8.
        WalkCase{40, 32, 3, 3, [] { auto s = range(0, 30, 3); s.insert(32); return s; }(), {},
                 {0, 2, 5, 8}}), zvtest::ParamName());

struct CoverageCase {
  int width, height, patch, window, stepOverride;
};

class NLBaseCoverageTest : public ::testing::TestWithParam<CoverageCase> {};

// Checks the two things a denoiser built on the walk relies on: no pixel is left without a patch,
// and no patch reaches outside its window.
TEST_P(NLBaseCoverageTest, PatchesCoverEveryPixelAndLieInTheirWindow) {
  const CoverageCase& k = GetParam();
  auto plane = nltest::randomPlane(k.width, k.height, 4);
  GIMG<float>* ptr = plane.get();
  RecordingWalk walk(k.patch, k.window);
  if (k.stepOverride > 0) walk.stepX = walk.stepY = k.stepOverride;
  ASSERT_EQ(walk.proc(&ptr, 1), 0);
  std::vector<int> hits(std::size_t(k.width) * k.height, 0);
  for (const Visit& v : walk.visits) {
    // These are ASSERTs because the hit counting below indexes with the same positions; a patch
    // outside the plane has to end the test before it writes past the vector.
    ASSERT_GE(v.refX, 0);
    ASSERT_GE(v.refY, 0);
    ASSERT_LE(v.refX + k.patch, k.width);
    ASSERT_LE(v.refY + k.patch, k.height);
    ASSERT_GE(v.winX, 0);
    ASSERT_LE(v.winX + k.window, k.width);
    ASSERT_GE(v.refX, v.winX);
    ASSERT_GE(v.refY, v.winY);
    ASSERT_LE(v.refX + k.patch, v.winX + k.window);
    ASSERT_LE(v.refY + k.patch, v.winY + k.window);
    for (int r = 0; r < k.patch; ++r)
      for (int j = 0; j < k.patch; ++j) ++hits[std::size_t(v.refY + r) * k.width + v.refX + j];
  }
  for (int y = 0; y < k.height; ++y)
    for (int x = 0; x < k.width; ++x)
      ASSERT_GT(hits[std::size_t(y) * k.width + x], 0) << "pixel " << x << "," << y << " never covered";
}

// Sizes one or two pixels above the window (33 with 32, 37 with 36, 49 and 50 with 48) leave the
// window hardly any room to move, so the last patches must clip to the edge to cover it.
INSTANTIATE_TEST_SUITE_P(Geometry, NLBaseCoverageTest,
                         ::testing::Values(CoverageCase{32, 32, 8, 32, 0}, CoverageCase{33, 41, 8, 32, 0},
                                           CoverageCase{100, 80, 8, 32, 0}, CoverageCase{101, 77, 8, 32, 4},
                                           CoverageCase{64, 37, 12, 36, 0}, CoverageCase{49, 50, 16, 48, 0},
                                           CoverageCase{70, 70, 10, 40, 4}), zvtest::ParamName());

class NLBaseThreadCountTest : public ::testing::TestWithParam<int> {};

TEST_P(NLBaseThreadCountTest, VisitedPatchesDoNotDependOnTheThreadCount) {
  auto plane = nltest::randomPlane(90, 77, 9);
  GIMG<float>* ptr = plane.get();
  std::vector<Visit> reference;
  {
    // Confined to this block, so the single-thread setting is gone before the tested count is set.
    ThreadCount one(1);
    RecordingWalk walk;
    ASSERT_EQ(walk.proc(&ptr, 1), 0);
    reference = walk.visits;
    EXPECT_EQ(walk.created.load(), walk.chunkCount(77));
  }
  // Sorting removes the scheduling order but keeps duplicates, so the comparison also notices a
  // patch visited once too often.
  std::sort(reference.begin(), reference.end());
  ThreadCount many(GetParam());
  RecordingWalk walk;
  ASSERT_EQ(walk.proc(&ptr, 1), 0);
  std::vector<Visit> visits = walk.visits;
  std::sort(visits.begin(), visits.end());
  EXPECT_EQ(visits, reference);  // the same patches, each as often
  // One workspace per chunk, and the chunks are laid out by the plane alone.
  EXPECT_EQ(walk.created.load(), walk.chunkCount(77));
  EXPECT_EQ(walk.freed.load(), walk.created.load());
}

// Records the rows of the search windows each chunk (one workspace each) visited.
class ChunkSpanWalk : public CNLBase {
public:
  using CNLBase::CNLBase;
  struct Span {
    // Starts inverted, so the first visit sets both ends through min and max. A chunk without
    // visits keeps first at 2^30, sorts last and passes the overlap check.
    int first = 1 << 30, end = -1;
    auto operator<=>(const Span&) const = default;
  };
  std::vector<Span> spans;

protected:
  // The workspace itself is the record. Each chunk has its own, so TFdoABlock can update it
  // without a lock.
  void* newWorkspace() override { return new Span; }
  void freeWorkspace(void* ws) override {
    // Takes ownership first, so the span is deleted even if push_back throws.
    std::unique_ptr<Span> span(static_cast<Span*>(ws));
    std::lock_guard<std::mutex> lock(mutex_);
    spans.push_back(*span);
  }
  int TFdoABlock(void* ws, int, int, int, int winY, float, GIMG<float>&) override {
    Span& s = *static_cast<Span*>(ws);
    s.first = std::min(s.first, winY);
    // end is exclusive, one past the window's last row.
    s.end = std::max(s.end, winY + windowHeight);
    return 0;
  }

private:
  std::mutex mutex_;
};

struct ChunkCase {
  const char* name;
  int width, height, patch, window, step;
};
class NLBaseChunkTest : public ::testing::TestWithParam<ChunkCase> {};

// Chunks of one parity run at once without a lock: chunk c and chunk c + 2 must never
// touch a common row (every patch lies in its window), whatever the thread count.
TEST_P(NLBaseChunkTest, ChunksTwoApartShareNoRowAndDoNotDependOnTheThreadCount) {
  const ChunkCase& k = GetParam();
  auto plane = nltest::randomPlane(k.width, k.height, 5);
  GIMG<float>* ptr = plane.get();
  std::vector<ChunkSpanWalk::Span> reference;
  // One thread has to come first, as that pass fills the reference the other two are compared
  // with.
  for (int threads : {1, 3, 8}) {
    ThreadCount scope(threads);
    ChunkSpanWalk walk(k.patch, k.window);
    walk.stepX = walk.stepY = k.step;
    ASSERT_EQ(walk.proc(&ptr, 1), 0);
    std::vector<ChunkSpanWalk::Span> spans = walk.spans;
    // Chunks are released in any order; sorting by first row puts them back in plane order, so
    // that index c + 2 means two chunks further down.
    std::sort(spans.begin(), spans.end());
    ASSERT_FALSE(spans.empty());
    EXPECT_LE(int(spans.size()), CNLBase::kMaxChunks);
    // Written as c + 2 < size because size - 2 would wrap around for fewer than two spans. As end
    // is exclusive, equality is allowed: an end of 96 and a first of 96 share no row.
    for (std::size_t c = 0; c + 2 < spans.size(); ++c)
      EXPECT_LE(spans[c].end, spans[c + 2].first) << "chunks " << c << " and " << c + 2;
    if (threads == 1)
      reference = spans;
    else
      EXPECT_EQ(spans, reference) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(Geometry, NLBaseChunkTest,
                         ::testing::Values(ChunkCase{"tileFinePass", 64, 512, 12, 48, 6},
                                           ChunkCase{"tileCoarsePass", 64, 256, 12, 48, 6},
                                           ChunkCase{"smallPatches", 40, 300, 8, 32, 3},
                                           ChunkCase{"largeWindowShortPlane", 70, 70, 16, 64, 7},
                                           ChunkCase{"justTwoWindows", 50, 96, 8, 48, 4},
                                           ChunkCase{"oddHeight", 40, 211, 8, 32, 4}),
                         zvtest::ParamName());

// Range excludes its end, so this runs 1 to 8 threads.
INSTANTIATE_TEST_SUITE_P(Threads, NLBaseThreadCountTest, ::testing::Range(1, 9), zvtest::ParamName());

// ---- refusals and errors ---------------------------------------------------------------

struct RefusalCase {
  const char* name;
  // stepX 0 means the constructor's step is kept, which is why a step of zero has a test of its
  // own further down.
  int width, height, refs, patch, window, stepX;
  int secondWidth;  // width of the further planes
};

class NLBaseRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NLBaseRefusalTest, RefusedBeforeAnythingIsDone) {
  const RefusalCase& k = GetParam();
  std::vector<nltest::Plane> planes;
  // At least one plane is made even for zero references, so proc receives a valid pointer and the
  // refusal can only come from the count.
  for (int c = 0; c < std::max(k.refs, 1); ++c)
    planes.push_back(nltest::randomPlane(c == 0 ? k.width : k.secondWidth, k.height, 2));
  auto ptrs = pointers(planes);
  RecordingWalk walk(k.patch, k.window);
  if (k.stepX != 0) walk.stepX = k.stepX;
  EXPECT_EQ(walk.proc(ptrs.data(), k.refs), CNLBase::kRefused);
  EXPECT_TRUE(walk.visits.empty());
  EXPECT_EQ(walk.created.load(), 0);
  EXPECT_EQ(walk.matchChannels, 0);  // integral images untouched
}

// Each case breaks one condition, mostly by the smallest amount: width 31 for a window of 32, a
// second plane 41 wide beside one of 40, and patch 8 plus step 25 making 33 in a window of 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, NLBaseRefusalTest,
    ::testing::Values(RefusalCase{"NoReference", 40, 40, 0, 8, 32, 0, 40},
                      RefusalCase{"FourReferences", 40, 40, 4, 8, 32, 0, 40},
                      RefusalCase{"NarrowerThanWindow", 31, 40, 1, 8, 32, 0, 31},
                      RefusalCase{"LowerThanWindow", 40, 20, 1, 8, 32, 0, 40},
                      RefusalCase{"ReferencesOfOtherSizes", 40, 40, 2, 8, 32, 0, 41},
                      RefusalCase{"WindowBelowPatchPlusStep", 40, 40, 1, 8, 32, 25, 40},
                      RefusalCase{"NegativeStep", 40, 40, 1, 8, 32, -1, 40}),
    zvtest::ParamName());

TEST(NLBaseRefusal, BadCountKeepsTheIntegralImagesOfTheLastWalk) {
  auto plane = nltest::randomPlane(40, 40, 1);
  GIMG<float>* ptrs[4] = {plane.get(), plane.get(), plane.get(), plane.get()};
  RecordingWalk walk;
  ASSERT_EQ(walk.proc(ptrs, 2), 0);
  const GIMG<double>* first = walk.integralImage(0);
  // Copied by value before the refused calls. The pointer comparison below shows that the image
  // was not replaced, and this number that it was not rewritten in place.
  const double corner = first->row(39)[39];
  EXPECT_EQ(walk.proc(ptrs, 4), CNLBase::kRefused);
  EXPECT_EQ(walk.proc(ptrs, 0), CNLBase::kRefused);
  EXPECT_EQ(walk.matchChannels, 2);
  EXPECT_EQ(walk.integralImage(0), first);
  EXPECT_EQ(walk.integralImage(0)->row(39)[39], corner);
}

TEST(NLBaseRefusal, ZeroStepIsRefused) {
  auto plane = nltest::randomPlane(40, 40, 1);
  GIMG<float>* ptr = plane.get();
  RecordingWalk walk;
  walk.stepY = 0;
  EXPECT_EQ(walk.proc(&ptr, 1), CNLBase::kRefused);
  EXPECT_TRUE(walk.visits.empty());
}

TEST(NLBaseRefusal, ChangedWindowWithoutNewPlansIsRefused) {
  auto plane = nltest::randomPlane(64, 64, 1);
  GIMG<float>* ptr = plane.get();
  RecordingWalk walk;
  // 48 still fits the 64 x 64 plane, so the refusal comes from the changed window and not from the
  // plane's size.
  walk.windowWidth = walk.windowHeight = 48;
  EXPECT_EQ(walk.proc(&ptr, 1), CNLBase::kRefused);
  EXPECT_EQ(walk.resetDefaults(), 0);
  EXPECT_EQ(walk.proc(&ptr, 1), 0);
}

struct FailureCase {
  int threads;
  bool failInBlock;  // else the workspace release reports damage
};

class NLBaseFailureTest : public ::testing::TestWithParam<FailureCase> {};

// An exception escaping a thread's own function would end the process, so the walk has to catch it
// there and throw it again to the caller of proc. code stays 0 if nothing arrives, which fails the
// comparison below.
TEST_P(NLBaseFailureTest, ErrorOnAWalkThreadComesOutAsItsCode) {
  const FailureCase k = GetParam();
  auto plane = nltest::randomPlane(96, 96, 6);
  GIMG<float>* ptr = plane.get();
  ThreadCount threads(k.threads);
  RecordingWalk walk;
  // A 96 x 96 plane yields far more than 41 visits, so visit 40 is certainly reached, with work
  // behind it and still ahead.
  if (k.failInBlock)
    walk.throwAtVisit = 40;
  else
    walk.damageOnFree = true;
  int code = 0;
  try {
    walk.proc(&ptr, 1);
  } catch (int c) {
    code = c;
  }
  EXPECT_EQ(code, k.failInBlock ? ERR_SCRATCH_ALLOC : ERR_GUARD_WORD);
  // With damageOnFree every release throws, so equality also means that the walk went on releasing
  // after the first error.
  EXPECT_EQ(walk.freed.load(), walk.created.load());  // every workspace released
  zv::takeEngineError();
}

INSTANTIATE_TEST_SUITE_P(Threads, NLBaseFailureTest,
                         ::testing::Values(FailureCase{1, true}, FailureCase{4, true}, FailureCase{8, true},
                                           FailureCase{1, false}, FailureCase{4, false}), zvtest::ParamName());

}  // namespace
