// Block motion searches: the grid and refinement parities, first-minimum ties, empty
// grids, the outputs each search writes, exact matches, and the share of true
// displacements found on a noisy photograph for each search.
#include "kernels/motion_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"

namespace {

using U8 = unsigned char;
using Frame = ImgBufP3<U8>;
using Plane8 = ImgBuf<U8, 1>;

constexpr int kSide = 96;

Frame randomFrame(unsigned seed) {
  std::mt19937 rng(seed);
  Frame f;
  f.resize(kSide, kSide);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) f.at(i, x, y) = U8(rng());
  return f;
}

Frame flatFrame(U8 v) {
  Frame f;
  f.resize(kSide, kSide);
  f.fill(v);
  return f;
}

// g(p) = f(p - shift): the content of f moved by shift.
Frame moved(const Frame& f, int sx, int sy) {
  Frame g;
  g.resize(f.size);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        g.at(i, x, y) = f.at(i, std::clamp(x - sx, 0, kSide - 1), std::clamp(y - sy, 0, kSide - 1));
  return g;
}

const ImgSize kBlock(16, 16);
constexpr int kX = 40, kY = 40;

struct GridCase {
  const char* name;
  int r;
};

class SearchParityTest : public ::testing::TestWithParam<GridCase> {};

// Coarse winners have the parity of R - 1 in both coordinates, refined ones the other
// parity in both; never mixed, always within -R..R.
TEST_P(SearchParityTest, ResultsNeverHaveMixedParity) {
  const int r = GetParam().r;
  int coarse = 0, refined = 0;
  for (unsigned seed = 0; seed < 40; ++seed) {
    Frame frames[3] = {randomFrame(3 * seed), randomFrame(3 * seed + 1), randomFrame(3 * seed + 2)};
    int dx[3], dy[3];
    ASSERT_EQ(searchMotionEach(frames, 1, kX, kY, &kBlock, r, r, dx, dy), 1);
    for (int k : {0, 2}) {
      EXPECT_EQ((dx[k] + 1000) % 2, (dy[k] + 1000) % 2) << dx[k] << "," << dy[k];
      EXPECT_LE(std::abs(dx[k]), r);
      EXPECT_LE(std::abs(dy[k]), r);
      ((dx[k] + 1000) % 2 == (r - 1 + 1000) % 2 ? coarse : refined)++;
    }
  }
  EXPECT_GT(coarse, 0);
  EXPECT_GT(refined, 0);
}

INSTANTIATE_TEST_SUITE_P(Grids, SearchParityTest, ::testing::Values(GridCase{"r4", 4}, GridCase{"r3", 3}),
                         zvtest::ParamName());

struct TieCase {
  const char* name;
  int rx, ry;
  int wantX, wantY;
};

class SearchTieTest : public ::testing::TestWithParam<TieCase> {};

// Flat identical frames: every cost is equal, the first candidate stays.
TEST_P(SearchTieTest, EqualCostsKeepTheFirstCandidate) {
  const TieCase& c = GetParam();
  Frame frames[5] = {flatFrame(9), flatFrame(9), flatFrame(9), flatFrame(9), flatFrame(9)};
  int dx[5] = {}, dy[5] = {};
  searchMotionEach(frames, 2, kX, kY, &kBlock, c.rx, c.ry, dx, dy);
  EXPECT_EQ(dx[0], c.wantX);
  EXPECT_EQ(dy[0], c.wantY);
  int sx = 99, sy = 99;
  searchMotionSym(frames, 2, kX, kY, &kBlock, c.rx, c.ry, &sx, &sy);
  EXPECT_EQ(sx, c.wantX);
  EXPECT_EQ(sy, c.wantY);
  searchMotionSym(frames, 0, kX, kY, &kBlock, c.rx, c.ry, &sx, &sy);  // n = 0: every cost 0
  EXPECT_EQ(sx, c.wantX);
  EXPECT_EQ(sy, c.wantY);
  const Frame& f = frames[0];
  searchMotionFields(f, f, f, f, f, f, f, f, f, f, kX, kY, &kBlock, c.rx, c.ry, &sx, &sy);
  EXPECT_EQ(sx, c.wantX);
  EXPECT_EQ(sy, c.wantY);
}

INSTANTIATE_TEST_SUITE_P(Grids, SearchTieTest,
                         ::testing::Values(TieCase{"r4", 4, 4, -3, -3}, TieCase{"r3", 3, 3, -2, -2},
                                           TieCase{"rx2ry3", 2, 3, -1, -2}, TieCase{"rxZero", 0, 4, -1, -1},
                                           TieCase{"ryZero", 3, 0, -1, -1}),
                         zvtest::ParamName());

