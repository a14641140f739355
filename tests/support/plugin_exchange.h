// Test support for a program's plug-in mode: the three blocks of one exchange made as the
// shim makes them (parameter block, pixels with their guard, the document's profile), and
// a way to act on the program's window once start-up's event loop runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include <QThread>
#include <QTimer>

#include "plugin/ipc/czvipc.h"
#include "plugin/ipc/ipc_layout.h"
#include "tests/support/app_test_env.h"
#include "ui/zv_app.h"

namespace zvtest {

template <class ParamBlock>
struct PluginExchange {
  std::unique_ptr<CZVIPC<ParamBlock>> param;
  std::unique_ptr<CZVIPC<std::uint8_t>> pixels;
  std::unique_ptr<CZVIPC<std::uint8_t>> profile;
  int width = 0, height = 0, rowBytes = 0, bpc = 1;

  ParamBlock* pb() const { return param->data(); }
  std::uint8_t* row(int y) const { return pixels->data() + std::size_t(y) * std::size_t(rowBytes); }

  // The blocks under the names given: the image's figures, recordSize bytes of record, the
  // status pending; pixel samples of a pattern below 0x80 in padded rows; profileBytes of
  // the document's profile (0: none).
  static PluginExchange make(const char* paramName, const char* pixelsName, const char* profileName, int width,
                             int height, int bpc, bool showDialog, const void* record, std::size_t recordSize,
                             int profileBytes = 0) {
    PluginExchange ex;
    ex.width = width;
    ex.height = height;
    ex.bpc = bpc;
    ex.rowBytes = ipcRowBytes(width, bpc);
    ex.param = std::make_unique<CZVIPC<ParamBlock>>(paramName, 1);
    ex.pixels = std::make_unique<CZVIPC<std::uint8_t>>(pixelsName, ipcPixelBlockCount(ex.rowBytes, height));
    ex.profile = std::make_unique<CZVIPC<std::uint8_t>>(profileName, ipcProfileBlockCount(profileBytes));
    ParamBlock* pb = ex.pb();
    pb->showDialog = showDialog ? 1 : 0;
    pb->status = IPC_STATUS_PENDING;
    pb->width = width;
    pb->height = height;
    pb->rowBytes = ex.rowBytes;
    pb->bytesPerChannel = bpc;
    pb->iccSize = profileBytes;
    std::memcpy(pb->piParam, record, recordSize);
    for (int y = 0; y < height; ++y)
      for (int i = 0; i < width * 3 * bpc; ++i) ex.row(y)[i] = static_cast<std::uint8_t>((y * 31 + i * 7) & 0x7f);
    return ex;
  }
};

// The program's main window as a Window (null when there is none, or another).
template <class Window>
Window* currentWindow() {
  return dynamic_cast<Window*>(testApp().mainWindow());
}

// Runs act on the main window once start-up's event loop runs it (not while the
// pre-processing still pumps events).
template <class Window>
void whenWindowRuns(std::function<void(Window*)> act, int triesLeft = 100000) {
  QTimer::singleShot(0, [act, triesLeft] {
    Window* w = currentWindow<Window>();
    if (w && w->preProcessingDone() && QThread::currentThread()->loopLevel() >= 1)
      act(w);
    else if (triesLeft > 0)
      whenWindowRuns<Window>(act, triesLeft - 1);
  });
}

}  // namespace zvtest
