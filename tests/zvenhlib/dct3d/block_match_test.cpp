// Block matching on kd-trees: the features of 8x8 and 4x4 blocks, the self match, the
// geometry cache of the feature buffers, refusals, small tiles, and the recall of the
// approximate search against brute-force k-NN on the same features over photograph tiles.
#include "zvenhlib/dct3d/block_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "testkit/photo_plane.h"
#include "zvutils/dct.h"
#include "zvutils/engine_errors.h"
#include "tests/support/param_names.h"

namespace {

using Plane = std::unique_ptr<GIMG<float>>;

Plane noisyPhotoTile(const char* name, int x0, int y0, int size, unsigned seed) {
  Plane p = zvtest::photoLuma(name, x0, y0, size, size);
  zvtest::addGaussianNoise(*p, 0.03f, seed);
  return p;
}

Plane rampTile(int w, int h) {
  return zvtest::makePlane(w, h, [](int x, int y) { return 0.01f * x + 0.003f * y * y + 0.1f * std::sin(0.7f * x * y); });
}

// Features of the block at (x, y), straight from the definition.
std::vector<float> expectedFeatures(const GIMG<float>& tile, int x, int y, int block, float dcScale) {
  std::vector<float> f(16);
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 4; ++u) {
      if (block == 4) {
        f[4 * v + u] = tile.row(y + v)[x + u];
      } else {
        const int cx = x + 2 * u, cy = y + 2 * v;
        f[4 * v + u] = (tile.row(cy)[cx] + tile.row(cy)[cx + 1] + tile.row(cy + 1)[cx] +
                        tile.row(cy + 1)[cx + 1]) * 0.25f;
      }
    }
  dct4x4(f.data());
  f[0] *= dcScale;
  return f;
}

class ImBMAnnFeatures : public ::testing::TestWithParam<int> {};

TEST_P(ImBMAnnFeatures, AreTheTransformOfCellMeansOrSamplesWithScaledDc) {
  const int block = GetParam();
  Plane tile = rampTile(23, 19);
  OwnedBlockMatchTable owned(23, 19, block, 2, 8);
  ImBMAnn matcher(1, 16, 0.5f);
  ASSERT_TRUE(matcher.proc(*tile, owned.table()));
  const BlockMatchTable& t = owned.table();
  EXPECT_EQ(t.positionsX, 23 - block + 1);
  for (int y = 0; y < t.positionsY; ++y)
    for (int x = 0; x < t.positionsX; ++x) {
      const std::vector<float> f = expectedFeatures(*tile, x, y, block, 0.5f);
      const float* got = matcher.candidateFeatures() + 16 * (y * t.positionsX + x);
      for (int i = 0; i < 16; ++i) ASSERT_NEAR(got[i], f[i], 1e-5f) << x << "," << y << " #" << i;
    }
  // Reference rows are the features of the reference positions.
  for (int r = 0; r < t.references(); ++r)
    for (int i = 0; i < 16; ++i)
      ASSERT_EQ(matcher.referenceFeatures()[16 * r + i],
                matcher.candidateFeatures()[16 * t.referenceIndex(r) + i]);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, ImBMAnnFeatures, ::testing::Values(8, 4), zvtest::ParamName());

TEST(ImBMAnn, EveryReferenceFindsItselfFirstAndIndicesAreValid) {
  Plane tile = noisyPhotoTile("astronaut.png", 200, 60, 96, 1);
  OwnedBlockMatchTable owned(96, 96, 8, 3, 8);
  const BlockMatchTable& t = owned.table();
  EXPECT_EQ(t.positionsX, 89);
  EXPECT_EQ(t.refsX, 30);  // (96 - 8) / 3 + 1
  ImBMAnn matcher(2, 32, 0.5f);
  ASSERT_TRUE(matcher.proc(*tile, owned.table()));
  for (int r = 0; r < t.references(); ++r) {
    ASSERT_EQ(owned.index()[8 * r], t.referenceIndex(r)) << r;
    for (int m = 0; m < 8; ++m) {
      ASSERT_GE(owned.index()[8 * r + m], 0);
      ASSERT_LT(owned.index()[8 * r + m], t.positions());
    }
  }
}

