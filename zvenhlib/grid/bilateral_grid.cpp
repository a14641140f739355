// Cross bilateral smoothing on a grid: splat (rows of cells side by side, each cell's
// pixels in image order), blur and normalise, trilinear slice. The guide is clamped to
// the grid's range; its value coordinate is (g - min) * (1 / r), made row by row where it
// is used.
#include "zvenhlib/grid/bilateral_grid.h"

#include <algorithm>
#include <vector>

#include "zvutils/engine_errors.h"
#include "zvutils/threading/parallel.h"

namespace {

// Above max first, then below min; NaN goes to min.
inline float clampToRange(float v, float lo, float hi) {
  v = v > hi ? hi : v;
  return v >= lo ? v : lo;
}

}  // namespace

BilateralGrid::~BilateralGrid() {
  if (!freeAll()) zv::recordEngineError(ERR_GUARD_BYTE);
}

bool BilateralGrid::freeAll() noexcept {
  const bool ok = weights_.guardIntact() && values_.guardIntact() && scratch_.guardIntact() &&
                  previous_.guardIntact();
  weights_.free();
  values_.free();
  scratch_.free();
  previous_.free();
  geom_ = {};
  width_ = height_ = 0;
  return ok;
}

void BilateralGrid::release() {
  if (!freeAll()) throw ERR_GUARD_BYTE;
}

int BilateralGrid::setup(int w, int h, float rangeMin, float rangeMax, int spatialSampling,
                         float rangeSampling, int keepPrevious) {
  if (!zv::grid::setupArgumentsValid(w, h, rangeMin, rangeMax, spatialSampling)) return 5;
  const zv::grid::GridGeometry g =
      zv::grid::GridGeometry::make(w, h, rangeMin, rangeMax, spatialSampling, rangeSampling);
  const bool keep = isSetUp() && g.gw == geom_.gw && g.gh == geom_.gh && g.gd == geom_.gd &&
                    w == width_ && h == height_ && (keepPrevious != 0) == (keepPrevious_ != 0);
  if (!keep) {
    release();  // throws 104 (everything freed) when a guard was overwritten
    try {
      const std::size_t cells = g.cells();
      weights_.allocate(cells);
      values_.allocate(cells);
      scratch_.allocate(cells);
      if (keepPrevious) previous_.allocate(cells);
    } catch (...) {
      freeAll();
      throw;
    }
    width_ = w;
    height_ = h;
  }
  geom_ = g;
  min_ = rangeMin;
  max_ = rangeMax;
  s_ = spatialSampling;
  r_ = g.rangeSampling;
  keepPrevious_ = keepPrevious;
  fresh_ = 1;
  return 0;
}

int BilateralGrid::filter(GIMG<float>& image, const GIMG<float>& guide, float blend) {
  return filter(image, guide, image, blend);
}

int BilateralGrid::filter(const GIMG<float>& values, const GIMG<float>& guide, GIMG<float>& out, float blend,
                          const zv::grid::RowDone& rowDone) {
  const auto sized = [&](const GIMG<float>& p) { return p.roiWidth == width_ && p.roiHeight == height_; };
  if (!isSetUp() || !sized(values) || !sized(guide) || !sized(out)) return 2;
  weights_.fill(1e-11f);
  values_.fill(0.0f);
  buildGrid(values, guide);
  if (keepPrevious_ && !previous_.empty())
    zv::grid::blendWithPrevious(values_, previous_, fresh_ != 0, blend);
  interpGrid(out, guide, rowDone);
  fresh_ = 0;
  return 0;
}

