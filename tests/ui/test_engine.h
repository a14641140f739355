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
