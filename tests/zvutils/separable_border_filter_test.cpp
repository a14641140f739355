// Separable border filter in the four border modes against a plain reference that
// extends the plane sample by sample (planes shorter or narrower than the kernels
// included), known small cases, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "zvutils/separable_border_filter.h"

namespace {

// Source index for position i of n samples; -1 for the constant border.
int refIndex(int i, int n, int mode) {
  if (i >= 0 && i < n) return i;
  switch (mode) {
    case 1: return i < 0 ? 0 : n - 1;
    case 2: {  // reflect with the edge repeated: ... 1 0 | 0 1 ... n-1 | n-1 n-2 ...
      while (i < 0 || i >= n) i = i < 0 ? -1 - i : 2 * n - 1 - i;
      return i;
    }
    case 3: return ((i % n) + n) % n;
    default: return -1;
  }
}

// Row pass, then column pass; rows outside the plane in constant mode hold the raw
// border value. `finish` turns a sum into the stored sample.
template <class T, class Finish>
std::vector<T> referenceFilter(const std::vector<T>& src, int w, int h, const std::vector<T>& ck,
                               const std::vector<T>& rk, int mode, T value, Finish finish) {
  const int ra = (int(rk.size()) - 1) / 2, t = (int(ck.size()) - 1) / 2;
  std::vector<T> rows(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int k = 0; k < int(rk.size()); ++k) {
        const int i = refIndex(x + k - ra, w, mode);
        s += double(rk[k]) * (i < 0 ? double(value) : double(src[y * w + i]));
      }
      rows[y * w + x] = finish(s);
    }
  std::vector<T> out(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int k = 0; k < int(ck.size()); ++k) {
        const int j = refIndex(y + k - t, h, mode);
        s += double(ck[k]) * (j < 0 ? double(value) : double(rows[j * w + x]));
      }
      out[y * w + x] = finish(s);
    }
  return out;
}

struct SepCase {
  const char* name;
  int w, h;
  std::vector<float> colKernel, rowKernel;
  float value;
};

class FilterSepBorder32f : public zvtest::SecondRevisionTest,
                           public ::testing::WithParamInterface<std::tuple<SepCase, int>> {};

