// The detail rendering seen through zvFinoraProc: what each setting does to a photograph
// (neutral settings give it back, removed details leave base and chroma, contrast -1 a
// flat base), what must not change anything (protections within +-0.001, deblur settings
// at previews, clamped deblur settings, thread counts), that a preview is the rendering
// of the point-sampled planes, the progress reports, edge rectangles with every stage
// running, and the quality floors: halos against the same boost on a Gaussian base, and
// the deblur's gain on a blurred photograph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "tests/rqdll/src/finora/finora_test_engine.h"
#include "tests/support/host_photo.h"
#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"
#include "platform/omp/thread_count_scope.h"
#include "zvutils/tile_walk.h"

namespace {

using namespace finoratest;

// zvFinoraProc's settings, neutral unless changed.
struct Settings {
  float details[3] = {0, 0, 0};
  float boosts[3] = {0, 0, 0};
  float brightness = 0, contrast = 0, shadow = 0, highlight = 0;
  float colorToTone[3] = {0, 0, 0};
  float saturation = 0, saturationBoost = 0, hue = 0;
  float radius = 0.85f;
  int iterations = 0;
};

int render(FinoraEngine* e, HostPicture& out, ProcRect rect, const Settings& s,
           const EngineCallbacks* cb = nullptr) {
  const PSImage dst = recordOf(out);
  return zvFinoraProc(e, cb, &dst, &rect, s.details, s.boosts, s.brightness, s.contrast, s.shadow, s.highlight,
                      s.colorToTone, s.saturation, s.saturationBoost, s.hue, s.radius, s.iterations);
}

// An engine of a photograph crop, freed at the end of the test.
struct PhotoEngine {
  HostPicture picture;
  FinoraEngine* engine = nullptr;
  PhotoEngine(const char* file, int type, int x, int y, int w, int h)
      : PhotoEngine(loadHostPhoto(file, type, x, y, w, h)) {}
  explicit PhotoEngine(HostPicture p) : picture(std::move(p)) {
    int status = 0;
    if (picture.width > 0) engine = create(picture, &status);
  }
  ~PhotoEngine() {
    if (engine) zvFinoraFree(engine);
  }
  PhotoEngine(const PhotoEngine&) = delete;
  PhotoEngine& operator=(const PhotoEngine&) = delete;

  HostPicture render(const Settings& s, int decimation = 1) const {
    HostPicture out(picture.type, picture.width / decimation, picture.height / decimation, 6);
    const int rc = ::render(engine, out, ProcRect{0, 0, out.width, out.height, decimation}, s);
    EXPECT_EQ(rc, 1);
    return out;
  }
};

int maxDifference(const HostPicture& a, const HostPicture& b) {
  int worst = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a.sample(x, y, k)) - int(b.sample(x, y, k))));
  return worst;
}

bool samePixels(const HostPicture& a, const HostPicture& b) { return maxDifference(a, b) == 0; }

// Channel k of a picture as a plane of 0..1.
std::unique_ptr<GIMG<float>> channel(const HostPicture& p, int k) {
  const float scale = p.type == PS_RGB8 ? 255.0f : 32768.0f;
  return zvtest::makePlane(p.width, p.height, [&](int x, int y) { return float(p.sample(x, y, k)) / scale; });
}

std::unique_ptr<GIMG<float>> luma(const HostPicture& p) {
  auto r = channel(p, 0), g = channel(p, 1), b = channel(p, 2);
  return zvtest::makePlane(p.width, p.height, [&](int x, int y) {
    return 0.299f * r->row(y)[x] + 0.587f * g->row(y)[x] + 0.114f * b->row(y)[x];
  });
}

// PSNR over the three channels, peak 1.
double psnrRgb(const HostPicture& a, const HostPicture& b) {
  double mse = 0;
  for (int k = 0; k < 3; ++k) mse += zvtest::meanSquaredError(*channel(a, k), *channel(b, k)) / 3;
  return mse > 0 ? 10 * std::log10(1 / mse) : 200;
}

// ---- settings that leave the picture or parts of it -----------------------------------

struct PhotoCase {
  const char* name;
  const char* file;
  int type;
  double floor;  // dB, or a halo ratio ceiling, or a gain floor
};

class FinoraNeutralPsnr : public ::testing::TestWithParam<PhotoCase> {};

