// What the JPEG-artefact test engine library records of its calls, and what it answers.
#pragma once

#include "zvutils/host_formats.h"

struct ZvKobletTestState {
  int calls;
  PSJob job;       // the last job
  float args[15];  // strength .. grain of the last call, subsampling as a float
  int result;      // the answer
};

extern "C" ZvKobletTestState* zvKobletTestState();
