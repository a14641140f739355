// zvbrivo4_x64: the adjustment product's program. Without arguments it serves the host
// shim through the exchange blocks; with an image file it works on that file.
#include "ui/brivo_app/brivo_startup.h"
#include "zvutils/guarded_main.h"

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvbrivo4_x64", [&] { return brivo::runBrivoProgram(argc, argv); });
}
