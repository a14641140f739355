// An edge-smoothing engine library for the front-end's tests: the same exports as the
// real one, recording their arguments and answering as the test asks.
#include "tests/frontends/glemo/glemo_test_engine.h"

#include <cstring>
#include <tuple>

#include "rqdll/src/glemo/zviglemo30.h"  // the exports are defined as declared there
#include "zvutils/export.h"

namespace {

ZvGlemoTestState g_state = glemoGoodRun();

}  // namespace

extern "C" {

ZV_EXPORT ZvGlemoTestState* zvGlemoTestState() { return &g_state; }

ZV_EXPORT int zvGlemoRGB2(PSJob* job, int mode, int passes, const float* thresholds, float radius,
                          const float* weights, float edgeRadius, float edgeSharpness, int accent, float edgeEps,
                          float texture, float textureExponent, float textureSize) noexcept {
  ZvGlemoTestState& s = g_state;
  ++s.calls;
  s.job = *job;
  zvtest::keep(s.thresholds, thresholds);
  zvtest::keep(s.weights, weights);
  std::tie(s.mode, s.passes, s.radius, s.edgeRadius, s.edgeSharpness, s.accent, s.edgeEps, s.texture,
           s.textureExponent, s.textureSize) = std::tie(mode, passes, radius, edgeRadius, edgeSharpness, accent,
                                                        edgeEps, texture, textureExponent, textureSize);
  const std::size_t rowBytes = std::size_t(job->type == PS_RGB16 ? 6 : 3) * std::size_t(job->width);
  s.destinationHeldSource = true;
  for (int y = 0; y < job->height; ++y) {
    const auto* src = static_cast<const unsigned char*>(job->src) + std::ptrdiff_t(y) * job->srcRowBytes;
    auto* dst = static_cast<unsigned char*>(job->dst) + std::ptrdiff_t(y) * job->dstRowBytes;
    if (std::memcmp(src, dst, rowBytes) != 0) s.destinationHeldSource = false;
  }
  if (job->progress) job->progress(1, 1, job->user);
  if (s.result == 1) zvtest::fillRows(job->dst, job->dstRowBytes, job->height, rowBytes, s.fill);
  return s.result;
}

// The display conversion: plain grey of the first sample, enough for the window.
ZV_EXPORT int PSImageICC2QImage(const IccProfilePair*, const PSImage* img, unsigned char* dst, int dstRowBytes,
                                int dstWidth, int dstHeight, float) noexcept {
  zvtest::fillDisplay(dst, dstRowBytes, dstWidth, dstHeight,
                      img && img->data ? *static_cast<const unsigned char*>(img->data) : 0);
  return 1;
}

}  // extern "C"