TEST(MotionSearch, EmptyGridTakesAStrictlyCheaperDiagonal) {
  const Frame ref = randomFrame(5);
  Frame frames[3] = {moved(ref, -1, -1), moved(ref, 0, 0), moved(ref, 1, 1)};  // (1, 1) matches exactly
  int dx[3], dy[3];
  searchMotionEach(frames, 1, kX, kY, &kBlock, 0, 0, dx, dy);
  EXPECT_EQ(dx[2], 1);
  EXPECT_EQ(dy[2], 1);
  EXPECT_EQ(dx[0], -1);
  EXPECT_EQ(dy[0], -1);
}

TEST(MotionSearch, EachWritesZeroAtTheReferenceAndNothingOutsideTheWindow) {
  const Frame ref = randomFrame(6);
  Frame frames[5] = {moved(ref, -1, -3), moved(ref, 3, 1), moved(ref, 0, 0), moved(ref, 1, -3), moved(ref, -3, 3)};
  int dx[7], dy[7];
  std::fill(dx, dx + 7, 77);
  std::fill(dy, dy + 7, 77);
  searchMotionEach(frames, 2, kX, kY, &kBlock, 4, 4, dx + 1, dy + 1);
  EXPECT_EQ(dx[0], 77);
  EXPECT_EQ(dx[6], 77);
  EXPECT_EQ(dy[6], 77);
  EXPECT_EQ(dx[3], 0);
  EXPECT_EQ(dy[3], 0);
  // Exact matches at coarse displacements are found and stay.
  const int want[5][2] = {{-1, -3}, {3, 1}, {0, 0}, {1, -3}, {-3, 3}};
  for (int k : {0, 1, 3, 4}) {
    EXPECT_EQ(dx[k + 1], want[k][0]) << k;
    EXPECT_EQ(dy[k + 1], want[k][1]) << k;
  }
}

TEST(MotionSearch, SixteenBitFormsFollowTheSameScheme) {
  const Frame ref8 = randomFrame(7);
  const Frame next8 = moved(ref8, 3, -1), prev8 = moved(ref8, -3, 1);
  ImgBufP3<short> frames[3];
  ImgBuf<short, 1> planes[3];
  const Frame* src[3] = {&prev8, &ref8, &next8};
  for (int k = 0; k < 3; ++k) {
    src[k]->convertTo(frames[k]);
    frames[k].copyPlaneTo(0, planes[k]);
  }
  int dx = 0, dy = 0;
  searchMotionSym(frames, 1, kX, kY, &kBlock, 4, 4, &dx, &dy);
  EXPECT_EQ(dx, 3);
  EXPECT_EQ(dy, -1);
  searchMotionSym(planes, 1, kX, kY, &kBlock, 4, 4, &dx, &dy);
  EXPECT_EQ(dx, 3);
  EXPECT_EQ(dy, -1);
  int ex[3], ey[3];
  searchMotionEach(frames, 1, kX, kY, &kBlock, 4, 4, ex, ey);
  EXPECT_EQ(ex[0], -3);
  EXPECT_EQ(ey[2], -1);
}

// ---- quality on a photograph ----------------------------------------------------------

struct Photo {
  int w = 0, h = 0;
  std::vector<float> luma;
  float at(int x, int y) const { return luma[std::size_t(y) * w + x]; }
};

const Photo& astronaut() {
  static const Photo p = [] {
    const RgbImage img = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/astronaut.png");
    Photo out;
    out.w = img.width;
    out.h = img.height;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const unsigned char* s = img.row(y) + 3 * x;
        out.luma.push_back(0.299f * s[0] + 0.587f * s[1] + 0.114f * s[2]);
      }
    return out;
  }();
  return p;
}

constexpr int kWin = 128, kMargin = 20;

// A kWin x kWin window of the photograph at (ox, oy), its content moved by (sx, sy), noisy.
Plane8 window(int ox, int oy, int sx, int sy, std::mt19937& rng) {
  const Photo& p = astronaut();
  std::normal_distribution<float> noise(0.0f, 5.0f);
  Plane8 w;
  w.resize(kWin, kWin);
  for (int y = 0; y < kWin; ++y)
    for (int x = 0; x < kWin; ++x)
      w.at(x, y) = U8(std::clamp(int(std::lround(p.at(ox + x - sx, oy + y - sy) + noise(rng))), 0, 255));
  return w;
}

