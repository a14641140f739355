// The adjustment image data through the adjustment engine itself on a photograph: the
// sliders move the result the way their captions say. Skipped while the engine library
// does not offer the adjustment export.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "tests/support/param_names.h"
#include "ui/brivo/brivo_image_data.h"
#include "ui/brivo/brivo_param_map.h"
#include "ui/brivo/brivo_product.h"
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

namespace {

// A photograph framed by a wide black border with near-black patches in it: flat neutral
// levels, neutral noise (R = G = B per pixel) and blacks off neutral by a level or two, as
// an 8-bit file holds a black that went through a colour conversion.
struct BlackPatch {
  const char* name;
  int x, y;           // top-left in the picture; 48 x 48
  int r, g, b;        // the patch's colour
  bool neutralNoise;  // 0..6 levels added to all three
};
const BlackPatch kBlackPatches[] = {
    {"black", 8, 8, 0, 0, 0, false},           {"level2", 64, 8, 2, 2, 2, false},
    {"level6", 120, 8, 6, 6, 6, false},        {"level14", 176, 8, 14, 14, 14, false},
    {"neutralNoise", 232, 8, 5, 5, 5, true},   {"offNeutralDark", 8, 64, 1, 0, 1, false},
    {"offNeutralPurple", 8, 120, 2, 0, 1, false}, {"offNeutralGreen", 8, 176, 3, 4, 3, false}};

Photo framedPhotograph() {
  const Photo inner = loadPhoto("chelsea.png", PS_RGB8);
  Photo p;
  p.width = inner.width + 128;
  p.height = inner.height + 128;
  p.host.assign(static_cast<std::size_t>(p.rowBytes()) * p.height, 0);
  auto at = [&p](int x, int y) { return &p.host[static_cast<std::size_t>(y) * p.rowBytes() + 3 * x]; };
  for (int y = 0; y < inner.height; ++y)
    std::memcpy(at(64, 64 + y), &inner.host[static_cast<std::size_t>(y) * inner.rowBytes()],
                static_cast<std::size_t>(inner.rowBytes()));
  unsigned seed = 7;
  for (const BlackPatch& b : kBlackPatches)
    for (int y = b.y; y < b.y + 48; ++y)
      for (int x = b.x; x < b.x + 48; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int noise = b.neutralNoise ? int((seed >> 16) % 7) : 0;
        unsigned char* px = at(x, y);
        px[0] = static_cast<unsigned char>(b.r + noise);
        px[1] = static_cast<unsigned char>(b.g + noise);
        px[2] = static_cast<unsigned char>(b.b + noise);
      }
  return p;
}

// Mean of max - min over the inner 32 x 32 pixels of a patch, and the mean level.
Stats patchStats(const std::vector<unsigned char>& host, int rowBytes, const BlackPatch& b) {
  double light = 0, chroma = 0;
  for (int y = b.y + 8; y < b.y + 40; ++y)
    for (int x = b.x + 8; x < b.x + 40; ++x) {
      const unsigned char* d = &host[static_cast<std::size_t>(y) * rowBytes + 3 * x];
      light += (d[0] + d[1] + d[2]) / 3.0;
      chroma += std::max({d[0], d[1], d[2]}) - std::min({d[0], d[1], d[2]});
    }
  return {light / 1024.0, chroma / 1024.0};
}

// The demonstration settings (scripts/run.sh, README): adaptive exposure 0.5 with the
// shadow floor at 0 and saturation 1.2. The exposure lifts dark tones and the HLS
// saturation stays, so a black one level off neutral grows more coloured the higher it is
// lifted; the default shadow floor (0.02) lifts black itself to six levels and made such
// blacks eight times as coloured. Neutral stays exactly neutral, and near-neutral blacks
// stay dark and at most twice as coloured.
TEST(RealEngineDemonstration, BlackAndNearBlackStayNeutral) {
  ASSERT_TRUE(realEngineLoaded());
  const Photo photo = framedPhotograph();
  Owner owner;
  owner.record.setValue("LAEQ", 0.5);
  owner.record.setValue("LSD", 0.0);
  owner.record.setValue("SK", 1.2);
  std::vector<unsigned char> host = photo.host;
  std::vector<unsigned char> display(static_cast<std::size_t>(photo.width) * 4 * photo.height);
  MyImageData data(&owner);
  data.setImage(photo.width, photo.height, display.data(), photo.width * 4, host.data(), photo.rowBytes(), PS_RGB8);
  ASSERT_TRUE(data.doPreProc());
  data.procWholeImage(owner.record.params(), false);
  for (const BlackPatch& b : kBlackPatches) {
    SCOPED_TRACE(b.name);
    const Stats in = patchStats(photo.host, photo.rowBytes(), b);
    const Stats out = patchStats(host, photo.rowBytes(), b);
    std::printf("[ measured ] %-16s level %5.2f -> %5.2f, colour %4.2f -> %4.2f\n", b.name, in.lightness,
                out.lightness, in.chroma, out.chroma);
    if (in.chroma == 0) {
      EXPECT_EQ(out.chroma, 0.0);
    } else {
      EXPECT_LE(out.chroma, 2.0 * in.chroma + 0.25);
    }
    if (in.lightness == 0) {
      EXPECT_LE(out.lightness, 2.0) << "black is not lifted to a grey";
    }
  }
}

}  // namespace

