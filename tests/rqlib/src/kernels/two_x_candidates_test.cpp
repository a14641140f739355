// 2x candidate evaluators against a per-pixel reference of the common scheme (pair
// error, weight above 64 only, cross median, interior box mean), and the stated cases:
// an agreeing pair, ties of the rounded mean, a spike removed by the median, the chroma
// threshold and the sigma threshold of the Gaussian forms.
#include "kernels/two_x_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "block_reference.h"
#include "tests/support/param_names.h"

namespace {

using vkref::absd;
using vkref::kHi;
using vkref::kLo;
using vkref::mean;
using vkref::sat;
using U8 = unsigned char;
using Bytes = ImgBuf<U8, 1>;
using Field = ImgBufP3<U8>;

constexpr int kW = 40, kH = 32;
const ImgSize kBlock(12, 10);


struct Ref {
  std::vector<int> g = std::vector<int>(size_t(kBlock.width * kBlock.height));
  int& operator()(int c, int r) { return g[size_t(r * kBlock.width + c)]; }
};

template <class T>
ImgBuf<T, 1> randomPlane(unsigned seed, int lo, int hi) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  ImgBuf<T, 1> p;
  p.resize(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) p.at(x, y) = T(d(rng));
  return p;
}
template <class T>
ImgBuf<T, 1> blockPlane() {
  ImgBuf<T, 1> p;
  p.resize(kBlock);
  p.fill(0);
  return p;
}
Field fieldOf(unsigned seed) {
  Field f;
  f.resize(kW, kH);
  for (int i = 0; i < 3; ++i) {
    const Bytes p = randomPlane<U8>(seed * 3 + unsigned(i), 0, 255);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) f.at(i, x, y) = p.at(x, y);
  }
  return f;
}
Field blockField() {
  Field f;
  f.resize(kBlock);
  return f;
}

// Weight above 64, cross median into the interior, err2 = that, box5 of the interior.
template <class T>
void medianAndBox(Ref e, int w, Ref& err, Ref& err2) {
  if (w > 64)
    for (int& v : e.g) v = sat<T>(long(std::nearbyint(double(v) * w / 64.0)));
  Ref m = e;
  for (int r = 1; r < kBlock.height - 1; ++r)
    for (int c = 1; c < kBlock.width - 1; ++c) {
      std::array<int, 5> v{e(c, r), e(c - 1, r), e(c + 1, r), e(c, r - 1), e(c, r + 1)};
      std::nth_element(v.begin(), v.begin() + 2, v.end());
      m(c, r) = v[2];
    }
  err2 = m;
  err = m;
  for (int r = 2; r < kBlock.height - 2; ++r)
    for (int c = 2; c < kBlock.width - 2; ++c) {
      long sum = 0;
      for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) sum += m(c + i, r + j);
      err(c, r) = int(std::nearbyint(double(sum) / 25));
    }
}

template <class T>
void expectPlane(const ImgBuf<T, 1>& p, Ref want, const char* what) {
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c)
      ASSERT_EQ(int(p.at(c, r)), want(c, r)) << what << " at (" << c << ", " << r << ")";
}


template <class T>
void checkOnePlane(bool temporal, int w) {
  const auto r = randomPlane<T>(1, kLo<T>, kHi<T>), s1 = randomPlane<T>(2, kLo<T>, kHi<T>);
  const auto other = randomPlane<T>(3, kLo<T>, kHi<T>);
  const ImgBuf<T, 1>& s2 = temporal ? other : s1;
  auto err = blockPlane<T>(), value = blockPlane<T>(), err2 = blockPlane<T>(), work = blockPlane<T>();
  const int cx = 9, cy = 8, x1 = 7, y1 = 6, x2 = 11, y2 = 10;
  if (temporal)
    evalTempCandidate2x(r, s1, s2, T(w), cx, cy, x1, y1, x2, y2, err, value, err2, work);
  else
    evalDirCandidate2x(r, s1, T(w), cx, cy, x1, y1, x2, y2, err, value, err2, work);
  Ref e, v, wantErr, wantErr2;
  for (int y = 0; y < kBlock.height; ++y)
    for (int x = 0; x < kBlock.width; ++x) {
      const int rx = r.at(cx + x, cy + y), p1 = s1.at(x1 + x, y1 + y), p2 = s2.at(x2 + x, y2 + y);
      e(x, y) = mean(mean(absd<T>(rx, p1), absd<T>(rx, p2)), absd<T>(p1, p2));
      v(x, y) = mean(p1, p2);
    }
  medianAndBox<T>(e, w, wantErr, wantErr2);
  expectPlane(err, wantErr, "err");
  expectPlane(err2, wantErr2, "err2");
  expectPlane(value, v, "value");
}

TEST(TwoXCandidates, DirectionalOnePlaneFollowsTheScheme8Bit) { checkOnePlane<U8>(false, 128); }
TEST(TwoXCandidates, DirectionalOnePlaneLeavesWeight32Unscaled) { checkOnePlane<U8>(false, 32); }
TEST(TwoXCandidates, DirectionalOnePlaneFollowsTheScheme16Bit) { checkOnePlane<short>(false, 200); }
TEST(TwoXCandidates, TemporalOnePlaneFollowsTheScheme8Bit) { checkOnePlane<U8>(true, 100); }
TEST(TwoXCandidates, TemporalOnePlaneFollowsTheScheme16Bit) { checkOnePlane<short>(true, 64); }

