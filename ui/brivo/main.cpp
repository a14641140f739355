// zvbrivo4_x64: the adjustment product's program. Without arguments it serves the host
// shim through the exchange blocks; with an image file it works on that file.
#include "ui/brivo/my_main_window.h"
#include "ui/zv_startup.h"

int main(int argc, char** argv) {
  return zvui::runProductMain<brivo::MyMainWindow>(brivo::productInfo(), argc, argv);
}