namespace {

// A w x h picture of the whole photograph mirrored at its edges, so that every part of a
// picture larger than the photograph has detail.
Photo mirroredPhoto(const char* name, int w, int h) {
  const Photo photo = loadPhoto(name, PS_RGB8);
  Photo p;
  p.width = w;
  p.height = h;
  p.host.resize(static_cast<std::size_t>(p.rowBytes()) * h);
  const auto fold = [](int v, int n) {
    v %= 2 * n;
    return v < n ? v : 2 * n - 1 - v;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(&p.host[static_cast<std::size_t>(y) * p.rowBytes() + 3 * x],
                  &photo.host[static_cast<std::size_t>(fold(y, photo.height)) * photo.rowBytes() +
                              3 * fold(x, photo.width)],
                  3);
  return p;
}

// A 1:1 preview shows what OK writes, wherever the view stands on a photograph larger than
// it: adaptive exposure and adaptive saturation take their regions from the whole image
// and the engine's tiles, not from the view. On the image's corner, off any cell grid,
// in the middle, at the far corner, across the seam of the engine's tiles of a wide
// picture and in its last tile, with the other regional stages and with the noise
// pre-pass, whose own tiles lie under the adjustment's.
struct ViewCase {
  const char* name;
  int width, height;  // of the picture
  int x, y;           // of the 240 x 180 view
  const char* code;   // a further setting, or null
  double value;
};

class RealEngineFullSizePreview : public ::testing::TestWithParam<ViewCase> {};

TEST_P(RealEngineFullSizePreview, IsWhatOkWritesWhereverTheViewStands) {
  ASSERT_TRUE(realEngineLoaded());
  const ViewCase& c = GetParam();
  const Photo photo = mirroredPhoto("chelsea.png", c.width, c.height);
  Owner owner;
  // The run command's first-run settings: adaptive exposure 0.5, shadow floor 0, saturation 1.2.
  owner.record.setValue("LAEQ", 0.5);
  owner.record.setValue("LSD", 0.0);
  owner.record.setValue("SK", 1.2);
  if (c.code)
    owner.record.setValue(c.code, c.value);
  std::vector<unsigned char> host = photo.host;
  std::vector<unsigned char> display(static_cast<std::size_t>(photo.width) * 4 * photo.height);
  MyImageData data(&owner);
  data.setImage(photo.width, photo.height, display.data(), photo.width * 4, host.data(), photo.rowBytes(), PS_RGB8);
  data.setup();
  ASSERT_TRUE(data.doPreProc());
  const QRect view(c.x, c.y, 240, 180);
  data.setInRectDec(view, 1);
  data.doProc(owner.record.params());
  const QImage* preview = data.processedImage();
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->size(), view.size());
  data.procWholeImage(owner.record.params(), false);

  // The result's pixels under the view, through the display conversion the preview takes.
  QImage expected(view.size(), QImage::Format_ARGB32);
  PSImage image{};
  image.type = PS_RGB8;
  image.data = host.data() + static_cast<std::size_t>(view.top()) * photo.rowBytes() + 3 * view.left();
  image.rowBytes = photo.rowBytes();
  image.width = view.width();
  image.height = view.height();
  ZvImProc::instance()->PS2QImage(nullptr, &image, expected.bits(), int(expected.bytesPerLine()), view.width(),
                                  view.height(), 1.0f);
  int worst = 0;
  long differing = 0;
  double sum = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) {
      const QRgb a = preview->pixel(x, y), b = expected.pixel(x, y);
      for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
        worst = std::max(worst, std::abs(d));
        differing += d != 0;
        sum += double(d) * d;
      }
    }
  std::printf("[ measured ] %s: RMSE %.2f levels, worst %d\n", c.name,
              std::sqrt(sum / (3.0 * view.width() * view.height())), worst);
  EXPECT_EQ(differing, 0) << "worst difference " << worst << " levels";
}

