// medianFilter: each size code against a reference median of the same 16-bit mapping,
// the unfiltered frame, constant planes, an empty range and allocation failure.
// chromaMedian16s: the five-point cross median inside a frame of 1 or 2 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/support/param_names.h"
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
                         zvtest::ParamName());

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

// ---- chromaMedian16s ----

std::unique_ptr<GIMG<short>> randomPlane16(int w, int h, unsigned seed) {
  auto p = std::make_unique<GIMG<short>>(w, h);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> u(-20000, 20000);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->row(y)[x] = short(u(rng));
  return p;
}

std::vector<short> samples(const GIMG<short>& p) {
  std::vector<short> v;
  for (int y = 0; y < p.height; ++y) v.insert(v.end(), p.row(y), p.row(y) + p.width);
  return v;
}

// Reference: every pixel at least `frame` from each edge becomes the median of itself and
// its four direct neighbours, read from the unfiltered plane.
std::vector<short> referenceCross5(const GIMG<short>& p, int frame) {
  std::vector<short> out = samples(p);
  for (int y = frame; y < p.height - frame; ++y)
    for (int x = frame; x < p.width - frame; ++x) {
      short v[5] = {p.row(y)[x], p.row(y)[x - 1], p.row(y)[x + 1], p.row(y - 1)[x], p.row(y + 1)[x]};
      std::nth_element(v, v + 2, v + 5);
      out[y * p.width + x] = v[2];
    }
  return out;
}

struct ChromaCase {
  const char* name;
  int mode, frame;  // frame -1: untouched
};

class ChromaMedian16s : public ::testing::TestWithParam<ChromaCase> {};

TEST_P(ChromaMedian16s, MatchesTheCrossMedianInsideTheFrame) {
  const ChromaCase& c = GetParam();
  auto plane = randomPlane16(31, 19, 7);
  const std::vector<short> expected = c.frame < 0 ? samples(*plane) : referenceCross5(*plane, c.frame);
  EXPECT_EQ(chromaMedian16s(plane.get(), c.mode), 1);
  EXPECT_EQ(samples(*plane), expected);
  EXPECT_EQ(plane->data, plane->buffer);  // ROI whole again
  EXPECT_EQ(plane->roiWidth, 31);
}

INSTANTIATE_TEST_SUITE_P(Modes, ChromaMedian16s,
                         ::testing::Values(ChromaCase{"off", 0, -1}, ChromaCase{"negative", -3, -1},
                                           ChromaCase{"frame1", 1, 1}, ChromaCase{"frame2", 2, 2},
                                           ChromaCase{"mode3", 3, 2}, ChromaCase{"mode7", 7, 2}),
                         zvtest::ParamName());

// Centre 0 with neighbours 10, 20 (row) and 30, 40 (column); the nine-point cross adds 50,
// 60, 70, 80 and would give 40. Only the centre changes, to the five-point median 20.
TEST(ChromaMedian16sSmall, OnlyTheCentreChangesToTheFivePointMedian) {
  for (int mode : {1, 2}) {
    const int n = mode == 1 ? 3 : 5, c = n / 2;
    GIMG<short> p(n, n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) p.row(y)[x] = short(1000 + 10 * y + x);
    p.row(c)[c] = 0;
    p.row(c)[c - 1] = 10;
    p.row(c)[c + 1] = 20;
    p.row(c - 1)[c] = 30;
    p.row(c + 1)[c] = 40;
    if (n == 5) {
      p.row(c)[0] = 50;
      p.row(c)[4] = 60;
      p.row(0)[c] = 70;
      p.row(4)[c] = 80;
    }
    std::vector<short> expected = samples(p);
    expected[c * n + c] = 20;
    EXPECT_EQ(chromaMedian16s(&p, mode), 1);
    EXPECT_EQ(samples(p), expected) << "mode " << mode;
  }
}

TEST(ChromaMedian16sOutlier, GoesInsideTheFrameAndStaysOnTheOuterRow) {
  GIMG<short> p(12, 9);
  for (int y = 0; y < 9; ++y) std::fill_n(p.row(y), 12, short(500));
  p.row(1)[1] = 30000;   // one pixel from the edges: filtered with mode 1
  p.row(0)[6] = -30000;  // outer row
  p.row(5)[11] = 30000;  // outer column
  chromaMedian16s(&p, 1);
  EXPECT_EQ(p.row(1)[1], 500);
  EXPECT_EQ(p.row(0)[6], -30000);
  EXPECT_EQ(p.row(5)[11], 30000);
}

TEST(ChromaMedian16sOutlier, PlaneWithoutInteriorOrMissingIsLeftAlone) {
  auto p = randomPlane16(4, 9, 3);
  const std::vector<short> before = samples(*p);
  EXPECT_EQ(chromaMedian16s(p.get(), 2), 1);
  EXPECT_EQ(samples(*p), before);
  EXPECT_EQ(chromaMedian16s(nullptr, 1), 1);
}

}  // namespace
