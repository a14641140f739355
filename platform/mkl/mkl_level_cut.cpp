#include "platform/mkl/mkl_level_cut.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zvmkl {

namespace {

// Both directions of every off-diagonal entry, as compressed rows.
struct Adjacency {
  std::vector<std::int64_t> start;
  std::vector<int> next;

  Adjacency(int n, const int* colStart, const int* rowIndex) : start(std::size_t(n) + 1, 0) {
    for (int c = 0; c < n; ++c)
      for (int k = colStart[c]; k < colStart[c + 1]; ++k)
        if (rowIndex[k] != c) ++start[std::size_t(c) + 1], ++start[std::size_t(rowIndex[k]) + 1];
    for (int v = 0; v < n; ++v) start[std::size_t(v) + 1] += start[std::size_t(v)];
    next.resize(std::size_t(start[std::size_t(n)]));
    std::vector<std::int64_t> at(start.begin(), start.end() - 1);
    for (int c = 0; c < n; ++c)
      for (int k = colStart[c]; k < colStart[c + 1]; ++k) {
        const int r = rowIndex[k];
        if (r == c) continue;
        next[std::size_t(at[std::size_t(c)]++)] = r;
        next[std::size_t(at[std::size_t(r)]++)] = c;
      }
  }
  int degree(int v) const { return int(start[std::size_t(v) + 1] - start[std::size_t(v)]); }
};

// A breadth-first search of one component from `root`: `order` gets its rows level by
// level, `levelEnds` the end of each level in `order`. `mark` tells rows seen in this
// search (== stamp) apart.
void search(const Adjacency& g, int root, int stamp, std::vector<int>& mark, std::vector<int>& order,
            std::vector<std::size_t>& levelEnds) {
  order.clear();
  levelEnds.clear();
  order.push_back(root);
  mark[std::size_t(root)] = stamp;
  std::size_t levelBegin = 0;
  while (levelBegin < order.size()) {
    const std::size_t levelEnd = order.size();
    for (std::size_t k = levelBegin; k < levelEnd; ++k) {
      const int v = order[k];
      for (std::int64_t e = g.start[std::size_t(v)]; e < g.start[std::size_t(v) + 1]; ++e) {
        const int w = g.next[std::size_t(e)];
        if (mark[std::size_t(w)] != stamp) mark[std::size_t(w)] = stamp, order.push_back(w);
      }
    }
    levelEnds.push_back(levelEnd);
    levelBegin = levelEnd;
  }
}

// The component of `start` searched from a far row: searches are repeated from the
// last level's row of least degree while that makes the search deeper (a few times).
void searchFromFarRow(const Adjacency& g, int start, int& stamp, std::vector<int>& mark, std::vector<int>& order,
                      std::vector<std::size_t>& levelEnds) {
  search(g, start, ++stamp, mark, order, levelEnds);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::size_t depth = levelEnds.size();
    const std::size_t lastBegin = depth >= 2 ? levelEnds[depth - 2] : 0;
    int far = order[lastBegin];
    for (std::size_t k = lastBegin; k < order.size(); ++k)
      if (g.degree(order[k]) < g.degree(far)) far = order[k];
    std::vector<int> farOrder;
    std::vector<std::size_t> farEnds;
    search(g, far, ++stamp, mark, farOrder, farEnds);
    if (farEnds.size() <= depth) break;
    order.swap(farOrder);
    levelEnds.swap(farEnds);
  }
}

}  // namespace

bool cutByLevels(int n, const int* colStart, const int* rowIndex, int wantedParts, LevelCut& cut) {
  cut = LevelCut{};
  if (n < 4 || wantedParts < 2) return false;
  const Adjacency g(n, colStart, rowIndex);
  // Every component's levels, one after the other: rows in level order and level sizes.
  std::vector<int> mark(std::size_t(n), 0), levelOf(std::size_t(n), -1), levelSize;
  std::vector<int> order;
  std::vector<std::size_t> levelEnds;
  int stamp = 0;
  for (int v = 0; v < n; ++v) {
    if (levelOf[std::size_t(v)] >= 0) continue;
    searchFromFarRow(g, v, stamp, mark, order, levelEnds);
    std::size_t begin = 0;
    for (const std::size_t end : levelEnds) {
      for (std::size_t k = begin; k < end; ++k) levelOf[std::size_t(order[k])] = int(levelSize.size());
      levelSize.push_back(int(end - begin));
      begin = end;
    }
  }
  const int levels = int(levelSize.size());
  std::vector<std::int64_t> before(std::size_t(levels) + 1, 0);  // rows in the levels before each
  for (int l = 0; l < levels; ++l) before[std::size_t(l) + 1] = before[std::size_t(l)] + levelSize[std::size_t(l)];

  // Separator levels: once a part holds its share, the narrowest of the next levels within
  // a quarter share more; no cut that would leave a last part under half a share.
  const std::int64_t share = std::max<std::int64_t>(1, n / wantedParts);
  std::vector<int> separators;
  int partBegin = 0;
  for (int l = 0; l < levels; ++l) {
    if (before[std::size_t(l) + 1] - before[std::size_t(partBegin)] < share) continue;
    int best = -1;
    for (int m = l + 1; m < levels && before[std::size_t(m)] - before[std::size_t(l) + 1] <= share / 4; ++m)
      if (best < 0 || levelSize[std::size_t(m)] < levelSize[std::size_t(best)]) best = m;
    if (best < 0 || n - before[std::size_t(best) + 1] < share / 2) break;
    separators.push_back(best);
    partBegin = best + 1;
    l = best;
  }
  if (separators.empty()) return false;

  // Level -> part (>= 0) or separator (-1 - j); rows in ascending order into their sets.
  std::vector<int> setOfLevel(static_cast<std::size_t>(levels));
  int part = 0;
  std::size_t nextSeparator = 0;
  for (int l = 0; l < levels; ++l) {
    if (nextSeparator < separators.size() && separators[nextSeparator] == l) {
      setOfLevel[std::size_t(l)] = -1 - int(nextSeparator++);
      ++part;
    } else {
      setOfLevel[std::size_t(l)] = part;
    }
  }
  cut.partRows.resize(separators.size() + 1);
  cut.separatorRows.resize(separators.size());
  for (int v = 0; v < n; ++v) {
    const int set = setOfLevel[std::size_t(levelOf[std::size_t(v)])];
    (set >= 0 ? cut.partRows[std::size_t(set)] : cut.separatorRows[std::size_t(-1 - set)]).push_back(v);
  }
  return true;
}

}  // namespace zvmkl