// Measured: 50.9 dB (astronaut 8-bit), 50.2 dB (chelsea 8-bit), 80.4 dB (chelsea 16-bit).
TEST_P(FinoraNeutralPsnr, AtOrAboveTheFloor) {
  const PhotoCase& c = GetParam();
  PhotoEngine pe(c.file, c.type, 40, 60, 320, 240);
  ASSERT_NE(pe.engine, nullptr);
  const double db = psnrRgb(pe.render(Settings{}), pe.picture);
  RecordProperty("psnr", std::to_string(db));
  EXPECT_GE(db, c.floor);
}

INSTANTIATE_TEST_SUITE_P(Photos, FinoraNeutralPsnr,
                         ::testing::Values(PhotoCase{"astronaut8", "astronaut.png", PS_RGB8, 49.5},
                                           PhotoCase{"chelsea8", "chelsea.png", PS_RGB8, 49.5},
                                           PhotoCase{"chelsea16", "chelsea-16.png", PS_RGB16, 79.0}),
                         zvtest::ParamName());

// Base plane plus chroma through the inverse colour twist, in host samples.
HostPicture basePlusChroma(const FinoraEngine& e, int type, float baseOverride = -1) {
  HostPicture out(type, e.width, e.height);
  const double scale = type == PS_RGB8 ? 256.0 : 32768.0;
  for (int y = 0; y < e.height; ++y)
    for (int x = 0; x < e.width; ++x) {
      const double l = baseOverride >= 0 ? baseOverride : *e.planeAt(3, x, y) / 32768.0;
      const double c1 = *e.planeAt(4, x, y) / 32768.0, c2 = *e.planeAt(5, x, y) / 32768.0;
      const double rgb[3] = {l + 1.88 * c2, l - 0.4446 * c1 - 0.9576 * c2, l + 2.289 * c1};
      for (int k = 0; k < 3; ++k)
        out.set(x, y, k, unsigned(std::clamp(std::lround(rgb[k] * scale), 0L, long(out.maxValue()))));
    }
  return out;
}

TEST(FinoraRender, DetailsOfMinusOneLeaveTheBaseWithTheChroma) {
  PhotoEngine pe("astronaut.png", PS_RGB8, 100, 40, 200, 150);
  ASSERT_NE(pe.engine, nullptr);
  Settings s;
  s.details[0] = s.details[1] = s.details[2] = -1;
  s.boosts[0] = 0.5f;  // no effect on a removed layer
  EXPECT_LE(maxDifference(pe.render(s), basePlusChroma(*pe.engine, PS_RGB8)), 1);
}

TEST(FinoraRender, ContrastOfMinusOneGivesAFlatBase) {
  PhotoEngine pe("chelsea-16.png", PS_RGB16, 0, 0, 180, 120);
  ASSERT_NE(pe.engine, nullptr);
  Settings s;
  s.details[0] = s.details[1] = s.details[2] = -1;
  s.contrast = -1;
  s.brightness = 0.7f;
  EXPECT_LE(maxDifference(pe.render(s), basePlusChroma(*pe.engine, PS_RGB16, 0.5f)), 2);
}

// The layers summed above 1 are not clamped by neutral protections: a protection inside
// +-0.001 changes nothing, one just outside does.
TEST(FinoraRender, ProtectionsWithinAThousandthDoNothing) {
  PhotoEngine pe("astronaut.png", PS_RGB16, 150, 100, 160, 120);
  ASSERT_NE(pe.engine, nullptr);
  Settings s;
  s.details[0] = s.details[1] = 1;
  s.brightness = 0.6f;
  const HostPicture plain = pe.render(s);
  s.shadow = 0.0009f;
  s.highlight = -0.0009f;
  EXPECT_TRUE(samePixels(pe.render(s), plain));
  s.highlight = 0.002f;
  EXPECT_FALSE(samePixels(pe.render(s), plain));
}

// ---- previews and the clamps of the deblur settings ------------------------------------

