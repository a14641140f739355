// Separable 7-tap smoothing of float planes against a naive reference that applies the
// stored table rows with the same border rules: interior smoothed both ways, the top
// and bottom 3 rows horizontally only, the left and right 3 columns unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "zvutils/kernels/gauss_kernels.h"
#include "imgbuf/img_buf.h"
#include "imgbuf/img_buf_p3.h"
#include "imgbuf/imgbuf_revision.h"
#include "tests/support/param_names.h"

namespace {

// Input shapes for the float smoothing tests: two linear ramps, a diagonal edge, and an irregular
// pattern with values 0 to 10.
enum class Pattern { RampX, RampY, Step, Checker };

float patternValue(Pattern p, int x, int y) {
  switch (p) {
    case Pattern::RampX: return 0.25f * x - 3.0f;
    case Pattern::RampY: return 2.0f * y + 1.0f;
    case Pattern::Step: return (x + y) >= 9 ? 1.0f : 0.0f;
    case Pattern::Checker: return static_cast<float>(((x * 7) ^ (y * 13)) % 11);
  }
  return 0.0f;
}

using Plane = std::vector<double>;

// Reference filter in double precision. The vertical pass reads the input and writes tmp, then the
// horizontal pass reads tmp and writes out. Both passes use the stored table rows as they are,
// without normalising them again, so the result follows the table even where a row does not sum to
// exactly 1.
Plane naiveSmooth(const Plane& in, int w, int h, float sx, float sy, bool filterX, bool filterY) {
  Plane tmp = in;
  // Seven taps need seven rows. With fewer, tmp remains a plain copy of the input.
  if (filterY && h > 6) {
    const float* k = gaussKernel7(sy);
    for (int y = 3; y < h - 3; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0.0;
        for (int j = 0; j < 7; ++j) s += k[j] * in[static_cast<size_t>(y + j - 3) * w + x];
        tmp[static_cast<size_t>(y) * w + x] = s;
      }
  }
  // Starting from the input rather than tmp is what leaves the three side columns unchanged, even
  // in rows that were filtered vertically. It also means that a plane at most 6 wide comes back
  // unfiltered when the horizontal pass is requested, as in the 4 x 30 case.
  Plane out = in;
  // Without a horizontal pass the vertical result is returned whole, so here the side columns are
  // filtered too.
  if (!filterX) return tmp;
  if (w > 6) {
    const float* k = gaussKernel7(sx);
    for (int y = 0; y < h; ++y)
      for (int x = 3; x < w - 3; ++x) {
        double s = 0.0;
        for (int j = 0; j < 7; ++j) s += k[j] * tmp[static_cast<size_t>(y) * w + x + j - 3];
        out[static_cast<size_t>(y) * w + x] = s;
      }
  }
  return out;
}

// One plane size, a sigma per direction and the input shape. A sigma of 0.4 or less switches its
// direction off under the revision these tests install.
struct SmoothCase {
  int width;
  int height;
  float sigmaX;
  float sigmaY;
  Pattern pattern;
};

class GaussSmoothFloatTest : public ::testing::TestWithParam<SmoothCase> {
protected:
  // The revision is global state that decides whether a sigma of exactly 0.4 filters, so it is set
  // before each case instead of being inherited from an earlier test.
  void SetUp() override { setImgBufRevision(kImgBufRev1); }
};

TEST_P(GaussSmoothFloatTest, MatchesTheNaiveSeparableReference) {
  const SmoothCase c = GetParam();
  ImgBuf<float, 1> img;
  img.alloc(c.width, c.height);
  Plane in(static_cast<size_t>(c.width) * c.height);
  // The chained assignment stores the same float in the image and in the double reference, so both
  // start from identical values. The copy is needed because gaussSmooth works in place.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) in[static_cast<size_t>(y) * c.width + x] = img.at(x, y) =
                                          patternValue(c.pattern, x, y);

  // The expected result is 1 for all the cases, including the one where both directions are
  // skipped.
  EXPECT_EQ(img.gaussSmooth(c.sigmaX, c.sigmaY), 1);

  const Plane want = naiveSmooth(in, c.width, c.height, c.sigmaX, c.sigmaY, c.sigmaX > 0.4f, c.sigmaY > 0.4f);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const double v = want[static_cast<size_t>(y) * c.width + x];
      // The tolerance grows with the value: 1e-5 at 0, about 1.1e-4 at 10. This leaves room for
      // float arithmetic compared with the double reference.
      ASSERT_NEAR(img.at(x, y), v, 1e-5 * (1.0 + std::fabs(v))) << "at " << x << "," << y;
    }
}

