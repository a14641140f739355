// zvglemo3_x64: the edge-smoothing product's program. Without arguments it serves the host
// shim through the exchange blocks; with an image file it works on that file.
#include "frontends/glemo/glemo_window.h"
#include "ui/zv_startup.h"

int main(int argc, char** argv) {
  return zvui::runProductMain<glemo::MyMainWindow>(glemo::productInfo(), argc, argv);
}
