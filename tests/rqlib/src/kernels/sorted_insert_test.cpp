// The row insertion of the candidate lists against a per-sample reference of the masked
// passes: random errors with many ties (so equal errors keep the older entry ahead),
// entries sorted as the lists keep them and unsorted, rows of every length around the
// stretches the kernel checks at once, candidates that enter nowhere, both sample depths
// and every companion count; the mask ends as the first entry's comparison.
#include "kernels/sorted_insert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/param_names.h"

namespace {

struct InsertRow {
  std::string name;
  int width, entries;
  bool sorted;
  int errorRange;  // errors drawn from 0 .. errorRange - 1; the candidate's from an offset
  int candidateOffset;
};

// The masked passes, sample by sample: for j = n - 1 down to 0, where e < E[j]: entry j
// into j + 1 (not for the last), then the candidate into j; the mask is the last compare.
template <class T, int P>
void reference(const std::vector<T>& e, const std::vector<std::vector<T>>& add, std::vector<std::vector<T>>& errors,
               std::vector<std::vector<std::vector<T>>>& comps, std::vector<unsigned char>& mask, int n, int width) {
  for (int x = 0; x < width; ++x)
    for (int j = n - 1; j >= 0; --j) {
      const bool less = e[x] < errors[j][x];
      mask[x] = less ? 255 : 0;
      if (!less) continue;
      if (j < n - 1) {
        errors[j + 1][x] = errors[j][x];
        for (int p = 0; p < P; ++p) comps[j + 1][p][x] = comps[j][p][x];
      }
      errors[j][x] = e[x];
      for (int p = 0; p < P; ++p) comps[j][p][x] = add[p][x];
    }
}

template <class T, int P>
void checkAgainstReference(const InsertRow& r) {
  std::mt19937 rng(unsigned(r.width * 131 + r.entries * 7 + P));
  const auto draw = [&](int offset) { return T(offset + int(rng() % unsigned(r.errorRange))); };
  const int n = r.entries, w = r.width;
  const std::size_t sn = static_cast<std::size_t>(n), sw = static_cast<std::size_t>(w);
  std::vector<std::vector<T>> errors(sn, std::vector<T>(sw));
  std::vector<std::vector<std::vector<T>>> comps(sn, std::vector<std::vector<T>>(P, std::vector<T>(sw)));
  for (int x = 0; x < w; ++x) {
    std::vector<T> column;
    for (int j = 0; j < n; ++j) column.push_back(draw(0));
    if (r.sorted) std::sort(column.begin(), column.end());
    for (int j = 0; j < n; ++j) {
      errors[std::size_t(j)][std::size_t(x)] = column[std::size_t(j)];
      for (int p = 0; p < P; ++p) comps[std::size_t(j)][std::size_t(p)][std::size_t(x)] = T(rng() % 100);
    }
  }
  auto wantErrors = errors;
  auto wantComps = comps;
  std::vector<unsigned char> mask(sw, 7), wantMask(sw, 7);
  for (int round = 0; round < 4; ++round) {
    std::vector<T> e(sw);
    for (T& v : e) v = draw(r.candidateOffset);
    std::vector<std::vector<T>> add(P, std::vector<T>(sw));
    for (auto& a : add)
      for (T& v : a) v = T(100 + int(rng() % 100));
    vk::SortedRow<T, P> row{};
    row.error = e.data();
    for (int p = 0; p < P; ++p) row.companion[p] = add[std::size_t(p)].data();
    for (int j = 0; j < n; ++j) {
      row.errors[j] = errors[std::size_t(j)].data();
      for (int p = 0; p < P; ++p) row.companions[j][p] = comps[std::size_t(j)][std::size_t(p)].data();
    }
    vk::insertSortedRow(row, n, mask.data(), w);
    reference<T, P>(e, add, wantErrors, wantComps, wantMask, n, w);
    ASSERT_EQ(wantErrors, errors) << "round " << round;
    ASSERT_EQ(wantComps, comps) << "round " << round;
    ASSERT_EQ(wantMask, mask) << "round " << round;
  }
}

class SortedRowInsert : public ::testing::TestWithParam<InsertRow> {};

TEST_P(SortedRowInsert, MatchesTheMaskedPassesSampleForSample) {
  const InsertRow& r = GetParam();
  checkAgainstReference<unsigned char, 1>(r);
  checkAgainstReference<unsigned char, 2>(r);
  checkAgainstReference<unsigned char, 3>(r);
  checkAgainstReference<unsigned char, 4>(r);
  checkAgainstReference<short, 1>(r);
  checkAgainstReference<short, 2>(r);
  checkAgainstReference<short, 3>(r);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SortedRowInsert,
    ::testing::Values(InsertRow{"one_sample", 1, 1, true, 4, 0}, InsertRow{"ties", 63, 4, true, 3, 0},
                      InsertRow{"stretch", 64, 4, true, 16, 0}, InsertRow{"stretch_and_one", 65, 8, true, 16, 0},
                      InsertRow{"many_stretches", 300, 12, true, 40, 0},
                      InsertRow{"mostly_worse", 300, 4, true, 40, 30},
                      InsertRow{"never_better", 130, 4, true, 10, 10},
                      InsertRow{"unsorted", 200, 6, false, 20, 0},
                      InsertRow{"unsorted_worse", 200, 6, false, 20, 15},
                      InsertRow{"tail_of_63", 127, 4, true, 16, 0},
                      InsertRow{"tile_row_two_entries", 158, 2, true, 12, 2}),
    zvtest::ParamName());

}  // namespace
