// What the test engine library records of its last calls, and the exports that read and
// steer it.
#pragma once

#include "ui/engine_api.h"
#include "zvutils/export.h"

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
  // The noise array as the adjustment run received it, and the noise estimate's calls:
  // type, row bytes, size and the sum of the samples it was given.
  float noiseValues[6];
  int noiseCalls;
  int noiseType;
  int noiseRowBytes;
  int noiseWidth;
  int noiseHeight;
  unsigned long long noiseSampleSum;
};

// The test engine's own exports, which the test programs resolve by name.
ZV_EXPORT const ZvTestEngineCall* zvTestEngineState();
// Clears the record; the adjustment run then answers `result`.
ZV_EXPORT void zvTestEngineReset(int result);
// The noise estimate's next results: its return value and, when given, the six floats.
ZV_EXPORT void zvTestEngineSetNoise(int result, const float* values);