// A pair agreeing with R and itself: zero errors whatever the weight; the value the pair.
TEST(TwoXCandidates, AgreeingPairHasNoError) {
  Field flat;
  flat.resize(kW, kH);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) flat.at(i, x, y) = U8(60 + i);
  Bytes err = blockPlane<U8>(), err2 = blockPlane<U8>(), work = blockPlane<U8>();
  Field value = blockField();
  for (U8 w : {U8(32), U8(64), U8(200)}) {
    evalTempCandidate2xBlur(flat, flat, flat, 1.5f, 64, w, 5, 5, 3, 4, 7, 6, err, value, err2, work);
    for (int y = 0; y < kBlock.height; ++y)
      for (int x = 0; x < kBlock.width; ++x) {
        ASSERT_EQ(err.at(x, y), 0);
        ASSERT_EQ(err2.at(x, y), 0);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(value.at(i, x, y), 60 + i);
      }
  }
}

struct TieRow {
  std::string name;
  int a, b, mean;
};
class TwoXTieTest : public ::testing::TestWithParam<TieRow> {};

TEST_P(TwoXTieTest, ValueRoundsTiesToEven) {
  const TieRow& row = GetParam();
  Bytes s;
  s.resize(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s.at(x, y) = U8(x < 20 ? row.a : row.b);
  Bytes err = blockPlane<U8>(), value = blockPlane<U8>(), err2 = blockPlane<U8>(), work = blockPlane<U8>();
  evalDirCandidate2x(s, s, 64, 0, 0, 2, 3, 22, 3, err, value, err2, work);
  EXPECT_EQ(value.at(5, 5), row.mean);
}

INSTANTIATE_TEST_SUITE_P(Means, TwoXTieTest,
                         ::testing::Values(TieRow{"one_two", 1, 2, 2}, TieRow{"two_three", 2, 3, 2},
                                           TieRow{"three_four", 3, 4, 4}),
                         zvtest::ParamName());

// One reference sample far off (a 255-sized error at one sample) is removed by the cross
// median: err and err2 are 0 around it.
TEST(TwoXCandidates, SingleSpikeIsRemovedByTheCrossMedian) {
  Field s, r;
  s.resize(kW, kH);
  r.resize(kW, kH);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) s.at(i, x, y) = r.at(i, x, y) = 0;
  r.at(0, 10 + 5, 10 + 4) = 255;
  Bytes err = blockPlane<U8>(), err2 = blockPlane<U8>(), work = blockPlane<U8>();
  Field value = blockField();
  evalDirCandidate2x(r, s, 64, 200, 10, 10, 8, 9, 12, 11, err, value, err2, work);
  for (int y = 0; y < kBlock.height; ++y)
    for (int x = 0; x < kBlock.width; ++x) {
      ASSERT_EQ(err.at(x, y), 0) << x << " " << y;
      ASSERT_EQ(err2.at(x, y), 0) << x << " " << y;
    }
}

bool samePlane(const Bytes& a, const Bytes& b) {
  for (int y = 0; y < kBlock.height; ++y)
    for (int x = 0; x < kBlock.width; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

struct Out {
  Bytes err = blockPlane<U8>(), err2 = blockPlane<U8>();
  Field value = blockField();
};
Out temporalBlur(float sigma, U8 cw) {
  static const Field r = fieldOf(41), s1 = fieldOf(42), s2 = fieldOf(43);
  Out o;
  Bytes work = blockPlane<U8>();
  evalTempCandidate2xBlur(r, s1, s2, sigma, cw, 64, 9, 8, 7, 6, 11, 10, o.err, o.value, o.err2, work);
  return o;
}

TEST(TwoXCandidates, ChromaTermFromWeight9) {
  const Out none = temporalBlur(0.5f, 0), eight = temporalBlur(0.5f, 8), nine = temporalBlur(0.5f, 9);
  EXPECT_TRUE(samePlane(none.err2, eight.err2));
  EXPECT_FALSE(samePlane(none.err2, nine.err2));
}

TEST(TwoXCandidates, GaussianFormsSmoothFromFloatSigma08) {
  const Out small = temporalBlur(0.5f, 0), under = temporalBlur(0.79f, 0), at = temporalBlur(0.8f, 0);
  EXPECT_TRUE(samePlane(small.err, under.err));
  EXPECT_FALSE(samePlane(small.err, at.err));
  EXPECT_TRUE(samePlane(small.err2, at.err2));
}

// Without the Gaussian the three-plane directional form's luma error and values follow the
// one-plane scheme when the chroma term is off.
TEST(TwoXCandidates, ThreePlaneWithoutChromaIsTheOnePlaneSchemeOnLuma) {
  const Field r = fieldOf(51), s = fieldOf(52);
  Bytes r0, s0;
  r0.resize(kW, kH);
  s0.resize(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) r0.at(x, y) = r.at(0, x, y), s0.at(x, y) = s.at(0, x, y);
  Bytes e1 = blockPlane<U8>(), v1 = blockPlane<U8>(), e21 = blockPlane<U8>(), work = blockPlane<U8>();
  evalDirCandidate2x(r0, s0, 150, 9, 8, 7, 6, 11, 10, e1, v1, e21, work);
  Bytes e3 = blockPlane<U8>(), e23 = blockPlane<U8>();
  Field v3 = blockField();
  evalDirCandidate2x(r, s, 8, 150, 9, 8, 7, 6, 11, 10, e3, v3, e23, work);
  EXPECT_TRUE(samePlane(e1, e3));
  EXPECT_TRUE(samePlane(e21, e23));
  for (int y = 0; y < kBlock.height; ++y)
    for (int x = 0; x < kBlock.width; ++x) {
      ASSERT_EQ(v3.at(0, x, y), v1.at(x, y));
      for (int i = 1; i < 3; ++i) ASSERT_EQ(v3.at(i, x, y), mean(s.at(i, 7 + x, 6 + y), s.at(i, 11 + x, 10 + y)));
    }
}

}  // namespace
