// What the detail test engine library records of its calls, and what it answers.
#pragma once

#include "tests/support/recording_engine.h"
#include "zvenhlib/detail/finora_engine.h"

struct ZvFinoraTestState {
  // zvFinoraCreate: the arguments of the last call.
  int createCalls;
  EngineCallbacks createCallbacks;
  PSImage createImage;
  int reserved;
  float lambda[3], alpha[3], overlap[3];
  int blockSize;
  // Answers: a null engine with this status when createStatus is not 1; progress
  // reports (done 0..2 of 2) made before answering; stops early when one returns 0.
  int createStatus;
  int progressReports;
  int progressAnswers[4];
  // zvFinoraProc: the arguments of the last call and the answer.
  int procCalls;
  EngineCallbacks procCallbacks;
  PSImage procImage;
  ProcRect procRect;
  float details[3], boosts[3], brightness, contrast, shadow, highlight, colorToTone[3];
  float saturation, saturationBoost, hue, deblurRadius;
  int deblurIterations;
  int procResult;
  unsigned char fill;  // written into every output sample
  int freeCalls;
};

// The answers of a good run, the library's state at load.
inline ZvFinoraTestState finoraGoodRun() {
  ZvFinoraTestState s{};
  s.createStatus = 1;
  s.procResult = 1;
  s.fill = 0x80;
  return s;
}

extern "C" ZvFinoraTestState* zvFinoraTestState();

inline constexpr zvtest::RecordingEngineNames kFinoraTestEngine{"zvfinoratestengine", "zvFinoraTestState"};
