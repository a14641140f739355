// The masking program: its identity as the framework's start-up sees it, and the run that
// serves the masking filter module through its three exchange blocks (parameters, mask,
// colour) with the main window laid over the shared mask and colours.
#pragma once

#include <memory>

#include "frontends/matuk/matuk_product.h"

class ZVApp;

namespace matuk {

// Runs without a person when ZVMATUK2_AUTORUN is "draft" or "hq": that compute, its window
// never shown, then OK; a refused compute answers its box, presses Cancel and says why on
// standard error.
inline constexpr const char* kAutorunVariable = "ZVMATUK2_AUTORUN";

class ZvImProc;

// Serves the three blocks once the application and the engine exist (the engine is
// released before the status is written); returns the program's exit code.
int serveExchange(ZVApp& app, std::unique_ptr<ZvImProc>& engine);

// The whole program; returns its exit code (0 after OK or Cancel, -1 after a failure of
// the exchange, -2 without the engine).
int runMaskingProgram(int argc, char** argv);

}  // namespace matuk