// In the 7 x 7 plane only (3, 3) is filtered in both directions. The 40 x 4 plane gets the
// horizontal pass alone, because its 4 rows cannot hold seven taps.
INSTANTIATE_TEST_SUITE_P(
    Cases, GaussSmoothFloatTest,
    ::testing::Values(SmoothCase{20, 16, 1.0f, 1.0f, Pattern::RampX}, SmoothCase{20, 16, 2.4f, 0.6f, Pattern::RampY},
                      SmoothCase{19, 13, 1.5f, 1.5f, Pattern::Step}, SmoothCase{31, 9, 0.9f, 2.0f, Pattern::Checker},
                      SmoothCase{20, 16, 0.4f, 1.2f, Pattern::Step},   // vertical only
                      SmoothCase{20, 16, 1.2f, 0.4f, Pattern::Step},   // horizontal only
                      SmoothCase{20, 16, 0.3f, 0.2f, Pattern::Checker},  // both skipped: unchanged
                      SmoothCase{7, 7, 3.0f, 3.0f, Pattern::Checker},  // one interior sample
                      SmoothCase{6, 6, 3.0f, 3.0f, Pattern::Checker},  // nothing fits the kernel
                      SmoothCase{40, 4, 1.0f, 1.0f, Pattern::Step},    // too short for the vertical pass
                      SmoothCase{4, 30, 1.0f, 1.0f, Pattern::RampY}),
    zvtest::ParamName());  // too narrow for the horizontal pass

// On a linear ramp a symmetric kernel returns the centre value times the sum of its taps. The
// expected interior is therefore x * sumX * sumY, the top and bottom rows lack sumY, and the side
// columns keep x. Using the actual sums avoids assuming that the table rows total 1.
TEST(GaussSmoothFloat, RampIsScaledByTheRowSumsInsideAndKeptAtTheSides) {
  setImgBufRevision(kImgBufRev1);
  const int w = 24, h = 18;
  ImgBuf<float, 1> img;
  img.alloc(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.at(x, y) = static_cast<float>(x);
  img.gaussSmooth(1.8f, 1.0f);
  double sumX = 0.0, sumY = 0.0;
  for (int j = 0; j < 7; ++j) {
    sumX += gaussKernel7(1.8f)[j];
    sumY += gaussKernel7(1.0f)[j];
  }
  for (int y = 0; y < h; ++y) {
    const bool ring = y < 3 || y >= h - 3;
    for (int x = 0; x < w; ++x) {
      const bool side = x < 3 || x >= w - 3;
      const double want = side ? x : x * sumX * (ring ? 1.0 : sumY);
      ASSERT_NEAR(img.at(x, y), want, 1e-4) << x << "," << y;
    }
  }
}

// Pairs a revision with whether sigma 0.4 must alter the image under it.
struct RevisionCase {
  ImgBufRevision revision;
  bool filtersAtPoint4;
};

class GaussSmoothRevisionTest : public ::testing::TestWithParam<RevisionCase> {
protected:
  // Puts the default rule of these tests back, so kImgBufVideo does not leak into tests that run
  // later in the same process.
  void TearDown() override { setImgBufRevision(kImgBufRev1); }
};

TEST_P(GaussSmoothRevisionTest, SigmaOfExactlyPoint4FollowsTheInstalledRule) {
  setImgBufRevision(GetParam().revision);
  ImgBuf<float, 1> img;
  img.alloc(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) img.at(x, y) = patternValue(Pattern::Step, x, y);
  img.gaussSmooth(0.4f, 0.4f);
  bool changed = false;
  // Exact comparison is intended: a skipped filter must leave the samples identical, and one
  // differing sample is enough to set the flag.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) changed |= img.at(x, y) != patternValue(Pattern::Step, x, y);
  EXPECT_EQ(changed, GetParam().filtersAtPoint4);
  // These calls name the revision explicitly, so their results do not depend on the one installed
  // above.
  EXPECT_FALSE(sigmaFilters(0.4f, kImgBufRev1));
  EXPECT_TRUE(sigmaFilters(0.4f, kImgBufVideo));
  EXPECT_TRUE(sigmaFilters(0.41f, kImgBufRev1));
}

INSTANTIATE_TEST_SUITE_P(Revisions, GaussSmoothRevisionTest,
                         ::testing::Values(RevisionCase{kImgBufRev1, false}, RevisionCase{kImgBufVideo, true}),
                         zvtest::ParamName());

}  // namespace

