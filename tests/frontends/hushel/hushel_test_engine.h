// What the noise-reduction test engine library records of its calls, and what it answers.
#pragma once

#include <cstring>

#include "tests/support/recording_engine.h"
#include "zvutils/host_formats.h"
#include "zvutils/progress.h"

struct ZvHushelTestState {
  // zvHushelHu4: the arguments of the last call (the progress record as given).
  int calls;
  ProgressInfo progress;
  PSImage image;
  float levels[6];
  float lumaSmooth, deblur, chromaAmount, grain;
  int medianMode, qualityMode;
  // Answer; progress reports (done 0..2 of 2) are made first, and a 0 from the callback
  // stops the call with 0. Each processed sample becomes 255 - v (8-bit) or 32768 - v.
  int result;
  int progressAnswers[3];
  // zvHu4NoiseEst: calls, answer and the figures written (after the defaults).
  int estimateCalls;
  int estimateResult;
  float estimate[6];
  PSImage estimateImage;
  // zvRGB2YCbCrAutoLevel: calls, mode and level of the last, answer.
  int autoLevelCalls;
  int autoLevelMode, autoLevelLevel;
  int autoLevelResult;
  // PSImageICC2QImage: calls and the source profile of the last.
  int displayCalls;
  int sourceProfileSize;
  bool sourceProfilePresent;
};

// The answers of a good run, the library's state at load.
inline ZvHushelTestState hushelGoodRun() {
  ZvHushelTestState s{};
  s.result = 1;
  s.estimateResult = 1;
  const float estimate[6] = {0.02f, 0.03f, 0.03f, 0.01f, 0.02f, 0.3f};
  std::memcpy(s.estimate, estimate, sizeof estimate);
  s.autoLevelResult = 1;
  return s;
}

extern "C" ZvHushelTestState* zvHushelTestState();

inline constexpr zvtest::RecordingEngineNames kHushelTestEngine{"zvhusheltestengine", "zvHushelTestState"};
