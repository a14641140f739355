// Regional contrast-limited histogram equalisation on a grid of spatial cells x value
// bins: count the pixels per cell and bin (on several threads, exactly), clip and flatten
// per cell, blur across cells, map each cell to its cumulative tone curve, slice back
// trilinearly. Value coordinates are made row by row where they are used.
#include "zvenhlib/grid/region_hist_grid.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "zvutils/engine_errors.h"
#include "zvutils/threading/parallel.h"

namespace zv::grid {

void clipCell(float* bins, int n, float clipFactor, float clipMultiplier) {
  float sum = 0.0f, mx = 0.0f;
  for (int k = 0; k < n; ++k) {
    sum += bins[k];
    mx = bins[k] > mx ? bins[k] : mx;
  }
  const float m = sum / float(n) * clipMultiplier;
  float limit = clipFactor * m;
  if (clipFactor > 0.8f && mx > m) limit = (mx - 0.8f * m) * (clipFactor - 0.8f) / 0.2f + 0.8f * m;
  float excess = 0.0f;
  for (int k = 0; k < n; ++k) excess += bins[k] > limit ? bins[k] - limit : 0.0f;
  const float share = excess / float(n);
  for (int k = 0; k < n; ++k) bins[k] = (bins[k] < limit ? bins[k] : limit) + share;
}

void flattenCell(float* bins, int n, float q) {
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) sum += bins[k];
  const float even = (1.0f - q) * (sum / float(n - 2 * kPadZ - 2));
  for (int k = 0; k < n; ++k) bins[k] = q * bins[k] + even;
}

float binWeight(int k, int gd, float centre, float contrast, float widthFactor) {
  const float d = float(gd);
  const float u = float(k) - centre * d;
  const float width = (u > 0.0f ? (1.0f - centre) * d : centre * d) * widthFactor + 1e-6f;
  const float t = u / width;
  const float e = std::exp(-(t * t));
  return contrast > 0.0f ? 1.0f + contrast * e : 1.0f - contrast * (1.0f - e);
}

void mapCell(float* bins, int gd, const float* weights, float bottom, float span) {
  for (int k = 0; k <= kPadZ; ++k) bins[k] = weights[k] * 1e-12f;
  float f = 1e-12f;
  for (int k = kPadZ + 1; k <= gd - kPadZ - 2; ++k) {
    f += weights[k] * bins[k];
    bins[k] = f;
  }
  for (int k = gd - kPadZ - 1; k < gd; ++k) bins[k] = weights[k] * f;
  const float toneSpan = span * (1.0f - bottom);
  for (int k = 0; k < gd; ++k) bins[k] = bins[k] * toneSpan / f + bottom;
}

}  // namespace zv::grid

namespace {

// Row kernels with every value passed by value, so that the loops vectorise.
// Build index: trunc(c + pZ + 1) saturated to 0..gd-1.
void buildBinsRow(const float* __restrict p, unsigned char* __restrict b, int n, float lo,
                  float invR, float topBin) {
  for (int x = 0; x < n; ++x) {
    float z = zv::grid::valueCoordinate(p[x], lo, invR, float(zv::grid::kPadZ + 1));
    z = z < topBin ? z : topBin;
    z = z >= 0.0f ? z : 0.0f;
    b[x] = static_cast<unsigned char>(int(z));
  }
}

// Slice coordinate zf = c + pZ, held within 0..gd-1 with its integer part at most gd-2.
void sliceBinsRow(const float* __restrict p, unsigned char* __restrict b, float* __restrict f,
                  int n, float lo, float invR, float top, int lastBin) {
  for (int x = 0; x < n; ++x) {
    float z = zv::grid::valueCoordinate(p[x], lo, invR, float(zv::grid::kPadZ));
    z = z < top ? z : top;
    z = z >= 0.0f ? z : 0.0f;
    int zi = int(z);
    zi = zi < lastBin ? zi : lastBin;
    b[x] = static_cast<unsigned char>(zi);
    f[x] = z - float(zi);
  }
}

}  // namespace

RegionHistGrid::~RegionHistGrid() {
  if (!freeAll()) zv::recordEngineError(ERR_GUARD_BYTE);
}

bool RegionHistGrid::freeAll() noexcept {
  const bool ok = hist_.guardIntact() && scratch_.guardIntact() && history_.guardIntact();
  hist_.free();
  scratch_.free();
  history_.free();
  geom_ = {};
  width_ = height_ = 0;
  return ok;
}

