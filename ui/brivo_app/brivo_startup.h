// Start-up of the adjustment program: identity, translator and engine, then plug-in
// mode (the exchange blocks a host shim created) or standalone mode (an image file
// through the image-file library).
#pragma once

#include "ui/zv_improc.h"

class ZVApp;

namespace brivo {

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = -1;
inline constexpr int kExitNoEngine = -2;

// For tests only: ZVBRIVO4_ENGINE names an engine library file used instead of the
// product's engine (same exports).
inline constexpr const char* kEngineOverrideVariable = "ZVBRIVO4_ENGINE";

// The engine the program binds: the product's, or the override's file.
ZvEngineSpec programEngineSpec();

// The path standalone mode loads and saves: the second argument when there are two,
// else the first; null without arguments.
const char* standaloneImagePath(int argc, char** argv);

// The whole program; returns its exit code.
int runBrivoProgram(int argc, char** argv);

// The two modes, after the application and the engine holder exist.
int runPluginMode(ZVApp& app, std::unique_ptr<ZvImProc>& holder);
int runStandaloneMode(ZVApp& app, std::unique_ptr<ZvImProc>& holder, const char* path);

}  // namespace brivo
