// A JPEG-artefact engine library for the front-end's tests: the same exports as the real
// one, recording the last call's job and arguments and answering as the test asks.
#include "tests/frontends/koblet/koblet_test_engine.h"

#include <cstring>

#include "rqdll/src/koblet/zvikoblet40.h"  // the exports are defined as declared there
#include "zvutils/export.h"

namespace {
ZvKobletTestState g_state = kobletGoodRun();
}  // namespace

extern "C" {

ZV_EXPORT ZvKobletTestState* zvKobletTestState() { return &g_state; }

ZV_EXPORT int zvEnhJpegRGB(PSJob* job, float strength, int subsampling, float lumaShrink, float lumaScale,
                           float edgeGain1, float radius, float edgeGain2, float guideShrink, float chroma1Shrink,
                           float chroma2Shrink, float chromaScale, float chromaRadius, float chromaThreshold,
                           float saturation, float grain) noexcept {
  ZvKobletTestState& s = g_state;
  ++s.calls;
  s.job = *job;
  const float args[15] = {strength,      float(subsampling), lumaShrink,   lumaScale,    edgeGain1,
                          radius,        edgeGain2,          guideShrink,  chroma1Shrink, chroma2Shrink,
                          chromaScale,   chromaRadius,       chromaThreshold, saturation, grain};
  zvtest::keep(s.args, args);
  if (job->progress) {
    if (s.progressCalls == 0) {
      job->progress(1, 1, job->user);
    } else {
      const int step = 10000 / s.progressCalls;
      for (int i = 1; i <= s.progressCalls; ++i) job->progress(i * step, 10000, job->user);
    }
  }
  return s.result;
}

// The display conversion: plain grey, enough for the window.
ZV_EXPORT int PSImageICC2QImage(const IccProfilePair*, const PSImage*, unsigned char* dst, int dstRowBytes,
                                int dstWidth, int dstHeight, float) noexcept {
  zvtest::fillDisplay(dst, dstRowBytes, dstWidth, dstHeight, 0x60);
  return 1;
}

}  // extern "C"
