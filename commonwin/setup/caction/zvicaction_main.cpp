// zvicaction [DATA]: the installer's custom action as a program. DATA is the
// custom-action data; without it the data comes from the environment variable
// CustomActionData. Exits 0 whatever happens to the shortcuts.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "commonwin/setup/caction/custom_action.h"
#include "zvutils/guarded_main.h"

int main(int argc, char** argv) {
  try {
    if (zv::answerHelp(argc, argv,
                       "usage: zvicaction [DATA]\n"
                       "  runs the installer's custom action on DATA (default: the CustomActionData variable)\n"))
      return 0;
    if (argc > 2) {
      std::fprintf(stderr, "zvicaction: one DATA at most (see zvicaction --help)\n");
      return 2;
    }
    const char* data = argc == 2 ? argv[1] : std::getenv("CustomActionData");
    return zvcaction::ncaction(data);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zvicaction: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "zvicaction: unexpected failure\n");
  }
  return 1;
}
