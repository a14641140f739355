// The adjustment image data through the adjustment engine itself on a photograph: the
// sliders move the result the way their captions say. Skipped while the engine library
// does not offer the adjustment export.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "ui/brivo/brivo_image_data.h"
#include "ui/brivo/brivo_param_map.h"
#include "ui/zv_errors.h"
#include "ui/zv_improc.h"

namespace {

using brivo::MyImageData;
using brivo::Record;

#ifdef ZV_REAL_ENGINE_DIR
// The real engine as the program's holder, or null when it lacks an export.
ZvImProc* realEngine() {
  static std::unique_ptr<ZvImProc> holder = [] {
    ZvEngineSpec spec = adjustmentEngineSpec();
    spec.searchFolders = {QStringLiteral(ZV_REAL_ENGINE_DIR)};
    spec.useLoaderPath = false;
    try {
      return std::make_unique<ZvImProc>(spec);
    } catch (const ZvTextError&) {
      return std::unique_ptr<ZvImProc>();
    }
  }();
  return holder.get();
}
#else
ZvImProc* realEngine() { return nullptr; }
#endif

class Owner : public ZvOwner {
public:
  const piParam* currentParams() const override { return record.params(); }
  void setParams(const piParam* p) override { record = Record::fromParams(p); }
  void showProgress(int, int) override {}
  QWidget* ownerWidget() override { return nullptr; }
  Record record = Record::defaults();
};

struct Photo {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // tight R, G, B rows
};

Photo loadPhoto(const char* name) {
  Photo p;
  const QImage image = QImage(QStringLiteral(ZV_TEST_DATA_DIR "/") + name).convertToFormat(QImage::Format_RGB888);
  p.width = image.width();
  p.height = image.height();
  p.rgb.resize(static_cast<std::size_t>(p.width) * 3 * p.height);
  for (int y = 0; y < p.height; ++y)
    std::memcpy(&p.rgb[static_cast<std::size_t>(y) * p.width * 3], image.constScanLine(y),
                static_cast<std::size_t>(p.width) * 3);
  return p;
}

struct Stats {
  double lightness;  // mean of (R + G + B) / 3
  double chroma;     // mean of max - min
};

Stats statsOf(const std::vector<unsigned char>& rgb) {
  double light = 0, chroma = 0;
  const std::size_t n = rgb.size() / 3;
  for (std::size_t i = 0; i < n; ++i) {
    const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
    light += (r + g + b) / 3.0;
    chroma += std::max({r, g, b}) - std::min({r, g, b});
  }
  return {light / n, chroma / n};
}

// The photograph processed at full resolution with one parameter changed.
std::vector<unsigned char> processed(const Photo& photo, const char* code, double value) {
  Owner owner;
  if (code)
    owner.record.setValue(code, value);
  std::vector<unsigned char> host = photo.rgb;
  std::vector<unsigned char> display(static_cast<std::size_t>(photo.width) * 4 * photo.height);
  MyImageData data(&owner);
  data.setImage(photo.width, photo.height, display.data(), photo.width * 4, host.data(), photo.width * 3, PS_RGB8);
  EXPECT_TRUE(data.doPreProc());
  for (int i = 0; i < 6; ++i)
    EXPECT_GE(data.noiseEstimate()[i], 0.0f) << "estimate " << i;
  data.procWholeImage(owner.record.params(), false);
  return host;
}

struct SliderCase {
  const char* label;
  const char* code;
  double value;
  int lightness;  // +1 raised, -1 lowered, 0 not checked
  int chroma;
};

class RealEngineSliders : public ::testing::TestWithParam<SliderCase> {};

TEST_P(RealEngineSliders, PhotographChangesAsTheCaptionSays) {
  if (!realEngine())
    GTEST_SKIP() << "the engine library does not offer the adjustment export";
  const SliderCase& c = GetParam();
  const Photo photo = loadPhoto("chelsea.png");
  ASSERT_GT(photo.width, 0);
  const Stats base = statsOf(processed(photo, nullptr, 0));
  const Stats changed = statsOf(processed(photo, c.code, c.value));
  if (c.lightness > 0) {
    EXPECT_GT(changed.lightness, base.lightness + 2.0);
  } else if (c.lightness < 0) {
    EXPECT_LT(changed.lightness, base.lightness - 2.0);
  }
  if (c.chroma > 0) {
    EXPECT_GT(changed.chroma, base.chroma * 1.1);
  } else if (c.chroma < 0) {
    EXPECT_LT(changed.chroma, base.chroma * 0.9);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RealEngineSliders,
                         ::testing::Values(SliderCase{"brighter", "LB", 1.0, +1, 0},
                                           SliderCase{"darker", "LB", -1.0, -1, 0},
                                           SliderCase{"moreSaturated", "SK", 2.0, 0, +1},
                                           SliderCase{"lessSaturated", "SK", 0.2, 0, -1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(RealEngineDefaults, DefaultsKeepThePhotographClose) {
  if (!realEngine())
    GTEST_SKIP() << "the engine library does not offer the adjustment export";
  const Photo photo = loadPhoto("chelsea.png");
  const Stats in = statsOf(photo.rgb);
  const Stats out = statsOf(processed(photo, nullptr, 0));
  EXPECT_NEAR(out.lightness, in.lightness, 10.0);
  EXPECT_NEAR(out.chroma, in.chroma, 0.25 * in.chroma + 2.0);
}

}  // namespace
