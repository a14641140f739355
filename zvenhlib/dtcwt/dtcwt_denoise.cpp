// Plane denoiser: one transform of the set-up size, the plane loaded and transformed,
// per level one parallel loop over the six orientations computing the gain image from
// the coefficient energy and scaling both parts, then the inverse written back.
#include "zvenhlib/dtcwt/dtcwt_denoise.h"

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/dtcwt/dtcwt_driver_common.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

using dtcwt_detail::bandSize;
using dtcwt_detail::scaleSubband;

namespace {

// p = re^2 + im^2 over the subband; q is scratch.
void energy(const GIMG<float>& re, const GIMG<float>& im, GIMG<float>& p, GIMG<float>& q, IppiSize s) {
  zv::checkIpp(ippiSqr_32f_C1R(re.data, re.step, p.data, p.step, s));
  zv::checkIpp(ippiSqr_32f_C1R(im.data, im.step, q.data, q.step, s));
  zv::checkIpp(p.status = ippiAdd_32f_C1IR(q.data, q.step, p.data, p.step, s));
}

// Loads the plane, shrinks every subband with gain(re, im, p, q, size) -> gain in p,
// and writes the reconstruction back.
template <class Gain>
int shrinkPlane(CDTDWT2dDenoise& d, GIMG<float>& plane, Gain&& gain) {
  CDTDWT2d* t = d.transform();
  if (!t || plane.width != d.width() || plane.height != d.height()) return 4;
  const ImgSize size(plane.width, plane.height);
  if (t->setInput(plane.data, plane.step, size) != 0 || t->forward() != 0) return 4;
  for (int level = 0; level < t->levels(); ++level) {
    zv::parallelFor(0, 6, [&](int o) {
      const IppiSize s = bandSize(*t, level, o);
      GIMG<float> p(s.width, s.height);
      GIMG<float> q(s.width, s.height);
      gain(*t->band(level, o, false), *t->band(level, o, true), p, q, s);
      scaleSubband(*t, level, o, p);
    });
  }
  if (t->inverse(false) != 0) return 4;
  t->input().copyOut(plane.data, plane.step, size);
  return 0;
}

}  // namespace

CDTDWT2dDenoise::CDTDWT2dDenoise() = default;
CDTDWT2dDenoise::~CDTDWT2dDenoise() = default;

int CDTDWT2dDenoise::setup(int width, int height, int levels) {
  return dtcwt_detail::rebuildTransforms(transform_, width_, height_, levels_, width, height, levels);
}

int Smooth(CDTDWT2dDenoise& d, GIMG<float>& plane, float sigma) {
  const float sigma2 = sigma * sigma;
  return shrinkPlane(d, plane, [sigma2](const GIMG<float>& re, const GIMG<float>& im, GIMG<float>& p,
                                        GIMG<float>& q, IppiSize s) {
    energy(re, im, p, q, s);
    zv::checkIpp(ippiAddC_32f_C1R(p.data, p.step, 1e-14f, q.data, q.step, s));
    zv::checkIpp(ippiSubC_32f_C1IR(sigma2, p.data, p.step, s));
    zv::checkIpp(ippiThreshold_LT_32f_C1IR(p.data, p.step, s, 0.0f));
    zv::checkIpp(p.status = ippiDiv_32f_C1IR(q.data, q.step, p.data, p.step, s));
  });
}

int denoise(CDTDWT2dDenoise& d, GIMG<float>& plane, float lo, float hi) {
  if (lo > hi) hi = lo + 1e-7f;
  const float lo2 = lo * lo;
  const float k = 1.0f / (hi * hi + 1e-10f - lo2);
  return shrinkPlane(d, plane, [lo2, k](const GIMG<float>& re, const GIMG<float>& im, GIMG<float>& p,
                                        GIMG<float>& q, IppiSize s) {
    energy(re, im, p, q, s);
    zv::checkIpp(ippiSubC_32f_C1IR(lo2, p.data, p.step, s));
    zv::checkIpp(ippiMulC_32f_C1IR(k, p.data, p.step, s));
    zv::checkIpp(p.status = ippiThreshold_LTValGTVal_32f_C1IR(p.data, p.step, s, 0.0f, 0.0f, 1.0f, 1.0f));
  });
}
