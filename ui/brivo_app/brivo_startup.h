// Start-up of the adjustment program: the framework's start-up with the adjustment
// product's description and window.
#pragma once

#include "ui/zv_startup.h"

class ZVApp;

namespace brivo {

// Exit codes of the program.
inline constexpr int kExitOk = zvui::kExitOk;
inline constexpr int kExitFailure = zvui::kExitFailure;
inline constexpr int kExitNoEngine = zvui::kExitNoEngine;

// For tests only: ZVBRIVO4_ENGINE names an engine library file used instead of the
// product's engine (same exports).
inline constexpr const char* kEngineOverrideVariable = "ZVBRIVO4_ENGINE";

// The adjustment program as the framework runs it.
const zvui::ZvProgram& program();

// The engine the program binds: the product's, or the override's file.
ZvEngineSpec programEngineSpec();

using zvui::standaloneImagePath;

// The whole program; returns its exit code.
int runBrivoProgram(int argc, char** argv);

// The two modes, after the application and the engine holder exist.
int runPluginMode(ZVApp& app, std::unique_ptr<ZvImProc>& holder);
int runStandaloneMode(ZVApp& app, std::unique_ptr<ZvImProc>& holder, const char* path);

}  // namespace brivo