bool textured(const Plane8& p, int x, int y) {
  double s = 0, s2 = 0;
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) {
      const double v = p.at(x + i, y + j);
      s += v;
      s2 += v * v;
    }
  const double var = s2 / 1024.0 - (s / 1024.0) * (s / 1024.0);
  return var > 20.0 * 20.0;
}

// Displacements the R = 4 grid can return: both odd or both even, within -4..4.
std::vector<std::pair<int, int>> gridDisplacements() {
  std::vector<std::pair<int, int>> d;
  for (int y = -4; y <= 4; ++y)
    for (int x = -4; x <= 4; ++x)
      if ((x + 8) % 2 == (y + 8) % 2) d.emplace_back(x, y);
  return d;
}

struct SearchKind {
  const char* name;
  int kind;  // 0 each, 1 sym (n = 2), 2 fields
  double floor;
};

class MotionSearchQuality : public ::testing::TestWithParam<SearchKind> {};

TEST_P(MotionSearchQuality, FindsTheTrueDisplacementOnTexturedBlocks) {
  const int kind = GetParam().kind;
  std::mt19937 rng(17);
  const ImgSize block(32, 32);
  int found = 0, tried = 0, coarseFound = 0, coarseTried = 0;
  const int origins[3][2] = {{120, 60}, {200, 220}, {300, 120}};
  for (const auto& o : origins)
    for (const auto& [sx, sy] : gridDisplacements()) {
      // Frame at time offset k has its content moved by k (sx, sy) (fields: k field steps).
      const int reach = kind == 0 ? 1 : (kind == 1 ? 2 : 4);
      std::vector<Plane8> frames;
      for (int k = -reach; k <= reach; ++k) frames.push_back(window(o[0], o[1], k * sx, k * sy, rng));
      const Plane8& ref = frames[reach];
      Frame p3[3];
      if (kind == 0)
        for (int k = 0; k < 3; ++k) {
          p3[k].resize(kWin, kWin);
          for (int i = 0; i < 3; ++i)
            for (int y = 0; y < kWin; ++y)
              for (int x = 0; x < kWin; ++x) p3[k].at(i, x, y) = frames[k].at(x, y);
        }
      for (int by = kMargin; by + 32 <= kWin - kMargin; by += 32)
        for (int bx = kMargin; bx + 32 <= kWin - kMargin; bx += 32) {
          if (!textured(ref, bx, by)) continue;
          int dx = 0, dy = 0;
          if (kind == 0) {
            int ex[3], ey[3];
            searchMotionEach(p3, 1, bx, by, &block, 4, 4, ex, ey);
            dx = ex[2];
            dy = ey[2];
            // The earlier frame moved the other way.
            tried++;
            found += (ex[0] == -sx && ey[0] == -sy) ? 1 : 0;
          } else if (kind == 1) {
            searchMotionSym(frames.data(), 2, bx, by, &block, 4, 4, &dx, &dy);
          } else {
            const auto& f = frames;  // index 4 is the reference: before at 3..0, after at 5..8
            searchMotionFields(f[4], f[4], f[3], f[2], f[1], f[0], f[5], f[6], f[7], f[8], bx, by, &block, 4, 4, &dx,
                               &dy);
          }
          tried++;
          found += (dx == sx && dy == sy) ? 1 : 0;
          if ((sx + 8) % 2 == 1) {  // the coarse grid of R = 4 holds the odd displacements
            coarseTried++;
            coarseFound += (dx == sx && dy == sy) ? 1 : 0;
          }
        }
    }
  ASSERT_GT(tried, 50);
  const double share = double(found) / tried;
  const double coarseShare = double(coarseFound) / coarseTried;
  std::printf("%s search: true displacement on %d of %d textured blocks (%.1f %%), on the coarse grid %.1f %%\n",
              GetParam().name, found, tried, 100.0 * share, 100.0 * coarseShare);
  // Even displacements are reached only as diagonals of the coarse winner: where the
  // texture makes a farther coarse point cheaper (more likely at 2 and 4 times the
  // displacement) the scheme cannot return them.
  EXPECT_GE(share, GetParam().floor);
  EXPECT_GE(coarseShare, 0.99);
}

INSTANTIATE_TEST_SUITE_P(Searches, MotionSearchQuality,
                         ::testing::Values(SearchKind{"each", 0, 0.99}, SearchKind{"sym", 1, 0.93},
                                           SearchKind{"fields", 2, 0.87}),
                         zvtest::ParamName());

}  // namespace