TEST(FinoraRender, PreviewsNeverDeblur) {
  PhotoEngine pe("astronaut.png", PS_RGB8, 60, 60, 200, 160);
  ASSERT_NE(pe.engine, nullptr);
  Settings s;
  s.details[0] = 0.4f;
  const HostPicture plain = pe.render(s, 2);
  s.iterations = 20;
  s.radius = 2;
  EXPECT_TRUE(samePixels(pe.render(s, 2), plain));
  Settings noDeblur = s;
  noDeblur.iterations = 0;
  EXPECT_FALSE(samePixels(pe.render(s, 1), pe.render(noDeblur, 1))) << "full size does deblur";
}

// A preview at decimation 2 is the full-size rendering of the planes sampled at (2x, 2y).
TEST(FinoraRender, APreviewRendersThePointSampledPlanes) {
  PhotoEngine pe("chelsea.png", PS_RGB8, 20, 30, 301, 203);
  ASSERT_NE(pe.engine, nullptr);
  const FinoraEngine& full = *pe.engine;
  FinoraEngine reduced;
  reduced.createPlanes(full.width / 2, full.height / 2);
  for (int k = 0; k < 6; ++k)
    for (int y = 0; y < reduced.height; ++y)
      for (int x = 0; x < reduced.width; ++x) *reduced.planeAt(k, x, y) = *full.planeAt(k, 2 * x, 2 * y);
  Settings s;
  s.details[0] = 0.8f;
  s.boosts[1] = 0.3f;
  s.contrast = 0.2f;
  s.colorToTone[1] = 0.2f;
  s.saturation = 0.3f;
  s.hue = 0.5f;
  HostPicture expected(PS_RGB8, reduced.width, reduced.height);
  finoraAdoptEngine(&reduced);  // made here, not by zvFinoraCreate
  const int rendered = render(&reduced, expected, ProcRect{0, 0, reduced.width, reduced.height, 1}, s);
  finoraDisownEngine(&reduced);
  ASSERT_EQ(rendered, 1);
  EXPECT_TRUE(samePixels(pe.render(s, 2), expected));
}

struct ClampCase {
  const char* name;
  float radius;
  int iterations;
  float sameAsRadius;
  int sameAsIterations;
};

class FinoraDeblurClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(FinoraDeblurClamp, RendersAsTheClampedSetting) {
  const ClampCase& c = GetParam();
  PhotoEngine pe("astronaut.png", PS_RGB8, 200, 100, 120, 90);
  ASSERT_NE(pe.engine, nullptr);
  Settings a, b;
  a.radius = c.radius;
  a.iterations = c.iterations;
  b.radius = c.sameAsRadius;
  b.iterations = c.sameAsIterations;
  EXPECT_TRUE(samePixels(pe.render(a), pe.render(b)));
}

INSTANTIATE_TEST_SUITE_P(Cases, FinoraDeblurClamp,
                         ::testing::Values(ClampCase{"radius5", 5.0f, 8, 2.0f, 8},
                                           // 0.5 is not above 0.5: no deblur at all
                                           ClampCase{"radiusTenth", 0.1f, 8, 1.0f, 0},
                                           ClampCase{"iterations50", 1.2f, 50, 1.2f, 20},
                                           ClampCase{"iterationsNegative", 1.2f, -3, 0.7f, 0}),
                         zvtest::ParamName());

TEST(FinoraRender, OneAndEightThreadsGiveTheSamePixels) {
  PhotoEngine pe("chelsea.png", PS_RGB8, 0, 0, 420, 300);
  ASSERT_NE(pe.engine, nullptr);
  Settings s;
  s.details[0] = 0.5f;
  s.details[2] = -0.3f;
  s.boosts[0] = 0.4f;
  s.saturation = 0.2f;
  s.iterations = 10;
  s.radius = 1.1f;
  HostPicture one(PS_RGB8, 1, 1), eight(PS_RGB8, 1, 1);
  {
    zv::ThreadCountScope t(1);
    one = pe.render(s);
  }
  {
    zv::ThreadCountScope t(8);
    eight = pe.render(s);
  }
  EXPECT_TRUE(samePixels(one, eight));
}

// Pictures of several tiles, rendered on several threads at once and written back in
// walk order: the pixels of one thread, also with the deblur and at 16 bits.
struct RenderThreadCase {
  const char* name;
  int width, height, type, iterations;
};

class FinoraRenderThreads : public ::testing::TestWithParam<RenderThreadCase> {};

