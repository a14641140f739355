// The cut of a matrix graph by level sets: every row in one set, no entry between two parts,
// each separator touching only the parts on its two sides, parts of similar size, and no
// cut of a graph too small to have one.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/mkl/mkl_level_cut.h"
#include "tests/support/param_names.h"
#include "testkit/sparse_systems.h"

namespace {

using zvtest::Upper;

// Blocks side by side on the diagonal (components of one graph).
Upper blockDiagonal(const std::vector<Upper>& blocks) {
  Upper a;
  a.rowStart.push_back(1);
  for (const Upper& b : blocks) {
    for (int r = 0; r < b.n; ++r) {
      for (int e = b.rowStart[std::size_t(r)] - 1; e < b.rowStart[std::size_t(r) + 1] - 1; ++e) {
        a.values.push_back(b.values[std::size_t(e)]);
        a.columns.push_back(b.columns[std::size_t(e)] + a.n);
      }
      a.rowStart.push_back(int(a.columns.size()) + 1);
    }
    a.n += b.n;
  }
  return a;
}

struct CutCase {
  const char* name;
  Upper (*graph)();
  int wanted;
  int minParts, maxParts;
};

Upper strip() { return zvtest::gridLaplacian(16, 2000, 2, 0.0); }
Upper wideStrip() { return zvtest::gridLaplacian(200, 300, 1, 0.0); }
Upper twoComponents() {
  return blockDiagonal({zvtest::gridLaplacian(12, 900, 2, 0.0), zvtest::gridLaplacian(30, 200, 1, 0.0)});
}

class LevelCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(LevelCutTest, PartsShareNoEntryAndSeparatorsTouchOnlyTheirTwoParts) {
  const CutCase& c = GetParam();
  const Upper a = c.graph();
  // The upper triangle by rows, one-based, is the lower triangle by columns, zero-based.
  std::vector<int> colStart(a.rowStart.begin(), a.rowStart.end()), rowIndex(a.columns.begin(), a.columns.end());
  for (int& v : colStart) --v;
  for (int& v : rowIndex) --v;
  zvmkl::LevelCut cut;
  ASSERT_TRUE(zvmkl::cutByLevels(a.n, colStart.data(), rowIndex.data(), c.wanted, cut));
  const int parts = int(cut.partRows.size());
  EXPECT_GE(parts, c.minParts);
  EXPECT_LE(parts, c.maxParts);
  ASSERT_EQ(cut.separatorRows.size(), std::size_t(parts - 1));

  std::vector<int> setOf(std::size_t(a.n), 1 << 30);  // part p: p; separator j: -1 - j
  for (int p = 0; p < parts; ++p) {
    EXPECT_FALSE(cut.partRows[std::size_t(p)].empty()) << p;
    EXPECT_TRUE(std::is_sorted(cut.partRows[std::size_t(p)].begin(), cut.partRows[std::size_t(p)].end()));
    EXPECT_LE(int(cut.partRows[std::size_t(p)].size()), 2 * a.n / c.wanted) << "part " << p;
    for (const int r : cut.partRows[std::size_t(p)]) {
      EXPECT_EQ(setOf[std::size_t(r)], 1 << 30) << "row " << r << " in two sets";
      setOf[std::size_t(r)] = p;
    }
  }
  for (int j = 0; j + 1 < parts; ++j) {
    EXPECT_FALSE(cut.separatorRows[std::size_t(j)].empty()) << j;
    for (const int r : cut.separatorRows[std::size_t(j)]) {
      EXPECT_EQ(setOf[std::size_t(r)], 1 << 30) << "row " << r << " in two sets";
      setOf[std::size_t(r)] = -1 - j;
    }
  }
  for (int r = 0; r < a.n; ++r) ASSERT_NE(setOf[std::size_t(r)], 1 << 30) << "row " << r << " in no set";

  // Which sets may share an entry: a part with itself and the separators on its sides;
  // a separator with itself and its two parts.
  const auto mayTouch = [](int s, int t) {
    if (s == t) return true;
    if (s < 0 && t < 0) return false;
    const int part = s >= 0 ? s : t, separator = -1 - (s < 0 ? s : t);
    return part == separator || part == separator + 1;
  };
  int wrong = 0;
  for (int c0 = 0; c0 < a.n; ++c0)
    for (int k = colStart[std::size_t(c0)]; k < colStart[std::size_t(c0) + 1]; ++k)
      if (!mayTouch(setOf[std::size_t(c0)], setOf[std::size_t(rowIndex[std::size_t(k)])])) ++wrong;
  EXPECT_EQ(wrong, 0) << "entries joining sets that must not touch";
}

INSTANTIATE_TEST_SUITE_P(Graphs, LevelCutTest,
                         ::testing::Values(CutCase{"narrowStrip", strip, 16, 12, 16},
                                           CutCase{"wideStrip", wideStrip, 8, 6, 8},
                                           CutCase{"twoComponents", twoComponents, 8, 6, 8}),
                         zvtest::ParamName());

TEST(LevelCutTest, NoCutOfAGraphWithTooFewLevels) {
  const Upper a = zvtest::gridLaplacian(3, 1, 1, 0.0);  // three rows, all in reach of each other
  std::vector<int> colStart(a.rowStart.begin(), a.rowStart.end()), rowIndex(a.columns.begin(), a.columns.end());
  for (int& v : colStart) --v;
  for (int& v : rowIndex) --v;
  zvmkl::LevelCut cut;
  EXPECT_FALSE(zvmkl::cutByLevels(a.n, colStart.data(), rowIndex.data(), 4, cut));
  EXPECT_TRUE(cut.partRows.empty());
}

}  // namespace
