// What an engine library does when it is loaded and unloaded, and the set-up exports a
// user-interface program may call first. Each engine library calls libraryAttach from its
// load routine with its own revision of the base settings.
#pragma once

#include "zvutils/base_revision.h"

namespace zv {

// The threads' heaps held under an address-space limit (holdThreadHeapsUnderLimit), trace
// off and its mask reset, the library's environment step (when given), progress state reset, processor query and dispatch
// initialisation (both traced under "ippStaticInit"), flush-to-zero and denormals-are-
// zero on, the library's base revision installed. The floating-point modes are those of
// the calling thread; threads it creates afterwards (OpenMP workers included) inherit
// them, threads that exist already keep their own (results differ only for denormals).
void libraryAttach(const BaseRevision& revision, void (*prepareEnvironment)() noexcept = nullptr) noexcept;
// Unload: the trace back-end's detach.
void libraryDetach() noexcept;

// zvSetupLib: a negative mask returns 0 at once; otherwise setTrace's result.
int setupLib(int mask, const char* folder) noexcept;
// setDebugTrace: setTrace's result.
int debugTrace(int mask, const char* folder) noexcept;

}  // namespace zv
