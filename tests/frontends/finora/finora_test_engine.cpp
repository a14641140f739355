// A detail engine library for the front-end's tests: the same exports as the real one,
// recording their arguments and answering as the test asks.
#include "tests/frontends/finora/finora_test_engine.h"

#include <tuple>

#include "rqdll/src/finora/zvifinora20.h"  // the exports are defined as declared there
#include "zvutils/export.h"

namespace {

// Filled while the library loads, so a build with its own create status fails from the first call,
// even in a process where no test can reach the state.
ZvFinoraTestState g_state = [] {
  ZvFinoraTestState s = finoraGoodRun();
#ifdef ZV_FINORA_TEST_CREATE_STATUS
  // Holds only until a test assigns finoraGoodRun(), which puts the status back to 1.
  s.createStatus = ZV_FINORA_TEST_CREATE_STATUS;
#endif
  return s;
}();
// The address of the state serves as a non-null handle; it is only compared, never used as an
// engine.
FinoraEngine* const kEngine = reinterpret_cast<FinoraEngine*>(&g_state);

}  // namespace

extern "C" {

ZV_EXPORT ZvFinoraTestState* zvFinoraTestState() { return &g_state; }

ZV_EXPORT FinoraEngine* zvFinoraCreate(const EngineCallbacks* callbacks, const PSImage* image, int reserved,
                                       const float lambda[3], const float alpha[3], int blockSize,
                                       const float overlap[3], int* status) noexcept {
  ZvFinoraTestState& s = g_state;
  ++s.createCalls;
  // Copied by value so that a test can read them after the caller's structures are gone; the pixel
  // pointer inside still refers to the caller's memory.
  s.createCallbacks = *callbacks;
  s.createImage = *image;
  s.reserved = reserved;
  zvtest::keep(s.lambda, lambda);
  zvtest::keep(s.alpha, alpha);
  zvtest::keep(s.overlap, overlap);
  s.blockSize = blockSize;
  // Reports 0, 1 and 2 of 2, so the last one reaches the total, at which the window closes its
  // dialog.
  for (int i = 0; i <= 2; ++i) {
    // Without a progress callback the run counts as allowed to go on.
    const int answer = callbacks->progress ? callbacks->progress(i, 2, callbacks->progressUser) : 1;
    // The mask keeps the index within the four entries: a second create without a reset starts at
    // entry 3 and then wraps to 0.
    s.progressAnswers[s.progressReports++ & 3] = answer;
    // A cancel wins over the configured status, which is looked at only after all the reports.
    if (answer == 0) {
      *status = -2;
      return nullptr;
    }
  }
  if (s.createStatus != 1) {
    *status = s.createStatus;
    return nullptr;
  }
  *status = 1;
  return kEngine;
}

ZV_EXPORT int zvFinoraProc(FinoraEngine* engine, const EngineCallbacks* callbacks, const PSImage* destination,
                           const ProcRect* rect, const float details[3], const float boosts[3], float brightness,
                           float contrast, float protectShadow, float protectHighlight, const float colorToTone[3],
                           float saturation, float saturationBoost, float hue, float deblurRadius,
                           int deblurIterations) noexcept {
  ZvFinoraTestState& s = g_state;
  // Refused before anything is recorded, so procCalls counts only calls that carry the handle from
  // zvFinoraCreate.
  if (engine != kEngine) return -3;
  ++s.procCalls;
  s.procCallbacks = *callbacks;
  s.procImage = *destination;
  s.procRect = *rect;
  zvtest::keep(s.details, details);
  zvtest::keep(s.boosts, boosts);
  zvtest::keep(s.colorToTone, colorToTone);
  // Both lists must keep the same order: most members are floats, so two exchanged names would
  // still compile.
  std::tie(s.brightness, s.contrast, s.shadow, s.highlight, s.saturation, s.saturationBoost, s.hue, s.deblurRadius,
           s.deblurIterations) = std::tie(brightness, contrast, protectShadow, protectHighlight, saturation,
                                          saturationBoost, hue, deblurRadius, deblurIterations);
  // Bytes for one pixel of three samples: a row of 40 pixels takes 240 bytes in PS_RGB16 and 120
  // in any other type.
  const int sampleBytes = destination->type == PS_RGB16 ? 6 : 3;
  zvtest::fillRows(destination->data, destination->rowBytes, destination->height,
                   std::size_t(sampleBytes) * destination->width, s.fill);
  // The output is filled even when the configured answer is a failure.
  return s.procResult;
}

ZV_EXPORT int zvFinoraFree(FinoraEngine* engine) noexcept {
  // Counts every call, also one with a foreign handle, unlike zvFinoraProc.
  ++g_state.freeCalls;
  return engine == kEngine ? 1 : -3;
}

// The display conversion: plain grey of the first sample, enough for the window.
ZV_EXPORT int PSImageICC2QImage(const IccProfilePair*, const PSImage* img, unsigned char* dst, int dstRowBytes,
                                int dstWidth, int dstHeight, float) noexcept {
  // A null image is shown as 0; otherwise only the very first byte of the pixels is read.
  zvtest::fillDisplay(dst, dstRowBytes, dstWidth, dstHeight, img ? *static_cast<const unsigned char*>(img->data) : 0);
  return 1;
}

}  // extern "C"
