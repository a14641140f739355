// The detail product's main window: the framework's window with the detail panel and
// image data, the modal pre-processing dialog of the decomposition, and an OK pass that
// renders the whole image into the host pixels.
#pragma once

#include "frontends/finora/finora_image_data.h"
#include "frontends/finora/finora_param_panel.h"
#include "ui/zv_modal_progress.h"
#include "ui/zv_product_window.h"

class QProgressDialog;

namespace finora {

// The detail product's names, texts, engine and presets.
const ZvProductInfo& productInfo();
// The detail preset files: "ZelvoFinora", version 2.0.4, 144-byte record.
std::shared_ptr<const PresetSchema> detailPresetSchema();

class MyMainWindow : public ZvProductWindow<MyImageData, ParamPanel>, public PreProcessProgress {
  Q_OBJECT

public:
  MyMainWindow(const ZvWindowImage& image, const piParam* record);
  ~MyMainWindow() override;

  QProgressDialog* preProcessDialog() const { return m_preProcess.dialog(); }

  // The decomposition's progress: a modal dialog while it runs; 0 once it was cancelled.
  int showPreProcessProgress(int done, int total, bool unused) override;

protected:
  // The whole image at decimation 1 into the host pixels; anything but 1 from the engine
  // throws "zvFinoraProc Error" (start-up answers the host with status 2).
  void processWholeImage() override;

private:
  ZvModalProgress m_preProcess;
};

}  // namespace finora
