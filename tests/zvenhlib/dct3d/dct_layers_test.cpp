// The four 3-D DCT layers on the pyramids of a photograph's noise-normalised planes: level
// counts after each layer and the luma PSNR gain, cancels, refused pyramids, layers with
// nothing to do, progress steps of narrow levels and odd tile counts, the luma smoothing
// threshold and the agreement of one and four threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/support/normalised_photo.h"
#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"
#include "platform/omp/thread_count_scope.h"
#include "zvenhlib/dct3d/dct_layers.h"
#include "zvutils/block_proc_pmpnt.h"
#include "zvutils/engine_errors.h"

namespace {

constexpr double kPeak = 32767.0;

// Counts callback calls and cancels at call number cancelAt (0: never).
struct Callback {
  int calls = 0;
  int cancelAt = 0;
  static int report(int, int, void* user) {
    auto* c = static_cast<Callback*>(user);
    ++c->calls;
    return c->cancelAt > 0 && c->calls >= c->cancelAt ? 0 : 1;
  }
};

// Noisy noise-normalised planes of a photograph crop, their clean originals, and a record
// set up as the export does for that noise level (strength 2.5 K per level, plane factors 1),
// with the pyramids built (which turns the planes into their finest bands).
struct Scene {
  zvtest::NormalisedPlanes clean, noisy;
  std::unique_ptr<GIMG<short>> noisyLuma;  // plane 0 before the pyramid was built
  Denoise3DCT d;
  Callback callback;
  ProgressInfo progress{};

  Scene(int w, int h, float sigma, int planes = 3, int levels = 3, float lumaSmooth = 0.0f) {
    clean = zvtest::normalisedPhoto("astronaut.png", 100, 100, w, h);
    noisy = zvtest::normalisedPhoto("astronaut.png", 100, 100, w, h);
    for (int k = 0; k < 3; ++k) zvtest::addGaussianNoise(*noisy.planes[k], sigma * 128.0f, 11 + k);
    noisyLuma = zvtest::copyPlane(*noisy.planes[0]);
    const float noise = sigma / 256.0f;  // of the tiles' full scale
    const float strength[4] = {2.5f * noise, 2.5f * noise, 2.5f * noise, 2.5f * noise};
    const float planeSigma[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    d.setup(true, 0.5f, strength, planeSigma, 0.0f, lumaSmooth, 0.0f);
    for (int k = 0; k < planes; ++k) d.pyramids[k] = std::make_unique<PyramidLap16s>(noisy.planes[k], levels);
    d.planeCount = planes;
    progress.stageEnd = 1000;
    progress.total = 1 << 30;
    progress.callback = &Callback::report;
    progress.user = &callback;
    d.progress = &progress;
  }
  int levels(int k) const { return d.pyramids[k]->levels(); }
};

// Tiles the layers cut a level of this size into.
int tileCount(int w, int h) {
  GIMG<short> in(w, h), out(w, h);
  GIMG<short>* ins[] = {&in};
  GIMG<short>* outs[] = {&out};
  BlockProcPmPnT t;
  EXPECT_TRUE(t.init(1, ins, 1, outs, dct3d::kLayerBlock, dct3d::kLayerBlock, dct3d::kLayerOverlap,
                     dct3d::kLayerBorder));
  return t.tilesX * t.tilesY;
}

struct NoiseCase {
  const char* name;
  float sigma;
  double floorDb;
};

class Dct3DLayersPhoto : public ::testing::TestWithParam<NoiseCase> {};

// Coarsest first: plane 0 goes 3 -> 3 -> 2 -> 1 -> 0 levels, the chroma stays at 2, and the
// rebuilt luma is much closer to the clean one.
TEST_P(Dct3DLayersPhoto, LevelCountsAndLumaGain) {
  const NoiseCase& c = GetParam();
  Scene s(320, 256, c.sigma);
  const double before = zvtest::psnr(*s.noisyLuma, *s.clean.planes[0], kPeak);
  using Layer = int (*)(Denoise3DCT&);
  const Layer layers[4] = {dnBaseLayer, dnLayer2, dnLayer1G, dnLayer0G};
  const int lumaLevels[4] = {3, 2, 1, 0};
  const int chromaLevels[4] = {3, 2, 2, 2};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(layers[i](s.d), 0) << i;
    EXPECT_EQ(s.levels(0), lumaLevels[i]) << i;
    EXPECT_EQ(s.levels(1), chromaLevels[i]) << i;
    EXPECT_EQ(s.levels(2), chromaLevels[i]) << i;
  }
  const double after = zvtest::psnr(*s.noisy.planes[0], *s.clean.planes[0], kPeak);
  std::printf("[ measured ] sigma %.0f: luma %.2f dB -> %.2f dB (gain %.2f dB)\n", c.sigma, before, after,
              after - before);
  EXPECT_GT(after - before, c.floorDb);
}

INSTANTIATE_TEST_SUITE_P(Cases, Dct3DLayersPhoto,
                         ::testing::Values(NoiseCase{"sigma10", 10.0f, 3.2}, NoiseCase{"sigma25", 25.0f, 4.2}),
                         zvtest::ParamName());

// A cancel inside dnLayer2 leaves every band 2 and every level count as it was.
TEST(Dct3DLayers, CancelInLayer2LeavesTheBands) {
  Scene s(320, 256, 10.0f);
  ASSERT_EQ(dnBaseLayer(s.d), 0);
  std::unique_ptr<GIMG<short>> band2[3];
  for (int k = 0; k < 3; ++k) band2[k] = zvtest::copyPlane(*s.d.pyramids[k]->level(2));
  s.callback.calls = 0;
  s.callback.cancelAt = 1;
  EXPECT_EQ(dnLayer2(s.d), -1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(s.levels(k), 3) << k;
    EXPECT_EQ(zvtest::maxAbsDifference(*s.d.pyramids[k]->level(2), *band2[k]), 0.0f) << k;
  }
}

TEST(Dct3DLayers, Layer0GRefusesAPyramidOfTwoLevels) {
  Scene s(200, 160, 10.0f, 1, 2);
  const auto band0 = zvtest::copyPlane(*s.noisy.planes[0]);
  try {
    dnLayer0G(s.d);
    FAIL() << "no throw";
  } catch (ZvBase::ZVRC e) {
    EXPECT_EQ(int(e), 7);
  }
  EXPECT_EQ(s.levels(0), 2);
  EXPECT_EQ(zvtest::maxAbsDifference(*s.noisy.planes[0], *band0), 0.0f);
  EXPECT_EQ(s.progress.current, 0);
}

// The base layer needs pyramids of at least three levels whose level 3 has plane 0's size,
// and at most three planes: anything else is refused before any work.
struct RefusalCase {
  const char* name;
  int planes, levels0, levels1;
};

class Dct3DLayersBaseRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Dct3DLayersBaseRefusal, PlaneCountError) {
  const RefusalCase& c = GetParam();
  Scene s(200, 160, 10.0f, 1, c.levels0);
  std::unique_ptr<GIMG<short>> extra[Denoise3DCT::kMaxPlanes];
  for (int k = 1; k < c.planes; ++k) {
    const int w = k == 1 && c.levels1 < 0 ? 120 : 200;  // levels1 < 0: another size
    extra[k] = std::make_unique<GIMG<short>>(w, 160);
    s.d.pyramids[k] = std::make_unique<PyramidLap16s>(extra[k].get(), c.levels1 < 0 ? 3 : c.levels1);
  }
  s.d.planeCount = c.planes;
  try {
    dnBaseLayer(s.d);
    FAIL() << "no throw";
  } catch (ZvBase::ZVRC e) {
    EXPECT_EQ(int(e), 4);
  }
  EXPECT_EQ(s.progress.current, 0);
  for (int k = 1; k < c.planes; ++k) s.d.pyramids[k].reset();  // before their planes go
}

