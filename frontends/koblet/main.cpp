// zvkoblet4_x64: the JPEG-artefact product's program. Without arguments it serves the host
// shim through the exchange blocks; with an image file it works on that file.
#include "frontends/koblet/koblet_window.h"
#include "ui/zv_startup.h"
#include "zvutils/guarded_main.h"

int main(int argc, char** argv) {
  const zvui::ZvProgram program{&koblet::productInfo(), [](const ZvWindowImage& image, const piParam* record) {
                                  return std::unique_ptr<ZvMainWindow>(
                                      std::make_unique<koblet::MyMainWindow>(image, record));
                                }};
  return zv::runGuardedMain("zvkoblet4_x64", [&] { return zvui::runProgram(program, argc, argv); });
}