// ---- integer and three-plane forms

namespace {

// Half-extent of the non-zero response to a single impulse in the centre: the radius
// of the kernel that ran in each direction (0 when that direction did not run).
template <class Get>
std::pair<int, int> supportRadius(int w, int h, Get get) {
  // The impulse must sit at (w / 2, h / 2), since distances are measured from there. In a 41 x 41
  // plane, non-zero samples out to (22, 20) and (20, 23) give {2, 3}. A plane with no non-zero
  // sample also gives {0, 0}.
  int rx = 0, ry = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (get(x, y) != 0) {
        rx = std::max(rx, std::abs(x - w / 2));
        ry = std::max(ry, std::abs(y - h / 2));
      }
  return {rx, ry};
}

// Expected return value and reach for one pair of sigmas. In the listed cases the return value
// equals the vertical radius, such as 3 for 7 taps, and is 0 when nothing ran.
struct Via16Case {
  float sigmaX;
  float sigmaY;
  int result;
  int radiusX;  // horizontal half-width that ran (0: skipped)
  int radiusY;
};

class GaussSmoothVia16Test : public ::testing::TestWithParam<Via16Case> {
protected:
  void SetUp() override { setImgBufRevision(kImgBufRev1); }
};

TEST_P(GaussSmoothVia16Test, TapCountsFollowTheSigmaRules) {
  const Via16Case c = GetParam();
  const int n = 41;
  ImgBuf<float, 1> img;
  img.alloc(n, n);
  img.fill(0.0f);
  // The peak fits in a signed 16-bit sample and is large enough for the outer taps to survive
  // rounding to integers.
  img.at(n / 2, n / 2) = 20000.0f;
  EXPECT_EQ(img.gaussSmoothVia16(c.sigmaX, c.sigmaY), c.result);
  EXPECT_EQ(img.gaussSmooth16(c.sigmaX, c.sigmaY) >= 0, true);  // the alias runs the same code
  // The first image has been smoothed twice by now, which would widen its response. The radius is
  // therefore measured on a new impulse that is filtered once.
  ImgBuf<float, 1> again;
  again.alloc(n, n);
  again.fill(0.0f);
  again.at(n / 2, n / 2) = 20000.0f;
  again.gaussSmoothVia16(c.sigmaX, c.sigmaY);
  const auto r = supportRadius(n, n, [&](int x, int y) { return again.at(x, y); });
  EXPECT_EQ(r.first, c.radiusX);
  EXPECT_EQ(r.second, c.radiusY);
  // Samples come back as integers (filtered through 16 bits).
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) ASSERT_EQ(again.at(x, y), std::round(again.at(x, y)));
}

INSTANTIATE_TEST_SUITE_P(Sigmas, GaussSmoothVia16Test,
                         ::testing::Values(Via16Case{1.0f, 1.0f, 3, 2, 3},    // 5 and 7 taps
                                           Via16Case{0.3f, 2.0f, 5, 0, 5},    // vertical only, 11 taps
                                           Via16Case{2.0f, 2.0f, 5, 4, 5},    // 9 and 11 taps
                                           Via16Case{5.0f, 5.0f, 8, 8, 8},    // both clamp to 17
                                           Via16Case{0.8f, 0.8f, 2, 2, 2},    // horizontal 3 taps clamp to 5
                                           Via16Case{0.4f, 0.4f, 0, 0, 0}), zvtest::ParamName());  // skipped: untouched