TEST_P(FinoraRenderThreads, SamePixelsAsOneThread) {
  const RenderThreadCase& c = GetParam();
  PhotoEngine pe(mirroredHostPhoto("chelsea.png", c.type, c.width, c.height));
  ASSERT_NE(pe.engine, nullptr);
  Settings s;
  s.details[0] = 0.6f;
  s.details[1] = 0.3f;
  s.boosts[0] = 0.4f;
  s.saturation = 0.2f;
  s.iterations = c.iterations;
  s.radius = 1.1f;
  HostPicture one(c.type, 1, 1), eight(c.type, 1, 1);
  {
    zv::ThreadCountScope t(1);
    one = pe.render(s);
  }
  {
    zv::ThreadCountScope t(8);
    eight = pe.render(s);
  }
  EXPECT_TRUE(samePixels(one, eight));
}

// 900 x 700 is three by two tiles of 348.
INSTANTIATE_TEST_SUITE_P(Sizes, FinoraRenderThreads,
                         ::testing::Values(RenderThreadCase{"sixTiles8bit", 900, 700, PS_RGB8, 0},
                                           RenderThreadCase{"sixTilesDeblur", 900, 700, PS_RGB8, 6},
                                           RenderThreadCase{"sixTiles16bit", 900, 700, PS_RGB16, 0}),
                         zvtest::ParamName());

TEST(FinoraRender, NonFiniteSettingsAreRefused) {
  PhotoEngine pe(gradient(PS_RGB8, 40, 30));
  ASSERT_NE(pe.engine, nullptr);
  HostPicture out(PS_RGB8, 40, 30);
  for (int i = 0; i < 3; ++i) {
    Settings s;
    (i == 0 ? s.hue : i == 1 ? s.details[2] : s.colorToTone[0]) = NAN;
    EXPECT_EQ(render(pe.engine, out, ProcRect{0, 0, 40, 30, 1}, s), -2) << i;
  }
  Settings s;
  s.contrast = INFINITY;
  EXPECT_EQ(render(pe.engine, out, ProcRect{0, 0, 40, 30, 1}, s), -2);
}

// Beyond -1000..1000 a setting is refused (1e30 used to render black); at the limits it renders.
TEST(FinoraRender, SettingsBeyondAThousandAreRefused) {
  PhotoEngine pe(gradient(PS_RGB8, 40, 30));
  ASSERT_NE(pe.engine, nullptr);
  HostPicture out(PS_RGB8, 40, 30);
  for (float v : {1e30f, -1e30f, 1000.5f, 2147483647.0f}) {
    for (int i = 0; i < 4; ++i) {
      Settings s;
      (i == 0 ? s.details[0] : i == 1 ? s.saturation : i == 2 ? s.boosts[1] : s.brightness) = v;
      EXPECT_EQ(render(pe.engine, out, ProcRect{0, 0, 40, 30, 1}, s), -2) << v << " " << i;
    }
  }
  Settings s;
  s.details[0] = 1000.0f;
  s.saturation = -1000.0f;
  EXPECT_EQ(render(pe.engine, out, ProcRect{0, 0, 40, 30, 1}, s), 1);
}

// ---- progress ------------------------------------------------------------------------------

struct ProgressLog {
  std::vector<int> done;
  std::vector<int> totals;
  std::thread::id caller = std::this_thread::get_id();  // the only thread that may report
  static int record(int d, int t, void* u) {
    auto* log = static_cast<ProgressLog*>(u);
    EXPECT_EQ(std::this_thread::get_id(), log->caller) << "progress off the calling thread";
    log->done.push_back(d);
    log->totals.push_back(t);
    return 0;  // asks to stop: a rendering cannot be cancelled
  }
};

