// Guarded grid arrays, the separable grid blur and the trilinear slice shared by
// BilateralGrid and RegionHistGrid.
#include "zvenhlib/grid/grid_core.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_filters.h"
#include "zvutils/engine_errors.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace zv::grid {

// One float beyond the cells holds the guard, so a zero count or one whose extra slot would not
// fit the int length of the IPP calls is refused. The old buffer is freed first, so a throw leaves
// the array empty. The new cells are not initialised.
void GuardedArray::allocate(std::size_t cells) {
  free();
  if (cells == 0 || cells + 1 > std::size_t(INT_MAX)) throw ERR_BAND_ALLOC;
  data_ = ippsMalloc_32f(int(cells + 1));
  if (!data_) throw ERR_BAND_ALLOC;
  cells_ = cells;
  std::memcpy(data_ + cells, &kGridGuard, sizeof kGridGuard);
}

void GuardedArray::free() noexcept {
  ippsFree(data_);
  data_ = nullptr;
  cells_ = 0;
}

// An array that was never allocated counts as intact, which lets owners check optional history
// grids without asking first. The check must come before free(), which forgets where the guard
// lies.
bool GuardedArray::guardIntact() const noexcept {
  if (!data_) return true;
  unsigned v;
  std::memcpy(&v, data_ + cells_, sizeof v);
  return v == kGridGuard;
}

void GuardedArray::fill(float value) {
  if (data_) zv::checkIpp(ippsSet_32f(value, data_, int(cells_)));
}

// Equal range ends pass, because GridGeometry::make gives an empty range one bin.
bool setupArgumentsValid(int w, int h, float rangeMin, float rangeMax, int spatialSampling) {
  return spatialSampling >= 2 && w > 0 && h > 0 && std::isfinite(rangeMin) &&
         std::isfinite(rangeMax) && rangeMin <= rangeMax;
}

void blendWithPrevious(GuardedArray& current, GuardedArray& previous, bool firstRun, float weight) {
  float* cur = current.data();
  float* prev = previous.data();
  const std::size_t n = current.cells();
  if (!firstRun) {
    const float a = weight > 1.0f ? 1.0f : (weight >= 0.0f ? weight : 0.0f);
    const float b = 1.0f - a;
    for (std::size_t i = 0; i < n; ++i) cur[i] = cur[i] * b + prev[i] * a;
  }
  // The blended grid is stored, not the raw one, so older runs fade out gradually: with weight
  // 0.25, a previous 8 and a current 4 give 4 * 0.75 + 8 * 0.25 = 5, and 5 is what the next run
  // sees.
  std::memcpy(prev, cur, n * sizeof(float));
}

void blurGrid(float* grid, float* scratch, const GridGeometry& g) {
  const int gw = g.gw, gh = g.gh, gd = g.gd;
  const std::size_t slice = std::size_t(gw) * gd;
  const int rowStep = gd * int(sizeof(float));
  const IppiSize inner{gd - 2, gw - 2};  // columns are value bins, rows are x
  std::memset(scratch, 0, std::size_t(gh) * slice * sizeof(float));
  // Slices of constant y: replicate the inner region's one-cell border, then the 3x3
  // Gaussian over the inner region (reading the frame around it) into the scratch slice.
  forRange(0, gh, slice, [&](int y) {
    float* src = grid + std::size_t(y) * slice;
    float* dst = scratch + std::size_t(y) * slice;
    float* innerSrc = src + gd + 1;
    replicateBorder32f(innerSrc, rowStep, inner.width, inner.height, 1, 1, 1, 1);
    zv::checkIpp(ippiFilterGauss_32f_C1R(innerSrc, rowStep, dst + gd + 1, rowStep, inner, ippMskSize3x3));
  });
  // Pixels are splatted from slice 2 to slice gh - 3, so the slices beside them take copies of
  // these before the y pass; otherwise the outermost pixel rows would be mixed with empty padding.
  std::memcpy(scratch + slice, scratch + 2 * slice, slice * sizeof(float));
  std::memcpy(scratch + std::size_t(gh - 2) * slice, scratch + std::size_t(gh - 3) * slice,
              slice * sizeof(float));
  // 1 2 1 along y over the inner region only: the frame keeps its initial cells.
  forRange(1, gh - 1, slice, [&](int y) {
    // Reading from scratch and writing to grid keeps the neighbouring slices unchanged, so the
    // slices can run in any order.
    const float* prev = scratch + std::size_t(y - 1) * slice;
    const float* cur = scratch + std::size_t(y) * slice;
    const float* next = scratch + std::size_t(y + 1) * slice;
    float* out = grid + std::size_t(y) * slice;
    for (int x = 1; x < gw - 1; ++x) {
      const std::size_t o = std::size_t(x) * gd;
      for (int z = 1; z < gd - 1; ++z) out[o + z] = 2.0f * cur[o + z] + prev[o + z] + next[o + z];
    }
  });
}

SliceColumns::SliceColumns(int w, int s, int gd) : offset(std::size_t(w > 0 ? w : 0)), weight(offset.size()) {
  const float fs = float(s);
  for (int x = 0; x < w; ++x) {
    // Splatting puts pixel x in column x / s + 2, whose centre lies half a cell further on, hence
    // the offset of 1.5. With s = 8, pixel 20 gives 2.5 + 1.5 = 4, exactly its own column with
    // weight 0, while pixel 0 gives 1.5, halfway between padding column 1 and column 2.
    const float u = float(x) / fs + (float(kPadXY) + 0.5f);
    const int ix = int(u);
    offset[x] = std::size_t(ix) * gd;
    weight[x] = u - float(ix);
  }
}

void sliceRow(float* out, const unsigned char* bin, const float* frac, int w, int y, const float* grid,
              const GridGeometry& g, int s, const SliceColumns& columns) {
  const int gd = g.gd;
  const std::size_t rowCells = std::size_t(g.gw) * gd;
  const float v = float(y) / float(s) + (float(kPadXY) + 0.5f);
  const int iy = int(v);
  const float fy = v - float(iy);
  const float* row0 = grid + std::size_t(iy) * rowCells;
  const std::size_t* colOffset = columns.offset.data();
  const float* colWeight = columns.weight.data();
  for (int x = 0; x < w; ++x) {
    // The read also touches the next bin, so bin[x] must be at most gd - 2, or it would run into
    // the neighbouring column's values.
    const float* c = row0 + colOffset[x] + bin[x];
    const float fx = colWeight[x];
    const float fz = frac[x];
    const float* c1 = c + rowCells;
    // Each row of cells is interpolated along the values, then along x; the two row results are
    // mixed by fy last.
    const float a0 = (1.0f - fx) * ((1.0f - fz) * c[0] + fz * c[1]) +
                     fx * ((1.0f - fz) * c[gd] + fz * c[gd + 1]);
    const float a1 = (1.0f - fx) * ((1.0f - fz) * c1[0] + fz * c1[1]) +
                     fx * ((1.0f - fz) * c1[gd] + fz * c1[gd + 1]);
    out[x] = (1.0f - fy) * a0 + fy * a1;
  }
}

}  // namespace zv::grid
