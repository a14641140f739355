// The adjustment product's main window: the framework's window with the adjustment
// panel and image data; OK runs the adjustment export over the whole image.
#pragma once

#include "ui/brivo/brivo_image_data.h"
#include "ui/brivo/brivo_param_panel.h"
#include "ui/zv_main_window.h"

namespace brivo {
// The adjustment product's names, texts, engine and presets.
const ZvProductInfo& productInfo();
}  // namespace brivo

class MyMainWindow : public ZvMainWindow {
  Q_OBJECT

public:
  // pixelType: 1 for 8-bit host pixels, 3 for 16-bit. The display bits are not copied
  // and must outlive the window; the OK run writes into the host pixels.
  MyMainWindow(int width, int height, unsigned char* displayBits, int bytesPerLine, unsigned char* hostPixels,
               int hostRowBytes, int pixelType, const piParam* record);

  brivo::MyImageData* imageData() const { return static_cast<brivo::MyImageData*>(ZvMainWindow::imageData()); }
  brivo::ParamPanel* paramPanel() const { return static_cast<brivo::ParamPanel*>(ZvMainWindow::paramPanel()); }

protected:
  void processWholeImage() override;
};
