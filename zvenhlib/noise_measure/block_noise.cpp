// Noise of the normalised planes on their quietest blocks, and the engine's estimate
// rescaled to it (see block_noise.h).
#include "zvenhlib/noise_measure/block_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "zvutils/noise_normalize.h"
#include "zvutils/threading/parallel.h"

namespace zv::noise {

namespace {

constexpr double kMadToSigma = 1.0 / 0.6744897501960817;  // Gaussian: sigma = median |x| / 0.6745
constexpr float kClipFactor = 0.95f;                      // the engine's normaliser
constexpr double kFullScale = 32767.0;
constexpr double kLn2 = 0.6931471805599453;               // median of an exponential over its mean
constexpr float kGuessLevel = 0.005f;                     // the estimate's model when its bands are empty

struct BlockStats {
  double activity;  // mean squared horizontal and vertical cell detail
  int x, y;         // top-left pixel
};

// Mean of `plane` over the block at (x0, y0).
double blockMean(const GIMG<short>& plane, int x0, int y0, int side) {
  double sum = 0;
  for (int y = y0; y < y0 + side; ++y) {
    const short* r = plane.row(y);
    for (int x = x0; x < x0 + side; ++x) sum += r[x];
  }
  return sum / (double(side) * side);
}

// A cell of a clipped pixel carries cut-off noise: it is left out.
bool cellUsable(const GIMG<unsigned char>* clipped, int x, int y) {
  if (!clipped) return true;
  const unsigned char* r0 = clipped->row(y);
  const unsigned char* r1 = clipped->row(y + 1);
  return !(r0[x] | r0[x + 1] | r1[x] | r1[x + 1]);
}

// Mean squared horizontal and vertical detail of the block's usable 2 x 2 cells, and
// their number.
struct BlockActivity {
  double activity;
  int cells;
};

BlockActivity blockActivity(const GIMG<short>& plane, const GIMG<unsigned char>* clipped, int x0, int y0,
                            int side) {
  double sum = 0;
  int cells = 0;
  for (int y = y0; y < y0 + side; y += 2) {
    const short* r0 = plane.row(y);
    const short* r1 = plane.row(y + 1);
    for (int x = x0; x < x0 + side; x += 2) {
      if (!cellUsable(clipped, x, y)) continue;
      const double a = r0[x], b = r0[x + 1], c = r1[x], d = r1[x + 1];
      const double across = 0.5 * (a - b + c - d), down = 0.5 * (a + b - c - d);
      sum += across * across + down * down;
      ++cells;
    }
  }
  return {cells > 0 ? sum / cells : 0.0, cells};
}

// Where a block's cells are read in another plane: `x`, `y` pixels away (the cells the mask
// leaves out stay those of the block itself).
struct Shift {
  int x = 0, y = 0;
};

// Whether the block at (x0, y0) moved by `shift` lies within the plane.
bool shiftFits(Shift shift, int x0, int y0, int side, const GIMG<short>& plane) {
  return x0 + shift.x >= 0 && x0 + shift.x + side <= plane.roiWidth && y0 + shift.y >= 0 &&
         y0 + shift.y + side <= plane.roiHeight;
}

// (h^2 + v^2) / 2 of the cell a b / c d, h and v its horizontal and vertical details.
inline float acrossOfCell(float a, float b, float c, float d) {
  const float h = 0.5f * (a - b + c - d), v = 0.5f * (a + b - c - d);
  return 0.5f * (h * h + v * v);
}

// |(a - b - c + d) / 2| of every usable cell of the block, appended.
void appendDiagonals(const GIMG<short>& plane, const GIMG<unsigned char>* clipped, int x0, int y0, int side,
                     std::vector<float>& out, Shift shift = {}) {
  for (int y = y0; y < y0 + side; y += 2) {
    const short* r0 = plane.row(y + shift.y) + shift.x;
    const short* r1 = plane.row(y + 1 + shift.y) + shift.x;
    for (int x = x0; x < x0 + side; x += 2)
      if (cellUsable(clipped, x, y))
        out.push_back(0.5f * std::fabs(float(r0[x]) - float(r0[x + 1]) - float(r1[x]) + float(r1[x + 1])));
  }
}

// (h^2 + v^2) / 2 of every usable cell of the block, h and v its horizontal and vertical
// details, appended: for Gaussian noise of sigma each is an exponential of mean sigma^2.
void appendAcross(const GIMG<short>& plane, const GIMG<unsigned char>* clipped, int x0, int y0, int side,
                  std::vector<float>& out, Shift shift = {}) {
  for (int y = y0; y < y0 + side; y += 2) {
    const short* r0 = plane.row(y + shift.y) + shift.x;
    const short* r1 = plane.row(y + 1 + shift.y) + shift.x;
    for (int x = x0; x < x0 + side; x += 2) {
      if (cellUsable(clipped, x, y)) out.push_back(acrossOfCell(r0[x], r0[x + 1], r1[x], r1[x + 1]));
    }
  }
}

// (h^2 + v^2) / 2 of every usable cell of the change from the earlier plane, `shift` away, to
// this one, appended.
void appendChangeAcross(const GIMG<short>& plane, const GIMG<short>& earlier, const GIMG<unsigned char>* clipped,
                        int x0, int y0, int side, Shift shift, std::vector<float>& out) {
  for (int y = y0; y < y0 + side; y += 2) {
    const short* r0 = plane.row(y);
    const short* r1 = plane.row(y + 1);
    const short* e0 = earlier.row(y + shift.y) + shift.x;
    const short* e1 = earlier.row(y + 1 + shift.y) + shift.x;
    for (int x = x0; x < x0 + side; x += 2) {
      if (cellUsable(clipped, x, y))
        out.push_back(acrossOfCell(float(r0[x] - e0[x]), float(r0[x + 1] - e0[x + 1]), float(r1[x] - e1[x]),
                                   float(r1[x + 1] - e1[x + 1])));
    }
  }
}

// How far the frame before's picture may have moved under the frame for it to be followed.
constexpr int kMatchReach = 6;
// The busiest blocks the picture's motion is read on: texture anchors a match, where the
// quiet blocks read for noise match about as well anywhere.
constexpr std::size_t kMotionBlocks = 64;
// A block follows the picture to another place only where it matches clearly better there
// than in its own: over noise alone every place matches about as well.
constexpr double kClearlyBetterMatch = 0.8;

// Sum of absolute differences between the block at (x0, y0) and the earlier plane's block
// `shift` away.
std::int64_t blockDifference(const GIMG<short>& plane, const GIMG<short>& earlier, int x0, int y0, int side, Shift shift) {
  std::int64_t sum = 0;
  for (int y = y0; y < y0 + side; ++y) {
    const short* a = plane.row(y) + x0;
    const short* b = earlier.row(y + shift.y) + x0 + shift.x;
    int row = 0;
    for (int x = 0; x < side; ++x) row += std::abs(int(a[x]) - int(b[x]));
    sum += row;
  }
  return sum;
}

// Where the block at (x0, y0) lies in the earlier plane: the shift within kMatchReach of the
// least difference, where clearly better than none.
Shift matchedShift(const GIMG<short>& plane, const GIMG<short>& earlier, int x0, int y0, int side) {
  const std::int64_t still = blockDifference(plane, earlier, x0, y0, side, {});
  std::int64_t best = still;
  Shift found;
  for (int dy = -kMatchReach; dy <= kMatchReach; ++dy)
    for (int dx = -kMatchReach; dx <= kMatchReach; ++dx) {
      if ((dx == 0 && dy == 0) || !shiftFits({dx, dy}, x0, y0, side, plane)) continue;
      const std::int64_t d = blockDifference(plane, earlier, x0, y0, side, {dx, dy});
      if (d < best) {
        best = d;
        found = {dx, dy};
      }
    }
  return double(best) < kClearlyBetterMatch * double(still) ? found : Shift{};
}

// How the picture moved from the earlier plane to this one (a pan): the shift most of the
// busiest blocks match at, where more than half of them match within a pixel of it; none otherwise (a still
// picture, a zoom about the middle, a subject moving on its own, noise alone).
Shift pictureShift(const GIMG<short>& plane, const GIMG<short>& earlier, std::vector<BlockStats> busiest, int side) {
  const std::size_t count = std::min(busiest.size(), kMotionBlocks);
  if (count == 0) return {};
  std::nth_element(busiest.begin(), busiest.begin() + std::ptrdiff_t(count - 1), busiest.end(),
                   [](const BlockStats& a, const BlockStats& b) { return a.activity > b.activity; });
  std::vector<Shift> found(count);
  zv::parallelFor(0, int(count), [&](int k) {
    const BlockStats& b = busiest[std::size_t(k)];
    found[std::size_t(k)] = matchedShift(plane, earlier, b.x, b.y, side);
  });
  constexpr int kSide = 2 * kMatchReach + 1;
  std::vector<int> votes(kSide * kSide, 0);
  for (const Shift& f : found) ++votes[std::size_t((f.y + kMatchReach) * kSide + f.x + kMatchReach)];
  const auto most = std::max_element(votes.begin(), votes.end());
  const int at = int(most - votes.begin());
  const Shift mode{at % kSide - kMatchReach, at / kSide - kMatchReach};
  // A move between whole pixels splits its blocks between the shifts either side.
  std::size_t near = 0;
  for (const Shift& f : found) near += std::abs(f.x - mode.x) <= 1 && std::abs(f.y - mode.y) <= 1 ? 1 : 0;
  return 2 * near > count ? mode : Shift{};
}

// The shift within the plane's bounds for the block at (x0, y0), none where it would leave them.
Shift shiftWithin(Shift shift, int x0, int y0, int side, const GIMG<short>& plane) {
  return shiftFits(shift, x0, y0, side, plane) ? shift : Shift{};
}

// The quietest share of a pool of blocks (not empty), at least settings.minBlocks of them,
// moved to its front; their number.
std::size_t putQuietestFirst(std::vector<BlockStats>& pool, const BlockNoiseSettings& settings) {
  const std::size_t wanted = std::min(
      pool.size(), std::max<std::size_t>(std::size_t(settings.minBlocks),
                                         std::size_t(std::ceil(double(settings.quietShare) * double(pool.size())))));
  std::nth_element(pool.begin(), pool.begin() + std::ptrdiff_t(wanted - 1), pool.end(),
                   [](const BlockStats& a, const BlockStats& b) { return a.activity < b.activity; });
  return wanted;
}

// The median of `values` (not empty), reordering them.
float medianOf(std::vector<float>& values) {
  auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The two pixel maps of the host image: spread 2 |c - 1/2| of its farthest channel c (of
// full scale), and clipped where a channel sits at 0 or at the top of its range (255, or
// 32767 and above).
template <class T>
void pixelMaps(const PSImage& image, double top, GIMG<short>& spread, GIMG<unsigned char>& clipped) {
  zv::parallelFor(0, image.height, [&](int y) {
    const T* s = reinterpret_cast<const T*>(static_cast<const unsigned char*>(image.data) +
                                            std::ptrdiff_t(y) * image.rowBytes);
    short* f = spread.row(y);
    unsigned char* m = clipped.row(y);
    for (int x = 0; x < image.width; ++x) {
      double farthest = 0;
      bool atEnd = false;
      for (int k = 0; k < 3; ++k) {
        const double c = std::min(double(s[3 * x + k]), top) / top;
        farthest = std::max(farthest, std::fabs(2.0 * c - 1.0));
        atEnd = atEnd || c <= 0.0 || c >= 1.0;
      }
      f[x] = short(std::lround(farthest * kFullScale));
      m[x] = atEnd ? 1 : 0;
    }
  });
}

// The host rows as the 16-bit transform reads them: samples above 32767 lowered.
std::vector<unsigned short> cappedRows(const PSImage& image) {
  const std::size_t perRow = std::size_t(image.width) * 3;
  std::vector<unsigned short> rows(perRow * std::size_t(image.height));
  zv::parallelFor(0, image.height, [&](int y) {
    const auto* src = reinterpret_cast<const unsigned short*>(static_cast<const unsigned char*>(image.data) +
                                                              std::ptrdiff_t(y) * image.rowBytes);
    unsigned short* dst = rows.data() + perRow * std::size_t(y);
    for (std::size_t i = 0; i < perRow; ++i) dst[i] = std::min<unsigned short>(src[i], 32767);
  });
  return rows;
}

}  // namespace

float blockNoise(const GIMG<short>& plane, const GIMG<short>& spread, const GIMG<unsigned char>* clipped,
                 const BlockNoiseSettings& settings) {
  const int side = std::max(2, settings.blockSide & ~1);
  const int across = plane.roiWidth / side, down = plane.roiHeight / side;
  if (across < 1 || down < 1) return -1.0f;
  const double widest = settings.maxSpread * kFullScale;

  const int cells = (side / 2) * (side / 2);
  // Every block measured on the rows' threads, then listed in row-major order as before.
  struct Measured {
    BlockActivity activity;
    bool eligible;
  };
  std::vector<Measured> measured(std::size_t(across) * std::size_t(down));
  zv::parallelFor(0, down, [&](int j) {
    for (int i = 0; i < across; ++i) {
      const int x = i * side, y = j * side;
      Measured& m = measured[std::size_t(j) * std::size_t(across) + std::size_t(i)];
      m.activity = blockActivity(plane, clipped, x, y, side);
      m.eligible = m.activity.cells > 0 && blockMean(spread, x, y, side) <= widest && 4 * m.activity.cells >= 3 * cells;
    }
  });
  std::vector<BlockStats> all, eligible;
  all.reserve(measured.size());
  for (int j = 0; j < down; ++j)
    for (int i = 0; i < across; ++i) {
      const Measured& m = measured[std::size_t(j) * std::size_t(across) + std::size_t(i)];
      if (m.activity.cells == 0) continue;
      const BlockStats b{m.activity.activity, i * side, j * side};
      all.push_back(b);
      if (m.eligible) eligible.push_back(b);
    }
  // An image all near the ends of its range (a night sky) has no eligible block, and most of
  // its cells hold a clipped sample: the few left lie on stars and lights, not on noise. The
  // cut-off noise of the sky measures low, which errs on the side of leaving the image be.
  if (eligible.empty() && clipped) return blockNoise(plane, spread, nullptr, settings);
  std::vector<BlockStats>& pool = eligible.empty() ? all : eligible;
  if (pool.empty()) return -1.0f;
  const std::size_t wanted = putQuietestFirst(pool, settings);

  std::vector<float> diagonals;
  diagonals.reserve(wanted * std::size_t(side / 2) * std::size_t(side / 2));
  for (std::size_t k = 0; k < wanted; ++k) appendDiagonals(plane, clipped, pool[k].x, pool[k].y, side, diagonals);
  return float(double(medianOf(diagonals)) * kMadToSigma);
}

std::vector<std::vector<BandNoise>> blockNoiseByBands(const GIMG<short>& plane, const GIMG<short>& level,
                                                     const std::vector<BandSplit>& splits, const GIMG<short>& spread,
                                                     const GIMG<unsigned char>* clipped, const BlockNoiseSettings& settings,
                                                     const GIMG<short>* earlier) {
  std::vector<std::vector<BandNoise>> out;
  for (const BandSplit& split : splits) out.emplace_back(std::size_t(std::max(split.bands, 0)));
  const int side = std::max(2, settings.blockSide & ~1);
  const int across = plane.roiWidth / side, down = plane.roiHeight / side;
  if (across < 1 || down < 1) return out;
  const double widest = settings.maxSpread * kFullScale;
  const int cells = (side / 2) * (side / 2);
  // Each block with and without its clipped cells, its mean level and whether it is eligible:
  // measured once for every split.
  struct Measured {
    BlockActivity kept, all;
    int level;
    bool narrow;  // mean spread within the settings' bound
  };
  std::vector<Measured> measured(std::size_t(across) * std::size_t(down));
  zv::parallelFor(0, down, [&](int j) {
    for (int i = 0; i < across; ++i) {
      const int x = i * side, y = j * side;
      Measured& m = measured[std::size_t(j) * std::size_t(across) + std::size_t(i)];
      m.kept = blockActivity(plane, clipped, x, y, side);
      m.all = clipped ? blockActivity(plane, nullptr, x, y, side) : m.kept;
      m.level = int(blockMean(level, x, y, side));
      m.narrow = blockMean(spread, x, y, side) <= widest;
    }
  });
  // The same cells of the frame before are those the picture moved from (a pan brings other
  // texture under a block, which would read as noise that frame kept and the coding took here).
  Shift moved;
  if (earlier != nullptr) {
    std::vector<BlockStats> blocks;
    blocks.reserve(measured.size());
    for (int j = 0; j < down; ++j)
      for (int i = 0; i < across; ++i) blocks.push_back({measured[std::size_t(j) * std::size_t(across) + std::size_t(i)].all.activity, i * side, j * side});
    moved = pictureShift(plane, *earlier, std::move(blocks), side);
  }
  for (std::size_t s = 0; s < splits.size(); ++s) {
    const int bandWidth = splits[s].bandWidth, bands = splits[s].bands;
    if (bands < 1 || bandWidth < 1) continue;
    const auto bandOf = [&](const Measured& m) { return std::clamp(m.level / bandWidth, 0, bands - 1); };
    for (int band = 0; band < bands; ++band) {
      // The band's pool as blockNoise picks it for the whole plane, in row-major order.
      std::vector<BlockStats> pool;
      const GIMG<unsigned char>* cellsLeftOut = clipped;
      for (int tier = 0; tier < 3 && pool.empty(); ++tier) {
        cellsLeftOut = tier == 0 ? clipped : nullptr;
        for (int j = 0; j < down; ++j)
          for (int i = 0; i < across; ++i) {
            const Measured& m = measured[std::size_t(j) * std::size_t(across) + std::size_t(i)];
            if (bandOf(m) != band) continue;
            const BlockActivity& a = tier == 0 ? m.kept : m.all;
            const bool eligible = tier == 2 || (m.narrow && a.cells > 0 && 4 * a.cells >= 3 * cells);
            if (eligible) pool.push_back({a.activity, i * side, j * side});
          }
      }
      BandNoise& b = out[s][std::size_t(band)];
      b.blocks = int(std::count_if(measured.begin(), measured.end(), [&](const Measured& m) { return bandOf(m) == band; }));
      if (pool.empty()) continue;
      const std::size_t wanted = putQuietestFirst(pool, settings);
      std::vector<float> diagonals, acrossDetails;
      for (std::size_t k = 0; k < wanted; ++k) {
        appendDiagonals(plane, cellsLeftOut, pool[k].x, pool[k].y, side, diagonals);
        appendAcross(plane, cellsLeftOut, pool[k].x, pool[k].y, side, acrossDetails);
      }
      if (diagonals.empty()) continue;
      b.diagonal = float(double(medianOf(diagonals)) * kMadToSigma);
      b.across = float(std::sqrt(double(medianOf(acrossDetails)) / kLn2));
      if (earlier == nullptr) continue;
      std::vector<float> earlierDiagonals, earlierAcross, changeAcross;
      for (std::size_t k = 0; k < wanted; ++k) {
        const Shift shift = shiftWithin(moved, pool[k].x, pool[k].y, side, plane);
        appendDiagonals(*earlier, cellsLeftOut, pool[k].x, pool[k].y, side, earlierDiagonals, shift);
        appendAcross(*earlier, cellsLeftOut, pool[k].x, pool[k].y, side, earlierAcross, shift);
        appendChangeAcross(plane, *earlier, cellsLeftOut, pool[k].x, pool[k].y, side, shift, changeAcross);
      }
      b.earlierDiagonal = float(double(medianOf(earlierDiagonals)) * kMadToSigma);
      b.earlierAcross = float(std::sqrt(double(medianOf(earlierAcross)) / kLn2));
      b.changeAcross = float(std::sqrt(double(medianOf(changeAcross)) / kLn2 / 2.0));
    }
  }
  return out;
}

std::vector<BandNoise> blockNoiseByBand(const GIMG<short>& plane, const GIMG<short>& level, int bandWidth, int bands,
                                        const GIMG<short>& spread, const GIMG<unsigned char>* clipped,
                                        const BlockNoiseSettings& settings, const GIMG<short>* earlier) {
  return blockNoiseByBands(plane, level, {{bandWidth, bands}}, spread, clipped, settings, earlier).front();
}

namespace {

// The estimate rescaled once (see refineNoiseEstimate); it holds noise.
bool rescaleToBlocks(const PSImage& image, Hu4NoiseEstimate& estimate, const BlockNoiseSettings& settings) {
  zv::NoiseNormalizerTables tables;
  NoiseNormalizer& n = tables.normalizer();
  const NoiseNormalizer* const ns[3] = {&n, &n, &n};
  const float gain = setup(n, estimate.sigmaBlack, estimate.sigmaY, estimate.sigmaWhite, kClipFactor);
  if (!(gain > 0.0f)) return false;

  std::unique_ptr<GIMG<short>> yuv[3];
  for (auto& p : yuv) p = std::make_unique<GIMG<short>>(image.width, image.height);
  GIMG<short>* const planes[3] = {yuv[0].get(), yuv[1].get(), yuv[2].get()};
  if (image.type == PS_RGB8) {
    zvRGBToYUV(static_cast<const unsigned char*>(image.data), image.rowBytes, image.width, image.height, planes, ns);
  } else {
    const std::vector<unsigned short> rows = cappedRows(image);
    zvRGBToYUV(rows.data(), image.width * 3 * int(sizeof(unsigned short)), image.width, image.height, planes, ns);
  }
  GIMG<short> spread(image.width, image.height);
  GIMG<unsigned char> clipped(image.width, image.height);
  if (image.type == PS_RGB8)
    pixelMaps<unsigned char>(image, 255.0, spread, clipped);
  else
    pixelMaps<unsigned short>(image, 32767.0, spread, clipped);
  float measured[3];
  for (int k = 0; k < 3; ++k) {
    measured[k] = blockNoise(*yuv[k], spread, &clipped, settings) / float(kFullScale);
    if (!(measured[k] > 0.0f)) return false;
  }

  // The normaliser's gain is its mid-grey slope times the luma level: scaling the whole
  // model scales the gain alike, up to the table's bounds on the noise it models, which a
  // second pass takes out.
  Hu4NoiseEstimate e = estimate;
  const float toModel = estimate.sigmaY / gain;  // plane noise -> model level
  const float ratio = measured[0] * toModel / estimate.sigmaY;
  e.sigmaY = measured[0] * toModel;
  e.sigmaU = measured[1] * toModel;
  e.sigmaV = measured[2] * toModel;
  e.sigmaBlack = estimate.sigmaBlack * ratio;
  e.sigmaWhite = estimate.sigmaWhite * ratio;
  const float again = setup(n, e.sigmaBlack, e.sigmaY, e.sigmaWhite, kClipFactor);
  if (again > 0.0f) {
    const float c = measured[0] / again;
    for (float* level : {&e.sigmaY, &e.sigmaU, &e.sigmaV, &e.sigmaBlack, &e.sigmaWhite}) *level *= c;
  }
  if (!std::isfinite(e.sigmaY) || !std::isfinite(e.sigmaU) || !std::isfinite(e.sigmaV) ||
      !std::isfinite(e.sigmaBlack) || !std::isfinite(e.sigmaWhite))
    return false;
  estimate = e;
  return true;
}

}  // namespace

bool refineNoiseEstimate(const PSImage& image, Hu4NoiseEstimate& estimate, const BlockNoiseSettings& settings) {
  if (image.width < 2 || image.height < 2) return false;
  if (estimate.sigmaY > 0.0f) return rescaleToBlocks(image, estimate, settings);
  // No flat sample of the estimate fell in its band (a black sky, a small crop of dark and
  // bright areas): a flat model at the level the estimate's own model falls back to. Planes
  // normalised with that guess read the noise low; a second pass on planes normalised with
  // the first's levels comes within a tenth of a dB of an estimate that held noise.
  Hu4NoiseEstimate guess{kGuessLevel, kGuessLevel, kGuessLevel, kGuessLevel, kGuessLevel, estimate.tableBlend};
  if (!rescaleToBlocks(image, guess, settings) || !rescaleToBlocks(image, guess, settings)) return false;
  estimate = guess;
  return true;
}

}  // namespace zv::noise
