// The reach of a plane's known pixels: known pixels counted in a square around every open
// pixel with two sliding sums, along the rows into a work plane (a row's count of the
// square's width fits a byte) and then down the columns, one band of rows a thread.
#include "rqdll/src/matuk/mask_mark_reach.h"

#include <algorithm>
#include <vector>

#include "zvutils/img.h"
#include "zvutils/threading/parallel.h"

namespace zvmask {

namespace {

static_assert(kReachSide <= 255, "a row's count of known pixels is kept in a byte");

constexpr int kBandRows = 256;  // rows a thread walks down with one set of column sums

// count[x] = the known pixels of the row within kMarkReach of x.
void rowCounts(const unsigned char* row, int width, const KnownBytes& known, unsigned char* count) {
  int inWindow = 0;
  for (int x = 0; x < std::min(kMarkReach, width); ++x) inWindow += known[row[x]];
  for (int x = 0; x < width; ++x) {
    if (x + kMarkReach < width) inWindow += known[row[x + kMarkReach]];
    count[x] = static_cast<unsigned char>(inWindow);
    if (x - kMarkReach >= 0) inWindow -= known[row[x - kMarkReach]];
  }
}

// One row of the plane against the known pixels of each of its pixels' squares: its open
// and reached pixels added to `r`.
void tallyRow(const unsigned char* row, int width, const KnownBytes& known, const int* squareKnown, MarkReach& r) {
  for (int x = 0; x < width; ++x) {
    if (known[row[x]]) continue;
    ++r.open;
    r.reached += squareKnown[x] >= kReachingKnown;
  }
}

}  // namespace

MarkReach markReach(const unsigned char* plane, int step, int width, int height, const KnownBytes& known) {
  if (width <= 0 || height <= 0) return {};
  const auto planeRow = [&](int y) { return plane + std::ptrdiff_t(y) * step; };
  GIMG<unsigned char> counts(width, height, zv::ImgAlloc::Guarded);
  zv::parallelFor(0, height, [&](int y) { rowCounts(planeRow(y), width, known, counts.row(y)); });

  const int bands = (height + kBandRows - 1) / kBandRows;
  std::vector<MarkReach> perBand(static_cast<std::size_t>(bands));
  zv::parallelFor(0, bands, [&](int band) {
    const int first = band * kBandRows, last = std::min(height, first + kBandRows);
    std::vector<int> columnKnown(static_cast<std::size_t>(width), 0);
    const auto addRow = [&](int y, int sign) {
      const unsigned char* c = counts.row(y);
      for (int x = 0; x < width; ++x) columnKnown[std::size_t(x)] += sign * c[x];
    };
    for (int y = std::max(0, first - kMarkReach); y <= std::min(height - 1, first + kMarkReach); ++y) addRow(y, 1);
    for (int y = first; y < last; ++y) {
      tallyRow(planeRow(y), width, known, columnKnown.data(), perBand[std::size_t(band)]);
      if (y + kMarkReach + 1 < height) addRow(y + kMarkReach + 1, 1);
      if (y - kMarkReach >= 0) addRow(y - kMarkReach, -1);
    }
  });
  counts.release();
  MarkReach total;
  for (const MarkReach& r : perBand) total.open += r.open, total.reached += r.reached;
  return total;
}

}  // namespace zvmask
