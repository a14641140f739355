// zvfinora2_x64: the detail product's program. Without arguments it serves the host shim
// through the exchange blocks; with an image file it works on that file.
#include "frontends/finora/finora_window.h"
#include "ui/zv_startup.h"

int main(int argc, char** argv) {
  return zvui::runProductMain<finora::MyMainWindow>(finora::productInfo(), argc, argv);
}