TEST(FinoraRender, ReportsProgressInItsStepsAndCannotBeCancelled) {
  PhotoEngine pe(gradient(PS_RGB8, 700, 400));
  ASSERT_NE(pe.engine, nullptr);
  ProgressLog log;
  const EngineCallbacks cb{nullptr, nullptr, nullptr, &ProgressLog::record, &log};
  HostPicture out(PS_RGB8, 700, 400);
  Settings s;
  s.details[0] = 0.5f;
  ASSERT_EQ(render(pe.engine, out, ProcRect{0, 0, 700, 400, 1}, s, &cb), 1);
  TileWalk walk;
  walk.plan(700, 400, 348, 348, 0.1f);
  const int tiles = walk.tilesX * walk.tilesY, step = 9790 / tiles / 2;
  EXPECT_GE(tiles, 2);
  ASSERT_EQ(log.done.size(), std::size_t(2 + 2 * tiles + 1));
  EXPECT_EQ(log.done[0], 10);
  EXPECT_EQ(log.done[1], 110);
  for (int i = 0; i < 2 * tiles; ++i) EXPECT_EQ(log.done[std::size_t(2 + i)], 110 + (i + 1) * step) << i;
  EXPECT_EQ(log.done.back(), 10000);
  for (int t : log.totals) EXPECT_EQ(t, 10000);
  EXPECT_LE(maxDifference(out, pe.render(s)), 0) << "every tile was written";
}

// ---- rectangles at the edges with every stage running -------------------------------------

struct EdgeCase {
  const char* name;
  ProcRect rect;
  int outWidth, outHeight;
};

class FinoraEdgeRects : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(FinoraEdgeRects, RenderInsideTheirRows) {
  const EdgeCase& c = GetParam();
  PhotoEngine pe("astronaut.png", PS_RGB16, 0, 0, 390, 370);
  ASSERT_NE(pe.engine, nullptr);
  Settings s;
  s.details[0] = 1;
  s.boosts[0] = 0.5f;
  s.brightness = 0.2f;
  s.contrast = 0.3f;
  s.shadow = 0.3f;
  s.colorToTone[0] = 0.3f;
  s.saturation = 0.4f;
  s.hue = -0.3f;
  s.radius = 1.5f;
  s.iterations = 5;
  HostPicture out(PS_RGB16, c.rect.width, c.rect.height, 2);
  for (auto& b : out.bytes) b = 0x5A;
  EXPECT_EQ(render(pe.engine, out, c.rect, s), 1);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      if (x >= c.outWidth || y >= c.outHeight) { ASSERT_EQ(out.sample(x, y, 0), 0x5A5Au) << x << "," << y; }
}

INSTANTIATE_TEST_SUITE_P(Rects, FinoraEdgeRects,
                         ::testing::Values(EdgeCase{"left", {0, 100, 50, 200, 1}, 50, 200},
                                           EdgeCase{"top", {100, 0, 200, 40, 1}, 200, 40},
                                           EdgeCase{"right", {360, 50, 60, 300, 1}, 30, 300},
                                           EdgeCase{"bottom", {20, 350, 370, 50, 1}, 370, 20},
                                           EdgeCase{"bottomRightPreview", {150, 150, 60, 60, 2}, 45, 35}),
                         zvtest::ParamName());

// ---- quality --------------------------------------------------------------------------------

// Energy by which `out` leaves the [min, max] of the input's 7 x 7 window, per pixel within 6
// pixels of a strong edge of the input (gradient magnitude above a fifth of the range).
double haloIndex(const GIMG<float>& in, const GIMG<float>& out) {
  const int w = in.roiWidth, h = in.roiHeight;
  std::vector<unsigned char> edge(std::size_t(w) * h, 0), band(std::size_t(w) * h, 0);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      const float gx = in.row(y)[x + 1] - in.row(y)[x - 1], gy = in.row(y + 1)[x] - in.row(y - 1)[x];
      edge[std::size_t(y) * w + x] = std::sqrt(gx * gx + gy * gy) > 0.2f;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!edge[std::size_t(y) * w + x]) continue;
      for (int v = std::max(0, y - 6); v <= std::min(h - 1, y + 6); ++v)
        for (int u = std::max(0, x - 6); u <= std::min(w - 1, x + 6); ++u) band[std::size_t(v) * w + u] = 1;
    }
  double energy = 0;
  long count = 0;
  for (int y = 3; y < h - 3; ++y)
    for (int x = 3; x < w - 3; ++x) {
      if (!band[std::size_t(y) * w + x]) continue;
      float lo = 2, hi = -1;
      for (int v = y - 3; v <= y + 3; ++v)
        for (int u = x - 3; u <= x + 3; ++u) {
          lo = std::min(lo, in.row(v)[u]);
          hi = std::max(hi, in.row(v)[u]);
        }
      const float o = out.row(y)[x];
      const float excess = o > hi ? o - hi : o < lo ? lo - o : 0.0f;
      energy += double(excess) * excess;
      ++count;
    }
  return count ? energy / double(count) : 0;
}

