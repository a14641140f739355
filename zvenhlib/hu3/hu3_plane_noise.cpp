// Plane noise measurements: thin wrappers of the luma noise estimator over a plane and
// its half-size pyramid level.
#include "zvenhlib/hu3/hu3_plane_noise.h"

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/hu3/luma_noise_estimator.h"
#include "zvenhlib/pyramid/pyramid32f.h"
#include "zvutils/ipp_status.h"

namespace {

// The pointer is tested before its fields, so a null plane is answered without being read.
bool usable(const GIMG<float>* p) { return p && p->data && p->roiWidth > 0 && p->roiHeight > 0; }

}  // namespace

int hu3EstimatePlane(GIMG<float>* plane, float* out) {
  if (!usable(plane) || !out) return 0;
  GIMG<float> region(plane->roiWidth, plane->roiHeight, plane->data, plane->step);
  LumaNoiseEstimator estimator;
  *out = estimator.estimate(region);
  return 1;
}

// Passes on the estimator's own result, so a usable plane alone does not guarantee 1; the values
// stay unscaled, unlike those of hu3EstimateTwoScale.
int estimateImageNoise(GIMG<float>* plane, float out[2]) {
  if (!usable(plane) || !out) return 0;
  GIMG<float> region(plane->roiWidth, plane->roiHeight, plane->data, plane->step);
  LumaNoiseEstimator estimator;
  return estimator.estimateTwoScale(region, out);
}

int hu3EstimateTwoScale(GIMG<float>* plane, float out[6]) {
  if (!usable(plane) || !out) return 0;
  GIMG<float> region(plane->roiWidth, plane->roiHeight, plane->data, plane->step);
  Pyramid32f pyramid;
  // A failed build returns 0 here, before anything is written to out.
  if (pyramid.build(region, 1, false) != 0) return 0;
  GIMG<float>& base = *pyramid.level(0);
  GIMG<float>& half = *pyramid.level(1);
  Ipp64f mean = 0.0;
  zv::checkIpp(half.status = ippiMean_32f_C1R(half.data, half.step, half.roiSize(), &mean));
  // Both triples open with the same mean, taken from the half-size level; out[1..2] then come from
  // level 0 and out[4..5] from level 1.
  out[0] = out[3] = float(mean);
  LumaNoiseEstimator estimator;
  estimator.estimateTwoScale(base, out + 1);
  estimator.estimateTwoScale(half, out + 4);
  // Only the first value of each pair is scaled, 0.02 becoming 0.03; out[2] and out[5] stay as
  // estimated.
  out[1] *= 1.5f;
  out[4] *= 1.5f;
  return 1;
}
