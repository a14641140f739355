// The JPEG-artefact window.
#include "frontends/koblet/koblet_window.h"

namespace koblet {

// Hands the product's info, image and record to the framework window and filters the host's pixels
// in place.
MyMainWindow::MyMainWindow(const ZvWindowImage& image, const piParam* record)
    : ZvProductWindow(productInfo(), image, record) {}

void MyMainWindow::processWholeImage() { processHostPixelsInPlace("zvEnhJpegRGB Error"); }

}  // namespace koblet