INSTANTIATE_TEST_SUITE_P(Cases, Dct3DLayersBaseRefusal,
                         ::testing::Values(RefusalCase{"lumaOfTwoLevels", 1, 2, 0},
                                           RefusalCase{"chromaOfTwoLevels", 2, 3, 2},
                                           RefusalCase{"chromaOfAnotherSize", 2, 3, -1},
                                           RefusalCase{"fourPlanes", 4, 3, 3},
                                           RefusalCase{"noPlane", 0, 3, 3}),
                         zvtest::ParamName());

// No memory for the guide: 102 is thrown and the pyramids stay as they were.
TEST(Dct3DLayers, ImageAllocationFailureLeavesThePyramids) {
  Scene s(200, 160, 10.0f);
  ASSERT_EQ(dnBaseLayer(s.d), 0);
  const auto band2 = zvtest::copyPlane(*s.d.pyramids[0]->level(2));
  try {
    const zv::ImageAllocFailures fail(1, 1);
    dnLayer2(s.d);
    FAIL() << "no throw";
  } catch (int code) {
    EXPECT_EQ(code, ERR_IMAGE_ALLOC);
  }
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s.levels(k), 3) << k;
  EXPECT_EQ(zvtest::maxAbsDifference(*s.d.pyramids[0]->level(2), *band2), 0.0f);
  EXPECT_EQ(dnLayer2(s.d), 0);  // and the layer runs once memory is there
  EXPECT_EQ(s.levels(0), 2);
}

TEST(Dct3DLayers, LayersWithoutLevelsChangeNothing) {
  Scene s(200, 160, 10.0f, 1, 0);
  const auto plane = zvtest::copyPlane(*s.noisy.planes[0]);
  EXPECT_EQ(dnLayer2(s.d), 0);
  EXPECT_EQ(dnLayer1G(s.d), 0);
  EXPECT_EQ(zvtest::maxAbsDifference(*s.noisy.planes[0], *plane), 0.0f);
  EXPECT_EQ(s.levels(0), 0);
  EXPECT_EQ(s.callback.calls, 0);
}

