// zvmatuk2_x64: the masking product's program, started by the masking filter module with
// the colour image and the mask plane in shared memory.
#include "frontends/matuk/matuk_program.h"
#include "zvutils/guarded_main.h"

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvmatuk2_x64", [&] { return matuk::runMaskingProgram(argc, argv); });
}
