// medianFilter: each size code against a reference median of the same 16-bit mapping,
// the unfiltered frame, constant planes, an empty range and allocation failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "zvutils/img.h"

namespace {

constexpr int W = 29, H = 23;

void fillRandom(GIMG<float>& p, unsigned seed, float lo, float hi) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(lo, hi);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.row(y)[x] = u(rng);
}

// The same float steps as the filter: (v - mid) * k, to 16 bits (nearest, ties even).
short quantise(float v, float mid, float k) {
  const float t = (v + -mid) * k;
  const float r = std::nearbyint(t);
  return short(std::clamp(r, -32768.0f, 32767.0f));
}

// Reference: cross medians of 5 / 9 samples or square medians, frame of width b unfiltered.
std::vector<float> referenceMedian(const GIMG<float>& in, int code, float high, float low) {
  const float mid = (high + low) * 0.5f, k = 65435.0f / (high - low);
  std::vector<short> q(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) q[y * W + x] = quantise(in.row(y)[x], mid, k);
  const int b = code >= 1 && code <= 4 ? code : 5;
  std::vector<short> out = q;
  for (int y = b; y < H - b; ++y)
    for (int x = b; x < W - b; ++x) {
      std::vector<short> v;
      if (code == 1 || code == 2) {
        for (int d = -b; d <= b; ++d) {
          v.push_back(q[(y + d) * W + x]);
          if (d != 0) v.push_back(q[y * W + x + d]);
        }
      } else {
        for (int dy = -b; dy <= b; ++dy)
          for (int dx = -b; dx <= b; ++dx) v.push_back(q[(y + dy) * W + x + dx]);
      }
      std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
      out[y * W + x] = v[v.size() / 2];
    }
  std::vector<float> r(W * H);
  for (int i = 0; i < W * H; ++i) r[i] = float(out[i]) * (1.0f / k) + mid;
  return r;
}

struct MedianCase {
  const char* name;
  int code;
};

class MedianFilter : public ::testing::TestWithParam<MedianCase> {};

TEST_P(MedianFilter, MatchesTheReferenceMedianOfTheSixteenBitMapping) {
  const int code = GetParam().code;
  const float high = 1.0f, low = -0.5f;
  GIMG<float> plane(W, H), orig(W, H);
  fillRandom(plane, 11 + code, -0.6f, 1.1f);  // a little outside low..high: saturates
  for (int y = 0; y < H; ++y) std::copy_n(plane.row(y), W, orig.row(y));
  GIMG<float>* planes[1] = {&plane};
  const int sizes[1] = {code};
  EXPECT_EQ(medianFilter(planes, 1, high, low, sizes), 1);
  if (code <= 0) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) ASSERT_EQ(plane.row(y)[x], orig.row(y)[x]);
    return;
  }
  const std::vector<float> ref = referenceMedian(orig, code, high, low);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_FLOAT_EQ(plane.row(y)[x], ref[y * W + x]) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Codes, MedianFilter,
                         ::testing::Values(MedianCase{"none", 0}, MedianCase{"negative", -2},
                                           MedianCase{"cross3", 1}, MedianCase{"cross5", 2},
                                           MedianCase{"square7", 3}, MedianCase{"square9", 4},
                                           MedianCase{"square11", 5}, MedianCase{"codeNine", 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MedianFilterPlanes, EachPlaneTakesItsOwnCode) {
  std::vector<std::unique_ptr<GIMG<float>>> planes;
  std::vector<std::vector<float>> refs;
  const int sizes[3] = {0, 1, 5};
  GIMG<float>* raw[3];
  for (int i = 0; i < 3; ++i) {
    planes.push_back(std::make_unique<GIMG<float>>(W, H));
    fillRandom(*planes[i], 100 + i, 0.0f, 1.0f);
    raw[i] = planes[i].get();
    refs.push_back(sizes[i] > 0 ? referenceMedian(*planes[i], sizes[i], 1.0f, 0.0f)
                                : std::vector<float>());
  }
  GIMG<float> untouched(W, H);
  for (int y = 0; y < H; ++y) std::copy_n(planes[0]->row(y), W, untouched.row(y));
  medianFilter(raw, 3, 1.0f, 0.0f, sizes);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      ASSERT_EQ(planes[0]->row(y)[x], untouched.row(y)[x]);
      ASSERT_FLOAT_EQ(planes[1]->row(y)[x], refs[1][y * W + x]);
      ASSERT_FLOAT_EQ(planes[2]->row(y)[x], refs[2][y * W + x]);
    }
}

TEST(MedianFilterConstant, ConstantPlaneStaysWithinOneQuantisationStep) {
  for (float v : {0.0f, 0.3f, 0.77f, 1.0f}) {
    GIMG<float> plane(W, H);
    for (int y = 0; y < H; ++y) std::fill_n(plane.row(y), W, v);
    GIMG<float>* planes[1] = {&plane};
    const int sizes[1] = {4};
    medianFilter(planes, 1, 1.0f, 0.0f, sizes);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) ASSERT_NEAR(plane.row(y)[x], v, 1.0f / 65435.0f);
  }
}

TEST(MedianFilterEmptyRange, HighEqualLowLeavesPlanesUnchanged) {
  GIMG<float> plane(W, H), orig(W, H);
  fillRandom(plane, 5, 0.0f, 1.0f);
  for (int y = 0; y < H; ++y) std::copy_n(plane.row(y), W, orig.row(y));
  GIMG<float>* planes[1] = {&plane};
  const int sizes[1] = {2};
  EXPECT_EQ(medianFilter(planes, 1, 0.5f, 0.5f, sizes), 1);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(plane.row(y)[x], orig.row(y)[x]);
}

// Temporaries that cannot be had inside the parallel loop come out as 102 on the caller's
// thread, and the planes are left untouched. The planes claim rows too wide for any
// allocation (2.4e9 bytes of 16-bit samples), over a small buffer that is never read.
TEST(MedianFilterAllocation, FailureInsideTheLoopIsThrownAfterIt) {
  std::vector<float> mem(64, 0.25f);
  std::vector<std::unique_ptr<GIMG<float>>> planes;
  GIMG<float>* raw[6];
  int sizes[6];
  for (int i = 0; i < 6; ++i) {
    planes.push_back(std::make_unique<GIMG<float>>(1200000000, 1, mem.data(), 0));
    raw[i] = planes[i].get();
    sizes[i] = 1 + i % 5;
  }
  int code = 0;
  try {
    medianFilter(raw, 6, 1.0f, 0.0f, sizes);
  } catch (int e) {
    code = e;
  }
  EXPECT_EQ(code, ERR_IMAGE_ALLOC);
  for (float v : mem) ASSERT_EQ(v, 0.25f);
}

}  // namespace
