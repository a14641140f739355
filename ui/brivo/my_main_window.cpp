// The adjustment product's window.
#include "ui/brivo/my_main_window.h"

namespace brivo {

// Builds the framework's window for this product and supplies its whole-image step. The longer
// constructor only packs its loose arguments into a ZvWindowImage and delegates to the shorter
// one.
MyMainWindow::MyMainWindow(const ZvWindowImage& image, const piParam* record)
    : ZvProductWindow(productInfo(), image, record) {}

// The braces fill ZvWindowImage by position, so keep its member order.
MyMainWindow::MyMainWindow(int width, int height, unsigned char* displayBits, int bytesPerLine,
                           unsigned char* hostPixels, int hostRowBytes, int pixelType, const piParam* record)
    : MyMainWindow(ZvWindowImage{width, height, displayBits, bytesPerLine, hostPixels, hostRowBytes, pixelType},
                   record) {}

void MyMainWindow::processWholeImage() { imageData()->procWholeImage(currentParams(), true); }

}  // namespace brivo