// Expected outcome of the short and unsigned char forms. The result is 1 as soon as one direction
// ran and 0 when both were skipped.
struct Int9Case {
  float sigmaX;
  float sigmaY;
  int result;
  int radiusX;  // non-zero reach of the taps that ran
  int radiusY;
};

class GaussSmoothInt9Test : public ::testing::TestWithParam<Int9Case> {
protected:
  void SetUp() override { setImgBufRevision(kImgBufRev1); }
};

TEST_P(GaussSmoothInt9Test, SkipThresholdAndNineTapSupport) {
  const Int9Case c = GetParam();
  const int n = 25;
  // 16-bit with an own work plane, 8-bit with the caller's work plane.
  ImgBuf<short, 1> s;
  s.alloc(n, n);
  s.fill(0);
  s.at(n / 2, n / 2) = 30000;
  EXPECT_EQ(s.gaussSmooth(c.sigmaX, c.sigmaY), c.result);
  ImgBuf<unsigned char, 1> u;
  u.alloc(n, n);
  u.fill(0);
  u.at(n / 2, n / 2) = 255;
  ImgBuf<unsigned char, 1> work;
  work.alloc(n, n);
  // The fill value is a marker: if both directions are skipped, the work plane must still hold 77
  // everywhere.
  work.fill(77);
  EXPECT_EQ(u.gaussSmooth(c.sigmaX, c.sigmaY, work), c.result);
  if (c.result == 0) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        ASSERT_EQ(work.at(x, y), 77) << "work touched although both directions are skipped";
        ASSERT_EQ(s.at(x, y), x == n / 2 && y == n / 2 ? 30000 : 0);
      }
    return;
  }
  // Sigma 2.5 keeps every one of the 9 taps non-zero for a 30000 impulse; sigma 0.41
  // leaves only the centre and its neighbours.
  const auto r = supportRadius(n, n, [&](int x, int y) { return s.at(x, y); });
  EXPECT_EQ(r.first, c.radiusX);
  EXPECT_EQ(r.second, c.radiusY);
}

INSTANTIATE_TEST_SUITE_P(Sigmas, GaussSmoothInt9Test,
                         ::testing::Values(Int9Case{0.4f, 0.4f, 0, 0, 0},
                                           Int9Case{0.41f, 0.4f, 1, 1, 0},  // horizontal only
                                           Int9Case{0.4f, 2.5f, 1, 0, 4},
                                           Int9Case{2.5f, 2.5f, 1, 4, 4}), zvtest::ParamName());

// The flat input makes any leak visible: one stale -999 entering a sum would pull the result away
// from 1234. Exact equality also requires that the integer weights and rounding preserve a
// constant, up to the borders.
TEST(GaussSmoothInt9, ConstantPlaneStaysConstantAndOuterRowsAreFilteredFromThePlane) {
  setImgBufRevision(kImgBufRev1);
  ImgBuf<short, 1> s;
  s.alloc(30, 20);
  s.fill(1234);
  ImgBuf<short, 1> work;
  work.alloc(30, 20);
  work.fill(-999);  // stale content must not reach the result
  s.gaussSmooth(1.3f, 1.7f, work);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(s.at(x, y), 1234) << x << "," << y;
}

// A range of rows smoothed alone: each of its rows as the whole plane's smoothing writes
// it (the ring rows horizontally only), every other row untouched; ranges over the top and
// bottom rings, inside, a single row, the whole plane, and one direction skipped.
struct RowRangeCase {
  // The name labels the case. The range covers rows first to first + count - 1, so "bottom_ring"
  // with 22 and 8 ends at row 29, the last of 30.
  std::string name;
  int height;
  int first, count;
  float sigmaX, sigmaY;
};
class GaussSmoothRowsTest : public ::testing::TestWithParam<RowRangeCase> {
protected:
  void SetUp() override { setImgBufRevision(kImgBufRev1); }
};

