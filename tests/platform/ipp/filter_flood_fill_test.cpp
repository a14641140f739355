// Flood fill against a plain breadth-first reference on random planes of few values (so
// that regions are large and winding), for both connectivities: the same pixels change,
// the same count and bounding rectangle are reported, nothing outside the region (or
// the ROI) is written. Also: a fill with the region's own value, refused arguments, and
// the worst-case stack of a comb-shaped region within the buffer of GetSize.
#include "ipp_flood_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <queue>
#include <random>
#include <vector>

#include "ipp_memory.h"
#include "tests/support/param_names.h"

namespace {

// area is a double and rect an IppiRect so that both compare directly with the fields of
// IppiConnectedComp.
struct Reference {
  std::vector<Ipp8u> plane;
  double area = 0;
  IppiRect rect{0, 0, 0, 0};
};

// Breadth-first fill of the pixels equal to the seed's value.
Reference referenceFill(std::vector<Ipp8u> p, int w, int h, IppiPoint seed, Ipp8u newVal, bool eight) {
  // The old value has to be read before the first write, and p is a copy, so the caller's plane
  // stays as it was. The seed must lie inside the plane.
  const Ipp8u old = p[std::size_t(seed.y) * w + seed.x];
  // Pixels are marked when they are queued, not when they are taken out, so each enters the queue
  // once and is counted once. The marks also end the search when newVal equals the old value,
  // where filled pixels would still match.
  std::vector<char> seen(p.size(), 0);
  std::queue<IppiPoint> q;
  q.push(seed);
  seen[std::size_t(seed.y) * w + seed.x] = 1;
  // The seed is always taken from the queue, so these start values are replaced in the first
  // round.
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  Reference r;
  while (!q.empty()) {
    const IppiPoint c = q.front();
    q.pop();
    p[std::size_t(c.y) * w + c.x] = newVal;
    r.area += 1;
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        // Skips the pixel itself and, with four neighbours, the diagonals, where both offsets are
        // nonzero.
        if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
        const int nx = c.x + dx, ny = c.y + dy;
        // This test must come before the index is formed: nx = -1 would otherwise name the last
        // pixel of the row above.
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const std::size_t i = std::size_t(ny) * w + nx;
        if (seen[i] || p[i] != old) continue;
        seen[i] = 1;
        q.push({nx, ny});
      }
  }
  r.plane = std::move(p);
  // Both corners belong to the region, hence the + 1: a single pixel gives 1 x 1.
  r.rect = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return r;
}

// Owns a work buffer of the queried size until the end of the scope. The pointer stays null when
// the size query is refused, so tests that depend on it check it first. Do not copy a Scratch,
// since its destructor frees the pointer.
struct Scratch {
  Ipp8u* buffer = nullptr;
  explicit Scratch(IppiSize roi) {
    int bytes = 0;
    if (ippiFloodFillGetSize(roi, &bytes) == ippStsNoErr) buffer = ippsMalloc_8u(bytes);
  }
  ~Scratch() { ippsFree(buffer); }
};

IppStatus fill(bool eight, Ipp8u* p, int step, IppiSize roi, IppiPoint seed, Ipp8u v, IppiConnectedComp* c,
               Ipp8u* buffer) {
  return eight ? ippiFloodFill_8Con_8u_C1IR(p, step, roi, seed, v, c, buffer)
               : ippiFloodFill_4Con_8u_C1IR(p, step, roi, seed, v, c, buffer);
}

// values is the number of distinct pixel values, drawn from 0 to values - 1; seed starts the
// random generator and is not the fill's start point.
struct RandomCase {
  const char* name;
  int width, height, values;
  bool eight;
  unsigned seed;
};

class FloodFillRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(FloodFillRandom, MatchesBreadthFirstReference) {
  const RandomCase& c = GetParam();
  std::mt19937 rng(c.seed);
  std::uniform_int_distribution<int> value(0, c.values - 1);
  const int pad = 5, step = c.width + pad;
  // The generator runs on between trials, so one seed yields 20 different images and start points.
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<Ipp8u> image(std::size_t(step) * c.height);
    // The padding gets values from the same small set, so a fill that ran past the ROI would find
    // matching pixels there and change them.
    for (auto& v : image) v = Ipp8u(value(rng));
    const IppiPoint seed{int(rng() % c.width), int(rng() % c.height)};
    std::vector<Ipp8u> packed(std::size_t(c.width) * c.height);
    // The reference uses the width as its row stride, so the rows are first copied without their
    // padding.
    for (int y = 0; y < c.height; ++y)
      std::copy_n(&image[std::size_t(y) * step], c.width, &packed[std::size_t(y) * c.width]);
    // The value 200 does not occur in the images, whose values are below 3, so a filled pixel
    // cannot pass for an untouched one.
    const Reference ref = referenceFill(packed, c.width, c.height, seed, 200, c.eight);
    const std::vector<Ipp8u> before = image;
    Scratch scratch({c.width, c.height});
    ASSERT_NE(scratch.buffer, nullptr);
    IppiConnectedComp comp{};
    ASSERT_EQ(fill(c.eight, image.data(), step, {c.width, c.height}, seed, 200, &comp, scratch.buffer),
              ippStsNoErr);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(image[std::size_t(y) * step + x], ref.plane[std::size_t(y) * c.width + x])
            << "trial " << trial << " at " << x << "," << y;
      for (int x = c.width; x < step; ++x)
        ASSERT_EQ(image[std::size_t(y) * step + x], before[std::size_t(y) * step + x]) << "padding written";
    }
    EXPECT_EQ(comp.area, ref.area);
    EXPECT_EQ(comp.value[0], 200.0);
    EXPECT_EQ(comp.rect.x, ref.rect.x);
    EXPECT_EQ(comp.rect.y, ref.rect.y);
    EXPECT_EQ(comp.rect.width, ref.rect.width);
    EXPECT_EQ(comp.rect.height, ref.rect.height);
  }
}

// Few values make large regions. The single row and single column have neighbours along one axis
// only, so each visit to a line above or below, or to the sides, must be stopped by the ROI.
INSTANTIATE_TEST_SUITE_P(
    Planes, FloodFillRandom,
    ::testing::Values(RandomCase{"twoValues4", 37, 29, 2, false, 1}, RandomCase{"twoValues8", 37, 29, 2, true, 2},
                      RandomCase{"threeValues4", 64, 48, 3, false, 3},
                      RandomCase{"threeValues8", 64, 48, 3, true, 4}, RandomCase{"oneRow8", 50, 1, 2, true, 5},
                      RandomCase{"oneColumn4", 1, 50, 2, false, 6}),
    zvtest::ParamName());

// No pixel changes its value here, so the fill cannot tell visited pixels by their colour. The
// ones are joined through the middle column: 2 + 1 + 3 = 6 pixels touching all sides of the 3x3
// plane.
TEST(FloodFill, WithTheRegionsOwnValueReportsTheRegionAndEnds) {
  std::vector<Ipp8u> p = {1, 1, 0,  //
                          0, 1, 0,  //
                          1, 1, 1};
  Scratch scratch({3, 3});
  IppiConnectedComp comp{};
  ASSERT_EQ(ippiFloodFill_4Con_8u_C1IR(p.data(), 3, {3, 3}, {1, 1}, 1, &comp, scratch.buffer), ippStsNoErr);
  EXPECT_EQ(comp.area, 6.0);
  EXPECT_EQ(comp.rect.width, 3);
  EXPECT_EQ(comp.rect.height, 3);
}

TEST(FloodFill, EightConnectivityCrossesCornersFourDoesNot) {
  const std::vector<Ipp8u> start = {5, 0, 0,  //
                                    0, 5, 0,  //
                                    0, 0, 5};
  Scratch scratch({3, 3});
  std::vector<Ipp8u> p = start;
  IppiConnectedComp comp{};
  ASSERT_EQ(ippiFloodFill_4Con_8u_C1IR(p.data(), 3, {3, 3}, {0, 0}, 9, &comp, scratch.buffer), ippStsNoErr);
  EXPECT_EQ(comp.area, 1.0);
  // The first fill turned the corner into 9, so the diagonal has to be restored before the second
  // one.
  p = start;
  ASSERT_EQ(ippiFloodFill_8Con_8u_C1IR(p.data(), 3, {3, 3}, {0, 0}, 9, &comp, scratch.buffer), ippStsNoErr);
  EXPECT_EQ(comp.area, 3.0);
  EXPECT_EQ(p[8], 9);
  EXPECT_EQ(comp.rect.width, 3);
}

