// Test support for a product's main window on the offscreen platform with a recording
// engine library of the product's exports: the recording engine's spec and what it
// recorded, a host image with its display image, and a fixture that opens the window on
// one with an engine holder of its own. The test program runs in the program's own
// application object (tests/support/app_test_env.cpp).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QImage>
#include <QLibrary>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/recording_engine.h"
#include "tests/support/app_test_env.h"
#include "ui/zv_app.h"
#include "ui/zv_improc.h"
#include "ui/zv_main_window.h"
#include "zvutils/host_formats.h"

namespace zvtest {

// The test programs find the recording engines in one folder of the build tree.
inline QString recordingEngineFolder() { return QStringLiteral(ZV_TEST_ENGINE_DIR); }

// The product's engine spec loading the recording engine lib<baseName>.so instead.
inline ZvEngineSpec recordingEngineSpec(ZvEngineSpec spec, const char* baseName) {
  spec.baseName = QString::fromLatin1(baseName);
  spec.searchFolders = {recordingEngineFolder()};
  spec.useLoaderPath = false;
  return spec;
}

// The recording engine's library, loaded once (a failure when it cannot be).
inline QLibrary* recordingLibrary(const char* library) {
  static std::map<std::string, std::unique_ptr<QLibrary>> loaded;
  std::unique_ptr<QLibrary>& lib = loaded[library];
  if (!lib)
    lib = std::make_unique<QLibrary>(
        QDir(recordingEngineFolder()).filePath(QStringLiteral("lib%1.so").arg(QLatin1String(library))));
  if (!lib->isLoaded()) {
    EXPECT_TRUE(lib->load()) << lib->errorString().toStdString();
  }
  return lib.get();
}

// What the recording engine keeps (a blank record, and a failure, when it cannot be reached).
template <class State>
State& recordedState(const RecordingEngineNames& engine) {
  auto fn = reinterpret_cast<State* (*)()>(recordingLibrary(engine.library)->resolve(engine.state));
  static State none{};
  EXPECT_NE(fn, nullptr) << engine.state;
  return fn ? *fn() : none;
}

// Host rows of one byte value with padding behind each row, and a grey display image.
struct HostTestImage {
  int width, height, pixelType, rowBytes;
  std::vector<unsigned char> host;
  QImage display;

  // Row bytes of the pixels with padBytes behind them.
  static int paddedRowBytes(int w, int pixelType, int padBytes = 8) {
    return w * (pixelType == PS_RGB16 ? 6 : 3) + padBytes;
  }
  HostTestImage(int w, int h, int type, int rowBytesOfRows, unsigned char fill = 0x40)
      : width(w), height(h), pixelType(type), rowBytes(rowBytesOfRows),
        host(std::size_t(rowBytes) * std::size_t(h), fill), display(w, h, QImage::Format_ARGB32) {
    display.fill(Qt::gray);
  }
  HostTestImage(int w, int h, int type = PS_RGB8) : HostTestImage(w, h, type, paddedRowBytes(w, type)) {}
  ZvWindowImage windowImage() {
    return ZvWindowImage{width,       height,   display.bits(), int(display.bytesPerLine()),
                         host.data(), rowBytes, pixelType};
  }
};

// Opens a product's Window (constructed from the window image and the start record) on
// a host image, after the recording engine was reset and the settings were cleared.
template <class Window>
class WindowFixture : public ::testing::Test {
protected:
  // The product's engine spec pointed at the recording engine, and the engine's reset to
  // the answers of a good run with no calls recorded.
  virtual ZvEngineSpec engineSpec() const = 0;
  virtual void resetEngine() = 0;

  void SetUp() override {
    clearBoxes();
    resetEngine();
    QSettings().clear();
    holder_ = std::make_unique<ZvImProc>(engineSpec());
  }
  void TearDown() override {
    testApp().setMainWindow(nullptr);
    window_.reset();
    holder_.reset();
  }
  Window& openOn(std::unique_ptr<HostTestImage> image, const void* record) {
    image_ = std::move(image);
    window_ = std::make_unique<Window>(image_->windowImage(), static_cast<const piParam*>(record));
    return *window_;
  }
  void show() {
    window_->resize(1100, 760);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  std::unique_ptr<ZvImProc> holder_;
  std::unique_ptr<HostTestImage> image_;
  std::unique_ptr<Window> window_;
};

}  // namespace zvtest
