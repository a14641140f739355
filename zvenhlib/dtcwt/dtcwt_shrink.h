// The adjustment engine's names of the wavelet shrinkage drivers: thin classes over the
// chroma denoiser and the pair denoiser, with its method names.
#pragma once

#include <memory>

#include "zvenhlib/dtcwt/cdtdwt2d.h"
#include "zvenhlib/dtcwt/dtcwt_chroma_denoise.h"
#include "zvenhlib/dtcwt/dtcwt_pair_denoise.h"
#include "zvutils/img.h"

// The adjustment engine's name of the chroma denoiser: set up with its reference
// transform and run in the four-plane form (luma before and after its own filter as
// reference and guide).
class DtcwtChromaShrink : public CDTDWT2dDnCbCr {
public:
  int init(int width, int height, int levels) { return setup(width, height, levels, true); }
  int apply(GIMG<float>& lumaBefore, GIMG<float>& lumaAfter, GIMG<float>& first, GIMG<float>& second, float t1,
            float t2, float gain, float bias, float detail) {
    return denoiseC(*this, lumaBefore, lumaAfter, first, second, t1, t2, gain, bias, detail);
  }
};

// The adjustment engine's name of the pair denoiser: one plane shrunk under the guidance
// of a reference plane (value: the reference's threshold, a: the plane's own threshold,
// detail: the gain control of both).
class DtcwtGuidedShrink : public CDTDWT2dDnCR {
public:
  int init(int width, int height, int levels) { return setup(width, height, levels); }
  int apply(GIMG<float>& plane, GIMG<float>& ref, float value, float a, float detail) {
    return denoise(*this, plane, ref, value, a, detail);
  }
};
