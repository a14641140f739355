// Block matching of one tile: features of every block position, a FLANN forest of
// randomised kd-trees over them (built in place, no copy), and one approximate
// k-nearest-neighbour search per reference block.
#include "zvenhlib/dct3d/block_match.h"

// Before FLANN's headers: the kd-trees' random numbers from one generator per thread.
#include "zvenhlib/dct3d/kd_tree_random.h"

#include <flann/algorithms/dist.h>
#include <flann/algorithms/kdtree_index.h>
#include <flann/util/result_set.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_filters.h"
#include "platform/win/system.h"
#include "zvutils/dct.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

BlockMatchTable BlockMatchTable::forTile(int tileWidth, int tileHeight, int blockSize, int refStep,
                                         int groupSize) {
  BlockMatchTable t;
  t.tileWidth = tileWidth;
  t.tileHeight = tileHeight;
  t.blockSize = blockSize;
  t.refStep = refStep;
  t.groupSize = groupSize;
  t.positionsX = std::max(0, tileWidth - blockSize + 1);
  t.positionsY = std::max(0, tileHeight - blockSize + 1);
  if (refStep > 0 && t.positionsX > 0 && t.positionsY > 0) {
    t.refsX = (tileWidth - blockSize) / refStep + 1;
    t.refsY = (tileHeight - blockSize) / refStep + 1;
  }
  return t;
}

bool BlockMatchTable::fitsTile(int width, int height, int block) const {
  if (positionsX <= 0 || positionsY <= 0 || refStep <= 0 || groupSize <= 0 || refsX <= 0 ||
      refsY <= 0 || !matchIndex)
    return false;
  if (positionsX > width - block + 1 || positionsY > height - block + 1) return false;
  if (std::int64_t(positionsX) * positionsY > INT_MAX ||
      std::int64_t(refsX) * refsY * groupSize > INT_MAX)
    return false;
  return std::int64_t(refsX - 1) * refStep < positionsX && std::int64_t(refsY - 1) * refStep < positionsY;
}

ImBMAnn::ImBMAnn(int trees, int checks, float dcScale)
    : trees_(trees), checks_(checks), dcScale_(dcScale) {}

ImBMAnn::~ImBMAnn() = default;

void ImBMAnn::release() {
  candidateFeatures_.reset();
  referenceFeatures_.reset();
}

void ImBMAnn::allocFeatures() {
  release();
  const std::int64_t candidates = std::int64_t(featureLength) * positionsX_ * positionsY_;
  if (candidates == 0) return;
  const std::int64_t references = std::int64_t(featureLength) * (positionsX_ / refStep_ + 1) *
                                  (positionsY_ / refStep_ + 1);
  if (candidates > INT_MAX || references > INT_MAX) throw ERR_SCRATCH_ALLOC;
  candidateFeatures_.reset(ippsMalloc_32f(int(candidates)));
  referenceFeatures_.reset(ippsMalloc_32f(int(references)));
  if (!candidateFeatures_ || !referenceFeatures_) {
    release();
    throw ERR_SCRATCH_ALLOC;
  }
}

void ImBMAnn::describe(const float* const rows[4], int x, int spacing, float* out) const {
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 4; ++u) out[4 * v + u] = rows[v][x + spacing * u];
  dct4x4(out);
  out[0] *= dcScale_;
}

void ImBMAnn::features8(const IMG<float, 1>& tile) {
  const int w = tile.roiWidth, h = tile.roiHeight;
  // 2x2 cell means; the last row and column have no cell below or right, and keep the
  // tile's own samples.
  GIMG<float> means(w, h);
  zv::checkIpp(means.status = ippiFilterBox_32f_C1R(tile.data, tile.step, means.data, means.step, {w - 1, h - 1},
                                                    {2, 2}, {0, 0}));
  GIMG<float> view(w, h, tile.data, tile.step);
  view.copyBorderTo(means, 0, 1, 0, 1);
  float* out = candidateFeatures_.get();
  for (int y = 0; y < positionsY_; ++y) {
    const float* rows[4] = {means.row(y), means.row(y + 2), means.row(y + 4), means.row(y + 6)};
    for (int x = 0; x < positionsX_; ++x, out += featureLength) describe(rows, x, 2, out);
  }
}