TEST_P(FilterSepBorder32f, MatchesReference) {
  const SepCase& c = std::get<0>(GetParam());
  const int mode = std::get<1>(GetParam());
  std::mt19937 rng(c.w * 131 + c.h * 7 + mode);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  const int srcPitch = c.w + 3, dstPitch = c.w + 5;  // steps wider than the rows
  std::vector<float> src(std::size_t(srcPitch) * c.h), packed(std::size_t(c.w) * c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) packed[y * c.w + x] = src[y * srcPitch + x] = dist(rng);
  std::vector<float> dst(std::size_t(dstPitch) * c.h, -99.0f);

  ASSERT_EQ(filterSepBorder32f(src.data(), srcPitch * 4, dst.data(), dstPitch * 4, {c.w, c.h},
                               c.colKernel.data(), int(c.colKernel.size()), c.rowKernel.data(),
                               int(c.rowKernel.size()), mode, c.value),
            0);
  const auto ref = referenceFilter<float>(packed, c.w, c.h, c.colKernel, c.rowKernel, mode,
                                          c.value, [](double s) { return float(s); });
  // Single-precision sums: the tolerance follows the largest magnitude a sum can reach.
  double scale = std::max(1.0, double(std::fabs(c.value)));
  double ckAbs = 0, rkAbs = 0;
  for (float k : c.colKernel) ckAbs += std::fabs(k);
  for (float k : c.rowKernel) rkAbs += std::fabs(k);
  const float tol = float(1e-6 * scale * ckAbs * rkAbs * 10);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      ASSERT_NEAR(dst[y * dstPitch + x], ref[y * c.w + x], tol) << "x " << x << " y " << y;
  for (int y = 0; y < c.h; ++y)
    for (int x = c.w; x < dstPitch; ++x) ASSERT_EQ(dst[y * dstPitch + x], -99.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterSepBorder32f,
    ::testing::Combine(
        ::testing::Values(
            SepCase{"odd5x3", 9, 7, {0.25f, 0.5f, 0.25f}, {0.1f, 0.2f, 0.4f, 0.2f, 0.1f}, 0.0f},
            SepCase{"asymmetric", 8, 6, {0.6f, -0.3f, 0.2f, 0.5f, 0.1f}, {1.0f, -2.0f, 0.5f}, 2.5f},
            // Even kernels: one row (column) more below (right) than above (left).
            SepCase{"even", 7, 5, {0.1f, 0.2f, 0.3f, 0.4f}, {0.7f, 0.3f}, -1.0f},
            // Planes shorter and narrower than the kernels.
            SepCase{"short", 6, 2, {0.1f, 0.15f, 0.2f, 0.1f, 0.2f, 0.15f, 0.1f}, {0.5f, 0.5f}, 1.5f},
            SepCase{"narrow", 2, 6, {0.5f, 0.5f}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.0f},
            SepCase{"single", 1, 1, {1, 2, 3, 4, 5}, {5, 4, 3}, 0.5f},
            SepCase{"identity", 5, 4, {1.0f}, {1.0f}, 3.0f}),
        ::testing::Values(0, 1, 2, 3)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_mode" +
             std::to_string(std::get<1>(info.param));
    });

// Known small cases: column kernel {1, 1, 1}, row kernel {1}, rows 1..4 of a plane
// whose row r holds r + 1 everywhere.
TEST(FilterSepBorder32f, FirstRowOfThreeRowSums) {
  const int w = 3, h = 4;
  std::vector<float> src(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[y * w + x] = float(y + 1);
  const float ck[3] = {1, 1, 1}, rk[1] = {1};
  const struct {
    int mode;
    float row0, row3;
  } cases[] = {{0, 1 + 2, 3 + 4}, {1, 2 * 1 + 2, 3 + 2 * 4}, {2, 2 * 1 + 2, 3 + 2 * 4}, {3, 4 + 1 + 2, 3 + 4 + 1}};
  for (const auto& c : cases) {
    std::vector<float> dst(w * h, 0);
    ASSERT_EQ(filterSepBorder32f(src.data(), w * 4, dst.data(), w * 4, {w, h}, ck, 3, rk, 1,
                                 c.mode, 0.0f),
              0);
    EXPECT_EQ(dst[0], c.row0) << "mode " << c.mode;
    EXPECT_EQ(dst[3 * w + 1], c.row3) << "mode " << c.mode;
  }
}

TEST(FilterSepBorder32f, UnknownModeRefusedAndNothingWritten) {
  std::vector<float> src(12, 1.0f), dst(12, 7.0f);
  const float k[3] = {1, 1, 1};
  for (int mode : {-1, 4, 121}) {
    EXPECT_EQ(filterSepBorder32f(src.data(), 16, dst.data(), 16, {4, 3}, k, 3, k, 3, mode, 0.0f),
              kSepBorderBadMode);
    for (float v : dst) ASSERT_EQ(v, 7.0f);
  }
  EXPECT_LT(filterSepBorder32f(src.data(), 16, dst.data(), 16, {0, 3}, k, 3, k, 3, 1, 0.0f), 0);
  EXPECT_LT(filterSepBorder32f(src.data(), 16, dst.data(), 16, {4, 3}, k, 0, k, 3, 1, 0.0f), 0);
}

// ---- 16-bit -----------------------------------------------------------------------------

struct Sep16Case {
  const char* name;
  int w, h;
  std::vector<short> colKernel, rowKernel;
  short value, divisor;
  int range;  // samples drawn from -range..range
};

class FilterSepBorder16s : public zvtest::SecondRevisionTest,
                           public ::testing::WithParamInterface<std::tuple<Sep16Case, int>> {};

TEST_P(FilterSepBorder16s, MatchesReference) {
  const Sep16Case& c = std::get<0>(GetParam());
  const int mode = std::get<1>(GetParam());
  std::mt19937 rng(c.w * 17 + c.h + mode);
  std::uniform_int_distribution<int> dist(-c.range, c.range);
  std::vector<short> src(std::size_t(c.w) * c.h);
  for (auto& v : src) v = short(dist(rng));
  std::vector<short> dst(src.size(), 0);
  ASSERT_EQ(filterSepBorder16s(src.data(), c.w * 2, dst.data(), c.w * 2, {c.w, c.h},
                               c.colKernel.data(), int(c.colKernel.size()), c.rowKernel.data(),
                               int(c.rowKernel.size()), mode, c.value, c.divisor),
            0);
  // Each pass divides its integer sum by the divisor, ties to even, and saturates.
  const double d = c.divisor;
  const auto ref = referenceFilter<short>(src, c.w, c.h, c.colKernel, c.rowKernel, mode, c.value,
                                          [d](double s) {
                                            const double q = std::nearbyint(s / d);
                                            return short(std::clamp(q, -32768.0, 32767.0));
                                          });
  for (int i = 0; i < c.w * c.h; ++i) ASSERT_EQ(dst[i], ref[i]) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterSepBorder16s,
    ::testing::Combine(
        ::testing::Values(Sep16Case{"binomial", 9, 6, {1, 2, 1}, {1, 4, 6, 4, 1}, 100, 16, 4000},
                          // Divisor 2 over odd sums: ties in both passes.
                          Sep16Case{"ties", 7, 5, {1, 1}, {1, 1}, -3, 2, 50},
                          Sep16Case{"divisor3", 5, 7, {2, -1, 3, 1}, {1, 1, 1}, 7, 3, 300},
                          Sep16Case{"saturating", 6, 4, {3}, {4, 5}, 32000, 1, 32767},
                          Sep16Case{"short", 4, 2, {1, 2, 3, 2, 1}, {1, 2, 1}, 9, 9, 1000}),
        ::testing::Values(0, 1, 2, 3)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_mode" +
             std::to_string(std::get<1>(info.param));
    });

TEST(FilterSepBorder16s, UnknownModeRefused) {
  std::vector<short> src(6, 1), dst(6, 5);
  const short k[1] = {1};
  EXPECT_EQ(filterSepBorder16s(src.data(), 6, dst.data(), 6, {3, 2}, k, 1, k, 1, 5, 0, 1),
            kSepBorderBadMode);
  for (short v : dst) EXPECT_EQ(v, 5);
}

// A zero divisor is the primitives' error, passed on as it is.
TEST(FilterSepBorder16s, ZeroDivisorReportsThePrimitiveStatus) {
  std::vector<short> src(6, 1), dst(6, 5);
  const short k[1] = {1};
  EXPECT_EQ(filterSepBorder16s(src.data(), 6, dst.data(), 6, {3, 2}, k, 1, k, 1, 1, 0, 0),
            ippStsDivByZeroErr);
}

}  // namespace
