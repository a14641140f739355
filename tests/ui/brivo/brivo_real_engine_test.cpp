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

#include "tests/support/param_names.h"
#include "ui/brivo/brivo_image_data.h"
#include "ui/brivo/brivo_param_map.h"
#include "ui/zv_errors.h"
#include "ui/zv_improc.h"

namespace {

using brivo::MyImageData;
using brivo::Record;

// The real engine loaded as the program's holder: a lost engine or export fails these
// tests (the holder's error says which).
::testing::AssertionResult realEngineLoaded() {
#ifdef ZV_REAL_ENGINE_DIR
  static std::string error;
  static const std::unique_ptr<ZvImProc> holder = [] {
    ZvEngineSpec spec = adjustmentEngineSpec();
    spec.searchFolders = {QStringLiteral(ZV_REAL_ENGINE_DIR)};
    spec.useLoaderPath = false;
    try {
      return std::make_unique<ZvImProc>(spec);
    } catch (const ZvTextError& e) {
      error = e.what();
      return std::unique_ptr<ZvImProc>();
    }
  }();
  if (holder)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the adjustment engine did not load: " << error;
#else
  return ::testing::AssertionFailure() << "the adjustment engine is not part of this build";
#endif
}

class Owner : public ZvOwner {
public:
  const piParam* currentParams() const override { return record.params(); }
  void setParams(const piParam* p) override { record = Record::fromParams(p); }
  void showProgress(int, int) override {}
  QWidget* ownerWidget() override { return nullptr; }
  Record record = Record::defaults();
};

// Host pixels of a photograph: 8-bit, or 16-bit samples 0..32768 as the host gives them.
struct Photo {
  int width = 0, height = 0, type = PS_RGB8;
  std::vector<unsigned char> host;  // tight R, G, B rows
  int rowBytes() const { return width * (type == PS_RGB16 ? 6 : 3); }
};

Photo loadPhoto(const char* name, int type) {
  Photo p;
  p.type = type;
  const QImage file(QStringLiteral(ZV_TEST_DATA_DIR "/") + name);
  p.width = file.width();
  p.height = file.height();
  p.host.resize(static_cast<std::size_t>(p.rowBytes()) * p.height);
  if (type == PS_RGB16) {
    const QImage image = file.convertToFormat(QImage::Format_RGBX64);
    for (int y = 0; y < p.height; ++y) {
      const auto* src = reinterpret_cast<const unsigned short*>(image.constScanLine(y));
      for (int x = 0; x < p.width; ++x)
        for (int c = 0; c < 3; ++c) {
          // 0..65535 to the host's 0..32768.
          const unsigned short v = static_cast<unsigned short>((src[4 * x + c] * 32768u + 32767u) / 65535u);
          std::memcpy(&p.host[static_cast<std::size_t>(y) * p.rowBytes() + 6 * x + 2 * c], &v, 2);
        }
    }
  } else {
    const QImage image = file.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < p.height; ++y)
      std::memcpy(&p.host[static_cast<std::size_t>(y) * p.rowBytes()], image.constScanLine(y),
                  static_cast<std::size_t>(p.rowBytes()));
  }
  return p;
}

struct Stats {
  double lightness;  // mean of (R + G + B) / 3 on the 8-bit scale
  double chroma;     // mean of max - min on the 8-bit scale
};

Stats statsOf(const std::vector<unsigned char>& host, int type) {
  double light = 0, chroma = 0;
  const bool wide = type == PS_RGB16;
  const std::size_t n = host.size() / (wide ? 6 : 3);
  for (std::size_t i = 0; i < n; ++i) {
    double v[3];
    for (int c = 0; c < 3; ++c) {
      if (wide) {
        unsigned short s;
        std::memcpy(&s, &host[6 * i + 2 * c], 2);
        v[c] = s / 128.0;
      } else {
        v[c] = host[3 * i + c];
      }
    }
    light += (v[0] + v[1] + v[2]) / 3.0;
    chroma += std::max({v[0], v[1], v[2]}) - std::min({v[0], v[1], v[2]});
  }
  return {light / n, chroma / n};
}