// With one plane the base layer and dnLayer2 filter plane 0 alone.
TEST(Dct3DLayers, OnePlaneFiltersPlaneZeroOnly) {
  Scene s(200, 160, 10.0f, 1);
  const auto level3 = zvtest::copyPlane(*s.d.pyramids[0]->level(3));
  ASSERT_EQ(dnBaseLayer(s.d), 0);
  EXPECT_GT(zvtest::maxAbsDifference(*s.d.pyramids[0]->level(3), *level3), 0.0f);
  ASSERT_EQ(dnLayer2(s.d), 0);
  EXPECT_EQ(s.levels(0), 2);
  EXPECT_EQ(s.d.pyramids[1], nullptr);
}

// A 150 x 340 plane: every level is narrower than 160 pixels, so one tile wide. Level 3
// (19 x 43) is one tile: the base layer adds the whole budget at once. dnLayer1G adds
// 2 stageEnd / n per iteration of two tiles (level 1: two tiles down); dnLayer0G adds
// 1.88 stageEnd / n per iteration, also for the lone last tile (level 0: three tiles, two
// iterations), then 0.1 stageEnd once.
TEST(Dct3DLayers, ProgressStepsOfNarrowLevelsAndOddTileCounts) {
  Scene s(150, 340, 10.0f, 1);
  const int tiles[4] = {3, 2, 1, 1};
  for (int l = 0; l < 4; ++l) {
    const GIMG<short>& level = *s.d.pyramids[0]->level(l);
    ASSERT_EQ(tileCount(level.roiWidth, level.roiHeight), tiles[l]) << l;
  }
  ASSERT_EQ(dnBaseLayer(s.d), 0);
  EXPECT_EQ(s.progress.current, 1000);
  EXPECT_EQ(s.callback.calls, 1);
  ASSERT_EQ(dnLayer2(s.d), 0);

  s.progress.current = 0;
  s.callback.calls = 0;
  ASSERT_EQ(dnLayer1G(s.d), 0);
  EXPECT_EQ(s.callback.calls, 1);
  EXPECT_EQ(s.progress.current, 1000);

  s.progress.current = 0;
  s.callback.calls = 0;
  ASSERT_EQ(dnLayer0G(s.d), 0);
  EXPECT_EQ(s.callback.calls, 3);
  EXPECT_EQ(s.progress.current, 2 * int(1880.0f / 3.0f) + 100);
}

// With zero thresholds the group filters give every block back, so the layers rebuild the
// noisy luma (up to the rounding of the tiles' saves) whatever the randomised kd-trees match; only the final
// smoothing can change it, and it runs only above a strength of 0.0001.
int finishedLumaChange(float lumaSmooth) {
  Scene s(200, 160, 10.0f, 1, 3, lumaSmooth);
  const float zero[4] = {};
  s.d.setup(true, 0.5f, zero, zero, 0.0f, lumaSmooth, 0.0f);
  for (auto layer : {dnBaseLayer, dnLayer2, dnLayer1G, dnLayer0G}) EXPECT_EQ(layer(s.d), 0);
  int change = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x)
      change = std::max(change, std::abs(s.noisy.planes[0]->row(y)[x] - s.noisyLuma->row(y)[x]));
  return change;
}

TEST(Dct3DLayers, LumaSmoothingRunsOnlyAboveItsThreshold) {
  EXPECT_LE(finishedLumaChange(0.0f), 6);
  EXPECT_LE(finishedLumaChange(0.0001f), 6);
  EXPECT_GT(finishedLumaChange(0.02f), 100);
}

// The kd-trees are randomised per thread, so one and four threads give slightly different
// results; both stay close to each other and equally good.
TEST(Dct3DLayers, OneAndFourThreadsAgree) {
  double psnrOf[2], rms = 0;
  std::unique_ptr<GIMG<short>> result[2];
  std::unique_ptr<GIMG<short>> clean;
  for (int i = 0; i < 2; ++i) {
    const zv::ThreadCountScope threads(i == 0 ? 1 : 4);
    Scene s(320, 256, 10.0f);
    for (auto layer : {dnBaseLayer, dnLayer2, dnLayer1G, dnLayer0G}) ASSERT_EQ(layer(s.d), 0);
    result[i] = zvtest::copyPlane(*s.noisy.planes[0]);
    psnrOf[i] = zvtest::psnr(*result[i], *s.clean.planes[0], kPeak);
  }
  rms = std::sqrt(zvtest::meanSquaredError(*result[0], *result[1]));
  std::printf("[ measured ] 1 vs 4 threads: rms difference %.1f, PSNR %.2f / %.2f dB\n", rms, psnrOf[0],
              psnrOf[1]);
  EXPECT_LT(rms, 250.0);  // measured about 137 (the noise deviation is 1280)
  EXPECT_NEAR(psnrOf[0], psnrOf[1], 0.3);
}

}  // namespace
