// Cutting a sparse symmetric graph into parts by level sets: a breadth-first search from a
// far node numbers the levels (an edge joins a level only to itself or the next), and
// whole levels become separators, so the parts on either side share no edge. On a matting
// band, a strip a few dozen pixels wide, a level is a narrow cut across the strip.
#pragma once

#include <vector>

namespace zvmkl {

struct LevelCut {
  std::vector<std::vector<int>> partRows;       // each part's rows, ascending
  std::vector<std::vector<int>> separatorRows;  // separator j lies between parts j and j+1
};

// Cuts the graph of a symmetric matrix given by its lower triangle by columns (column
// starts `colStart[0..n]`, rows `rowIndex`) into about `wantedParts` parts of similar
// size, each separator the narrowest level near a balanced cut. false when no separator
// is found (too few levels); `cut` is then empty.
bool cutByLevels(int n, const int* colStart, const int* rowIndex, int wantedParts, LevelCut& cut);

}  // namespace zvmkl
