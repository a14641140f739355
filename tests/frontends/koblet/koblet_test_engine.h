// What the JPEG-artefact test engine library records of its calls, and what it answers.
#pragma once

#include "tests/support/recording_engine.h"
#include "zvutils/host_formats.h"

struct ZvKobletTestState {
  int calls;
  PSJob job;       // the last job
  float args[15];  // strength .. grain of the last call, subsampling as a float
  int result;      // the answer
  // 0: one progress call at the total; n: a call before each of n tiles, 10000 / n a
  // step, as the real engine reports (3 stops at 9999 of 10000).
  int progressCalls;
};

// The answers of a good run, the library's state at load.
inline ZvKobletTestState kobletGoodRun() {
  ZvKobletTestState s{};
  s.result = 1;
  return s;
}

extern "C" ZvKobletTestState* zvKobletTestState();

inline constexpr zvtest::RecordingEngineNames kKobletTestEngine{"zvkoblettestengine", "zvKobletTestState"};
