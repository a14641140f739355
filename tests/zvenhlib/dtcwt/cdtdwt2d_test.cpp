// Dual-tree complex wavelet transform: reconstruction, band bookkeeping, filter
// alignment against the direct formula, geometry, statuses and lookup tables.
#include "zvenhlib/dtcwt/cdtdwt2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "zvutils/engine_errors.h"

namespace {

// Samples lie row after row without padding and start at zero. step() is in bytes, as the image
// calls expect, while at() counts in samples and takes x first.
struct Plane {
  int w, h;
  std::vector<float> v;
  Plane(int w_, int h_) : w(w_), h(h_), v(static_cast<size_t>(w_) * h_) {}
  float& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
  float* data() { return v.data(); }
  int step() const { return w * static_cast<int>(sizeof(float)); }
};

// Smooth structure plus texture, so that every subband carries energy.
Plane testPlane(int w, int h, unsigned seed) {
  Plane p(w, h);
  std::mt19937 rng(seed);
  // The wave stays between 0.1 and 0.7 and the noise adds less than 0.3, so samples lie between
  // 0.1 and 1.0. The absolute tolerances in the tests below are to be read against that range.
  std::uniform_real_distribution<float> u(0.0f, 0.3f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.at(x, y) = 0.4f + 0.3f * std::sin(0.11f * x + 0.07f * y) * std::cos(0.05f * y) + u(rng);
  return p;
}

float sampleAt(const GIMG<float>* img, int x, int y) {
  return img->row(y)[x];
}

// ---------------- reconstruction ----------------

struct ReconCase {
  int w, h, levels;
};
// gtest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace as the
// case type. The same holds for the other PrintTo overloads here.
void PrintTo(const ReconCase& c, std::ostream* os) { *os << c.w << "x" << c.h << "_levels" << c.levels; }

class DtcwtReconstruction : public ::testing::TestWithParam<ReconCase> {};

// The inverse leaves its result in the input band, so the reconstruction is read through
// t.input(). The band has the padded size, for example 40 x 32 for a 37 x 29 plane with one level,
// and copyOut takes just the original extent from it.
TEST_P(DtcwtReconstruction, ForwardInverseReturnsThePlane) {
  const ReconCase c = GetParam();
  Plane src = testPlane(c.w, c.h, 17u + c.levels);
  CDTDWT2d t(ImgSize(c.w, c.h), c.levels);
  ASSERT_EQ(t.setInput(src.data(), src.step(), ImgSize(c.w, c.h)), 0);
  ASSERT_EQ(t.forward(), 0);
  ASSERT_EQ(t.inverse(false), 0);
  Plane out(c.w, c.h);
  ASSERT_EQ(t.input().copyOut(out.data(), out.step(), ImgSize(c.w, c.h)), 0);
  float maxErr = 0.0f;
  for (size_t i = 0; i < src.v.size(); ++i) maxErr = std::max(maxErr, std::fabs(out.v[i] - src.v[i]));
  EXPECT_LT(maxErr, 1e-5f);
}

// Sizes are not multiples of 2^(levels+1), some only just above half the padded size.
INSTANTIATE_TEST_SUITE_P(
    Levels, DtcwtReconstruction,
    ::testing::Values(ReconCase{37, 29, 1}, ReconCase{6, 5, 1}, ReconCase{50, 41, 2},
                      ReconCase{67, 45, 3}, ReconCase{45, 17, 4}, ReconCase{90, 33, 5},
                      ReconCase{100, 70, 6}, ReconCase{130, 200, 7}, ReconCase{64, 64, 5}),
                         zvtest::ParamName());

class DtcwtRecombine : public ::testing::TestWithParam<int> {};

// The detail bands are recorded after forward() and again after inverse(true) and must agree
// within 2e-6, so a caller can go on reading the subbands once the plane has been rebuilt.
TEST_P(DtcwtRecombine, InverseWithRecombineRestoresEveryDetailBand) {
  const int levels = GetParam();
  Plane src = testPlane(75, 52, 3u);
  CDTDWT2d t(ImgSize(75, 52), levels);
  ASSERT_EQ(t.setInput(src.data(), src.step(), ImgSize(75, 52)), 0);
  ASSERT_EQ(t.forward(), 0);
  std::vector<std::vector<float>> before;
  // Each level adds 12 entries: six orientations, each with part true before part false. A
  // reported band k is therefore 12 * level + 2 * orientation, plus 1 for part false; k = 17 is
  // level 1, orientation 2, part false. Margins are left out, since the loops stop at the band's
  // roi size.
  auto snapshot = [&](std::vector<std::vector<float>>& out) {
    out.clear();
    for (int L = 0; L < levels; ++L)
      for (int o = 0; o < 6; ++o)
        for (bool part : {true, false}) {
          const GIMG<float>* b = t.band(L, o, part);
          std::vector<float> v;
          for (int y = 0; y < b->roiHeight; ++y)
            for (int x = 0; x < b->roiWidth; ++x) v.push_back(sampleAt(b, x, y));
          out.push_back(std::move(v));
        }
  };
  snapshot(before);
  ASSERT_EQ(t.inverse(true), 0);
  std::vector<std::vector<float>> after;
  snapshot(after);
  ASSERT_EQ(before.size(), after.size());
  for (size_t k = 0; k < before.size(); ++k)
    for (size_t i = 0; i < before[k].size(); ++i)
      ASSERT_NEAR(after[k][i], before[k][i], 2e-6f) << "band " << k << " sample " << i;
  // The detail bands really carry the picture's detail.
  double energy = 0;
  for (float x : before[0]) energy += x * x;
  // Without this check, bands that were zero both before and after would pass the comparison
  // above.
  EXPECT_GT(energy, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Levels, DtcwtRecombine, ::testing::Values(1, 2, 4),
                         zvtest::ParamName());

// The buffers of one transform are filled twice with different planes of the same size. Anything
// left over from the first run that entered the second would show as an error in the second
// reconstruction.
TEST(Dtcwt, SecondPlaneThroughTheSameTransformIsReconstructedToo) {
  CDTDWT2d t(ImgSize(40, 36), 3);
  for (unsigned seed : {1u, 2u}) {
    Plane src = testPlane(40, 36, seed);
    ASSERT_EQ(t.setInput(src.data(), src.step(), ImgSize(40, 36)), 0);
    ASSERT_EQ(t.forward(), 0);
    ASSERT_EQ(t.inverse(false), 0);
    Plane out(40, 36);
    t.input().copyOut(out.data(), out.step(), ImgSize(40, 36));
    for (size_t i = 0; i < src.v.size(); ++i) ASSERT_NEAR(out.v[i], src.v[i], 1e-5f);
  }
}

// ---------------- alignment against the direct formula ----------------

// B[r][c] = sum_m sum_k g[m] h[k] X[2r+5-m][2c+5-k], indices periodic.
TEST(DtcwtLevelFilter, AnalysisMatchesTheDirectFormula) {
  const int W = 16, H = 12;
  // The three loops cover the eight filter choices: first or later level, row tree 0 or 1, column
  // tree 0 or 1. The source seed changes with the trees, so the four tree pairs do not share one
  // picture.
  for (bool first : {true, false})
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        Plane src = testPlane(W, H, 5u + i + 2 * j);
        // The second argument selects the kind of band: 0 has the full size, 1 to 4 have half of
        // it in both directions. The third is the margin width. The ten taps read from index 2r +
        // 5 - 9 up to 2r + 5, which for H = 12 spans -4 to 15, so the margins must be filled
        // before the filter runs.
        DtcwtBand x(ImgSize(W, H), 0, 5);
        GIMG<float> img(W, H, src.data(), src.step());
        x.loadRegion(img);
        DtcwtBand b0(ImgSize(W, H), 1, 5), b1(ImgSize(W, H), 2, 5), b2(ImgSize(W, H), 3, 5),
            b3(ImgSize(W, H), 4, 5);
        DtcwtLevelFilter f;
        ASSERT_EQ(f.analyze(first, i, j, x, b0, b1, b2, b3), 0);
        const float *rl, *rh, *cl, *ch;
        ASSERT_TRUE(dtcwtAnalysisFilters(first, i, j, &rl, &rh, &cl, &ch));
        const DtcwtBand* bands[4] = {&b0, &b1, &b2, &b3};
        for (int b = 0; b < 4; ++b) {
          // Bit 1 of the band number selects the row highpass and bit 0 the column highpass. Band
          // 1 is low along rows and high along columns, band 2 the reverse, band 3 high in both
          // and band 0 low in both.
          const float* h = (b & 2) ? rh : rl;  // row filter
          const float* g = (b & 1) ? ch : cl;  // column filter
          for (int r = 0; r < H / 2; ++r)
            for (int c = 0; c < W / 2; ++c) {
              double s = 0;
              for (int m = 0; m < 10; ++m)
                for (int k = 0; k < 10; ++k) {
                  // The remainder of a negative number is negative in C++, hence the added H and
                  // the second remainder. For r = 0 and m = 9 the index is -4, which becomes row 8
                  // of 12.
                  const int yy = ((2 * r + 5 - m) % H + H) % H;
                  const int xx = ((2 * c + 5 - k) % W + W) % W;
                  // The reference adds in double and in one joint double sum, while the filter
                  // works in float and in two passes, so the results are compared within a
                  // tolerance and not for equality.
                  s += double(g[m]) * h[k] * src.at(xx, yy);
                }
              ASSERT_NEAR(sampleAt(bands[b]->image(), c, r), s, 1e-5)
                  << "first " << first << " tree " << i << j << " band " << b;
            }
        }
      }
}

// Both passes of a level add every output in float from 0 in tap order, rows first, then
// columns (analysis) or columns, their sum, then rows (synthesis): the same floats as one
// output at a time, whatever order the passes walk the samples in.
struct LevelCase {
  std::string name;
  int w, h;
  bool first;
  int rowTree, colTree;
};

class DtcwtLevelFilterSums : public ::testing::TestWithParam<LevelCase> {};

// x's samples with the periodic margins every pass reads.
float periodicAt(const Plane& p, int x, int y) { return p.v[std::size_t(((y % p.h) + p.h) % p.h) * p.w + ((x % p.w) + p.w) % p.w]; }

// Equality is exact here. Float addition is not associative, so a pass that adds the taps in
// another order, or starts from a partial sum, can differ in the last bit and fail even though the
// formula still holds.
TEST_P(DtcwtLevelFilterSums, AnalysisAddsEachOutputInTapOrder) {
  const LevelCase c = GetParam();
  Plane src = testPlane(c.w, c.h, 31u + unsigned(c.w));
  DtcwtBand x(ImgSize(c.w, c.h), 0, 5);
  GIMG<float> img(c.w, c.h, src.data(), src.step());
  x.loadRegion(img);
  DtcwtBand b0(ImgSize(c.w, c.h), 1, 5), b1(ImgSize(c.w, c.h), 2, 5), b2(ImgSize(c.w, c.h), 3, 5),
      b3(ImgSize(c.w, c.h), 4, 5);
  DtcwtLevelFilter f;
  ASSERT_EQ(f.analyze(c.first, c.rowTree, c.colTree, x, b0, b1, b2, b3), 0);
  const float *rl, *rh, *cl, *ch;
  ASSERT_TRUE(dtcwtAnalysisFilters(c.first, c.rowTree, c.colTree, &rl, &rh, &cl, &ch));
  const DtcwtBand* bands[4] = {&b0, &b1, &b2, &b3};
  for (int b = 0; b < 4; ++b) {
    const float* h = (b & 2) ? rh : rl;
    const float* g = (b & 1) ? ch : cl;
    // Row pass over every row the column taps reach.
    const int rowsFrom = -5, rowCount = c.h + 10;
    // The buffer holds rows -5 to h + 4 at half width, so buffer row 0 is picture row -5. The
    // column taps need rows -4 to h + 3, which leaves one spare row at either end.
    std::vector<float> rows(std::size_t(rowCount) * (c.w / 2));
    for (int y = 0; y < rowCount; ++y)
      for (int d = 0; d < c.w / 2; ++d) {
        float acc = 0.0f;
        for (int k = 0; k < 10; ++k) acc += h[k] * periodicAt(src, 2 * d + 5 - k, y + rowsFrom);
        rows[std::size_t(y) * (c.w / 2) + d] = acc;
      }
    for (int r = 0; r < c.h / 2; ++r)
      for (int d = 0; d < c.w / 2; ++d) {
        float acc = 0.0f;
        // Subtracting rowsFrom turns a picture row into a buffer row: for r = 0 and k = 9 the
        // picture row is -4 and the buffer row 1.
        for (int k = 0; k < 10; ++k) acc += g[k] * rows[std::size_t(2 * r + 5 - k - rowsFrom) * (c.w / 2) + d];
        ASSERT_EQ(sampleAt(bands[b]->image(), d, r), acc) << "band " << b << " at " << d << "," << r;
      }
  }
}

TEST_P(DtcwtLevelFilterSums, SynthesisAddsEachOutputInTapOrder) {
  const LevelCase c = GetParam();
  const int bw = c.w / 2, bh = c.h / 2;
  std::vector<Plane> areas;
  std::vector<std::unique_ptr<DtcwtBand>> bands;
  // Four bands with different seeds, so exchanging two of them changes the result. The band
  // constructor takes the full size of the level and halves it itself, while the loaded image
  // already has the half size.
  for (int k = 0; k < 4; ++k) {
    areas.push_back(testPlane(bw, bh, 50u + unsigned(k)));
    bands.push_back(std::make_unique<DtcwtBand>(ImgSize(c.w, c.h), k + 1, 5));
    GIMG<float> img(bw, bh, areas.back().data(), areas.back().step());
    bands.back()->loadRegion(img);  // margins extended periodically, as the transform does
  }
  DtcwtBand y(ImgSize(c.w, c.h), 0, 5);
  DtcwtLevelFilter f;
  ASSERT_EQ(f.synthesize(c.first, c.rowTree, c.colTree, *bands[0], *bands[1], *bands[2], *bands[3], y), 0);
  const float *rl, *rh, *cl, *ch;
  ASSERT_TRUE(dtcwtSynthesisFilters(c.first, c.rowTree, c.colTree, &rl, &rh, &cl, &ch));
  // out[2m] = sum_i t[2i] in(m + 2 - i), out[2m + 1] = sum_i t[2i + 1] in(m + 2 - i).
  const auto interpolate = [](const float* t, int n, auto&& in) {
    float acc = 0.0f;
    for (int i = 0; i < 5; ++i) acc += t[2 * i + (n & 1)] * in(n / 2 + 2 - i);
    return acc;
  };
  std::vector<float> half[2];
  for (int part = 0; part < 2; ++part) {
    // Bands 2 * part and 2 * part + 1 differ in the column filter and share the row filter: part 0
    // goes on through the row lowpass, part 1 through the row highpass.
    const Plane& lo = areas[std::size_t(2 * part)];
    const Plane& hi = areas[std::size_t(2 * part + 1)];
    // Columns of both bands, summed, at the columns the row taps reach (-2 .. bw + 1).
    std::vector<float> cols(std::size_t(c.h) * (bw + 4));
    for (int n = 0; n < c.h; ++n)
      for (int col = -2; col < bw + 2; ++col) {
        const float a = interpolate(cl, n, [&](int r) { return periodicAt(lo, col, r); });
        const float b = interpolate(ch, n, [&](int r) { return periodicAt(hi, col, r); });
        // The two column sums are completed separately and then added. Running all ten products
        // into one accumulator would round differently. The + 2 moves column -2 to the start of
        // the buffer row.
        cols[std::size_t(n) * (bw + 4) + (col + 2)] = a + b;
      }
    half[part].resize(std::size_t(c.h) * c.w);
    for (int n = 0; n < c.h; ++n)
      for (int xo = 0; xo < c.w; ++xo)
        half[part][std::size_t(n) * c.w + xo] =
            interpolate(part == 0 ? rl : rh, xo, [&](int col) { return cols[std::size_t(n) * (bw + 4) + (col + 2)]; });
  }
  for (int n = 0; n < c.h; ++n)
    for (int xo = 0; xo < c.w; ++xo) {
      const std::size_t i = std::size_t(n) * c.w + xo;
      // Adding two floats gives the same result in either order, so it does not matter that the
      // highpass half comes first here.
      ASSERT_EQ(sampleAt(y.image(), xo, n), half[1][i] + half[0][i]) << xo << "," << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, DtcwtLevelFilterSums,
                         ::testing::Values(LevelCase{"first_16x12_00", 16, 12, true, 0, 0},
                                           LevelCase{"first_40x36_01", 40, 36, true, 0, 1},
                                           LevelCase{"later_24x20_10", 24, 20, false, 1, 0},
                                           LevelCase{"later_72x44_11", 72, 44, false, 1, 1}),
                         zvtest::ParamName());

// ---------------- statuses ----------------

TEST(DtcwtLevelFilter, ShapeAndTreeStatuses) {
  DtcwtLevelFilter f;
  DtcwtBand x(ImgSize(16, 12), 0, 5);
  // s is the full size of the level, and kinds 1 to 4 give the four half-size bands that analyze
  // and synthesize take in that order.
  auto bandsFrom = [](ImgSize s, int border) {
    std::vector<std::unique_ptr<DtcwtBand>> v;
    for (int k = 1; k <= 4; ++k) v.push_back(std::make_unique<DtcwtBand>(s, k, border));
    return v;
  };
  auto good = bandsFrom(ImgSize(16, 12), 5);
  // The valid call comes first, so that the statuses below can be put down to the one argument
  // that changes.
  EXPECT_EQ(f.analyze(true, 0, 0, x, *good[0], *good[1], *good[2], *good[3]), 0);
  // Status 4 stands for a tree index other than 0 or 1, too large or negative, in the row or the
  // column position, for both analysis and synthesis.
  EXPECT_EQ(f.analyze(true, 2, 0, x, *good[0], *good[1], *good[2], *good[3]), 4);
  EXPECT_EQ(f.analyze(false, 0, -1, x, *good[0], *good[1], *good[2], *good[3]), 4);
  EXPECT_EQ(f.synthesize(true, 0, 2, *good[0], *good[1], *good[2], *good[3], x), 4);

  // Status 2 stands for a shape that does not fit. A margin of 4 instead of 5 is refused when all
  // four bands have it and also when a single one does.
  auto border4 = bandsFrom(ImgSize(16, 12), 4);
  EXPECT_EQ(f.analyze(true, 0, 0, x, *border4[0], *border4[1], *border4[2], *border4[3]), 2);
  EXPECT_EQ(f.analyze(true, 0, 0, x, *good[0], *good[1], *border4[2], *good[3]), 2);

  DtcwtBand x12x10(ImgSize(12, 10), 0, 5);  // height not a multiple of 4
  auto half = bandsFrom(ImgSize(12, 10), 5);
  // The width of 12 would pass, but 10 rows give bands of 5 rows, which could not be halved again.
  // Both directions of the filter refuse the shape.
  EXPECT_EQ(f.analyze(true, 0, 0, x12x10, *half[0], *half[1], *half[2], *half[3]), 2);
  EXPECT_EQ(f.synthesize(true, 0, 0, *half[0], *half[1], *half[2], *half[3], x12x10), 2);

  auto wrongSize = bandsFrom(ImgSize(8, 12), 5);  // not half of x
  EXPECT_EQ(f.analyze(true, 0, 0, x, *wrongSize[0], *wrongSize[1], *wrongSize[2], *wrongSize[3]), 2);
}

struct LevelCountCase {
  int levels;
  bool throws;
};
void PrintTo(const LevelCountCase& c, std::ostream* os) { *os << "levels" << c.levels; }

class DtcwtLevelCount : public ::testing::TestWithParam<LevelCountCase> {};

// The constructor reports a bad level count by throwing a plain int, so a handler for
// std::exception would not catch it. FAIL leaves the test by returning, so a constructor that
// wrongly accepts the count is not mistaken for the expected throw.
TEST_P(DtcwtLevelCount, OnlyOneToSevenLevelsBuild) {
  const LevelCountCase c = GetParam();
  if (c.throws) {
    try {
      CDTDWT2d t(ImgSize(100, 100), c.levels);
      FAIL() << "levels " << c.levels << " accepted";
    } catch (int e) {
      EXPECT_EQ(e, ERR_WAVELET_LEVELS);
    }
  } else {
    CDTDWT2d t(ImgSize(100, 100), c.levels);
    EXPECT_EQ(t.levels(), c.levels);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, DtcwtLevelCount,
                         ::testing::Values(LevelCountCase{-1, true}, LevelCountCase{0, true},
                                           LevelCountCase{8, true}, LevelCountCase{1, false},
                                           LevelCountCase{7, false}),
                         zvtest::ParamName());

// ---------------- geometry ----------------

struct GeometryCase {
  int w, h, levels;
  int paddedW, paddedH;
  int lastW, lastH;  // band size of the coarsest level
};
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.w << "x" << c.h << "_levels" << c.levels; }

class DtcwtGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Each side is rounded up to a multiple of 2^(levels + 1). With 6 levels that is 128, so 1000 x
// 700 becomes 1024 x 768, and the coarsest bands are 1024 >> 6 = 16 by 768 >> 6 = 12. With 2
// levels it is 8, so 100 x 60 becomes 104 x 64.
TEST_P(DtcwtGeometry, PaddedSizeAndBandSizes) {
  const GeometryCase c = GetParam();
  CDTDWT2d t(ImgSize(c.w, c.h), c.levels);
  EXPECT_EQ(t.paddedSize(), ImgSize(c.paddedW, c.paddedH));
  EXPECT_EQ(t.input().areaWidth(), c.paddedW);
  EXPECT_EQ(t.input().areaHeight(), c.paddedH);
  for (int L = 0; L < c.levels; ++L)
    for (int o = 0; o < 6; ++o) {
      const GIMG<float>* b = t.band(L, o, true);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->roiWidth, c.paddedW >> (L + 1));
      EXPECT_EQ(b->roiHeight, c.paddedH >> (L + 1));
    }
  const GIMG<float>* last = t.band(c.levels - 1, 0, false);
  EXPECT_EQ(last->roiWidth, c.lastW);
  EXPECT_EQ(last->roiHeight, c.lastH);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DtcwtGeometry,
                         ::testing::Values(GeometryCase{1000, 700, 6, 1024, 768, 16, 12},
                                           GeometryCase{100, 100, 7, 256, 256, 2, 2},
                                           GeometryCase{100, 60, 2, 104, 64, 26, 16}),
                         zvtest::ParamName());

// bandW, bandH and levels build the transform and fix its padded size; planeW and planeH are the
// plane then offered to it, which need not have the size the transform was built for.
struct InputCase {
  int bandW, bandH, levels;
  int planeW, planeH;
  int status;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << "plane" << c.planeW << "x" << c.planeH << "_levels" << c.levels; }

class DtcwtSetInput : public ::testing::TestWithParam<InputCase> {};

// The limit is inclusive. For 100 x 60 with 2 levels the padded size is 104 x 64, so 52 x 32 is
// accepted, while 51 columns or 31 rows are refused. With 6 levels it is 128 x 128, and the 60
// rows of the plane itself fall short of 64.
TEST_P(DtcwtSetInput, PlanesBelowHalfThePaddedSizeAreRefused) {
  const InputCase c = GetParam();
  CDTDWT2d t(ImgSize(c.bandW, c.bandH), c.levels);
  Plane p = testPlane(c.planeW, c.planeH, 9u);
  // Mark the band so that a refused load is seen to copy nothing.
  const float mark = -7.0f;
  t.input().image()->row(0)[0] = mark;
  EXPECT_EQ(t.setInput(p.data(), p.step(), ImgSize(c.planeW, c.planeH)), c.status);
  if (c.status != 0) { EXPECT_EQ(t.input().image()->row(0)[0], mark); }
  // fits must give the same answer as setInput, so that a caller can ask beforehand without
  // loading anything.
  EXPECT_EQ(t.fits(ImgSize(c.planeW, c.planeH)), c.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DtcwtSetInput,
                         ::testing::Values(InputCase{100, 60, 6, 100, 60, 2},
                                           InputCase{100, 70, 6, 100, 70, 0},
                                           InputCase{100, 60, 2, 52, 32, 0},
                                           InputCase{100, 60, 2, 52, 31, 2},
                                           InputCase{100, 60, 2, 51, 32, 2}),
                         zvtest::ParamName());

TEST(DtcwtSetInput, AreaBeyondThePlaneRepeatsItAndTheMarginsRepeatTheArea) {
  CDTDWT2d t(ImgSize(100, 70), 6);  // 128 x 128
  Plane p = testPlane(100, 70, 4u);
  ASSERT_EQ(t.setInput(p.data(), p.step(), ImgSize(100, 70)), 0);
  const GIMG<float>* in = t.input().image();
  auto area = [&](int x, int y) { return p.at(x % 100, y % 70); };  // x, y in 0..127
  // Rows 70 to 127 repeat rows 0 to 57 of the plane, and in the loop after this one columns 100 to
  // 127 repeat columns 0 to 27.
  for (int y = 70; y < 128; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(in->row(y)[x], p.at(x, y - 70)) << x << "," << y;
  for (int y = 0; y < 70; ++y)
    for (int x = 100; x < 128; ++x) ASSERT_EQ(in->row(y)[x], p.at(x - 100, y));
  // Margins (5 wide, 6 on the right and bottom) continue with the area's period.
  for (int y = -5; y < 133; ++y)
    for (int x = -5; x < 133; ++x) {
      if (x >= 0 && x < 128 && y >= 0 && y < 128) continue;
      // The margins wrap with the padded size of 128, not with the plane's own size. Column -1 is
      // area column 127, which holds plane column 27; wrapping at 100 would give column 99
      // instead.
      ASSERT_EQ(in->row(y)[x], area((x + 128) % 128, (y + 128) % 128)) << x << "," << y;
    }
}

// ---------------- pair combination and band lookup ----------------

struct PairCase {
  float a, b, a1, b1;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << "a" << c.a << "_b" << c.b; }

class DtcwtCombinePair : public ::testing::TestWithParam<PairCase> {};

TEST_P(DtcwtCombinePair, SumAndDifferenceOverSqrtTwo) {
  const PairCase c = GetParam();
  CDTDWT2d t(ImgSize(32, 32), 1);
  DtcwtBand& a = t.treeBand(0, 0, 0, 1);
  DtcwtBand& b = t.treeBand(0, 1, 1, 1);
  for (int y = 0; y < a.areaHeight(); ++y)
    for (int x = 0; x < a.areaWidth(); ++x) {
      a.image()->row(y)[x] = c.a;
      b.image()->row(y)[x] = c.b;
    }
  t.combinePair(a, b);
  EXPECT_NEAR(a.image()->row(3)[5], c.a1, 1e-6f);
  // Floats between 1 and 2 are about 1.2e-7 apart, so for results of that size this tolerance
  // accepts no neighbouring float.
  EXPECT_NEAR(b.image()->row(3)[5], c.b1, 1e-7f);
  t.combinePair(a, b);
  EXPECT_NEAR(a.image()->row(7)[2], c.a, 1e-6f);
  EXPECT_NEAR(b.image()->row(7)[2], c.b, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Values, DtcwtCombinePair,
                         ::testing::Values(PairCase{1.0f, 1.0f, 1.4142135f, 0.0f},
                                           PairCase{1.0f, -1.0f, 0.0f, 1.4142135f},
                                           PairCase{0.25f, 3.0f, 2.298097f, -1.9445436f}),
                         zvtest::ParamName());

// Orientations o and 5 - o share a band number and take opposite second tree indices. With the
// part flag choosing the first tree index, the 12 lookups of a level reach each of the three
// detail bands in each of the four trees exactly once.
TEST(DtcwtBandLookup, OrientationTableAndNullCases) {
  CDTDWT2d t(ImgSize(64, 64), 3);
  const int bandOf[6] = {2, 3, 1, 1, 3, 2};
  const int colOf[6] = {0, 1, 0, 1, 0, 1};
  for (int L = 0; L < 3; ++L)
    for (int o = 0; o < 6; ++o) {
      EXPECT_EQ(t.band(L, o, true), t.treeBand(L, 0, colOf[o], bandOf[o]).image());
      EXPECT_EQ(t.band(L, o, false), t.treeBand(L, 1, colOf[o], bandOf[o]).image());
    }
  // A level equal to the level count addresses the lowpass bands, which are band 0 of the last
  // level in the four trees. o holds both tree indices, so o = 2 is tree 1, 0. The part flag makes
  // no difference here.
  for (int o = 0; o < 4; ++o) {
    EXPECT_EQ(t.band(3, o, true), t.treeBand(2, o >> 1, o & 1, 0).image());
    EXPECT_EQ(t.band(3, o, false), t.band(3, o, true));
  }
  // Null is the answer for a fifth lowpass band, an orientation outside 0 to 5, a level past the
  // lowpass entry and a negative level, so callers with computed indices have to test the pointer.
  EXPECT_EQ(t.band(3, 4, true), nullptr);
  EXPECT_EQ(t.band(1, 6, false), nullptr);
  EXPECT_EQ(t.band(1, -1, false), nullptr);
  EXPECT_EQ(t.band(4, 0, true), nullptr);
  EXPECT_EQ(t.band(-1, 0, true), nullptr);
}

TEST(DtcwtMagnitude, NormaliseScalesByTheLevelFactor) {
  CDTDWT2d t(ImgSize(64, 48), 2);
  Plane p = testPlane(64, 48, 8u);
  ASSERT_EQ(t.setInput(p.data(), p.step(), ImgSize(64, 48)), 0);
  ASSERT_EQ(t.forward(), 0);
  for (int L : {0, 1}) {
    const GIMG<float>* re = t.band(L, 1, false);
    const GIMG<float>* im = t.band(L, 1, true);
    GIMG<float> plain(re->roiWidth, re->roiHeight), norm(re->roiWidth, re->roiHeight);
    // subbandMagnitude answers 1 on success, unlike setInput and forward, which answer 0.
    EXPECT_EQ(subbandMagnitude(t, L, 1, false, plain), 1);
    EXPECT_EQ(subbandMagnitude(t, L, 1, true, norm), 1);
    for (int y = 0; y < plain.height; ++y)
      for (int x = 0; x < plain.width; ++x) {
        const float m = std::hypot(re->row(y)[x], im->row(y)[x]);
        // The tolerance has an absolute part for magnitudes near zero and a part that grows with
        // m, as float rounding does.
        ASSERT_NEAR(plain.row(y)[x], m, 1e-6f + 1e-6f * m);
        ASSERT_NEAR(norm.row(y)[x], m * dtcwtLevelNorm[L], 1e-5f * (1 + m));
      }
  }
  // An output larger than the subband receives only the subband's extent.
  const GIMG<float>* re = t.band(1, 2, false);
  GIMG<float> big(re->roiWidth + 3, re->roiHeight + 2);
  // A magnitude cannot be negative, so -1 marks the samples that were not written. The checks look
  // at the first sample to the right of the subband's extent and the first one below it.
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x) big.row(y)[x] = -1.0f;
  EXPECT_EQ(subbandMagnitude(t, 1, 2, false, big), 1);
  EXPECT_GE(big.row(0)[0], 0.0f);
  EXPECT_EQ(big.row(0)[re->roiWidth], -1.0f);
  EXPECT_EQ(big.row(re->roiHeight)[0], -1.0f);
  EXPECT_FLOAT_EQ(dtcwtLevelNorm[0], 1.6085f);
  EXPECT_FLOAT_EQ(dtcwtLevelNorm[7], 1.5765f);
}

// ---------------- tables ----------------

struct GainCase {
  float x;
  float g[6];
  float tol;
};
void PrintTo(const GainCase& c, std::ostream* os) { *os << "x" << c.x; }

class DtcwtGains : public ::testing::TestWithParam<GainCase> {};

// Settings outside the table are held at its ends: 0.05 gives the same gains as 0.1, and 5.0 the
// same as 1.99. NaN compares false with everything, so it needs a defined outcome too, and the
// first row is expected.
TEST_P(DtcwtGains, InterpolatedRows) {
  const GainCase c = GetParam();
  float g[6];
  EXPECT_EQ(dtcwtLevelGains(nullptr, c.x, g), 1);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(g[k], c.g[k], c.tol) << "x " << c.x << " level " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DtcwtGains,
    ::testing::Values(
        GainCase{0.05f, {1.0004f, 1.0017f, 1.0003f, 1.0021f, 1.0069f, 1.0211f}, 1e-7f},
        GainCase{0.1f, {1.0004f, 1.0017f, 1.0003f, 1.0021f, 1.0069f, 1.0211f}, 1e-7f},
        GainCase{0.25f, {0.99125f, 0.9978f, 0.99915f, 1.0018f, 1.0068f, 1.02105f}, 2e-6f},
        GainCase{0.35f, {0.8994f, 0.95775f, 0.98715f, 0.9986f, 1.0058f, 1.02065f}, 2e-5f},
        GainCase{1.98f, {0.00938f, 0.08626f, 0.40404f, 0.76428f, 0.93248f, 0.9969f}, 2e-5f},
        GainCase{1.99f, {0.009f, 0.0835f, 0.3981f, 0.7606f, 0.9312f, 0.9965f}, 1e-7f},
        GainCase{5.0f, {0.009f, 0.0835f, 0.3981f, 0.7606f, 0.9312f, 0.9965f}, 1e-7f},
        // NaN (a detail setting the export once let through) must not become a row index
        GainCase{std::numeric_limits<float>::quiet_NaN(), {1.0004f, 1.0017f, 1.0003f, 1.0021f, 1.0069f, 1.0211f},
                 1e-7f}),
                         zvtest::ParamName());

TEST(DtcwtFilters, LookupRefusesBadTreesAndSynthesisIsReversedAnalysis) {
  const float *rl = nullptr, *rh = nullptr, *cl = nullptr, *ch = nullptr;
  EXPECT_FALSE(dtcwtAnalysisFilters(true, 2, 0, &rl, &rh, &cl, &ch));
  EXPECT_EQ(rl, nullptr);
  EXPECT_EQ(rh, nullptr);
  const float sentinel = 0;
  // The pointers are set to a non-null address first, so that finding them null afterwards proves
  // the refused lookup cleared them.
  cl = ch = &sentinel;
  rl = rh = &sentinel;
  EXPECT_FALSE(dtcwtSynthesisFilters(false, 0, -1, &rl, &rh, &cl, &ch));
  EXPECT_EQ(cl, nullptr);
  EXPECT_EQ(ch, nullptr);
  for (bool first : {true, false})
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const float *al, *ah, *bl, *bh, *sl, *sh, *tl, *th;
        ASSERT_TRUE(dtcwtAnalysisFilters(first, i, j, &al, &ah, &bl, &bh));
        ASSERT_TRUE(dtcwtSynthesisFilters(first, i, j, &sl, &sh, &tl, &th));
        double lowSum = 0;
        for (int k = 0; k < 10; ++k) {
          // Tap k of a synthesis filter is tap 9 - k of the analysis filter for the same level
          // kind and tree, so changing one table without the other breaks this relation.
          EXPECT_EQ(sl[k], al[9 - k]);
          EXPECT_EQ(sh[k], ah[9 - k]);
          EXPECT_EQ(tl[k], bl[9 - k]);
          lowSum += al[k];
        }
        EXPECT_NEAR(lowSum, std::sqrt(2.0), 1e-6);  // orthonormal lowpass
      }
}

// The noise-reduction engine's form: a leading pointer that is not read, 1 or 0.
TEST(DtcwtFilters, LookupWithTheIgnoredPointerAnswersOneOrZero) {
  const float sentinel = 0;
  const float *rl = &sentinel, *rh = &sentinel, *cl = &sentinel, *ch = &sentinel;
  // The leading argument is a valid address here and null in the synthesis call below, and neither
  // changes the outcome. The bad row tree clears the row pair.
  EXPECT_EQ(dtcwtAnalysisFilters(&sentinel, true, 2, 0, &rl, &rh, &cl, &ch), 0);
  EXPECT_EQ(rl, nullptr);
  EXPECT_EQ(rh, nullptr);
  // The call above set the row pair to null. It is put back so that the later check can tell an
  // untouched pointer from a cleared one.
  rl = rh = &sentinel;
  EXPECT_EQ(dtcwtSynthesisFilters(nullptr, false, 1, 3, &rl, &rh, &cl, &ch), 0);
  EXPECT_EQ(cl, nullptr);
  EXPECT_EQ(ch, nullptr);
  EXPECT_EQ(rl, &sentinel);  // the good pair is not looked up
  for (bool first : {true, false}) {
    const float *al, *ah, *bl, *bh, *pl, *ph, *ql, *qh;
    ASSERT_EQ(dtcwtSynthesisFilters(nullptr, first, 1, 0, &al, &ah, &bl, &bh), 1);
    ASSERT_TRUE(dtcwtSynthesisFilters(first, 1, 0, &pl, &ph, &ql, &qh));
    // Addresses are compared, not taps: both forms of the lookup must hand out pointers into the
    // same tables.
    EXPECT_EQ(al, pl);
    EXPECT_EQ(bh, qh);
  }
}

// Equal addresses show that the two names refer to one array, so a changed factor cannot reach one
// user of the table and miss another.
TEST(DtcwtTables, LevelNormIsTheOneTable) {
  EXPECT_EQ(&levelNorm[0], &dtcwtLevelNorm[0]);
  EXPECT_EQ(levelNorm[0], 1.6085f);
  EXPECT_EQ(levelNorm[7], 1.5765f);
}

TEST(DtcwtBandObject, OddSizesThrowAndKindsHalve) {
  try {
    DtcwtBand b(ImgSize(11, 8), 0, 5);
    FAIL();
  } catch (int e) {
    EXPECT_EQ(e, ERR_BAND_ODD_SIZE);
  }
  // Here the height is the odd side and the kind is a half-size one; the check applies to the full
  // size before any halving.
  EXPECT_THROW(DtcwtBand(ImgSize(8, 7), 2, 5), int);
  DtcwtBand half(ImgSize(10, 6), 3, 5);
  EXPECT_EQ(half.areaWidth(), 5);
  EXPECT_EQ(half.areaHeight(), 3);
  // The buffer adds 5 samples before the area and 6 after it, 11 in each direction. data points at
  // the first area sample, 5 rows down and 5 samples in, so negative indices down to -5 reach the
  // margin.
  EXPECT_EQ(half.image()->width, 5 + 11);
  EXPECT_EQ(half.image()->height, 3 + 11);
  EXPECT_EQ(half.image()->roiWidth, 5);
  EXPECT_EQ(half.image()->data, half.image()->bufferRow(5) + 5);
  DtcwtBand t(ImgSize(6, 10), 0, 5);
  // half is 5 x 3, so its transpose needs a 3 x 5 target. The 6 x 10 band of kind 0 is refused;
  // the same size with kind 1 is 3 x 5 and fits. accumulate wants equal sizes, so 3 x 5 into 5 x 3
  // is refused.
  EXPECT_FALSE(half.transposeTo(t));
  DtcwtBand t2(ImgSize(6, 10), 1, 5);  // 3 x 5
  EXPECT_TRUE(half.transposeTo(t2));
  EXPECT_EQ(t2.image()->roiWidth, 3);
  EXPECT_FALSE(half.accumulate(t2));
}

TEST(DtcwtPeriodic, MarginWiderThanTheRowKeepsRepeating) {
  // 3 samples wide, margins of 7: the right margin runs through the row twice.
  const int w = 3, h = 2, m = 7;
  const int stride = w + 2 * m;
  std::vector<float> buf(static_cast<size_t>(stride) * (h + 2 * m), 0.0f);
  // The origin lies m rows and m samples into the buffer, which makes the negative offsets used
  // below valid. stride counts samples here and is converted to bytes for the call.
  float* origin = buf.data() + m * stride + m;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) origin[y * stride + x] = float(10 * y + x);
  extendPeriodic(origin, stride * int(sizeof(float)), w, h, m, m, m, m);
  for (int y = -m; y < h + m; ++y)
    for (int x = -m; x < w + m; ++x) {
      // Samples encode their position as 10 * row + column. At x = -7, y = -7 the source is column
      // 2 of row 1, so 12 is expected. On the right, columns 3 to 9 hold two full periods and one
      // sample more.
      const int sy = ((y % h) + h) % h, sx = ((x % w) + w) % w;
      ASSERT_EQ(origin[y * stride + x], float(10 * sy + sx)) << x << "," << y;
    }
}

// With two levels, -1 and 2 are both outside and give weight 1. The level is decisive: orientation
// 6 does not exist either, yet within a valid level it gives 0, as does the existing orientation 3
// on this freshly built transform.
TEST(DtcwtSubbandWeight, OutsideLevelsOneElseZero) {
  CDTDWT2d t(ImgSize(32, 32), 2);
  EXPECT_EQ(dtcwtSubbandWeight(t, -1, 0, true), 1.0f);
  EXPECT_EQ(dtcwtSubbandWeight(t, 2, 0, true), 1.0f);
  EXPECT_EQ(dtcwtSubbandWeight(t, 1, 6, false), 0.0f);
  EXPECT_EQ(dtcwtSubbandWeight(t, 0, 3, false), 0.0f);
}

}  // namespace