TEST_P(GaussSmoothRowsTest, WritesItsRowsAsTheWholePlaneDoes) {
  const RowRangeCase& c = GetParam();
  const int w = 37;
  ImgBuf<unsigned char, 1> whole, part, work, partWork;
  // Both planes receive the same bytes, so any later difference comes from the row range alone.
  // The remainder by 251 keeps the values within a byte.
  for (ImgBuf<unsigned char, 1>* p : {&whole, &part}) {
    p->alloc(w, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < w; ++x) p->at(x, y) = static_cast<unsigned char>((x * 37 + y * 101 + x * y) % 251);
  }
  const ImgBuf<unsigned char, 1>& source = part;
  // The smoothing is done in place, so the input has to be saved first to check the rows outside
  // the range.
  std::vector<int> before(static_cast<std::size_t>(w * c.height));
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < w; ++x) before[static_cast<std::size_t>(y * w + x)] = source.at(x, y);
  ASSERT_EQ(whole.gaussSmooth(c.sigmaX, c.sigmaY, work), 1);
  // The work planes are passed in unallocated. Rows inside the range can need neighbours outside
  // it, and these must be read with their unsmoothed values to match the whole-plane result.
  ASSERT_EQ(part.gaussSmoothRows(c.sigmaX, c.sigmaY, partWork, c.first, c.count), 1);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < w; ++x) {
      // For first = 7 and count = 9, rows 7 to 15 must equal the fully smoothed plane, while rows
      // 6 and 16 keep their input.
      const bool inside = y >= c.first && y < c.first + c.count;
      const int expected = inside ? whole.at(x, y) : before[static_cast<std::size_t>(y * w + x)];
      ASSERT_EQ(part.at(x, y), expected) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, GaussSmoothRowsTest,
                         ::testing::Values(RowRangeCase{"top_ring", 30, 0, 6, 2.f, 2.f},
                                           RowRangeCase{"inside", 30, 7, 9, 2.f, 2.f},
                                           RowRangeCase{"one_row", 30, 4, 1, 2.f, 2.f},
                                           RowRangeCase{"bottom_ring", 30, 22, 8, 2.f, 2.f},
                                           RowRangeCase{"whole", 30, 0, 30, 2.f, 2.f},
                                           RowRangeCase{"short_plane", 8, 2, 3, 2.f, 2.f},
                                           RowRangeCase{"vertical_only", 30, 3, 10, 0.3f, 2.f},
                                           RowRangeCase{"horizontal_only", 30, 3, 10, 2.f, 0.3f}),
                         zvtest::ParamName());

TEST(GaussSmoothP3Int, EachPlaneUsesItsOwnPairAndAllSkippedReturnsZero) {
  setImgBufRevision(kImgBufRev1);
  const int n = 21;
  ImgBufP3<short> p;
  p.alloc(n, n);
  p.fill(short{0});
  for (int i = 0; i < 3; ++i) p.at(i, n / 2, n / 2) = 30000;
  // Read by column, plane 0 is filtered horizontally, plane 1 vertically and plane 2 both ways. If
  // the planes shared one pair, or the two arrays were swapped, the radii below would not match.
  const float sx[3] = {2.5f, 0.3f, 2.5f};
  const float sy[3] = {0.3f, 2.5f, 2.5f};
  EXPECT_EQ(p.gaussSmooth(sx, sy), 1);
  const int wantX[3] = {4, 0, 4};
  const int wantY[3] = {0, 4, 4};
  for (int i = 0; i < 3; ++i) {
    const auto r = supportRadius(n, n, [&](int x, int y) { return p.at(i, x, y); });
    EXPECT_EQ(r.first, wantX[i]) << "plane " << i;
    EXPECT_EQ(r.second, wantY[i]) << "plane " << i;
  }
  // Under kImgBufRev1 the threshold itself still skips, so 0.4 belongs in this list along with the
  // smaller values.
  const float skip[3] = {0.4f, 0.1f, 0.0f};
  EXPECT_EQ(p.gaussSmooth(skip, skip), 0);
  ImgBufP3<unsigned char> p8;
  p8.alloc(n, n);
  p8.fill(static_cast<unsigned char>(9));
  ImgBuf<unsigned char, 1> work;
  EXPECT_EQ(p8.gaussSmooth(skip, skip, work), 1);  // the 8-bit form always reports 1
}

