// Mask pyramid: level sizes and the sampled source pixels (odd sizes replicated), colour
// planes smoothed inside an unsmoothed frame with ties to even, tri-maps kept as tri-maps,
// refused builds that leave the earlier build alone, the expansion's level choice, guard
// rows and allocation failures of owned images, identical bytes for 1 and 8 threads, and
// the alpha error of a composite solved on the top of 0 to 3 levels and expanded.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/byte_plane.h"
#include "testkit/matting_composite.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "platform/omp/thread_count_scope.h"
#include "zvenhlib/mask/cross_bilateral.h"
#include "zvenhlib/mask/mask_pyramid.h"
#include "zvenhlib/matting/matting_solver.h"
#include "zvenhlib/scale2x/upsample_2x.h"

namespace {

using Plane = IMG<unsigned char, 1>;
using Owned = std::unique_ptr<GIMG<unsigned char>>;

// Level-0 images of one size: random colour planes, a random known mask of 0 / 255 and a
// random tri-map of 0 / 127 / 255.
struct LevelZero {
  Owned colour[3], known, mask;
  LevelZero(int w, int h, unsigned seed) {
    for (int p = 0; p < 3; ++p) colour[p] = zvtest::randomBytePlane(w, h, seed + p);
    std::mt19937 rng(seed + 7);
    known = zvtest::makeBytePlane(w, h, [&](int, int) { return rng() % 2 ? 255 : 0; });
    static const int triMap[3] = {0, 127, 255};
    mask = zvtest::makeBytePlane(w, h, [&](int, int) { return triMap[rng() % 3]; });
  }
  Plane* planes[3] = {};
  Plane* const* p() {
    for (int i = 0; i < 3; ++i) planes[i] = colour[i].get();
    return planes;
  }
  int build(MaskPyr& pyr, int count) { return pyr.build(p(), known.get(), mask.get(), count); }
};

std::vector<unsigned char> bytes(const Plane* image) {
  std::vector<unsigned char> out;
  for (int y = 0; y < image->roiHeight; ++y) out.insert(out.end(), image->row(y), image->row(y) + image->roiWidth);
  return out;
}

// Everything a pyramid holds: the level count, the image addresses and every level's bytes.
struct Snapshot {
  int levels;
  std::vector<const void*> images;
  std::vector<std::vector<unsigned char>> contents;
  explicit Snapshot(const MaskPyr& pyr) : levels(pyr.levels) {
    for (int l = 0; l <= MaskPyr::kMaxLevels; ++l)
      for (const Plane* image : {pyr.planes[0][l], pyr.planes[1][l], pyr.planes[2][l], pyr.known[l], pyr.mask[l]}) {
        images.push_back(image);
        contents.push_back(image ? bytes(image) : std::vector<unsigned char>{});
      }
  }
  bool operator==(const Snapshot&) const = default;
};

// The source pixel that level pixel (x, y) samples: every second one, the odd last column
// and row copying the one before.
int sampled(int i, int sourceSize) { return 2 * std::min(i, sourceSize / 2 - 1); }

// The 3x3 Gaussian (1 2 1)^T (1 2 1) / 16 with ties to even inside the one-pixel frame.
int smoothed(const Plane& s, int x, int y) {
  if (x == 0 || y == 0 || x == s.roiWidth - 1 || y == s.roiHeight - 1) return s.row(y)[x];
  static const int k[3] = {1, 2, 1};
  int sum = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) sum += k[dy + 1] * k[dx + 1] * s.row(y + dy)[x + dx];
  return (sum + 7 + ((sum >> 4) & 1)) >> 4;
}

struct GeometryCase {
  const char* name;
  int width, height, levels;
  int levelWidths[4], levelHeights[4];
};

