// Test support: grey trimaps (127, all open) with a handful of marks, the trimaps whose
// marks cannot decide an alpha: `keep` pixels KEEP (255) and `cut` pixels CUT (0), in a row
// (the first row from its left end, KEEP then CUT), on the border (KEEP spread evenly along
// the top edge, CUT along the bottom edge) or scattered (at seeded random places).
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace zvtest {

enum class MarkLayout { Row, Border, Scattered };

inline const char* markLayoutName(MarkLayout layout) {
  switch (layout) {
    case MarkLayout::Row: return "Row";
    case MarkLayout::Border: return "Border";
    case MarkLayout::Scattered: return "Scattered";
  }
  return "?";
}

// A width x height trimap, rows without padding.
inline std::vector<std::uint8_t> sparseMarks(int width, int height, int keep, int cut, MarkLayout layout) {
  std::vector<std::uint8_t> trimap(std::size_t(width) * std::size_t(height), 127);
  const auto at = [&](int x, int y) -> std::uint8_t& { return trimap[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
  switch (layout) {
    case MarkLayout::Row:
      for (int i = 0; i < keep + cut; ++i) at(i % width, i / width) = i < keep ? 255 : 0;
      break;
    case MarkLayout::Border:
      for (int i = 0; i < keep; ++i) at(int((i + 0.5) * width / keep), 0) = 255;
      for (int i = 0; i < cut; ++i) at(int((i + 0.5) * width / cut), height - 1) = 0;
      break;
    case MarkLayout::Scattered: {
      std::mt19937 random(std::uint32_t(width) * 7919u + std::uint32_t(height) + std::uint32_t(keep) * 31u);
      std::set<std::pair<int, int>> taken;
      for (int i = 0; i < keep + cut;) {
        const int x = int(random() % std::uint32_t(width)), y = int(random() % std::uint32_t(height));
        if (!taken.insert({x, y}).second) continue;
        at(x, y) = i < keep ? 255 : 0;
        ++i;
      }
      break;
    }
  }
  return trimap;
}

}  // namespace zvtest
