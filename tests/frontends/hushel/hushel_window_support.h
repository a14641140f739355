// The noise window tests' common parts: the recording engine's state, a host image with
// its display image, and a fixture that opens the window on it with its own holder.
#pragma once

#include <cstring>
#include <memory>

#include <QButtonGroup>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include "tests/support/app_test_env.h"
#include "frontends/hushel/hushel_binding.h"
#include "frontends/hushel/hushel_window.h"
#include "tests/frontends/hushel/hushel_test_engine.h"
#include "tests/support/product_window.h"
#include "ui/zv_app.h"

namespace hushel_test {

inline ZvEngineSpec testSpec() {
  return zvtest::recordingEngineSpec(hushel::noiseEngineSpec(), kHushelTestEngine.library);
}

inline ZvHushelTestState& state() {
  return zvtest::recordedState<ZvHushelTestState>(kHushelTestEngine);
}

// The estimate the test engine measures on every image in a good run.
inline hushel::NoiseEstimate testEstimate() {
  hushel::NoiseEstimate n;
  const ZvHushelTestState answers = hushelGoodRun();
  for (int i = 0; i < 6; ++i) n.level[i] = answers.estimate[i];
  return n;
}

// Back at the answers of a good run (the estimate above), no calls recorded.
inline void resetState() { state() = hushelGoodRun(); }

// Host rows of one grey (8-bit 0x40, 16-bit 0x2000) with eight bytes of padding, and a
// display image of one colour.
inline std::unique_ptr<zvtest::HostTestImage> testImage(int w, int h, int pixelType) {
  const int rowBytes = zvtest::HostTestImage::paddedRowBytes(w, pixelType);
  auto image = std::make_unique<zvtest::HostTestImage>(w, h, pixelType, rowBytes, pixelType == PS_RGB16 ? 0 : 0x40);
  if (pixelType == PS_RGB16)
    for (int y = 0; y < h; ++y)
      for (int i = 0; i < 3 * w; ++i) {
        const unsigned short v = 0x2000;
        std::memcpy(image->host.data() + std::size_t(y) * image->rowBytes + 2 * i, &v, 2);
      }
  image->display.fill(QColor(200, 100, 50));
  return image;
}

inline hushel::Record recordWith(std::initializer_list<std::pair<const char*, double>> values) {
  hushel::Record r;
  for (const auto& [code, v] : values) r.setValue(code, v);
  return r;
}

class HushelWindowTest : public zvtest::WindowFixture<hushel::MyMainWindow> {
protected:
  void resetEngine() override { resetState(); }
  ZvEngineSpec engineSpec() const override { return testSpec(); }
  void SetUp() override {
    zvui::setSystemLocaleName(QString());
    WindowFixture::SetUp();
  }
  void TearDown() override {
    WindowFixture::TearDown();
    zvui::setSystemLocaleName(QString());
  }
  hushel::MyMainWindow& open(int w, int h, int pixelType = PS_RGB8, const hushel::Record& r = hushel::Record{}) {
    return openOn(testImage(w, h, pixelType), &r);
  }
  hushel::Record current() const { return window_->record(); }
};

}  // namespace hushel_test
