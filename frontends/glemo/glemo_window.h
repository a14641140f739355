// The edge-smoothing product's main window: the framework's window with the edge-smoothing
// panel and image data, and an OK pass that smooths the whole image into the host pixels.
#pragma once

#include "frontends/glemo/glemo_image_data.h"
#include "frontends/glemo/glemo_param_panel.h"
#include "ui/zv_product_window.h"

namespace glemo {

// The edge-smoothing product's names, texts, engine and presets.
const ZvProductInfo& productInfo();
// The edge-smoothing preset files: "ZelvoGlemo", version 3.0.1, 72-byte record.
std::shared_ptr<const PresetSchema> edgeSmoothingPresetSchema();

class MyMainWindow : public ZvProductWindow<MyImageData, ParamPanel> {
  Q_OBJECT

public:
  MyMainWindow(const ZvWindowImage& image, const piParam* record);

protected:
  // The whole image at decimation 1, the host pixels being source and destination;
  // anything but 1 from the engine throws "procImData Error" (start-up answers the host
  // with status 2).
  void processWholeImage() override;
};

}  // namespace glemo