class FinoraHalo : public ::testing::TestWithParam<PhotoCase> {};

// The three detail layers at 1 (gains 4, 3, 3) against the same gains on a Gaussian
// decomposition of the luminance. Measured ratios: astronaut 0.597 / 0.594, chelsea
// 0.784 / 0.779 (8 / 16 bit).
TEST_P(FinoraHalo, StaysBelowAGaussianBaseBoost) {
  const PhotoCase& c = GetParam();
  PhotoEngine pe(c.file, c.type, 60, 40, 300, 240);
  ASSERT_NE(pe.engine, nullptr);
  Settings s;
  s.details[0] = s.details[1] = s.details[2] = 1;
  const auto in = luma(pe.picture);
  const double ours = haloIndex(*in, *luma(pe.render(s)));
  // The same three gains on the differences of Gaussian blurs of sigma 1, 3 and 8.
  const auto g1 = zvtest::gaussianBlur(*in, 1.0f), g2 = zvtest::gaussianBlur(*in, 3.0f, 9),
             g3 = zvtest::gaussianBlur(*in, 8.0f, 24);
  const auto reference = zvtest::makePlane(in->roiWidth, in->roiHeight, [&](int x, int y) {
    const float v = in->row(y)[x], a = g1->row(y)[x], b = g2->row(y)[x], c = g3->row(y)[x];
    return std::clamp(c + 4.0f * (v - a) + 3.0f * (a - b) + 3.0f * (b - c), 0.0f, 1.0f);
  });
  const double gaussian = haloIndex(*in, *reference);
  ASSERT_GT(gaussian, 0);
  RecordProperty("ratio", std::to_string(ours / gaussian));
  EXPECT_LT(ours / gaussian, c.floor) << ours << " / " << gaussian;
}

INSTANTIATE_TEST_SUITE_P(Photos, FinoraHalo,
                         ::testing::Values(PhotoCase{"astronaut8", "astronaut.png", PS_RGB8, 0.62},
                                           PhotoCase{"astronaut16", "astronaut.png", PS_RGB16, 0.62},
                                           PhotoCase{"chelsea8", "chelsea.png", PS_RGB8, 0.81},
                                           PhotoCase{"chelsea16", "chelsea-16.png", PS_RGB16, 0.81}),
                         zvtest::ParamName());

class FinoraDeblurGain : public ::testing::TestWithParam<PhotoCase> {};

// Strength 1 (20 iterations) at radius 1 on the photograph blurred with a Gaussian of
// sigma 1. Measured gains: 1.35 dB (astronaut 8-bit), 2.03 dB (chelsea 16-bit).
TEST_P(FinoraDeblurGain, RaisesThePsnrOfABlurredPhotograph) {
  const PhotoCase& c = GetParam();
  const HostPicture sharp = loadHostPhoto(c.file, c.type, 120, 80, 256, 192);
  ASSERT_GT(sharp.width, 0);
  HostPicture blurred = sharp;
  const float scale = c.type == PS_RGB8 ? 255.0f : 32768.0f;
  for (int k = 0; k < 3; ++k) {
    const auto b = zvtest::gaussianBlur(*channel(sharp, k), 1.0f);
    for (int y = 0; y < sharp.height; ++y)
      for (int x = 0; x < sharp.width; ++x) blurred.set(x, y, k, unsigned(std::lround(b->row(y)[x] * scale)));
  }
  PhotoEngine pe(blurred);
  ASSERT_NE(pe.engine, nullptr);
  Settings s;
  s.iterations = 20;
  s.radius = 1.0f;
  const double before = psnrRgb(blurred, sharp), after = psnrRgb(pe.render(s), sharp);
  RecordProperty("gain", std::to_string(after - before));
  EXPECT_GE(after - before, c.floor) << before << " -> " << after;
}

INSTANTIATE_TEST_SUITE_P(Photos, FinoraDeblurGain,
                         ::testing::Values(PhotoCase{"astronaut8", "astronaut.png", PS_RGB8, 1.2},
                                           PhotoCase{"chelsea16", "chelsea-16.png", PS_RGB16, 1.8}),
                         zvtest::ParamName());

}  // namespace
