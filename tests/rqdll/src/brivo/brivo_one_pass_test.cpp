// The earlier in-place driver and its one-pass tile worker: argument checks before any
// callback, percent progress, agreement with the export where both do the same work
// (single tile with an odd edge and weighted overlapping tiles), and the restore of the
// noise the worker removed.
#include "rqdll/src/brivo/brivo_one_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/host_picture.h"
#include "tests/support/param_names.h"
#include "imageio/host_image.h"
#include "zvenhlib/hu3/noise_estimate.h"

namespace {

using namespace zv::brivo;

HostPicture photoBuffer(int type, int w, int h) {
  static const zvhost::HostImage im = [] {
    zvhost::HostImage i;
    std::string error;
    EXPECT_TRUE(zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/astronaut.png", &i, &error)) << error;
    return i;
  }();
  HostPicture b(type, w, h, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        int sx = x % (2 * im.width), sy = y % (2 * im.height);
        if (sx >= im.width) sx = 2 * im.width - 1 - sx;
        if (sy >= im.height) sy = 2 * im.height - 1 - sy;
        const unsigned v = im.sample(sx, sy, c);
        b.set(x, y, c, type == PS_RGB8 ? v : v * 128u);
      }
  return b;
}

// Settings whose stages work pixel by pixel or in a small neighbourhood, so that the
// tiling cannot change the result.
StageArguments localStages() {
  StageArguments a;
  a.exposureRegionScale = 64.0f;
  a.brightness = 0.6f;
  a.detailThreshold = 0.1f;
  a.detailRadius = 20.0f;
  a.sharpen = 1.5f;
  a.saturationRegionScale = 64.0f;
  a.saturation = 1.3f;
  a.invSaturationBoost = 0.8f;
  a.hue = 0.02f;
  return a;
}

struct Calls {
  std::vector<std::pair<int, int>> seen;
  static int record(int done, int total, void* user) {
    static_cast<Calls*>(user)->seen.emplace_back(done, total);
    return 1;
  }
};

int runInPlace(HostPicture& b, Calls* calls, const StageArguments& a, float noise = 0.0f,
               const float* estimate = nullptr, float restore = 0.0f, float jpeg = 0.0f,
               int decimation = 1, int rowBytes = -1, void* pixels = reinterpret_cast<void*>(1)) {
  void* data = pixels == reinterpret_cast<void*>(1) ? b.bytes.data() : pixels;
  return inPlaceDriver(data, b.type, rowBytes < 0 ? b.rowBytes : rowBytes, b.width, b.height, decimation,
                       nullptr, nullptr, calls ? &Calls::record : nullptr, calls, 0, a, noise, estimate,
                       restore, jpeg);
}

struct BadCase {
  const char* name;
  int type, width, height, decimation;
  int rowBytesDelta;
  bool nullPixels;
  float noise;
};

class OnePassInvalid : public ::testing::TestWithParam<BadCase> {};

TEST_P(OnePassInvalid, RefusedBeforeAnyCallback) {
  const BadCase& c = GetParam();
  HostPicture b(c.type == PS_RGB16 ? PS_RGB16 : PS_RGB8, std::max(c.width, 1), std::max(c.height, 1), 4);
  b.width = c.width;
  b.height = c.height;
  b.type = c.type;
  Calls calls;
  EXPECT_EQ(runInPlace(b, &calls, localStages(), c.noise, nullptr, 0.0f, 0.0f, c.decimation,
                       b.rowBytes + c.rowBytesDelta, c.nullPixels ? nullptr : reinterpret_cast<void*>(1)),
            kInvalidJob);
  EXPECT_TRUE(calls.seen.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, OnePassInvalid,
                         ::testing::Values(BadCase{"nullPixels", PS_RGB8, 8, 8, 1, 0, true, 0.0f},
                                           BadCase{"zeroWidth", PS_RGB8, 0, 8, 1, 0, false, 0.0f},
                                           BadCase{"zeroHeight", PS_RGB8, 8, 0, 1, 0, false, 0.0f},
                                           BadCase{"decimationZero", PS_RGB8, 8, 8, 0, 0, false, 0.0f},
                                           BadCase{"shortRows", PS_RGB16, 8, 8, 1, -5, false, 0.0f},
                                           BadCase{"greyType", PS_GRAY8, 8, 8, 1, 0, false, 0.0f},
                                           BadCase{"fourChannels", PS_ARGB8, 8, 8, 1, 0, false, 0.0f},
                                           BadCase{"noiseWithoutEstimate", PS_RGB8, 8, 8, 1, 0, false, 0.5f}),
                         zvtest::ParamName());

struct AgreeCase {
  const char* name;
  int type, width, height;
  std::vector<std::pair<int, int>> progress;
};

class OnePassAgrees : public ::testing::TestWithParam<AgreeCase> {};

// With local stages, the in-place driver and the export give nearly the same pixels
// everywhere, the odd last row and column and the tile overlaps included.
TEST_P(OnePassAgrees, WithTheExport) {
  const AgreeCase& c = GetParam();
  const HostPicture src = photoBuffer(c.type, c.width, c.height);
  HostPicture viaExport(c.type, c.width, c.height, 4);
  HostPicture inPlace = src;
  PSJob job = psJobFor(src, viaExport);
  const StageArguments a = localStages();
  ASSERT_EQ(zvBrivoRgb4(&job, 0, a.adaptiveExposure, a.exposureRegionScale, a.contrast, a.brightness, a.highlight,
                        a.shadow, a.detailThreshold, a.detailRadius, a.invDetailBoost, a.detailStrength, a.sharpen,
                        a.adaptiveSaturation, a.saturationRegionScale, a.saturation, a.invSaturationBoost, a.hue,
                        0.0f, nullptr, 0.0f, 0.0f, 0),
            kDone);
  Calls calls;
  ASSERT_EQ(runInPlace(inPlace, &calls, a), kDone);
  EXPECT_EQ(calls.seen, c.progress);
  const double unit = c.type == PS_RGB8 ? 1.0 : 128.0;
  double sum = 0, worst = 0, changed = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const double d = std::abs(double(inPlace.sample(x, y, ch)) - double(viaExport.sample(x, y, ch))) / unit;
        sum += d;
        worst = std::max(worst, d);
        changed += std::abs(double(inPlace.sample(x, y, ch)) - double(src.sample(x, y, ch))) / unit;
      }
  const double n = 3.0 * c.width * c.height;
  EXPECT_GT(changed / n, 5.0);  // the settings really change the picture
  EXPECT_LT(sum / n, 0.3);
  EXPECT_LT(worst, 4.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnePassAgrees,
    ::testing::Values(AgreeCase{"oneTileOddSize8", PS_RGB8, 301, 201, {{1, 100}}},
                      AgreeCase{"oneTileOddSize16", PS_RGB16, 157, 99, {{1, 100}}},
                      AgreeCase{"twoOverlappingTiles", PS_RGB8, 2400, 40, {{1, 100}, {46, 100}, {91, 100}}},
                      AgreeCase{"threeTilesAcross16", PS_RGB16, 2800, 24,
                                {{1, 100}, {31, 100}, {61, 100}, {91, 100}}}),
    zvtest::ParamName());

TEST(OnePassWeight, PositiveEverywhereAndHighestInTheMiddle) {
  const int w = 64, h = 48;
  float lowest = 1.0f, highest = 0.0f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float v = onePassWeight(x, y, w, h);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
      EXPECT_FLOAT_EQ(v, onePassWeight(w - 1 - x, h - 1 - y, w, h));
    }
  EXPECT_GE(lowest, 1e-6f);
  EXPECT_LT(onePassWeight(0, h / 2, w, h), 0.1f);
  EXPECT_GT(onePassWeight(w / 2, h / 2, w, h), 0.99f);
  EXPECT_FLOAT_EQ(highest, onePassWeight(w / 2, h / 2, w, h));
  EXPECT_GE(onePassWeight(0, 0, 1, 1), 1e-6f);
}

// The worker's noise step: restore 1 gives back what it removed.
TEST(OnePassBlock, RestoreBringsBackTheRemovedNoise) {
  const int w = 128, h = 96;
  HostPicture b = photoBuffer(PS_RGB8, w, h);
  std::uint32_t state = 7u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        state = state * 1664525u + 1013904223u;
        const int v = int(b.sample(x, y, c)) + int(state >> 27) - 16;
        b.set(x, y, c, unsigned(std::clamp(v, 0, 255)));
      }
  float estimate[6];
  ASSERT_EQ(estimateHu3Noise(b.bytes.data(), b.type, b.rowBytes, w, h, estimate), 1);
  StageArguments neutral;
  neutral.exposureRegionScale = neutral.saturationRegionScale = 64.0f;
  neutral.detailThreshold = 0.1f;
  neutral.detailRadius = 20.0f;
  const auto changeFor = [&](float restore) {
    HostPicture out = b;
    EXPECT_EQ(runInPlace(out, nullptr, neutral, 2.0f, estimate, restore), kDone);
    double sum = 0;
    for (std::size_t i = 0; i < out.bytes.size(); ++i) sum += std::abs(int(out.bytes[i]) - int(b.bytes[i]));
    return sum / double(3 * w * h);
  };
  const double removed = changeFor(0.0f), restored = changeFor(1.0f);
  EXPECT_GT(removed, 2.0);
  EXPECT_LT(restored, 0.5 * removed);
}

}  // namespace
