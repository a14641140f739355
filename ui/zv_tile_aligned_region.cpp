// The preview region that lays an engine's tiles where its final pass lays them.
#include "ui/zv_tile_aligned_region.h"

#include <algorithm>
#include <vector>

#include "zvutils/tile_plan.h"

namespace {

struct Span {
  int begin, end;  // [begin, end)
};

// The whole axis' walk of one tiling.
struct AxisWalk {
  ZvTiling tiling;
  int size = 0;
  std::vector<int> starts;
};

AxisWalk walkOf(const ZvTiling& t, int length) {
  AxisWalk w{t, 0, {}};
  w.starts = zv::tiling::tileStarts(t.layout, length, t.block, t.overlap, &w.size);
  return w;
}

// True when the engine filtering [c0, c1) of an axis of `length` pixels, c0 being tile k
// of the whole walk, puts on [v0, v1) the tiles of the whole axis, with their content and
// their overlaps: each of its tiles reaching the span is the whole axis' tile there, holds
// the same pixels (none replicated past c1 that the whole axis has), and no tile of the
// whole axis reaches the span beyond the ones matched.
bool laysTilesAlike(const AxisWalk& whole, std::size_t k, int c1, Span span, int length) {
  const int c0 = whole.starts[k];
  int cropSize = 0;
  const std::vector<int> crop =
      zv::tiling::tileStarts(whole.tiling.layout, c1 - c0, whole.tiling.block, whole.tiling.overlap, &cropSize);
  // On the grid a crop no longer than a tile is one tile of its own length, which is the
  // whole axis' tile there when both end at the image's end (its engine works on it as cut
  // there); the checks below hold the rest.
  const bool cutAlike = whole.tiling.layout == zv::tiling::TileLayout::Grid && crop.size() == 1 && c1 == length;
  if (cropSize != whole.size && !cutAlike)
    return false;
  std::size_t matched = 0;
  for (int start : crop) {
    const int at = c0 + start;
    if (at >= span.end)
      break;
    const std::size_t i = k + matched;
    if (i >= whole.starts.size() || whole.starts[i] != at || (at + whole.size > c1 && c1 != length))
      return false;
    ++matched;
  }
  const std::size_t next = k + matched;
  return next >= whole.starts.size() || whole.starts[next] >= span.end;
}

// Index of start in a walk, or -1.
long indexOf(const AxisWalk& w, int start) {
  const auto it = std::find(w.starts.begin(), w.starts.end(), start);
  return it == w.starts.end() ? -1 : long(it - w.starts.begin());
}

Span axisRegion(Span view, int length, std::span<const ZvTiling> passes) {
  std::vector<AxisWalk> walks;
  for (const ZvTiling& t : passes)
    walks.push_back(walkOf(t, length));
  const AxisWalk& last = walks.front();
  // The first tile of the region: one whose left overlap (blended with the tile before
  // it in the whole axis) lies before the view.
  int first = 0;
  for (int k = int(last.starts.size()) - 1; k > 0; --k)
    if (last.starts[std::size_t(k)] <= view.begin && last.starts[std::size_t(k) - 1] + last.size <= view.begin) {
      first = k;
      break;
    }
  // Starting on the whole axis' first tile and ending at its end always does.
  for (int k = first; k >= 0; --k) {
    const int c0 = last.starts[std::size_t(k)];
    std::vector<std::size_t> earlier;
    for (std::size_t j = 1; j < walks.size(); ++j) {
      const long i = indexOf(walks[j], c0);
      if (i < 0)
        break;
      earlier.push_back(std::size_t(i));
    }
    if (earlier.size() + 1 != walks.size())
      continue;
    for (int c1 = view.end; c1 <= length; ++c1) {
      bool alike = laysTilesAlike(last, std::size_t(k), c1, view, length);
      for (std::size_t j = 1; alike && j < walks.size(); ++j)
        alike = laysTilesAlike(walks[j], earlier[j - 1], c1, {c0, c1}, length);
      if (alike)
        return {c0, c1};
    }
  }
  return {0, length};
}

}  // namespace

QRect zvTileAlignedRegion(const QRect& view, int width, int height, std::span<const ZvTiling> passes) {
  const QRect v = view.normalized() & QRect(0, 0, width, height);
  if (v.isEmpty() || passes.empty())
    return v;
  const Span x = axisRegion({v.left(), v.right() + 1}, width, passes);
  const Span y = axisRegion({v.top(), v.bottom() + 1}, height, passes);
  return QRect(x.begin, y.begin, x.end - x.begin, y.end - y.begin);
}