void ImBMAnn::features4(const IMG<float, 1>& tile) {
  float* out = candidateFeatures_.get();
  for (int y = 0; y < positionsY_; ++y) {
    const float* rows[4] = {tile.row(y), tile.row(y + 1), tile.row(y + 2), tile.row(y + 3)};
    for (int x = 0; x < positionsX_; ++x, out += featureLength) describe(rows, x, 1, out);
  }
}

namespace {

// FLANN's tree pool answers memory that has run out with a null node and then writes
// through it. Under an address-space limit a forest is built only where its nodes (two a
// position a tree, in the pool's blocks) and a margin for the C library's own blocks
// still fit; else the call fails as any other buffer that cannot be had.
void requireRoomForForest(std::size_t positions, int trees) {
  const zvwin::AddressSpace space = zvwin::addressSpace();
  if (!space.limited) return;
  constexpr std::uint64_t kNodeBytes = 32;
  constexpr std::uint64_t kMarginBytes = 8u << 20;
  const std::uint64_t forest = std::uint64_t(std::max(1, trees)) * 2u * positions * kNodeBytes;
  if (space.left() < forest + kMarginBytes) throw ERR_SCRATCH_ALLOC;
}

}  // namespace

bool ImBMAnn::proc(IMG<float, 1>& tile, BlockMatchTable& table) {
  const int block = table.blockSize == 4 ? 4 : 8;
  if (!table.fitsTile(tile.roiWidth, tile.roiHeight, block)) return false;

  if (table.blockSize != blockSize_ || table.refStep != refStep_ ||
      table.positionsX != positionsX_ || table.positionsY != positionsY_ || !candidateFeatures_) {
    release();
    blockSize_ = table.blockSize;
    refStep_ = table.refStep;
    positionsX_ = table.positionsX;
    positionsY_ = table.positionsY;
    allocFeatures();
  }
  if (blockSize_ == 8)
    features8(tile);
  else if (blockSize_ == 4)
    features4(tile);
  else
    return false;

  const int positions = table.positions();
  flann::Matrix<float> candidates(candidateFeatures_.get(), std::size_t(positions), featureLength);
  flann::KDTreeIndex<flann::L2<float>> index(candidates, flann::KDTreeIndexParams(std::max(1, trees_)));
  requireRoomForForest(std::size_t(positions), trees_);
  index.buildIndex();

  const int refs = table.references();
  for (int r = 0; r < refs; ++r)
    std::memcpy(referenceFeatures_.get() + std::size_t(r) * featureLength,
                candidateFeatures_.get() + std::size_t(table.referenceIndex(r)) * featureLength,
                sizeof(float) * featureLength);

  // A tile with fewer positions than the group holds fills what it can and repeats the
  // reference itself in the rest, so every entry names a real block.
  const int k = table.groupSize;
  const int found = std::min(k, positions);
  flann::KNNResultSet<float> result(found);
  const flann::SearchParams search(checks_);
  std::vector<std::size_t> indices(found);
  std::vector<float> distances(found);
  for (int r = 0; r < refs; ++r) {
    result.clear();
    index.findNeighbors(result, referenceFeatures_.get() + std::size_t(r) * featureLength, search);
    const std::size_t got = std::min<std::size_t>(result.size(), std::size_t(found));
    result.copy(indices.data(), distances.data(), got);
    int* out = table.matchIndex + std::size_t(r) * k;
    const int own = table.referenceIndex(r);
    for (int m = 0; m < k; ++m)
      out[m] = std::size_t(m) < got && indices[m] < std::size_t(positions) ? int(indices[m]) : own;
  }
  return true;
}
