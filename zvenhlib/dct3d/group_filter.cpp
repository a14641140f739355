// The 3-D DCT group filter: per reference a gather of its matched blocks from a copy of
// the tile, the orthonormal cube transform, a hard threshold with optional energy
// compensation, and weighted aggregation; one division per pixel at the end.
#include "zvenhlib/dct3d/group_filter.h"

#include <algorithm>
#include <cstring>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_signal.h"
#include "zvutils/dct.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

namespace dct3d {

float compensationGain(float sumAll, float sumSurvivors, float gainMix, float maxGain) {
  const float denominator = sumSurvivors + 0.001f;
  if (denominator == 0.0f) return 1.0f;
  return std::min(maxGain, 1.0f + gainMix * (sumAll / denominator - 1.0f));
}

int hardThreshold(float* group, const float* thresholds, float* sums) {
  int survivors = 0;
  if (!sums) {
    for (int m = 0; m < 8; ++m) {
      float* b = group + 64 * m;
      for (int i = 0; i < 64; ++i) {
        const bool drop = -thresholds[i] < b[i] && b[i] < thresholds[i];
        survivors += drop ? 0 : 1;
        b[i] = drop ? 0.0f : b[i];
      }
    }
    return survivors;
  }
  float all = 0.0f, kept = 0.0f;
  for (int m = 0; m < 8; ++m) {
    float* b = group + 64 * m;
    for (int i = 0; i < 64; ++i) {
      const float s = b[i];
      const bool drop = -thresholds[i] < s && s < thresholds[i];
      all += s;
      if (drop) {
        b[i] = 0.0f;
      } else {
        kept += s;
        ++survivors;
      }
    }
  }
  sums[0] = all;
  sums[1] = kept;
  return survivors;
}

}  // namespace dct3d

Dct3DGroupFilter::Dct3DGroupFilter() = default;
Dct3DGroupFilter::~Dct3DGroupFilter() = default;

void Dct3DGroupFilter::release() {
  baseTable_.reset();
  thresholds_.reset();
  group_.reset();
}

bool Dct3DGroupFilter::setup(const BlockMatchTable& table, const float* baseThresholds, float gainMix) {
  release();
  tileWidth_ = table.tileWidth;
  tileHeight_ = table.tileHeight;
  blockSize_ = table.blockSize;
  groupSize_ = table.groupSize;
  gainMix_ = gainMix;
  if (blockSize_ != 8 || groupSize_ != 8 || !baseThresholds) return false;
  blockArea_ = 64;
  groupLength_ = 512;
  baseTable_.reset(ippsMalloc_32f(blockArea_));
  thresholds_.reset(ippsMalloc_32f(blockArea_));
  group_.reset(ippsMalloc_32f(groupLength_));
  if (!baseTable_ || !thresholds_ || !group_) {
    release();
    throw ERR_BAND_ALLOC;
  }
  std::copy(baseThresholds, baseThresholds + blockArea_, baseTable_.get());
  setScale(scale_);
  return true;
}

void Dct3DGroupFilter::setScale(float scale) {
  scale_ = scale;
  if (!baseTable_ || !thresholds_) return;
  for (int i = 0; i < blockArea_; ++i) thresholds_[i] = baseTable_[i] * scale;
}

int Dct3DGroupFilter::filter(IMG<float, 1>& tile, const BlockMatchTable& table, float scale) {
  if (!group_ || tile.roiWidth != tileWidth_ || tile.roiHeight != tileHeight_) return 4;
  if (table.groupSize != groupSize_ || !table.fitsTile(tileWidth_, tileHeight_, blockSize_)) return 4;
  setScale(scale);
  const IppiSize size{tileWidth_, tileHeight_};
  // Both work images exist before the tile is touched (their constructors throw 102).
  GIMG<float> source(size.width, size.height);
  GIMG<float> weights(size.width, size.height);
  zv::checkIpp(source.status = ippiCopy_32f_C1R(tile.data, tile.step, source.data, source.step, size));
  zv::checkIpp(weights.status = ippiSet_32f_C1R(accumFloor_, weights.data, weights.step, size));
  // The tile becomes the value accumulator, its own samples weighted by the floor.
  zv::checkIpp(tile.status = ippiMulC_32f_C1IR(accumFloor_, tile.data, tile.step, size));
  const int refs = table.references();
  for (int r = 0; r < refs; ++r) filterGroup(source, tile, weights, table, r);
  zv::checkIpp(tile.status = ippiDiv_32f_C1IR(weights.data, weights.step, tile.data, tile.step, size));
  return 0;
}

void Dct3DGroupFilter::filterGroup(const GIMG<float>& source, IMG<float, 1>& tile,
                                   GIMG<float>& weights, const BlockMatchTable& table, int r) {
  float* g = group_.get();
  const int* candidates = table.matchIndex + std::size_t(r) * groupSize_;
  const int positions = table.positions();
  int blockX[8], blockY[8];
  for (int m = 0; m < 8; ++m) {
    int n = candidates[m];
    if (n < 0 || n >= positions) n = table.referenceIndex(r);  // never read outside the tile
    blockX[m] = n % table.positionsX;
    blockY[m] = n / table.positionsX;
    for (int y = 0; y < 8; ++y)
      std::memcpy(g + 64 * m + 8 * y, source.row(blockY[m] + y) + blockX[m], 8 * sizeof(float));
  }

  nDCT8x8x8Serial(g);
  float sums[2];
  const bool compensate = dct3d::compensates(gainMix_);
  const int survivors = dct3d::hardThreshold(g, thresholds_.get(), compensate ? sums : nullptr);
  if (compensate) {
    const float gain = dct3d::compensationGain(sums[0], sums[1], gainMix_, maxGain_);
    if (dct3d::appliesGain(gain)) zv::checkIpp(ippsMulC_32f_I(gain, g + 1, groupLength_ - 1));  // DC spared
  }
  const float w = 1.0f / float(survivors + 1);
  nIDCT8x8x8Serial(g);
  zv::checkIpp(ippsMulC_32f_I(w, g, groupLength_));

  for (int m = 0; m < 8; ++m)
    for (int y = 0; y < 8; ++y) {
      float* value = tile.row(blockY[m] + y) + blockX[m];
      float* weight = weights.row(blockY[m] + y) + blockX[m];
      const float* b = g + 64 * m + 8 * y;
      for (int x = 0; x < 8; ++x) {
        value[x] += b[x];
        weight[x] += w;
      }
    }
}
