// A stand-in for the masking library in the binding's tests: the six mask exports (any one
// left out with ZV_STUB_OMIT_<name>), a settable answer of the alpha computation and a
// record of its last call.
#include <cstdint>

#include "tests/frontends/matuk/matuk_stub_engine.h"

namespace {
// Returned by every zvKeepCutToAlpha call until a test sets another value; nothing here resets it
// or the counters between tests.
int g_keepCutResult = 0;
int g_keepCutCalls = 0;
KeepCutParams g_lastParams{};
// -1 means no call yet, since a real call may pass 0.
int g_lastHighQuality = -1;
int g_showCalls = 0;
}  // namespace

ZV_EXPORT void stubSetKeepCutResult(int result) { g_keepCutResult = result; }
ZV_EXPORT int stubKeepCutCalls() { return g_keepCutCalls; }
// Points at the live record: zeros before the first call, overwritten by the next one.
ZV_EXPORT const KeepCutParams* stubLastParams() { return &g_lastParams; }
ZV_EXPORT int stubLastHighQuality() { return g_lastHighQuality; }
ZV_EXPORT int stubShowCalls() { return g_showCalls; }

#ifndef ZV_STUB_OMIT_zvKeepCutToAlpha
ZV_EXPORT int zvKeepCutToAlpha(KeepCutParams* params, int highQuality) noexcept {
  ++g_keepCutCalls;
  // Copied before the callback runs, so the callback already sees this call's record, and tests
  // can read it after the caller's own is gone.
  g_lastParams = *params;
  g_lastHighQuality = highQuality;
  // Reports once, with fixed numbers; whatever the callback does, the preset result is returned.
  if (params->progress) params->progress(10, 10000, params->progressData);
  return g_keepCutResult;
}
#endif
#ifndef ZV_STUB_OMIT_zvShowImageAlpha
ZV_EXPORT int zvShowImageAlpha(std::uint8_t*, int, int, int, const std::uint8_t*, int, std::uint8_t, std::uint8_t, int,
                               const std::uint8_t*) noexcept {
  ++g_showCalls;
  return 1;
}
#endif
#ifndef ZV_STUB_OMIT_zvMaskBBox
// Answers 1 but writes none of the int pointers, so the caller's values stay as they were.
ZV_EXPORT int zvMaskBBox(int, const void*, int, int, int, int*, int*, int*, int*, int*, int*, int, int, int) noexcept {
  return 1;
}
#endif
#ifndef ZV_STUB_OMIT_zvFloodFillAlpha
ZV_EXPORT int zvFloodFillAlpha(std::uint8_t*, int, int, int, int, int, std::uint8_t, std::uint8_t, std::uint8_t, int,
                               MaskRect*) noexcept {
  return 1;
}
#endif
#ifndef ZV_STUB_OMIT_zvDrawLine8u
ZV_EXPORT int zvDrawLine8u(std::uint8_t*, int, int, int, int, int, int, int, int, std::uint8_t) noexcept { return 1; }
#endif
#ifndef ZV_STUB_OMIT_zvScaleAlpha
// The mask bytes stay unstretched.
ZV_EXPORT int zvScaleAlpha(std::uint8_t*, int, int, int, std::uint8_t, std::uint8_t, int) noexcept { return 1; }
#endif
