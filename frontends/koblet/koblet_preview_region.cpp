// The preview region that lays the engine's tiles where the final pass lays them.
#include "frontends/koblet/koblet_preview_region.h"

#include <vector>

#include "zvutils/tile_plan.h"

namespace koblet {
namespace {

struct Span {
  int begin, end;  // [begin, end)
};

std::vector<int> starts(int length, int* size) {
  return zv::tiling::tileStarts(length, kEngineTile, kEngineTileOverlap, size);
}

// True when the engine filtering [c0, c1) of an axis of `length` pixels puts on the view
// [v0, v1) the tiles of the whole axis (walk, starting at tile k), with their content and
// their overlaps: each of its tiles reaching the view is the whole axis' tile there, holds
// the same pixels (none replicated past c1 that the whole axis has), and no tile of the
// whole axis reaches the view beyond the ones matched.
bool laysTilesAlike(const std::vector<int>& whole, int size, int k, int c1, Span view, int length) {
  const int c0 = whole[k];
  int cropSize = 0;
  const std::vector<int> crop = starts(c1 - c0, &cropSize);
  if (cropSize != size)
    return false;
  std::size_t matched = 0;
  for (int start : crop) {
    const int at = c0 + start;
    if (at >= view.end)
      break;
    const std::size_t i = std::size_t(k) + matched;
    if (i >= whole.size() || whole[i] != at || (at + size > c1 && c1 != length))
      return false;
    ++matched;
  }
  const std::size_t next = std::size_t(k) + matched;
  return next >= whole.size() || whole[next] >= view.end;
}

Span axisRegion(Span view, int length) {
  int size = 0;
  const std::vector<int> whole = starts(length, &size);
  // The first tile of the region: one whose left overlap (blended with the tile before
  // it in the whole axis) lies before the view.
  int first = 0;
  for (int k = int(whole.size()) - 1; k > 0; --k)
    if (whole[k] <= view.begin && whole[k - 1] + size <= view.begin) {
      first = k;
      break;
    }
  // Starting on the whole axis' first tile and ending at its end always does.
  for (int k = first; k >= 0; --k)
    for (int c1 = view.end; c1 <= length; ++c1)
      if (laysTilesAlike(whole, size, k, c1, view, length))
        return {whole[k], c1};
  return {0, length};
}

}  // namespace

QRect fullSizeRegionFor(const QRect& view, int width, int height) {
  const QRect v = view.normalized() & QRect(0, 0, width, height);
  if (v.isEmpty())
    return v;
  const Span x = axisRegion({v.left(), v.right() + 1}, width);
  const Span y = axisRegion({v.top(), v.bottom() + 1}, height);
  return QRect(x.begin, y.begin, x.end - x.begin, y.end - y.begin);
}

}  // namespace koblet
