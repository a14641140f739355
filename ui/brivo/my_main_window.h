// The adjustment product's main window: the framework's window with the adjustment
// panel and image data; OK runs the adjustment export over the whole image.
#pragma once

#include "ui/brivo/brivo_image_data.h"
#include "ui/brivo/brivo_param_panel.h"
#include "ui/brivo/brivo_product.h"
#include "ui/zv_product_window.h"

namespace brivo {

class MyMainWindow : public ZvProductWindow<MyImageData, ParamPanel> {
  Q_OBJECT

public:
  MyMainWindow(const ZvWindowImage& image, const piParam* record);
  // pixelType: 1 for 8-bit host pixels, 3 for 16-bit. The display bits are not copied
  // and must outlive the window; the OK run writes into the host pixels.
  MyMainWindow(int width, int height, unsigned char* displayBits, int bytesPerLine, unsigned char* hostPixels,
               int hostRowBytes, int pixelType, const piParam* record);

protected:
  void processWholeImage() override;
};

}  // namespace brivo

// The program's main window, by the name the rest of the program knows it under.
using brivo::MyMainWindow;
