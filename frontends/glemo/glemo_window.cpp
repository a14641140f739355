// The edge-smoothing window.
#include "frontends/glemo/glemo_window.h"

namespace glemo {

// Hands the product description, image and record to the framework's window, and smooths the host
// pixels in place.
MyMainWindow::MyMainWindow(const ZvWindowImage& image, const piParam* record)
    : ZvProductWindow(productInfo(), image, record) {}

void MyMainWindow::processWholeImage() { processHostPixelsInPlace("procImData Error"); }

}  // namespace glemo