INSTANTIATE_TEST_SUITE_P(
    Views, RealEngineFullSizePreview,
    ::testing::Values(ViewCase{"imageCorner", 900, 700, 0, 0, nullptr, 0},
                      ViewCase{"offTheGrid", 900, 700, 3, 5, nullptr, 0},
                      ViewCase{"middle", 900, 700, 301, 203, nullptr, 0},
                      ViewCase{"farCorner", 900, 700, 900 - 240, 700 - 180, nullptr, 0},
                      ViewCase{"adaptiveSaturation", 900, 700, 301, 203, "SAEQ", 0.8},
                      ViewCase{"detail", 900, 700, 301, 203, "DK", 2.0},
                      ViewCase{"acrossTileSeams", 3000, 700, 1400, 203, nullptr, 0},
                      ViewCase{"lastTile", 3000, 700, 2700, 400, nullptr, 0},
                      ViewCase{"noisePrepass", 900, 700, 301, 203, "NT", 0.5},
                      ViewCase{"noisePrepassAcrossTileSeams", 3000, 700, 1400, 203, "NT", 0.5}),
    zvtest::ParamName());

// A slider step at 1:1 keeps what it does not change: the preview after a step, drawn
// with the pre-pass the engine kept from the preview before it, is byte for byte the
// preview a fresh image data draws with the new settings, and the result's pixels there.
// Every slider of the record, with the noise pre-pass on; the pre-pass is made again
// exactly for the settings it reads (suppression, and the use-Hushel check that picks it),
// which the step's progress calls show (a kept pre-pass has no tiles to report).
struct StepCase {
  const char* name;
  const char* code;
  double from, to;
  bool remakesPrepass;
};

class CountingOwner : public Owner {
public:
  void showProgress(int, int) override { ++calls; }
  int calls = 0;
};

// The picture: the photograph mirrored along one long axis, so that the view leaves stage
// and pre-pass tiles of the whole walk out.
constexpr int kStepW = 3700, kStepH = 64;
const QRect kStepView(2500, 8, 240, 48);

// The run command's first-run settings with the detail boost, adaptive saturation and the
// noise pre-pass on (so that every slider changes the view), and one slider set.
Record stepRecord(const char* code, double value) {
  Record r = Record::defaults();
  r.setValue("LAEQ", 0.5);
  r.setValue("LSD", 0.0);
  r.setValue("SK", 1.2);
  r.setValue("DK", 1.5);
  r.setValue("SAEQ", 0.3);
  r.setValue("NT", 0.5);
  r.setValue(code, value);
  return r;
}

// A 1:1 preview of the view with the record on an image data of its own (made when none
// is given), and its progress calls.
struct StepPreview {
  CountingOwner owner;
  std::vector<unsigned char> host, display;
  std::unique_ptr<MyImageData> data;

  explicit StepPreview(const Photo& photo) : host(photo.host), display(std::size_t(photo.width) * 4 * photo.height) {
    data = std::make_unique<MyImageData>(&owner);
    data->setImage(photo.width, photo.height, display.data(), photo.width * 4, host.data(), photo.rowBytes(), PS_RGB8);
    data->setup();
    EXPECT_TRUE(data->doPreProc());
    data->setInRectDec(kStepView, 1);
  }
  int preview(const Record& r) {
    owner.record = r;
    owner.calls = 0;
    data->doProc(owner.record.params());
    return owner.calls;
  }
};