// The photograph processed at full resolution with one parameter changed.
std::vector<unsigned char> processed(const Photo& photo, const char* code, double value) {
  Owner owner;
  if (code)
    owner.record.setValue(code, value);
  std::vector<unsigned char> host = photo.host;
  std::vector<unsigned char> display(static_cast<std::size_t>(photo.width) * 4 * photo.height);
  MyImageData data(&owner);
  data.setImage(photo.width, photo.height, display.data(), photo.width * 4, host.data(), photo.rowBytes(), photo.type);
  EXPECT_TRUE(data.doPreProc());
  for (int i = 0; i < 6; ++i)
    EXPECT_GE(data.noiseEstimate()[i], 0.0f) << "estimate " << i;
  data.procWholeImage(owner.record.params(), false);
  return host;
}

struct SliderCase {
  const char* label;
  int type;
  const char* code;
  double value;
  int lightness;  // +1 raised, -1 lowered, 0 not checked
  int chroma;
};

class RealEngineSliders : public ::testing::TestWithParam<SliderCase> {};

TEST_P(RealEngineSliders, PhotographChangesAsTheCaptionSays) {
  ASSERT_TRUE(realEngineLoaded());
  const SliderCase& c = GetParam();
  const Photo photo = loadPhoto(c.type == PS_RGB16 ? "chelsea-16.png" : "chelsea.png", c.type);
  ASSERT_GT(photo.width, 0);
  const Stats base = statsOf(processed(photo, nullptr, 0), c.type);
  const Stats changed = statsOf(processed(photo, c.code, c.value), c.type);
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
                         ::testing::Values(SliderCase{"brighter", PS_RGB8, "LB", 1.0, +1, 0},
                                           SliderCase{"darker", PS_RGB8, "LB", -1.0, -1, 0},
                                           SliderCase{"moreSaturated", PS_RGB8, "SK", 2.0, 0, +1},
                                           SliderCase{"lessSaturated", PS_RGB8, "SK", 0.2, 0, -1},
                                           SliderCase{"brighterSixteenBit", PS_RGB16, "LB", 1.0, +1, 0},
                                           SliderCase{"lessSaturatedSixteenBit", PS_RGB16, "SK", 0.2, 0, -1}),
                         zvtest::ParamName());

TEST(RealEngineDefaults, DefaultsKeepThePhotographClose) {
  ASSERT_TRUE(realEngineLoaded());
  const Photo photo = loadPhoto("chelsea.png", PS_RGB8);
  const Stats in = statsOf(photo.host, PS_RGB8);
  const Stats out = statsOf(processed(photo, nullptr, 0), PS_RGB8);
  EXPECT_NEAR(out.lightness, in.lightness, 10.0);
  EXPECT_NEAR(out.chroma, in.chroma, 0.25 * in.chroma + 2.0);
}

}  // namespace

namespace {

double meanLightness(const QImage& image, const QRect& rect) {
  double sum = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      sum += (qRed(p) + qGreen(p) + qBlue(p)) / 3.0;
    }
  return sum / (static_cast<double>(rect.width()) * rect.height());
}

struct PreviewCase {
  const char* label;
  int decimation;
};

class RealEnginePreview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(RealEnginePreview, BrighterRegionOverTheDisplayedPhotograph) {
  ASSERT_TRUE(realEngineLoaded());
  const Photo photo = loadPhoto("chelsea.png", PS_RGB8);
  std::vector<unsigned char> host = photo.host;
  std::vector<unsigned char> display(static_cast<std::size_t>(photo.width) * 4 * photo.height);
  Owner owner;
  owner.record.setValue("LB", 1.0);
  owner.record.setValue("NT", 0.5);  // the noise pre-pass runs as well
  MyImageData data(&owner);
  data.setImage(photo.width, photo.height, display.data(), photo.width * 4, host.data(), photo.rowBytes(), PS_RGB8);
  data.setup();
  ASSERT_TRUE(data.doPreProc());
  const QRect region(40, 30, 301, 201);
  data.setInRectDec(region, GetParam().decimation);
  data.doProc(owner.record.params());
  ASSERT_NE(data.processedImage(), nullptr);
  EXPECT_EQ(data.processedImage()->size(), region.size());
  const double before = meanLightness(*data.displayImage(), region);
  const double after = meanLightness(*data.processedImage(), QRect(QPoint(0, 0), region.size()));
  EXPECT_GT(after, before + 5.0);
  EXPECT_EQ(host, photo.host) << "a preview never writes the host pixels";
}

INSTANTIATE_TEST_SUITE_P(Decimations, RealEnginePreview,
                         ::testing::Values(PreviewCase{"full", 1}, PreviewCase{"half", 2}, PreviewCase{"quarter", 4}),
                         zvtest::ParamName());

}  // namespace
