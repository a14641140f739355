// Cross bilateral smoothing on a grid: splat (one thread, cells are shared between
// pixels), blur and normalise, trilinear slice. The guide is clamped to the grid's
// range; its value coordinate is (g - min) * (1 / r).
#include "zvenhlib/grid/bilateral_grid.h"

#include <algorithm>
#include <vector>

#include "zvutils/engine_errors.h"
#include "zvutils/parallel.h"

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
  bin_.reset();
  workA_.reset();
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
      bin_ = std::make_unique<GIMG<unsigned char>>(w, h);
      workA_ = std::make_unique<GIMG<float>>(w, h);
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
  if (!isSetUp() || image.roiWidth != width_ || image.roiHeight != height_ ||
      guide.roiWidth != image.roiWidth || guide.roiHeight != image.roiHeight)
    return 2;
  weights_.fill(1e-11f);
  values_.fill(0.0f);
  buildGrid(image, guide);
  if (keepPrevious_ && !previous_.empty())
    zv::grid::blendWithPrevious(values_, previous_, fresh_ != 0, blend);
  interpGrid(image, guide);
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

void BilateralGrid::guideCoordinates(const GIMG<float>& guide, float offset, bool keepFraction) {
  const float lo = min_, hi = max_;
  const float invR = 1.0f / r_;
  const int w = width_;
  // The clamped guide keeps z within offset..n + offset (<= 254), so the truncation
  // needs no saturation.
  const int maxBin = keepFraction ? 255 : geom_.gd - 3;
  zv::grid::forRange(0, height_, std::size_t(w) * 2, [&](int y) {
    if (keepFraction)
      guideBinsAndFractionsRow(guide.row(y), bin_->row(y), workA_->row(y), w, lo, hi, invR, offset);
    else
      guideBinsRow(guide.row(y), bin_->row(y), w, lo, hi, invR, offset, maxBin);
  });
}

void BilateralGrid::buildGrid(const GIMG<float>& image, const GIMG<float>& guide) {
  // A guide at the very top of a range that is a whole number of bins would land in
  // bin gd - 2, which the blur overwrites with its border copy: such pixels would drop
  // out of the grid and read back 0. guideCoordinates keeps them in the last inner bin.
  guideCoordinates(guide, float(zv::grid::kPadZ + 1), false);
  // Splat on this thread alone: many pixels add into one cell.
  const int gd = geom_.gd;
  const std::size_t rowCells = std::size_t(geom_.gw) * gd;
  const int first = zv::grid::kPadXY + 1;
  std::vector<std::size_t> colOffset(width_);
  for (int x = 0; x < width_; ++x) colOffset[x] = std::size_t(first + x / s_) * gd;
  float* sums = values_.data();
  float* weights = weights_.data();
  for (int y = 0; y < height_; ++y) {
    const std::size_t base = std::size_t(first + y / s_) * rowCells;
    const float* v = image.row(y);
    const unsigned char* b = bin_->row(y);
    for (int x = 0; x < width_; ++x) {
      const std::size_t k = base + colOffset[x] + b[x];
      sums[k] += v[x];
      weights[k] += 1.0f;
    }
  }
  zv::grid::blurGrid(weights, scratch_.data(), geom_);
  zv::grid::blurGrid(sums, scratch_.data(), geom_);
  const std::size_t n = values_.cells();
  for (std::size_t i = 0; i < n; ++i) sums[i] /= weights[i];
}

void BilateralGrid::interpGrid(GIMG<float>& image, const GIMG<float>& guide) {
  guideCoordinates(guide, float(zv::grid::kPadZ) + 0.5f, true);
  zv::grid::sliceGrid(image, *bin_, *workA_, values_.data(), geom_, s_);
}