TEST(ImBMAnn, SameGeometryKeepsTheBuffersAndANewStepReallocates) {
  Plane tile = rampTile(40, 40);
  OwnedBlockMatchTable a(40, 40, 8, 3, 8);
  ImBMAnn matcher(1, 16, 0.5f);
  ASSERT_TRUE(matcher.proc(*tile, a.table()));
  const float* candidates = matcher.candidateFeatures();
  const float* references = matcher.referenceFeatures();

  // With every allocation failing, only a call that allocates can notice.
  zvIppFailAllocations(1000);
  EXPECT_TRUE(matcher.proc(*tile, a.table()));
  EXPECT_EQ(matcher.candidateFeatures(), candidates);
  EXPECT_EQ(matcher.referenceFeatures(), references);
  OwnedBlockMatchTable b(40, 40, 8, 4, 8);
  EXPECT_THROW(
      {
        try {
          matcher.proc(*tile, b.table());
        } catch (int code) {
          EXPECT_EQ(code, ERR_SCRATCH_ALLOC);
          throw;
        }
      },
      int);
  zvIppFailAllocations(0);
  EXPECT_EQ(matcher.candidateFeatures(), nullptr);  // released, never half-built
  EXPECT_EQ(matcher.referenceFeatures(), nullptr);
  EXPECT_TRUE(matcher.proc(*tile, b.table()));
  EXPECT_NE(matcher.candidateFeatures(), nullptr);

  matcher.release();
  EXPECT_EQ(matcher.candidateFeatures(), nullptr);
  EXPECT_TRUE(matcher.proc(*tile, b.table()));  // same geometry, buffers made again
  EXPECT_NE(matcher.candidateFeatures(), nullptr);
}

struct RefusalCase {
  std::string name;
  int blockSize, positionsX, refStep, groupSize;
  bool withIndex;
};

class ImBMAnnRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ImBMAnnRefusal, ReturnsFalseAndLeavesTheTableAlone) {
  const RefusalCase c = GetParam();
  Plane tile = rampTile(32, 32);
  OwnedBlockMatchTable owned(32, 32, 8, 3, 8);
  BlockMatchTable t = owned.table();
  std::fill(owned.index().begin(), owned.index().end(), -7);
  t.blockSize = c.blockSize;
  t.positionsX = c.positionsX;
  t.refStep = c.refStep;
  t.groupSize = c.groupSize;
  if (!c.withIndex) t.matchIndex = nullptr;
  ImBMAnn matcher(1, 16, 0.5f);
  EXPECT_FALSE(matcher.proc(*tile, t));
  for (int v : owned.index()) ASSERT_EQ(v, -7);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ImBMAnnRefusal,
    ::testing::Values(RefusalCase{"Block16", 16, 25, 3, 8, true},
                      RefusalCase{"PositionsBeyondTheTile", 8, 26, 3, 8, true},
                      RefusalCase{"ZeroStep", 8, 25, 0, 8, true},
                      RefusalCase{"NoGroup", 8, 25, 3, 0, true},
                      RefusalCase{"NoIndexArray", 8, 25, 3, 8, false}),
    zvtest::ParamName());

TEST(ImBMAnn, TileWithFewerPositionsThanTheGroupRepeatsTheReference) {
  Plane tile = rampTile(10, 8);  // 3 x 1 positions
  OwnedBlockMatchTable owned(10, 8, 8, 2, 8);
  const BlockMatchTable& t = owned.table();
  ASSERT_EQ(t.positions(), 3);
  ASSERT_EQ(t.references(), 2);
  ImBMAnn matcher(1, 16, 0.5f);
  ASSERT_TRUE(matcher.proc(*tile, owned.table()));
  for (int r = 0; r < 2; ++r) {
    std::vector<int> row(owned.index().begin() + 8 * r, owned.index().begin() + 8 * r + 8);
    EXPECT_EQ(row[0], t.referenceIndex(r));
    std::vector<int> firstThree(row.begin(), row.begin() + 3);
    std::sort(firstThree.begin(), firstThree.end());
    EXPECT_EQ(firstThree, (std::vector<int>{0, 1, 2}));  // every position once
    for (int m = 3; m < 8; ++m) EXPECT_EQ(row[m], t.referenceIndex(r)) << m;
  }
}

