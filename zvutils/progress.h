// Process-wide progress state that long computations advance from any thread and that
// forwards to the caller's ProgressFn. progressKick serialises the update and the call
// in one critical section; positions climb by `step` and fall back to total / 2 when they
// would reach total. progressInit / progressSet / progressReset take no lock: call them
// while nothing kicks.
#pragma once

#include "zvutils/host_formats.h"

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