// The radius stands for 2 * radius + 1 taps: 2 means 5 taps and 8 means 17.
struct P3FloatCase {
  float sigma;
  int radius;  // taps / 2
};

class GaussSmoothP3FloatTest : public ::testing::TestWithParam<P3FloatCase> {
protected:
  void SetUp() override { setImgBufRevision(kImgBufRev1); }
};

TEST_P(GaussSmoothP3FloatTest, TapCountAndValuesMatchTheNormalisedKernel) {
  const P3FloatCase c = GetParam();
  const int n = 41;
  ImgBufP3<float> src;
  src.alloc(n, n);
  src.fill(0.0f);
  // The peaks are 1, 2 and 3, so results written to the wrong plane differ by a factor and are
  // caught.
  for (int i = 0; i < 3; ++i) src.at(i, n / 2, n / 2) = 1.0f + i;
  ImgBufP3<float> viaWork, viaTeam;
  ImgBuf<float, 1> work;
  EXPECT_EQ(src.gaussSmooth(viaWork, c.sigma, work), 1);
  EXPECT_EQ(src.guassFilter(viaTeam, c.sigma), 1);
  // The expected kernel comes from gaussKernelFloat with the tap count the case demands. Its taps
  // are used without further division, so they must already be normalised.
  std::vector<float> k(2 * c.radius + 1);
  gaussKernelFloat(k.data(), 2 * c.radius + 1, c.sigma);
  for (int i = 0; i < 3; ++i) {
    const auto r = supportRadius(n, n, [&](int x, int y) { return viaWork.at(i, x, y); });
    EXPECT_EQ(r.first, c.radius);
    EXPECT_EQ(r.second, c.radius);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int dx = x - n / 2, dy = y - n / 2;
        const bool inside = std::abs(dx) <= c.radius && std::abs(dy) <= c.radius;
        const double want = inside ? (1.0 + i) * k[dx + c.radius] * k[dy + c.radius] : 0.0;
        ASSERT_NEAR(viaWork.at(i, x, y), want, 1e-6);
        // The form with a work plane and the one without must agree exactly, while the comparison
        // with the reference allows for float rounding.
        ASSERT_EQ(viaTeam.at(i, x, y), viaWork.at(i, x, y));
      }
  }
}

// Sigma 6 and 7 both expect radius 8: the tap count no longer grows between them, only the weights
// change.
INSTANTIATE_TEST_SUITE_P(Sigmas, GaussSmoothP3FloatTest,
                         ::testing::Values(P3FloatCase{0.9f, 2}, P3FloatCase{1.0f, 2}, P3FloatCase{2.0f, 4},
                                           P3FloatCase{3.0f, 5}, P3FloatCase{6.0f, 8}, P3FloatCase{7.0f, 8}),
                         zvtest::ParamName());

TEST(GaussSmoothP3Float, SkippedSigmaLeavesTheDestinationUntouched) {
  setImgBufRevision(kImgBufRev1);
  ImgBufP3<float> src, dst;
  src.alloc(9, 9);
  src.fill(1.0f);
  dst.alloc(9, 9);
  // The value cannot result from smoothing a plane of ones, so finding it afterwards shows that
  // the skipped calls wrote nothing there.
  dst.fill(-5.0f);
  ImgBuf<float, 1> work;
  EXPECT_EQ(src.gaussSmoothTo(dst, 0.4f, work), 0);
  EXPECT_EQ(src.gaussSmoothTo(dst, 0.3f), 0);
  EXPECT_EQ(dst.at(2, 4, 4), -5.0f);
  // A fresh destination is fully defined: the ring columns take the source's values.
  ImgBufP3<float> fresh;
  // With a fresh destination, samples that the filter does not reach would otherwise be undefined.
  // A source of ones must give ones over the whole plane, borders included.
  EXPECT_EQ(src.gaussSmoothTo(fresh, 1.0f), 1);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_NEAR(fresh.at(i, x, y), 1.0f, 1e-6);
}

