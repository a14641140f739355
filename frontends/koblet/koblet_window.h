// The JPEG-artefact product's main window: the framework's window with a plain panel of
// one slider per record slot, and an OK pass that filters the whole image in place.
#pragma once

#include "frontends/koblet/koblet_image_data.h"
#include "frontends/koblet/koblet_record.h"
#include "ui/zv_main_window.h"
#include "ui/zv_table_panel.h"

namespace koblet {

// The JPEG-artefact product's names, texts, engine and presets.
const ZvProductInfo& productInfo();
// Preset files: "ZelvoKoblet", version 4.0.0, 80-byte record.
std::shared_ptr<const PresetSchema> jpegArtefactPresetSchema();

class MyMainWindow : public ZvMainWindow {
  Q_OBJECT

public:
  MyMainWindow(const ZvWindowImage& image, const piParam* record);

  MyImageData* imageData() const { return static_cast<MyImageData*>(ZvMainWindow::imageData()); }
  ZvTablePanel* paramPanel() const { return static_cast<ZvTablePanel*>(ZvMainWindow::paramPanel()); }

protected:
  // The whole image in place, with the window's progress; anything but 1 from the engine
  // throws "zvEnhJpegRGB Error" (start-up answers the host with status 2 and the text).
  void processWholeImage() override;
};

}  // namespace koblet
