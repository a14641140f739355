// The deblur pass's tile step around DeconvLR: lift and floor, deconvolve, shift back.
#include "zvenhlib/deconv/deblur_tile.h"

#include <algorithm>

#include "platform/ipp/ipp_core.h"
#include "zvutils/ipp_status.h"

namespace {
constexpr float kLift = 0.01f;
}

int deblurIterations(float sigma) { return std::clamp(int(sigma * 10.0f), 3, 20); }

int deblurTile(GIMG<float>& in, GIMG<float>& out, float sigma, int iterations) {
  DeconvLR lr;
  const int rc = lr.setup(sigma, iterations, -1.0f);
  if (rc != 0) return rc;
  zv::checkIpp(in.status = ippiAddC_32f_C1IR(kLift, in.data, in.step, in.roiSize()));
  zv::checkIpp(in.status = ippiThreshold_LT_32f_C1IR(in.data, in.step, in.roiSize(), kLift));
  const int applied = lr.apply(in, out);
  if (applied != 0) return applied;
  zv::checkIpp(out.status = ippiAddC_32f_C1IR(-kLift, out.data, out.step, out.roiSize()));
  return 0;
}
