// What the test engine library records of its last calls.
#pragma once

#include "ui/engine_api.h"

struct ZvTestEngineCall {
  int calls;
  PSJob job;
  int mode;
  float args[17];
  const float* noise;
  float restore;
  float jpeg;
  int useHushel;
  int progressCalls;
  int iccCalls;
  int lastSrcSize;
  int lastDstSize;
  int result;
};
