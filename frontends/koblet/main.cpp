// zvkoblet4_x64: the JPEG-artefact product's program. Without arguments it serves the host
// shim through the exchange blocks; with an image file it works on that file.
#include "frontends/koblet/koblet_window.h"
#include "ui/zv_startup.h"

int main(int argc, char** argv) {
  return zvui::runProductMain<koblet::MyMainWindow>(koblet::productInfo(), argc, argv);
}
