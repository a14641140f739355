// The detail window and its pre-processing dialog.
#include "frontends/finora/finora_window.h"

#include "ui/zv_errors.h"

namespace finora {

// Connects the framework's window to the detail product's image data and panel, and runs its final
// pass. The image data receives this window as its PreProcessProgress, so stage reports reach
// showPreProcessProgress, which hands them to the modal dialog and returns the dialog's answer.
// The final pass goes through the same image data with the current parameters.
MyMainWindow::MyMainWindow(const ZvWindowImage& image, const piParam* record)
    : ZvProductWindow(productInfo(),
                      ZvWindowParts{[this](ZvOwner* owner) {
                                      return std::make_unique<MyImageData>(owner,
                                                                           static_cast<PreProcessProgress*>(this));
                                    },
                                    [] { return new ParamPanel; },
                                    {}},
                      image, record),
      m_preProcess({"finora::MyMainWindow", "Zelvo Plug-in Pre-processing", "The plug-in is analyzing the image ...",
                    "Cancel"},
                   {/*rangeAfterEarlyEnd*/ true, /*processEvents*/ false}) {}

MyMainWindow::~MyMainWindow() = default;

// A stage's end before the dialog opened makes the next report set the range again.
int MyMainWindow::showPreProcessProgress(int done, int total, bool) { return m_preProcess.report(done, total); }

void MyMainWindow::processWholeImage() {
  const int w = imageData()->width(), h = imageData()->height();
  const ProcRect rect{0, 0, w, h, 1};
  const int rc = imageData()->procImData(currentParams(), pixelType(), hostPixels(), w, h, hostRowBytes(), 1, &rect,
                                         true);
  // Zero and negative results count as failures too, so a pass that did not finish cannot pass for
  // a completed one.
  if (rc != 1)
    throw ZvTextError("zvFinoraProc Error");
}

}  // namespace finora