// A comb: every second column open, joined along the bottom row, filled from the top of
// the last tooth. Nearly every span stays on the stack at once.
TEST(FloodFill, CombFitsTheBufferOfGetSize) {
  // The width must be odd so that the last column, where the fill starts, is a tooth.
  const int w = 401, h = 300;
  std::vector<Ipp8u> p(std::size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 2) p[std::size_t(y) * w + x] = 1;
  for (int x = 0; x < w; ++x) p[std::size_t(h - 1) * w + x] = 1;
  int bytes = 0;
  ASSERT_EQ(ippiFloodFillGetSize({w, h}, &bytes), ippStsNoErr);
  std::vector<Ipp8u> buffer(std::size_t(bytes) + 64, 0xA5);  // sentinel bytes behind the buffer
  IppiConnectedComp comp{};
  ASSERT_EQ(ippiFloodFill_8Con_8u_C1IR(p.data(), w, {w, h}, {w - 1, 0}, 2, &comp, buffer.data()), ippStsNoErr);
  // There are (401 + 1) / 2 = 201 teeth of 299 pixels above the bottom row of 401, together 60500.
  EXPECT_EQ(comp.area, double((w + 1) / 2 * (h - 1) + w));
  for (std::size_t i = std::size_t(bytes); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xA5);
}

struct RefusalCase {
  const char* name;
  int width, height, step;
  IppiPoint seed;
  bool nullImage;
  IppStatus expected;
};

class FloodFillRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FloodFillRefusal, WritesNothing) {
  const RefusalCase& c = GetParam();
  // The plane holds only 3 and the fill value is 7, so counting 64 threes afterwards shows that no
  // pixel was written.
  std::vector<Ipp8u> p(64, 3);
  // The buffer is sized for the full 8x8 plane whatever the case says, so it is not the reason for
  // a refusal.
  Scratch scratch({8, 8});
  IppiConnectedComp comp{};
  EXPECT_EQ(ippiFloodFill_4Con_8u_C1IR(c.nullImage ? nullptr : p.data(), c.step, {c.width, c.height}, c.seed, 7,
                                       &comp, scratch.buffer),
            c.expected);
  EXPECT_EQ(std::count(p.begin(), p.end(), 3), 64);
}

// Column 8 is the first outside an 8 wide ROI, and a step of 7 bytes is one short of a row. In an
// empty ROI no seed can be inside, so that row also fixes that the size is judged before the seed.
INSTANTIATE_TEST_SUITE_P(Arguments, FloodFillRefusal,
                         ::testing::Values(RefusalCase{"seedAtWidth", 8, 8, 8, {8, 0}, false, ippStsOutOfRangeErr},
                                           RefusalCase{"negativeSeed", 8, 8, 8, {0, -1}, false, ippStsOutOfRangeErr},
                                           RefusalCase{"emptyRoi", 0, 8, 8, {0, 0}, false, ippStsSizeErr},
                                           RefusalCase{"shortStep", 8, 8, 7, {0, 0}, false, ippStsStepErr},
                                           RefusalCase{"nullImage", 8, 8, 8, {0, 0}, true, ippStsNullPtrErr}),
                         zvtest::ParamName());

TEST(FloodFillGetSize, RefusesEmptyAndHugeRegions) {
  int bytes = -1;
  EXPECT_EQ(ippiFloodFillGetSize({0, 10}, &bytes), ippStsSizeErr);
  // 100000 * 100000 is 1e10 pixels, more than the int that carries the size can count.
  EXPECT_EQ(ippiFloodFillGetSize({100000, 100000}, &bytes), ippStsSizeErr);
  EXPECT_EQ(ippiFloodFillGetSize({4000, 3000}, &bytes), ippStsNoErr);
  // The lower bound is 1.5 million bytes, one bit for each pixel.
  EXPECT_GT(bytes, 4000 * 3000 / 8);
}

}  // namespace
