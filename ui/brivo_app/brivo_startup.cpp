// The adjustment program on the framework's start-up.
#include "ui/brivo_app/brivo_startup.h"

#include "ui/brivo_app/my_main_window.h"

namespace brivo {

// Joins the framework's start-up to this product. program() pairs the product description with a
// function that makes its window, and the functions after it hand that pair, or the description
// alone, to their namesakes in zvui. The pair is built on the first call and returned by
// reference.
const zvui::ZvProgram& program() {
  // Keeping the address of productInfo() is sound because it refers to a static object.
  static const zvui::ZvProgram p{&productInfo(), [](const ZvWindowImage& image, const piParam* record) {
                                   return std::make_unique<MyMainWindow>(
                                       image.width, image.height, image.displayBits, image.bytesPerLine,
                                       image.hostPixels, image.hostRowBytes, image.pixelType, record);
                                 }};
  return p;
}

ZvEngineSpec programEngineSpec() { return zvui::programEngineSpec(productInfo()); }

int runBrivoProgram(int argc, char** argv) { return zvui::runProgram(program(), argc, argv); }

int runPluginMode(ZVApp& app, std::unique_ptr<ZvImProc>& holder) {
  return zvui::runPluginMode(program(), app, holder);
}

int runStandaloneMode(ZVApp& app, std::unique_ptr<ZvImProc>& holder, const char* path) {
  return zvui::runStandaloneMode(program(), app, holder, path);
}

}  // namespace brivo
