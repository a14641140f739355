// Building blocks shared by the grid filters: guarded grid arrays, the grid blur and
// the trilinear read-back. Kept apart from the two filter classes so that both blur
// and slice a grid in exactly the same way.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "zvenhlib/grid/grid_geometry.h"
#include "zvutils/img.h"
#include "zvutils/threading/parallel.h"

namespace zv::grid {

// Called with each plane row as soon as a grid filter has written it, on the thread that
// wrote it, so that a caller's next step on the row runs while the row is in cache.
using RowDone = std::function<void(int row)>;

// Runs body(i) for i in [begin, end): across threads when the loop carries enough work
// (items x work per item), else on the calling thread, since waking a team costs more
// than a small grid's whole pass. Items go to whichever thread is free (a thread held up
// by other work on the machine delays only the items it took).
template <class Body>
void forRange(int begin, int end, std::size_t workPerItem, Body&& body) {
  if (end <= begin) return;
  if (std::size_t(end - begin) * workPerItem < (std::size_t(1) << 18)) {
    for (int i = begin; i < end; ++i) body(i);
  } else {
    zv::parallelForDynamic(begin, end, body);
  }
}

// body(y0, y1) over bands of consecutive rows covering [0, rows), as forRange runs items:
// for per-pixel passes that keep a row's intermediate values in buffers of the band's.
template <class Body>
void forRowBlocks(int rows, std::size_t workPerRow, Body&& body) {
  constexpr int kBlockRows = 16;
  const int blocks = (rows + kBlockRows - 1) / kBlockRows;
  forRange(0, blocks, workPerRow * kBlockRows, [&](int b) {
    const int y0 = b * kBlockRows;
    body(y0, y0 + kBlockRows < rows ? y0 + kBlockRows : rows);
  });
}

// One grid array of `cells` floats followed by the guard value. Allocation failure
// throws ERR_BAND_ALLOC (1). Never throws from its destructor: owners check the guard
// with guardIntact() before they free.
class GuardedArray {
public:
  GuardedArray() = default;
  ~GuardedArray() { free(); }
  GuardedArray(const GuardedArray&) = delete;
  GuardedArray& operator=(const GuardedArray&) = delete;

  void allocate(std::size_t cells);
  void free() noexcept;
  bool guardIntact() const noexcept;
  bool empty() const { return data_ == nullptr; }

  float* data() const { return data_; }
  std::size_t cells() const { return cells_; }
  void fill(float value);

private:
  float* data_ = nullptr;
  std::size_t cells_ = 0;
};

// Blurs a grid in place with the 3x3 Gaussian (1 2 1 / 4 along x and along the values)
// per y-slice after replicating each slice's inner border, then 1 2 1 along y without
// the division by 4 (callers either normalise afterwards or only need proportions).
// Only the inner region (x, z in 1..g-2, y in 1..gh-2) is written by the y pass.
void blurGrid(float* grid, float* scratch, const GridGeometry& g);

// True when a grid of w x h pixels over [rangeMin, rangeMax] with spatialSampling can
// be set up (the range finite and ordered, at least 2 pixels per cell).
bool setupArgumentsValid(int w, int h, float rangeMin, float rangeMax, int spatialSampling);

// Temporal smoothing of a freshly built grid: unless this is the first run, current
// becomes current * (1 - weight) + previous * weight (weight clamped to 0..1, NaN -> 0);
// then previous takes the result for the next run.
void blendWithPrevious(GuardedArray& current, GuardedArray& previous, bool firstRun, float weight);

// Column cell offsets and x weights of the trilinear read-back, tabulated once per slicing.
struct SliceColumns {
  std::vector<std::size_t> offset;
  std::vector<float> weight;
  SliceColumns(int w, int s, int gd);
};

// Trilinear read-back of row y into out (w pixels): pixel x reads the grid around
// (x / s + 0.5 + kPadXY, y / s + 0.5 + kPadXY, bin[x] + frac[x]).
void sliceRow(float* out, const unsigned char* bin, const float* frac, int w, int y, const float* grid,
              const GridGeometry& g, int s, const SliceColumns& columns);

// Trilinear read-back of every row of out in bands of rows on the threads: coords(y, bin,
// frac) makes row y's value coordinates (out.roiWidth of each) just before the row is
// written, so out may be the plane they are made from; then rowDone(y) when given.
template <class Coords>
void sliceRows(GIMG<float>& out, const float* grid, const GridGeometry& g, int s, Coords&& coords,
               const RowDone& rowDone) {
  const int w = out.roiWidth;
  const SliceColumns columns(w, s, g.gd);
  forRowBlocks(out.roiHeight, std::size_t(w) * 10, [&](int y0, int y1) {
    std::vector<unsigned char> bins(static_cast<std::size_t>(w));
    std::vector<float> fractions(static_cast<std::size_t>(w));
    for (int y = y0; y < y1; ++y) {
      coords(y, bins.data(), fractions.data());
      sliceRow(out.row(y), bins.data(), fractions.data(), w, y, grid, g, s, columns);
      if (rowDone) rowDone(y);
    }
  });
}

}  // namespace zv::grid
