// Start-up of every product program: identity, translator and engine, then plug-in mode
// (the exchange blocks a host shim created) or standalone mode (an image file through
// the image-file library). The product gives its description and how its window is made.
#pragma once

#include <functional>
#include <memory>

#include "ui/zv_improc.h"
#include "ui/zv_main_window.h"
#include "ui/zv_product.h"
#include "zvutils/guarded_main.h"

class ZVApp;

namespace zvui {

// Exit codes of the programs.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = -1;
inline constexpr int kExitNoEngine = -2;

struct ZvProgram {
  const ZvProductInfo* product;
  std::function<std::unique_ptr<ZvMainWindow>(const ZvWindowImage& image, const piParam* record)> makeWindow;
};

// The engine the program binds: the product's, or the file its override variable names
// (tests: an engine library of the same exports).
ZvEngineSpec programEngineSpec(const ZvProductInfo& product);

// The path standalone mode loads and saves: the second argument when there are two,
// else the first; null without arguments.
const char* standaloneImagePath(int argc, char** argv);

// Steps of every program's start: identity (organisation, application name and version,
// window icon, style), the OpenMP and Qt thread counts held under an address-space limit,
// message boxes on standard error without a screen, and the
// translator of the system's locale (installed even when no catalogue was found).
void setupApplication(ZVApp& app, const ZvProductInfo& product);
void useConsoleBoxesWithoutScreen();
void installTranslator(ZVApp& app, const ZvProductInfo& product);

// The whole program; returns its exit code.
int runProgram(const ZvProgram& program, int argc, char** argv);

// The program of a product whose window is made from the image and the start record.
template <class Window>
ZvProgram programOf(const ZvProductInfo& product) {
  return {&product, [](const ZvWindowImage& image, const piParam* record) {
            return std::unique_ptr<ZvMainWindow>(std::make_unique<Window>(image, record));
          }};
}
// A product program's main: that program, with anything it throws reported under the
// product's program name.
template <class Window>
int runProductMain(const ZvProductInfo& product, int argc, char** argv) {
  const ZvProgram program = programOf<Window>(product);
  return zv::runGuardedMain(product.programName, [&] { return runProgram(program, argc, argv); });
}

// The two modes, after the application and the engine holder exist.
int runPluginMode(const ZvProgram& program, ZVApp& app, std::unique_ptr<ZvImProc>& holder);
int runStandaloneMode(const ZvProgram& program, ZVApp& app, std::unique_ptr<ZvImProc>& holder, const char* path);

}  // namespace zvui