void RegionHistGrid::release() {
  if (!freeAll()) throw ERR_GUARD_BYTE;
}

int RegionHistGrid::setup(int w, int h, float rangeMin, float rangeMax, int spatialSampling,
                          float rangeSampling, float bottom, float span, float contrast,
                          float centre, int historyOn) {
  if (!zv::grid::setupArgumentsValid(w, h, rangeMin, rangeMax, spatialSampling)) return 5;
  const zv::grid::GridGeometry g =
      zv::grid::GridGeometry::make(w, h, rangeMin, rangeMax, spatialSampling, rangeSampling);
  const bool keep = isSetUp() && g.gw == geom_.gw && g.gh == geom_.gh && g.gd == geom_.gd &&
                    w == width_ && h == height_ && (historyOn != 0) == (historyOn_ != 0);
  if (!keep) {
    release();
    try {
      const std::size_t cells = g.cells();
      hist_.allocate(cells);
      scratch_.allocate(cells);
      if (historyOn) history_.allocate(cells);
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
  bottom_ = bottom;
  span_ = span;
  contrast_ = contrast;
  centre_ = centre;
  historyOn_ = historyOn;
  firstRun_ = 1;
  return 0;
}

int RegionHistGrid::apply(GIMG<float>& plane, float amount, float historyWeight, float clipFactor,
                          const zv::grid::RowDone& rowDone) {
  if (!isSetUp() || plane.roiWidth != width_ || plane.roiHeight != height_) return 2;
  clipFactor_ = clipFactor;
  hist_.fill(0.25f);
  build(plane, amount);
  if (historyOn_ && !history_.empty())
    zv::grid::blendWithPrevious(hist_, history_, firstRun_ != 0, historyWeight);
  slice(plane, rowDone);
  firstRun_ = 0;
  return 0;
}

void RegionHistGrid::build(const GIMG<float>& plane, float amount) {
  const float q = amount > 1.0f ? 1.0f : (amount >= 0.0f ? amount : 0.0f);
  const int gw = geom_.gw, gh = geom_.gh, gd = geom_.gd;
  const std::size_t rowCells = std::size_t(gw) * gd;
  float* hist = hist_.data();
  countPixels(plane, hist);
  // Clip and flatten every cell, padding cells included.
  const float clip = clipFactor_, mult = clipMultiplier;
  zv::grid::forRange(0, gh, std::size_t(gw) * gd * 4, [&](int y) {
    for (int x = 0; x < gw; ++x) {
      float* cell = hist + std::size_t(y) * rowCells + std::size_t(x) * gd;
      zv::grid::clipCell(cell, gd, clip, mult);
      if (q < 0.99f) zv::grid::flattenCell(cell, gd, q);
    }
  });
  zv::grid::blurGrid(hist, scratch_.data(), geom_);
  // Tone mapping of the interior cells.
  std::vector<float> weights(gd);
  for (int k = 0; k < gd; ++k)
    weights[k] = zv::grid::binWeight(k, gd, centre_, contrast_, widthFactor);
  const float bottom = bottom_, span = span_;
  zv::grid::forRange(zv::grid::kPadXY, gh - zv::grid::kPadXY, std::size_t(gw) * gd * 4, [&](int y) {
    for (int x = zv::grid::kPadXY; x < gw - zv::grid::kPadXY; ++x)
      zv::grid::mapCell(hist + std::size_t(y) * rowCells + std::size_t(x) * gd, gd, weights.data(),
                        bottom, span);
  });
}

void RegionHistGrid::countPixels(const GIMG<float>& plane, float* hist) const {
  const int gd = geom_.gd;
  const int w = width_;
  const float lo = min_;
  const float invR = 1.0f / r_;
  const float topBin = float(gd - 1);
  // Build index of a row, saturated at the top bin (values are not clamped here), made
  // just before the row's pixels are counted.
  const auto binsOf = [&](int y, unsigned char* b) { buildBinsRow(plane.row(y), b, w, lo, invR, topBin); };
  const int first = zv::grid::kPadXY + 1;
  const std::size_t rowCells = std::size_t(geom_.gw) * gd;
  std::vector<std::size_t> colOffset(w);
  for (int x = 0; x < w; ++x) colOffset[x] = std::size_t(first + x / s_) * gd;
  const int cellRows = (height_ + s_ - 1) / s_;
  const int threads = omp_get_max_threads();
  const std::int64_t pixels = std::int64_t(w) * height_;
  // Enough rows of cells (or too little work) for the threads: whole rows of cells side
  // by side, each cell counting its pixels in image order, as one pass would.
  if (cellRows >= 2 * threads || pixels < (std::int64_t(1) << 18) || pixels >= kExactCounts) {
    zv::grid::forRange(0, cellRows, std::size_t(w) * std::size_t(s_) * 2, [&](int cy) {
      std::vector<unsigned char> bins(static_cast<std::size_t>(w));
      unsigned char* b = bins.data();
      const std::size_t base = std::size_t(first + cy) * rowCells;
      const int y1 = std::min(height_, (cy + 1) * s_);
      for (int y = cy * s_; y < y1; ++y) {
        binsOf(y, b);
        for (int x = 0; x < w; ++x) hist[base + colOffset[x] + b[x]] += 1.0f;
      }
    });
    return;
  }
  // Few large cells: bands of pixel rows count into integer grids of their own over the
  // rows of cells they reach, summed per cell afterwards. A count below 2^24 is exact in
  // a float, and the cell's 0.25 plus the whole count rounds exactly as the same 0.25
  // with one added per pixel does, so the grid comes out the same.
  // Neighbouring pixels mostly fall into one bin: four interleaved counters per cell and
  // bin (pixel x counts into copy x % 4) keep the additions from waiting on each other.
  constexpr int kCopies = 4;
  const int bands = std::min(height_, 4 * threads);
  struct BandCounts {
    int cellRow0 = 0, cellRow1 = 0;  // rows of cells reached, [cellRow0, cellRow1)
    std::vector<std::uint32_t> counts;  // kCopies counters per cell and bin, side by side
  };
  std::vector<BandCounts> band(static_cast<std::size_t>(bands));
  zv::parallelForDynamic(0, bands, [&](int k) {
    const int y0 = int(std::int64_t(height_) * k / bands), y1 = int(std::int64_t(height_) * (k + 1) / bands);
    BandCounts& c = band[std::size_t(k)];
    if (y1 <= y0) return;
    c.cellRow0 = y0 / s_;
    c.cellRow1 = (y1 - 1) / s_ + 1;
    c.counts.assign(std::size_t(c.cellRow1 - c.cellRow0) * rowCells * kCopies, 0u);
    std::vector<unsigned char> bins(static_cast<std::size_t>(w));
    unsigned char* b = bins.data();
    for (int y = y0; y < y1; ++y) {
      std::uint32_t* base = c.counts.data() + std::size_t(y / s_ - c.cellRow0) * rowCells * kCopies;
      binsOf(y, b);
      for (int x = 0; x < w; ++x) ++base[(colOffset[x] + b[x]) * kCopies + std::size_t(x % kCopies)];
    }
  });
  zv::grid::forRange(0, cellRows, rowCells * std::size_t(bands) * kCopies, [&](int cy) {
    float* out = hist + std::size_t(first + cy) * rowCells;
    std::vector<std::uint32_t> total(rowCells, 0u);
    for (const BandCounts& c : band) {
      if (cy < c.cellRow0 || cy >= c.cellRow1) continue;
      const std::uint32_t* in = c.counts.data() + std::size_t(cy - c.cellRow0) * rowCells * kCopies;
      for (std::size_t i = 0; i < rowCells; ++i)
        for (int k = 0; k < kCopies; ++k) total[i] += in[i * kCopies + std::size_t(k)];
    }
    for (std::size_t i = 0; i < rowCells; ++i)
      if (total[i]) out[i] += float(total[i]);
  });
}

void RegionHistGrid::slice(GIMG<float>& plane, const zv::grid::RowDone& rowDone) {
  const int gd = geom_.gd;
  const float lo = min_;
  const float invR = 1.0f / r_;
  const float top = float(gd - 1);
  const int w = width_;
  // zf = c + pZ. Values outside the range read the nearest end bins rather than cells
  // beside their own. Row by row: a row's coordinates are made, then the row is
  // replaced by its mapping while they are in cache.
  const auto coords = [&](int y, unsigned char* bins, float* fractions) {
    sliceBinsRow(plane.row(y), bins, fractions, w, lo, invR, top, gd - 2);
  };
  zv::grid::sliceRows(plane, hist_.data(), geom_, s_, coords, rowDone);
}
