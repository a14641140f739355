// The JPEG-artefact product's main window: the framework's window with a plain panel of
// one slider per record slot, and an OK pass that filters the whole image in place.
#pragma once

#include "frontends/koblet/koblet_image_data.h"
#include "frontends/koblet/koblet_param_panel.h"
#include "ui/zv_product_window.h"

namespace koblet {

// The JPEG-artefact product's names, texts, engine and presets.
const ZvProductInfo& productInfo();
// Preset files: "ZelvoKoblet", version 4.0.0, 80-byte record.
std::shared_ptr<const PresetSchema> jpegArtefactPresetSchema();

class MyMainWindow : public ZvProductWindow<MyImageData, ParamPanel> {
  Q_OBJECT

public:
  MyMainWindow(const ZvWindowImage& image, const piParam* record);

protected:
  // The whole image in place, with the window's progress; anything but 1 from the engine
  // throws "zvEnhJpegRGB Error" (start-up answers the host with status 2 and the text).
  void processWholeImage() override;
};

}  // namespace koblet