TEST(GaussLuma, FiltersPlaneZeroIntoTheDestinationOrCopiesItWhenSkipped) {
  setImgBufRevision(kImgBufRev1);
  const int n = 21;
  ImgBufP3<unsigned char> p;
  p.alloc(n, n);
  // Planes 1 and 2 are non-zero throughout, so reading either by mistake would make the measured
  // support reach the border.
  const unsigned char zero[3] = {0, 50, 60};
  p.fill(zero);
  p.at(0, n / 2, n / 2) = 255;
  ImgBuf<unsigned char, 1> dst, work;
  // A return of 0 means that nothing was filtered, yet the destination is still allocated and
  // holds a copy of plane 0.
  EXPECT_EQ(p.gaussSmoothPlane0To(0.2f, 0.3f, dst, work), 0);
  EXPECT_EQ(dst.at(n / 2, n / 2), 255);
  EXPECT_EQ(dst.at(0, 0), 0);
  // The same destination is used again, so the earlier copy has to be overwritten. Only the
  // horizontal sigma exceeds the threshold, which gives radius 4 across and 0 down.
  EXPECT_EQ(p.gaussLuma(2.5f, 0.3f, dst, work), 1);
  const auto r = supportRadius(n, n, [&](int x, int y) { return dst.at(x, y); });
  EXPECT_EQ(r.first, 4);
  EXPECT_EQ(r.second, 0);
  EXPECT_EQ(p.at(0, n / 2, n / 2), 255);  // the source is not touched
}

}  // namespace

namespace {

// The result is 0 where a sigma of 0.4 is skipped and 1 where it filters. The test also derives
// from it whether the samples must change.
struct IntRevisionCase {
  ImgBufRevision revision;
  int result;  // of every form at sigma 0.4f in both directions
};

class GaussSmoothIntRevisionTest : public ::testing::TestWithParam<IntRevisionCase> {
protected:
  void TearDown() override { setImgBufRevision(kImgBufRev1); }
};

TEST_P(GaussSmoothIntRevisionTest, SigmaOfExactlyPoint4FollowsTheInstalledRule) {
  setImgBufRevision(GetParam().revision);
  const bool filters = GetParam().result != 0;
  ImgBuf<short, 1> s;
  s.alloc(15, 15);
  s.fill(0);
  s.at(7, 7) = 30000;
  EXPECT_EQ(s.gaussSmooth(0.4f, 0.4f), GetParam().result);
  // If the filter runs, part of the peak moves to its neighbours, so the centre falls below 30000.
  // If it is skipped, the centre keeps its exact value.
  EXPECT_EQ(s.at(7, 7) != 30000, filters);

  ImgBuf<float, 1> f;
  f.alloc(15, 15);
  f.fill(0.0f);
  f.at(7, 7) = 30000.0f;
  // This form can return values other than 1 when it runs, so only zero against non-zero is
  // compared.
  EXPECT_EQ(f.gaussSmoothVia16(0.4f, 0.4f) != 0, filters);
  EXPECT_EQ(f.at(7, 7) != 30000.0f, filters);

  ImgBufP3<float> p, dst;
  p.alloc(15, 15);
  p.fill(1.0f);
  // The input is constant, so this checks the return value only and not the smoothed samples.
  EXPECT_EQ(p.guassFilter(dst, 0.4f), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Revisions, GaussSmoothIntRevisionTest,
                         ::testing::Values(IntRevisionCase{kImgBufRev1, 0}, IntRevisionCase{kImgBufVideo, 1}),
                         zvtest::ParamName());

}  // namespace
