// zvhushel4_x64: the noise-reduction product's program. Without arguments it serves the
// host shim through the exchange blocks; with an image file it works on that file.
#include "frontends/hushel/hushel_window.h"
#include "ui/zv_startup.h"

int main(int argc, char** argv) {
  return zvui::runProductMain<hushel::MyMainWindow>(hushel::productInfo(), argc, argv);
}
