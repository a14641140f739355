// What the edge-smoothing test engine library records of its calls, and what it answers.
#pragma once

#include "zvutils/host_formats.h"

struct ZvGlemoTestState {
  int calls;
  PSJob job;  // the last job
  int mode, passes, accent;
  float thresholds[3], weights[3];
  float radius, edgeRadius, edgeSharpness, edgeEps, texture, textureExponent, textureSize;
  // Whether every destination row held its source row on entry.
  bool destinationHeldSource;
  int result;          // the answer
  unsigned char fill;  // written into every destination sample
};

extern "C" ZvGlemoTestState* zvGlemoTestState();
