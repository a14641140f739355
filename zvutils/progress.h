// Process-wide progress state that long computations advance from any thread and that
// forwards to the caller's ProgressFn. progressKick serialises the update and the call
// under the base lock (zvutils/base_lock.h: the callback must not kick again); positions
// climb by `step` and fall back to total / 2 when they would reach total. progressInit,
// progressSet and progressReset take no lock: call them while nothing kicks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zvutils/host_formats.h"

// Advances a second-revision progress record by `step`: current = min(total, current + step),
// then the callback with (current, total, user) when both are set. Returns the callback's
// answer (0 = cancel), or 1 without a callback or for a null record. Called on the export's
// thread, outside any lock.
int progressAdvance(ProgressInfo* p, int step);

int progressReset();                                              // 1
int progressInit(ProgressFn callback, void* user, int total, int step);  // 1
int progressSet(int total, int step);   // the position before the call
int progressKick();                     // the callback's result (0 = cancel), or 1 without one

// The state, for tests and diagnostics.
struct ProgressState {
  int total;
  int current;
  int step;
  ProgressFn callback;
  void* user;
};
ProgressState progressState();
