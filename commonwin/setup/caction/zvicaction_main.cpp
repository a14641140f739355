// zvicaction [DATA]: the installer's custom action as a program. DATA is the
// custom-action data; without it the data comes from the environment variable
// CustomActionData. Exits 0 whatever happens to the shortcuts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "commonwin/setup/caction/custom_action.h"

int main(int argc, char** argv) {
  try {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
      std::fputs("usage: zvicaction [DATA]\n"
                 "  runs the installer's custom action on DATA (default: the CustomActionData variable)\n",
                 stdout);
      return 0;
    }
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