bool sameImage(const QImage* a, const QImage* b) {
  if (!a || !b || a->size() != b->size()) return false;
  for (int y = 0; y < a->height(); ++y)
    if (std::memcmp(a->constScanLine(y), b->constScanLine(y), std::size_t(a->width()) * 4) != 0) return false;
  return true;
}

class RealEngineStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(RealEngineStep, KeepsWhatTheStepDoesNotChangeAndShowsTheResult) {
  ASSERT_TRUE(realEngineLoaded());
  const StepCase& c = GetParam();
  static const Photo photo = mirroredPhoto("chelsea.png", kStepW, kStepH);
  StepPreview stepped(photo);
  stepped.preview(stepRecord(c.code, c.from));
  const QImage before = *stepped.data->processedImage();
  const int stepCalls = stepped.preview(stepRecord(c.code, c.to));
  EXPECT_FALSE(sameImage(&before, stepped.data->processedImage())) << "the step changes the view";
  StepPreview fresh(photo);
  const int freshCalls = fresh.preview(stepRecord(c.code, c.to));
  EXPECT_TRUE(sameImage(stepped.data->processedImage(), fresh.data->processedImage()));
  if (c.remakesPrepass) {
    EXPECT_EQ(stepCalls, freshCalls);
  } else {
    EXPECT_LT(stepCalls, freshCalls);
  }
  // The result's pixels under the view, through the display conversion the preview takes.
  fresh.data->procWholeImage(fresh.owner.record.params(), false);
  QImage expected(kStepView.size(), QImage::Format_ARGB32);
  PSImage image{};
  image.type = PS_RGB8;
  image.data = fresh.host.data() + static_cast<std::size_t>(kStepView.top()) * photo.rowBytes() + 3 * kStepView.left();
  image.rowBytes = photo.rowBytes();
  image.width = kStepView.width();
  image.height = kStepView.height();
  ZvImProc::instance()->PS2QImage(nullptr, &image, expected.bits(), int(expected.bytesPerLine()), kStepView.width(),
                                  kStepView.height(), 1.0f);
  EXPECT_TRUE(sameImage(stepped.data->processedImage(), &expected));
}

INSTANTIATE_TEST_SUITE_P(
    Sliders, RealEngineStep,
    ::testing::Values(StepCase{"mode", "MODE", 0, 1, false}, StepCase{"adaptiveExposure", "LAEQ", 0.5, 0.8, false},
                      StepCase{"exposureRegions", "LAEQS", 4, 12, false}, StepCase{"contrast", "LK", 0, 0.6, false},
                      StepCase{"brightness", "LB", 0, -0.5, false}, StepCase{"highlight", "LHT", 0.02, 0.1, false},
                      StepCase{"shadow", "LSD", 0, 0.06, false}, StepCase{"detailStrength", "DK", 1.5, 2.5, false},
                      StepCase{"detailBoost", "DG", 1, 2, false}, StepCase{"detailThreshold", "DT", 0.15, 0.05, false},
                      StepCase{"detailRadius", "DS", 25, 40, false}, StepCase{"sharpen", "DSP", 1, 2, false},
                      StepCase{"adaptiveSaturation", "SAEQ", 0.3, 0.8, false},
                      StepCase{"saturationRegions", "SAEQS", 1, 10, false}, StepCase{"saturation", "SK", 1.2, 2, false},
                      StepCase{"saturationBoost", "SB", 1, 2, false}, StepCase{"hue", "HUE", 0, 0.05, false},
                      StepCase{"suppression", "NT", 0.5, 1.0, true}, StepCase{"amount", "NK", 0.75, 0.3, false},
                      // From the block-matching pre-pass back to the grid-based one: the slow
                      // one runs once.
                      StepCase{"useHushel", "NM", 1, 0, true}),
    zvtest::ParamName());

}  // namespace