class MaskPyrGeometry : public zvtest::MaskingSettingsTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(MaskPyrGeometry, LevelsSampleTheirFinerLevel) {
  const GeometryCase& c = GetParam();
  LevelZero zero(c.width, c.height, 11);
  MaskPyr pyr;
  ASSERT_EQ(zero.build(pyr, c.levels), 0);
  ASSERT_EQ(pyr.levels, c.levels);
  for (int l = 1; l <= MaskPyr::kMaxLevels; ++l) {
    if (l > c.levels) {
      EXPECT_FALSE(pyr.mask[l] || pyr.known[l] || pyr.planes[0][l] || pyr.planes[1][l] || pyr.planes[2][l]) << l;
      continue;
    }
    const int W = pyr.mask[l - 1]->roiWidth, H = pyr.mask[l - 1]->roiHeight;
    const std::set<int> triMap{0, 127, 255}, knownValues{0, 255};
    for (const Plane* image : {pyr.planes[0][l], pyr.planes[1][l], pyr.planes[2][l], pyr.known[l], pyr.mask[l]}) {
      ASSERT_TRUE(image) << l;
      ASSERT_EQ(image->roiWidth, c.levelWidths[l]) << l;
      ASSERT_EQ(image->roiHeight, c.levelHeights[l]) << l;
    }
    for (int y = 0; y < c.levelHeights[l]; ++y)
      for (int x = 0; x < c.levelWidths[l]; ++x) {
        const int sx = sampled(x, W), sy = sampled(y, H);
        ASSERT_EQ(pyr.mask[l]->row(y)[x], pyr.mask[l - 1]->row(sy)[sx]) << l << ": " << x << "," << y;
        ASSERT_EQ(pyr.known[l]->row(y)[x], pyr.known[l - 1]->row(sy)[sx]) << l << ": " << x << "," << y;
        ASSERT_TRUE(triMap.count(pyr.mask[l]->row(y)[x]));
        ASSERT_TRUE(knownValues.count(pyr.known[l]->row(y)[x]));
        for (int p = 0; p < 3; ++p)
          ASSERT_EQ(pyr.planes[p][l]->row(y)[x], smoothed(*pyr.planes[p][l - 1], sx, sy))
              << "plane " << p << " level " << l << ": " << x << "," << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MaskPyrGeometry,
    ::testing::Values(GeometryCase{"width5", 5, 8, 1, {5, 3}, {8, 4}}, GeometryCase{"width6", 6, 8, 1, {6, 3}, {8, 4}},
                      GeometryCase{"height5", 8, 5, 1, {8, 4}, {5, 3}},
                      GeometryCase{"noLevels", 7, 7, 0, {7}, {7}},
                      GeometryCase{"threeLevelsOdd", 37, 29, 3, {37, 19, 10, 5}, {29, 15, 8, 4}},
                      GeometryCase{"twoByTwoTop", 6, 3, 2, {6, 3, 2}, {3, 2, 1}},
                      GeometryCase{"threeLevelsEven", 64, 48, 3, {64, 32, 16, 8}, {48, 24, 12, 6}}),
    zvtest::ParamName());

// A refused build returns 1 and leaves an earlier build exactly as it was.
struct RefusedCase {
  const char* name;
  int width, height, levels;
  bool missingKnown, smallerPlane;
};

class MaskPyrRefuses : public zvtest::MaskingSettingsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(MaskPyrRefuses, KeepsTheEarlierBuild) {
  const RefusedCase& c = GetParam();
  LevelZero earlier(20, 14, 3);
  MaskPyr pyr;
  ASSERT_EQ(earlier.build(pyr, 2), 0);
  const Snapshot before(pyr);
  LevelZero zero(c.width, c.height, 4);
  if (c.smallerPlane) zero.colour[1]->setROI(1, 0);
  Plane* planes[3] = {zero.colour[0].get(), zero.colour[1].get(), zero.colour[2].get()};
  EXPECT_EQ(pyr.build(planes, c.missingKnown ? nullptr : zero.known.get(), zero.mask.get(), c.levels), 1);
  EXPECT_TRUE(Snapshot(pyr) == before);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskPyrRefuses,
                         ::testing::Values(RefusedCase{"fourLevels", 64, 64, 4, false, false},
                                           RefusedCase{"minusOne", 64, 64, -1, false, false},
                                           RefusedCase{"levelFromOneColumn", 4, 40, 3, false, false},
                                           RefusedCase{"levelFromOneRow", 9, 1, 1, false, false},
                                           RefusedCase{"missingKnown", 16, 16, 1, true, false},
                                           RefusedCase{"planeOfAnotherSize", 16, 16, 1, false, true}),
                         zvtest::ParamName());

class MaskPyrLifecycle : public zvtest::MaskingSettingsTest {};

TEST_F(MaskPyrLifecycle, ConstructedEmptyAndZeroLevelsBorrowsOnly) {
  MaskPyr pyr;
  EXPECT_EQ(pyr.levels, -1);
  EXPECT_TRUE(Snapshot(pyr).images == std::vector<const void*>(20, nullptr));
  pyr.expand(1);  // nothing to expand, nothing to read
  LevelZero zero(9, 9, 5);
  ASSERT_EQ(zero.build(pyr, 2), 0);
  ASSERT_EQ(zero.build(pyr, 0), 0);
  EXPECT_EQ(pyr.levels, 0);
  EXPECT_EQ(pyr.mask[0], zero.mask.get());
  EXPECT_EQ(pyr.known[0], zero.known.get());
  EXPECT_EQ(pyr.planes[2][0], zero.colour[2].get());
  EXPECT_FALSE(pyr.mask[1] || pyr.mask[2] || pyr.planes[0][1] || pyr.known[2]);
}

// expand(level) up-samples level min(levels, level) into the level below, exactly as the
// guided up-sampling with the finer colour planes and sigma 9 does; expand(0) does nothing.
TEST_F(MaskPyrLifecycle, ExpandUpSamplesTheChosenLevel) {
  LevelZero zero(40, 30, 6);
  MaskPyr pyr;
  ASSERT_EQ(zero.build(pyr, 2), 0);
  for (int y = 0; y < pyr.mask[2]->roiHeight; ++y)
    for (int x = 0; x < pyr.mask[2]->roiWidth; ++x) pyr.mask[2]->row(y)[x] = static_cast<unsigned char>(9 * x + 5 * y);

  const Snapshot before(pyr);
  pyr.expand(0);
  pyr.expand(-3);
  EXPECT_TRUE(Snapshot(pyr) == before);

  // The expected level 1: the up-sampling run directly on copies.
  GIMG<unsigned char> coarse(pyr.mask[2]->roiWidth, pyr.mask[2]->roiHeight), fine(20, 15);
  for (int y = 0; y < coarse.height; ++y) std::copy_n(pyr.mask[2]->row(y), coarse.width, coarse.row(y));
  for (int y = 0; y < fine.height; ++y) std::copy_n(pyr.mask[1]->row(y), fine.width, fine.row(y));
  Plane* c[1] = {&coarse};
  Plane* f[1] = {&fine};
  Plane* g[3] = {pyr.planes[0][1], pyr.planes[1][1], pyr.planes[2][1]};
  ASSERT_EQ(CUpSampleZV2X(c, f, 1, g, 3, 9.0f), 1);

  pyr.expand(5);
  EXPECT_EQ(zvtest::firstDifference(*pyr.mask[1], fine), "");
  EXPECT_NE(bytes(pyr.mask[1]), before.contents[5 + 4]) << "level 1's mask was not written";
  const std::vector<unsigned char> level0Before = bytes(zero.mask.get());
  pyr.expand(1);
  EXPECT_NE(bytes(zero.mask.get()), level0Before) << "expand(1) writes the caller's mask";
}

// An overwritten guard row of an owned level image: the next build releases everything
// and throws 103; the destructor records it instead of throwing.
TEST_F(MaskPyrLifecycle, DamagedGuardRowOfALevelImage) {
  LevelZero zero(12, 10, 7);
  {
    MaskPyr pyr;
    ASSERT_EQ(zero.build(pyr, 2), 0);
    pyr.known[1]->bufferRow(pyr.known[1]->height)[0] ^= 0xFF;
    try {
      zero.build(pyr, 1);
      ADD_FAILURE() << "no throw";
    } catch (int code) {
      EXPECT_EQ(code, ERR_GUARD_WORD);
    }
    EXPECT_TRUE(Snapshot(pyr).images == std::vector<const void*>(20, nullptr));
    ASSERT_EQ(zero.build(pyr, 1), 0);
  }
  zv::takeEngineError();
  {
    MaskPyr pyr;
    ASSERT_EQ(zero.build(pyr, 1), 0);
    pyr.planes[2][1]->bufferRow(pyr.planes[2][1]->height)[3] = 0;
  }
  EXPECT_EQ(zv::takeEngineError(), ERR_GUARD_WORD);
}

// A level image that cannot be had throws out of the build (the level count already set,
// no image stored for it); the next build starts over.
TEST_F(MaskPyrLifecycle, AllocationFailureThrowsAndTheNextBuildWorks) {
  LevelZero zero(24, 20, 8);
  MaskPyr pyr;
  ASSERT_EQ(zero.build(pyr, 1), 0);
  try {
    zv::ImageAllocFailures failures(1, 1);
    zero.build(pyr, 2);
    ADD_FAILURE() << "no throw";
  } catch (int code) {
    EXPECT_EQ(code, ERR_IMAGE_ALLOC);
  }
  EXPECT_EQ(pyr.levels, 2);
  EXPECT_EQ(pyr.planes[0][1], nullptr);
  ASSERT_EQ(zero.build(pyr, 2), 0);
  EXPECT_EQ(pyr.mask[2]->roiWidth, 6);
}

TEST_F(MaskPyrLifecycle, OneAndEightThreadsGiveTheSameBytes) {
  auto run = [](int threads) {
    zv::ThreadCountScope count(threads);
    LevelZero zero(900, 700, 9);
    MaskPyr pyr;
    EXPECT_EQ(zero.build(pyr, 3), 0);
    for (int l = 3; l >= 1; --l) pyr.expand(l);
    return Snapshot(pyr).contents;
  };
  EXPECT_TRUE(run(1) == run(8));
}

// The matte of a photograph composite solved on the top of 0 to 3 levels (the solve and
// filter the masking export runs there) and expanded back down.
class MaskPyrQuality : public zvtest::MaskingSettingsTest, public ::testing::WithParamInterface<int> {};

TEST_P(MaskPyrQuality, ExpandedAlphaErrorBelowFloor) {
  const int levels = GetParam();
  const RgbImage fg = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
  const RgbImage bg = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
  const zvtest::MattingComposite comp =
      zvtest::makeMattingComposite(cropRgb(fg, 130, 80, 256, 192), cropRgb(bg, 60, 30, 256, 192));
  const int w = comp.width, h = comp.height;
  auto plane = [&](const std::vector<unsigned char>& v) {
    return zvtest::makeBytePlane(w, h, [&](int x, int y) { return v[std::size_t(y) * w + x]; });
  };
  Owned colour[3] = {plane(comp.red), plane(comp.green), plane(comp.blue)};
  Owned mask = plane(comp.trimap);
  Owned known = zvtest::makeBytePlane(w, h, [&](int x, int y) { return comp.trimap[std::size_t(y) * w + x] == 127 ? 0 : 255; });
  Plane* planes[3] = {colour[0].get(), colour[1].get(), colour[2].get()};
  MaskPyr pyr;
  ASSERT_EQ(pyr.build(planes, known.get(), mask.get(), levels), 0);

  Plane* top = pyr.mask[levels];
  const unsigned char* topPlanes[3] = {pyr.planes[0][levels]->data, pyr.planes[1][levels]->data,
                                       pyr.planes[2][levels]->data};
  ASSERT_EQ(pyr.planes[1][levels]->step, pyr.planes[0][levels]->step);
  {
    MattingSolver solver;
    solver.postFilter = 0.0f;
    ASSERT_EQ(solver.solveTile(topPlanes, pyr.planes[0][levels]->step, top->roiWidth, top->roiHeight,
                               pyr.known[levels]->data, pyr.known[levels]->step, top->data, top->step),
              0);
  }
  unsigned char* alpha[1] = {top->data};
  ASSERT_EQ(CBLFRGB(top->roiWidth, top->roiHeight, alpha, top->step, 1, topPlanes, pyr.planes[0][levels]->step, 3, 1,
                    15.0f, 0.825f, 1e-6f),
            1);
  for (int l = levels; l >= 1; --l) pyr.expand(l);

  const std::vector<unsigned char> result = bytes(mask.get());
  const double error = comp.unknownMae(result);
  const double unsolved = comp.unknownMae(comp.trimap);
  std::printf("%d levels: mean alpha error %.3f (unsolved %.3f)\n", levels, error, unsolved);
  // Measured 32.13, 32.55, 34.22, 40.27 (unsolved: 100.87).
  const double floors[4] = {32.6, 33.1, 34.8, 41.0};
  EXPECT_LT(error, floors[levels]);
}

INSTANTIATE_TEST_SUITE_P(Levels, MaskPyrQuality, ::testing::Values(0, 1, 2, 3), zvtest::ParamName());

}  // namespace
