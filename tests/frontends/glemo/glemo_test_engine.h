// What the edge-smoothing test engine library records of its calls, and what it answers.
#pragma once

#include "tests/support/recording_engine.h"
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

// The answers of a good run, the library's state at load.
inline ZvGlemoTestState glemoGoodRun() {
  ZvGlemoTestState s{};
  s.result = 1;
  s.fill = 0x80;
  return s;
}

extern "C" ZvGlemoTestState* zvGlemoTestState();

inline constexpr zvtest::RecordingEngineNames kGlemoTestEngine{"zvglemotestengine", "zvGlemoTestState"};