namespace {

// Row kernels with every value passed by value, so that the byte stores cannot alias
// the loop bounds and the loops vectorise.
void guideBinsRow(const float* __restrict g, unsigned char* __restrict b, int n, float lo, float hi,
                  float invR, float offset, int maxBin) {
  for (int x = 0; x < n; ++x) {
    const int zi = int(zv::grid::valueCoordinate(clampToRange(g[x], lo, hi), lo, invR, offset));
    b[x] = static_cast<unsigned char>(zi < maxBin ? zi : maxBin);
  }
}

void guideBinsAndFractionsRow(const float* __restrict g, unsigned char* __restrict b,
                              float* __restrict f, int n, float lo, float hi, float invR,
                              float offset) {
  for (int x = 0; x < n; ++x) {
    const float z = zv::grid::valueCoordinate(clampToRange(g[x], lo, hi), lo, invR, offset);
    const int zi = int(z);
    b[x] = static_cast<unsigned char>(zi);
    f[x] = z - float(zi);
  }
}

}  // namespace

void BilateralGrid::buildGrid(const GIMG<float>& image, const GIMG<float>& guide) {
  // A guide at the very top of a range that is a whole number of bins would land in
  // bin gd - 2, which the blur overwrites with its border copy: such pixels would drop
  // out of the grid and read back 0. The clamped guide keeps z within
  // offset..n + offset (<= 254), and the index is held in the last inner bin.
  const float lo = min_, hi = max_;
  const float invR = 1.0f / r_;
  const float offset = float(zv::grid::kPadZ + 1);
  const int maxBin = geom_.gd - 3;
  // Splat: many pixels add into one cell, so a cell's sum depends on the order of its
  // pixels. The pixel rows of one row of cells only reach that row of cells: whole rows
  // of cells go to the threads, and each cell still sums its pixels row by row, left to
  // right, as one pass over the image would. Each row's value indices are made just
  // before its pixels are added.
  const int gd = geom_.gd;
  const std::size_t rowCells = std::size_t(geom_.gw) * gd;
  const int first = zv::grid::kPadXY + 1;
  std::vector<std::size_t> colOffset(width_);
  for (int x = 0; x < width_; ++x) colOffset[x] = std::size_t(first + x / s_) * gd;
  float* sums = values_.data();
  float* weights = weights_.data();
  const int cellRows = (height_ + s_ - 1) / s_;
  zv::grid::forRange(0, cellRows, std::size_t(width_) * std::size_t(s_) * 3, [&](int cy) {
    std::vector<unsigned char> bins(static_cast<std::size_t>(width_));
    unsigned char* b = bins.data();
    const std::size_t base = std::size_t(first + cy) * rowCells;
    const int y1 = std::min(height_, (cy + 1) * s_);
    for (int y = cy * s_; y < y1; ++y) {
      guideBinsRow(guide.row(y), b, width_, lo, hi, invR, offset, maxBin);
      const float* v = image.row(y);
      for (int x = 0; x < width_; ++x) {
        const std::size_t k = base + colOffset[x] + b[x];
        sums[k] += v[x];
        weights[k] += 1.0f;
      }
    }
  });
  zv::grid::blurGrid(weights, scratch_.data(), geom_);
  zv::grid::blurGrid(sums, scratch_.data(), geom_);
  zv::grid::forRange(0, geom_.gh, rowCells, [&](int y) {
    float* sum = sums + std::size_t(y) * rowCells;
    const float* weight = weights + std::size_t(y) * rowCells;
    for (std::size_t i = 0; i < rowCells; ++i) sum[i] /= weight[i];
  });
}

void BilateralGrid::interpGrid(GIMG<float>& image, const GIMG<float>& guide, const zv::grid::RowDone& rowDone) {
  // Value coordinates row by row, each read back while they are in cache. image and
  // guide may be one plane: a row's coordinates are made before the row is written.
  const float lo = min_, hi = max_;
  const float invR = 1.0f / r_;
  const float offset = float(zv::grid::kPadZ) + 0.5f;
  const int w = width_;
  const auto coords = [&](int y, unsigned char* bins, float* fractions) {
    guideBinsAndFractionsRow(guide.row(y), bins, fractions, w, lo, hi, invR, offset);
  };
  zv::grid::sliceRows(image, values_.data(), geom_, s_, coords, rowDone);
}
