// The reach of a plane's known pixels, against a summed-area count of every open pixel's
// square on planes of many shapes (narrower and wider than the square, taller than a band
// of rows, a row step beyond the width, known bytes of either meaning), and the decision
// on the trimaps it is for: the grey trimaps with a few marks are refused, the bands of
// real trimaps and a small image with four marks of each decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "rqdll/src/matuk/mask_mark_reach.h"
#include "tests/support/param_names.h"
#include "tests/support/sparse_marks.h"

namespace {

using zvmask::KnownBytes;
using zvmask::MarkReach;

// 0 and 255 known, as in a trimap.
KnownBytes trimapBytes() {
  KnownBytes k{};
  k[0] = k[255] = true;
  return k;
}

// Every open pixel's square counted from a summed-area table.
MarkReach summedAreaReach(const std::vector<std::uint8_t>& plane, int step, int width, int height,
                          const KnownBytes& known) {
  std::vector<std::int64_t> sum(std::size_t(width + 1) * std::size_t(height + 1), 0);
  const auto S = [&](int x, int y) -> std::int64_t& { return sum[std::size_t(y) * std::size_t(width + 1) + std::size_t(x)]; };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      S(x + 1, y + 1) = S(x, y + 1) + S(x + 1, y) - S(x, y) + known[plane[std::size_t(y) * step + std::size_t(x)]];
  MarkReach r;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (known[plane[std::size_t(y) * step + std::size_t(x)]]) continue;
      ++r.open;
      const int x0 = std::max(0, x - zvmask::kMarkReach), x1 = std::min(width, x + zvmask::kMarkReach + 1);
      const int y0 = std::max(0, y - zvmask::kMarkReach), y1 = std::min(height, y + zvmask::kMarkReach + 1);
      r.reached += S(x1, y1) - S(x0, y1) - S(x1, y0) + S(x0, y0) >= zvmask::kReachingKnown;
    }
  return r;
}

struct ShapeCase {
  const char* name;
  int width, height, padding;
  double knownShare;  // of the pixels, at random
  bool knownIsNotZero;  // the known mask's reading (every byte but 0) instead of the trimap's
};

class MarkReachShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MarkReachShapes, AsTheSummedAreaCount) {
  const ShapeCase& c = GetParam();
  const int step = c.width + c.padding;
  std::mt19937 random(std::uint32_t(c.width * 131 + c.height));
  std::bernoulli_distribution isKnown(c.knownShare);
  std::vector<std::uint8_t> plane(std::size_t(step) * std::size_t(c.height), 0);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < step; ++x) {
      const bool k = isKnown(random);
      // Known bytes of both kinds and open bytes of several values; padding never known.
      std::uint8_t v = k ? (random() % 2 ? 255 : 0) : std::uint8_t(1 + random() % 254);
      if (c.knownIsNotZero) v = k ? std::uint8_t(1 + random() % 255) : 0;
      plane[std::size_t(y) * step + std::size_t(x)] = x < c.width ? v : (c.knownIsNotZero ? 0 : 127);
    }
  KnownBytes known = trimapBytes();
  if (c.knownIsNotZero) {
    known.fill(true);
    known[0] = false;
  }
  const MarkReach got = zvmask::markReach(plane.data(), step, c.width, c.height, known);
  const MarkReach want = summedAreaReach(plane, step, c.width, c.height, known);
  EXPECT_EQ(got.open, want.open);
  EXPECT_EQ(got.reached, want.reached);
}

INSTANTIATE_TEST_SUITE_P(Planes, MarkReachShapes,
                         ::testing::Values(ShapeCase{"onePixel", 1, 1, 0, 0.0, false},
                                           ShapeCase{"column", 1, 700, 3, 0.01, false},
                                           ShapeCase{"row", 700, 1, 0, 0.01, false},
                                           ShapeCase{"narrowerThanTheSquare", 50, 90, 5, 0.002, false},
                                           ShapeCase{"sparse", 300, 600, 0, 0.0003, false},
                                           ShapeCase{"nearTheThreshold", 333, 520, 7, 0.0002, false},
                                           ShapeCase{"dense", 257, 259, 1, 0.3, false},
                                           ShapeCase{"knownMask", 301, 280, 4, 0.0004, true}),
                         zvtest::ParamName());

struct DecisionCase {
  const char* name;
  int width, height;
  std::vector<std::uint8_t> (*trimap)(int width, int height);
  bool decides;
};

class MarkReachDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(MarkReachDecision, OnTheTrimapsItIsFor) {
  const DecisionCase& c = GetParam();
  const std::vector<std::uint8_t> trimap = c.trimap(c.width, c.height);
  EXPECT_EQ(zvmask::markReach(trimap.data(), c.width, c.width, c.height, trimapBytes()).decides(), c.decides);
}

// KEEP left of a vertical open band of `band` columns in the middle, CUT right of it.
template <int band>
std::vector<std::uint8_t> openBand(int width, int height) {
  std::vector<std::uint8_t> t(std::size_t(width) * std::size_t(height));
  const int left = (width - band) / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) t[std::size_t(y) * width + x] = x < left ? 255 : x < left + band ? 127 : 0;
  return t;
}

template <int marks, zvtest::MarkLayout layout>
std::vector<std::uint8_t> fewMarks(int width, int height) {
  return zvtest::sparseMarks(width, height, marks, marks, layout);
}

// A mark every `spacing` pixels across and down, KEEP and CUT in turn.
template <int spacing>
std::vector<std::uint8_t> markGrid(int width, int height) {
  std::vector<std::uint8_t> t(std::size_t(width) * std::size_t(height), 127);
  for (int y = spacing / 2; y < height; y += spacing)
    for (int x = spacing / 2; x < width; x += spacing) t[std::size_t(y) * width + x] = (x / spacing + y / spacing) % 2 ? 255 : 0;
  return t;
}

std::vector<std::uint8_t> nothingOpen(int width, int height) { return openBand<0>(width, height); }

using zvtest::MarkLayout;

INSTANTIATE_TEST_SUITE_P(
    Trimaps, MarkReachDecision,
    ::testing::Values(
        DecisionCase{"nothingOpen", 300, 200, nothingOpen, true},
        // Open pixels up to 64 from a marked side are reached: a band of 128 all, of 256 half.
        DecisionCase{"bandOf128", 1024, 300, openBand<128>, true},
        DecisionCase{"bandOf256", 1024, 300, openBand<256>, true},
        DecisionCase{"bandOf300", 1024, 300, openBand<300>, false},
        // A mark every 60 pixels across and down puts four in 90 % of the squares, every 80
        // in a third of them.
        DecisionCase{"markEvery60", 1024, 768, markGrid<60>, true},
        DecisionCase{"markEvery80", 1024, 768, markGrid<80>, false},
        DecisionCase{"fourOfEachInARow", 1024, 768, fewMarks<4, MarkLayout::Row>, false},
        DecisionCase{"fiveOfEachOnTheBorder", 1024, 768, fewMarks<5, MarkLayout::Border>, false},
        DecisionCase{"fiveOfEachScattered", 1024, 768, fewMarks<5, MarkLayout::Scattered>, false},
        DecisionCase{"fourOfEachInARowSmall", 64, 48, fewMarks<4, MarkLayout::Row>, true},
        DecisionCase{"fourOfEachScattered24Megapixels", 6000, 4000, fewMarks<4, MarkLayout::Scattered>, false}),
    zvtest::ParamName());

}  // namespace
