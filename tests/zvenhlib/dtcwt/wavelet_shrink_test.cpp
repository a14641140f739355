// Wavelet shrinkage of Y, C1, C2 tiles: set-up reuse and refusals, planes untouched when
// a size differs or a tile is too small, luma kept with a zero threshold, chroma gains
// at their level maxima with zero thresholds, the toggle passes, thread independence,
// and the PSNR gain on a noisy photograph plane.
#include "zvenhlib/dtcwt/wavelet_shrink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "testkit/float_plane.h"
#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"
#include "testkit/png_rgb.h"
#include "platform/omp/thread_count_scope.h"
#include "zvenhlib/dtcwt/dtcwt_tables.h"
#include "zvutils/engine_errors.h"
#include "zvutils/img_filters.h"

namespace {

using zvtest::copyPlane;
using zvtest::makePlane;
using Plane = std::unique_ptr<GIMG<float>>;

// Luma of a photograph crop in 0..1 and two colour differences centred on 0.
struct Tile {
  Plane y, c1, c2;
};

Tile photoTile(int x0, int y0, int w, int h) {
  const RgbImage img = cropRgb(loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png"), x0, y0, w, h);
  auto channel = [&](int x, int y, int c) { return float(img.row(y)[3 * x + c]) / 255.0f; };
  Tile t;
  t.y = makePlane(w, h, [&](int x, int y) {
    return 0.299f * channel(x, y, 0) + 0.587f * channel(x, y, 1) + 0.114f * channel(x, y, 2);
  });
  t.c1 = makePlane(w, h, [&](int x, int y) { return 0.5f * (channel(x, y, 2) - channel(x, y, 1)); });
  t.c2 = makePlane(w, h, [&](int x, int y) { return 0.5f * (channel(x, y, 0) - channel(x, y, 1)); });
  return t;
}

float maxAbsDiff(const GIMG<float>& a, const GIMG<float>& b) {
  float m = 0.0f;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) m = std::max(m, std::fabs(a.row(y)[x] - b.row(y)[x]));
  return m;
}

bool samePlane(const GIMG<float>& a, const GIMG<float>& b) {
  for (int y = 0; y < a.height; ++y)
    if (std::memcmp(a.row(y), b.row(y), sizeof(float) * std::size_t(a.width)) != 0) return false;
  return true;
}

TEST(WaveletShrink, DefaultsOfTheRecord) {
  const WaveletShrink s;
  EXPECT_EQ(s.width + s.height + s.levels, 0);
  EXPECT_EQ(s.tY(), nullptr);
  EXPECT_EQ(s.lumaRamp, 2.5f);
  EXPECT_EQ(s.chromaRamp, 2.5f);
  EXPECT_EQ(s.lumaFloor, 0.1f);
  EXPECT_EQ(s.chromaFloor, 0.01f);
  EXPECT_EQ(s.chromaMax[0], 2.0f);
  EXPECT_EQ(s.chromaMax[1], 1.1f);
  EXPECT_EQ(s.chromaMax[2], 1.05f);
  EXPECT_EQ(s.chromaMax[3], 1.0f);
  EXPECT_EQ(s.lumaMax[7], 1.0f);
}

TEST(WaveletShrink, InitKeepsTransformsWhileTheConfigurationStays) {
  WaveletShrink s;
  ASSERT_EQ(s.init(96, 80, 5), 0);
  const CDTDWT2d* first = s.tC1();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(s.init(96, 80, 5), 0);
  EXPECT_EQ(s.tC1(), first);
  EXPECT_EQ(s.init(96, 80, 4), 0);
  EXPECT_EQ(s.levels, 4);
  EXPECT_EQ(s.tY()->levels(), 4);
}

struct RefusedInitCase {
  const char* name;
  int width, height, levels;
};

class WaveletShrinkRefusedInit : public ::testing::TestWithParam<RefusedInitCase> {};

// Seven levels would read a seventh level gain that does not exist; a 16-pixel tile is
// smaller than half the 64 pixels a five-level transform works on. Either stores 0 x 0,
// and run then leaves the planes alone.
TEST_P(WaveletShrinkRefusedInit, NineAndThePlanesStayUntouched) {
  const RefusedInitCase c = GetParam();
  WaveletShrink s;
  ASSERT_EQ(s.init(128, 128, 3), 0);
  EXPECT_EQ(s.init(c.width, c.height, c.levels), 9);
  EXPECT_EQ(s.width + s.height + s.levels, 0);
  EXPECT_EQ(s.tY(), nullptr);
  Tile t = photoTile(100, 40, c.width, c.height);
  const Plane y0 = copyPlane(*t.y), c10 = copyPlane(*t.c1);
  EXPECT_EQ(s.run(*t.y, 0.1f, 0.2f, *t.c1, *t.c2, 0.1f, 0.1f, 0.1f, 0.2f, 0), 4);
  EXPECT_TRUE(samePlane(*t.y, *y0));
  EXPECT_TRUE(samePlane(*t.c1, *c10));
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveletShrinkRefusedInit,
                         ::testing::Values(RefusedInitCase{"seven_levels", 256, 256, 7},
                                           RefusedInitCase{"tile_16", 16, 16, 5},
                                           RefusedInitCase{"tile_16_wide", 16, 64, 5}),
                         zvtest::ParamName());

TEST(WaveletShrink, PlaneOfAnotherSizeGivesFourAndChangesNothing) {
  WaveletShrink s;
  ASSERT_EQ(s.init(64, 64, 3), 0);
  Tile t = photoTile(10, 10, 64, 64);
  Plane other = makePlane(64, 48, [](int x, int y) { return 0.01f * (x + y); });
  const Plane y0 = copyPlane(*t.y), c10 = copyPlane(*t.c1), o0 = copyPlane(*other);
  EXPECT_EQ(s.run(*t.y, 0.1f, 0.2f, *t.c1, *other, 0.1f, 0.1f, 0.1f, 0.2f, 0), 4);
  EXPECT_TRUE(samePlane(*t.y, *y0));
  EXPECT_TRUE(samePlane(*t.c1, *c10));
  EXPECT_TRUE(samePlane(*other, *o0));
}

// A zero luma threshold gives every non-zero luma pair the gain lumaMax (1): luma comes
// back within the transform's reconstruction error while chroma is still shrunk.
TEST(WaveletShrink, ZeroLumaThresholdKeepsLuma) {
  WaveletShrink s;
  ASSERT_EQ(s.init(96, 80, 5), 0);
  Tile t = photoTile(150, 60, 96, 80);
  zvtest::addGaussianNoise(*t.c1, 0.03f, 1);
  const Plane y0 = copyPlane(*t.y), c10 = copyPlane(*t.c1);
  ASSERT_EQ(s.run(*t.y, 0.0f, 0.2f, *t.c1, *t.c2, 0.05f, 0.08f, 0.08f, 0.2f, 0), 0);
  EXPECT_LT(maxAbsDiff(*t.y, *y0), 1e-4f);
  EXPECT_GT(maxAbsDiff(*t.c1, *c10), 0.01f);
}

// With every threshold 0 each non-zero chroma pair gets its level's maximum: the result
// is the plane rebuilt from its own transform with levels 0, 1, 2 scaled by 2, 1.1, 1.05.
TEST(WaveletShrink, ZeroThresholdsGiveTheChromaMaximaPerLevel) {
  const int levels = 4;
  WaveletShrink s;
  ASSERT_EQ(s.init(128, 96, levels), 0);
  Tile t = photoTile(200, 100, 128, 96);
  const Plane c10 = copyPlane(*t.c1);
  ASSERT_EQ(s.run(*t.y, 0.0f, 0.2f, *t.c1, *t.c2, 0.0f, 0.0f, 0.0f, 0.2f, 0), 0);

  CDTDWT2d ref(ImgSize(128, 96), levels);
  ASSERT_EQ(ref.setInput(c10->data, c10->step, ImgSize(128, 96)), 0);
  ASSERT_EQ(ref.forward(), 0);
  const float gains[levels] = {2.0f, 1.1f, 1.05f, 1.0f};
  for (int L = 0; L < levels; ++L)
    for (int o = 0; o < 6; ++o)
      for (bool part : {true, false}) {
        GIMG<float>* b = ref.band(L, o, part);
        for (int y = 0; y < b->roiHeight; ++y)
          for (int x = 0; x < b->roiWidth; ++x) b->row(y)[x] *= gains[L];
      }
  ASSERT_EQ(ref.inverse(false), 0);
  GIMG<float> expected(128, 96);
  ref.input().copyOut(expected.data, expected.step, ImgSize(128, 96));
  EXPECT_LT(maxAbsDiff(*t.c1, expected), 1e-5f);
  EXPECT_GT(maxAbsDiff(*t.c1, *c10), 0.01f);  // the fine detail really was doubled
}

TEST(WaveletShrink, ToggleCountSharpensTheChromaAfterwards) {
  WaveletShrink s;
  ASSERT_EQ(s.init(64, 64, 3), 0);
  Tile a = photoTile(30, 30, 64, 64), b = photoTile(30, 30, 64, 64);
  ASSERT_EQ(s.run(*a.y, 0.05f, 0.2f, *a.c1, *a.c2, 0.05f, 0.05f, 0.05f, 0.2f, 2), 0);
  ASSERT_EQ(s.run(*b.y, 0.05f, 0.2f, *b.c1, *b.c2, 0.05f, 0.05f, 0.05f, 0.2f, 0), 0);
  EXPECT_TRUE(samePlane(*a.y, *b.y));  // luma is never toggled
  toggleSharpen(*b.c1, 2);
  toggleSharpen(*b.c2, 2);
  EXPECT_TRUE(samePlane(*a.c1, *b.c1));
  EXPECT_TRUE(samePlane(*a.c2, *b.c2));
}

// After a first run the transforms hold all their scratch images, so the gain images of
// the orientation loop are the only new ones: when they cannot be had, 102 comes out after
// the parallel loop, and the planes are as they were (the inverse never ran).
TEST(WaveletShrink, GainImageFailureIsThrownAfterTheOrientationLoop) {
  WaveletShrink s;
  ASSERT_EQ(s.init(96, 96, 4), 0);
  Tile warm = photoTile(40, 40, 96, 96);
  ASSERT_EQ(s.run(*warm.y, 0.05f, 0.2f, *warm.c1, *warm.c2, 0.05f, 0.05f, 0.05f, 0.2f, 0), 0);
  for (int threads : {1, 8}) {
    zv::ThreadCountScope count(threads);
    Tile t = photoTile(40, 40, 96, 96);
    const Plane y0 = copyPlane(*t.y), c10 = copyPlane(*t.c1);
    int thrown = 0;
    {
      zv::ImageAllocFailures failures(100000, 100000);
      try {
        s.run(*t.y, 0.05f, 0.2f, *t.c1, *t.c2, 0.05f, 0.05f, 0.05f, 0.2f, 0);
      } catch (int e) {
        thrown = e;
      }
    }
    EXPECT_EQ(thrown, ERR_IMAGE_ALLOC) << threads;
    EXPECT_TRUE(samePlane(*t.y, *y0));
    EXPECT_TRUE(samePlane(*t.c1, *c10));
  }
}

TEST(WaveletShrink, OneAndEightThreadsGiveTheSameBits) {
  Tile one = photoTile(100, 40, 160, 128), eight = photoTile(100, 40, 160, 128);
  for (auto* t : {&one, &eight}) zvtest::addGaussianNoise(*t->y, 0.04f, 5);
  {
    zv::ThreadCountScope threads(1);
    WaveletShrink s;
    ASSERT_EQ(s.init(160, 128, 5), 0);
    ASSERT_EQ(s.run(*one.y, 0.1f, 0.3f, *one.c1, *one.c2, 0.05f, 0.1f, 0.1f, 0.3f, 0), 0);
  }
  {
    zv::ThreadCountScope threads(8);
    WaveletShrink s;
    ASSERT_EQ(s.init(160, 128, 5), 0);
    ASSERT_EQ(s.run(*eight.y, 0.1f, 0.3f, *eight.c1, *eight.c2, 0.05f, 0.1f, 0.1f, 0.3f, 0), 0);
  }
  EXPECT_TRUE(samePlane(*one.y, *eight.y));
  EXPECT_TRUE(samePlane(*one.c1, *eight.c1));
  EXPECT_TRUE(samePlane(*one.c2, *eight.c2));
}

// Luma of a photograph with Gaussian noise of sigma 10 (of 255), shrunk with the
// export's floors: closer to the clean plane.
TEST(WaveletShrinkQuality, NoisyPhotographPlaneGainsPsnr) {
  Tile t = photoTile(100, 30, 256, 256);
  const Plane clean = copyPlane(*t.y);
  zvtest::addGaussianNoise(*t.y, 10.0f / 255.0f, 11);
  const double before = zvtest::psnr(*t.y, *clean);
  WaveletShrink s;
  ASSERT_EQ(s.init(256, 256, 5), 0);
  s.lumaFloor = s.chromaFloor = 0.2f;
  ASSERT_EQ(s.run(*t.y, 0.1f, 0.2f, *t.c1, *t.c2, 0.0f, 0.0f, 0.0f, 0.2f, 0), 0);
  const double after = zvtest::psnr(*t.y, *clean);
  std::printf("noisy plane %.2f dB, shrunk %.2f dB, gain %.2f dB\n", before, after, after - before);
  RecordProperty("psnr_gain_db", std::to_string(after - before));
  EXPECT_GT(after - before, 3.0);  // measured 3.51 dB (28.13 -> 31.65)
}

}  // namespace
