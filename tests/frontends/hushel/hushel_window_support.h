// The noise window tests' common parts: the recording engine's state, a host image with
// its display image, and a fixture that opens the window on it with its own holder.
#pragma once

#include <memory>
#include <vector>

#include <QButtonGroup>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLibrary>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "app_test_env.h"
#include "frontends/hushel/hushel_binding.h"
#include "frontends/hushel/hushel_window.h"
#include "tests/frontends/hushel/hushel_test_engine.h"
#include "ui/zv_app.h"

namespace hushel_test {

inline const QString kEngineFolder = QStringLiteral(ZV_HUSHEL_TEST_ENGINE_DIR);

inline ZvEngineSpec testSpec() {
  ZvEngineSpec spec = hushel::noiseEngineSpec();
  spec.baseName = QStringLiteral("zvhusheltestengine");
  spec.searchFolders = {kEngineFolder};
  spec.useLoaderPath = false;
  return spec;
}

inline ZvHushelTestState& state() {
  static QLibrary library(QDir(kEngineFolder).filePath(QStringLiteral("libzvhusheltestengine.so")));
  if (!library.isLoaded()) {
    EXPECT_TRUE(library.load()) << library.errorString().toStdString();
  }
  auto fn = reinterpret_cast<ZvHushelTestState* (*)()>(library.resolve("zvHushelTestState"));
  static ZvHushelTestState none{};
  return fn ? *fn() : none;
}

// The estimate the test engine measures on every image.
inline hushel::NoiseEstimate testEstimate() {
  hushel::NoiseEstimate n;
  const float levels[6] = {0.02f, 0.03f, 0.03f, 0.01f, 0.02f, 0.3f};
  for (int i = 0; i < 6; ++i) n.level[i] = levels[i];
  return n;
}

inline void resetState() {
  ZvHushelTestState& s = state();
  s = ZvHushelTestState{};
  s.result = 1;
  s.estimateResult = 1;
  for (int i = 0; i < 6; ++i) s.estimate[i] = testEstimate().level[i];
  s.autoLevelResult = 1;
}

// Host rows of one grey (8-bit 0x40, 16-bit 0x2000) with eight bytes of padding.
struct TestImage {
  int width, height, rowBytes;
  std::vector<unsigned char> host;
  QImage display;
  TestImage(int w, int h, int pixelType)
      : width(w), height(h), rowBytes(w * (pixelType == PS_RGB16 ? 6 : 3) + 8),
        host(std::size_t(rowBytes) * std::size_t(h), pixelType == PS_RGB16 ? 0 : 0x40),
        display(w, h, QImage::Format_ARGB32) {
    if (pixelType == PS_RGB16)
      for (int y = 0; y < h; ++y)
        for (int i = 0; i < 3 * w; ++i) {
          const unsigned short v = 0x2000;
          std::memcpy(host.data() + std::size_t(y) * rowBytes + 2 * i, &v, 2);
        }
    display.fill(QColor(200, 100, 50));
  }
};

inline hushel::Record recordWith(std::initializer_list<std::pair<const char*, double>> values) {
  hushel::Record r;
  for (const auto& [code, v] : values) r.setValue(code, v);
  return r;
}

class HushelWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearBoxes();
    resetState();
    QSettings().clear();
    zvui::setSystemLocaleName(QString());
    holder_ = std::make_unique<ZvImProc>(testSpec());
  }
  void TearDown() override {
    testApp().setMainWindow(nullptr);
    window_.reset();
    holder_.reset();
    zvui::setSystemLocaleName(QString());
  }
  hushel::MyMainWindow& open(int w, int h, int pixelType = PS_RGB8, const hushel::Record& r = hushel::Record{}) {
    image_ = std::make_unique<TestImage>(w, h, pixelType);
    window_ = std::make_unique<hushel::MyMainWindow>(
        ZvWindowImage{w, h, image_->display.bits(), int(image_->display.bytesPerLine()), image_->host.data(),
                      image_->rowBytes, pixelType},
        reinterpret_cast<const piParam*>(&r));
    return *window_;
  }
  void show() {
    window_->resize(1100, 760);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  hushel::Record current() const { return window_->record(); }

  std::unique_ptr<ZvImProc> holder_;
  std::unique_ptr<TestImage> image_;
  std::unique_ptr<hushel::MyMainWindow> window_;
};

}  // namespace hushel_test