// ---------------- recall against brute force ----------------

struct RecallCase {
  std::string name;
  int trees, checks;
  double floor;  // measured recall@8 less a margin
};

// Photograph tiles, their features and brute-force neighbours, made once.
struct RecallData {
  struct Tile {
    Plane plane;
    std::vector<float> features;        // candidate features, 16 per position
    std::vector<std::vector<int>> knn;  // exact 8 nearest per reference
  };
  std::vector<Tile> tiles;
  static const RecallData& get() {
    static const RecallData data = make();
    return data;
  }

private:
  static RecallData make() {
    RecallData d;
    const struct {
      const char* name;
      int x, y;
    } crops[] = {{"astronaut.png", 180, 40}, {"astronaut.png", 300, 330}, {"chelsea.png", 150, 90}};
    unsigned seed = 20;
    for (const auto& c : crops) {
      Tile t;
      t.plane = noisyPhotoTile(c.name, c.x, c.y, 128, seed++);
      OwnedBlockMatchTable owned(128, 128, 8, 3, 8);
      ImBMAnn matcher(1, 16, 0.5f);
      if (!matcher.proc(*t.plane, owned.table())) throw std::runtime_error("proc failed");
      const BlockMatchTable& table = owned.table();
      const int n = table.positions();
      t.features.assign(matcher.candidateFeatures(), matcher.candidateFeatures() + 16 * n);
      std::vector<std::pair<float, int>> dist(n);
      for (int r = 0; r < table.references(); ++r) {
        const float* q = &t.features[16 * std::size_t(table.referenceIndex(r))];
        for (int i = 0; i < n; ++i) {
          float s = 0;
          for (int k = 0; k < 16; ++k) {
            const float e = t.features[16 * std::size_t(i) + k] - q[k];
            s += e * e;
          }
          dist[i] = {s, i};
        }
        std::partial_sort(dist.begin(), dist.begin() + 8, dist.end());
        std::vector<int> best(8);
        for (int m = 0; m < 8; ++m) best[m] = dist[m].second;
        t.knn.push_back(best);
      }
      d.tiles.push_back(std::move(t));
    }
    return d;
  }
};

class ImBMAnnRecall : public ::testing::TestWithParam<RecallCase> {};

TEST_P(ImBMAnnRecall, AgainstBruteForceNeighbours) {
  const RecallCase c = GetParam();
  const RecallData& data = RecallData::get();
  double hits = 0, total = 0;
  for (const RecallData::Tile& tile : data.tiles) {
    OwnedBlockMatchTable owned(128, 128, 8, 3, 8);
    ImBMAnn matcher(c.trees, c.checks, 0.5f);
    ASSERT_TRUE(matcher.proc(*tile.plane, owned.table()));
    for (int r = 0; r < owned.table().references(); ++r) {
      const std::vector<int>& truth = tile.knn[r];
      for (int m = 0; m < 8; ++m) {
        const int found = owned.index()[8 * r + m];
        hits += std::count(truth.begin(), truth.end(), found) > 0 ? 1 : 0;
        total += 1;
      }
    }
  }
  const double recall = hits / total;
  RecordProperty("recall_at_8", std::to_string(recall));
  std::printf("recall@8 trees %d checks %d: %.4f\n", c.trees, c.checks, recall);
  EXPECT_GE(recall, c.floor);
}

INSTANTIATE_TEST_SUITE_P(LayerSettings, ImBMAnnRecall,
                         ::testing::Values(RecallCase{"Trees1Checks16", 1, 16, 0.37},
                                           RecallCase{"Trees2Checks24", 2, 24, 0.47},
                                           RecallCase{"Trees2Checks32", 2, 32, 0.53},
                                           RecallCase{"Trees4Checks32", 4, 32, 0.55}),
                         zvtest::ParamName());

}  // namespace
