// The sharpening step of the one-pass matting entry: pulls the alpha away from its 5x5
// Gaussian by a gain E / 64 that is about 4 in flat neighbourhoods and 1 where the 3x3
// range is 255, in the 8-bit scaled arithmetic of the image primitives. The two-pixel
// border keeps its value.
#include <algorithm>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_gauss_fixed.h"
#include "platform/ipp/ipp_morphology.h"
#include "platform/ipp/ipp_set.h"
#include "zvenhlib/matting/matting_solver.h"
#include "zvutils/ipp_status.h"

namespace {

// The gain factor g = trunc(64 * postFilter), at most 255 (and at least 0).
int sharpenGain(float postFilter) {
  const float g = 64.0f * postFilter;
  if (!(g > 0.0f)) return 0;
  return g >= 255.0f ? 255 : int(g);
}

// The ROI of `image` moved in by `margin` on every side.
struct Inner {
  unsigned char* data;
  IppiSize size;
};
Inner inner(GIMG<unsigned char>& image, int margin) {
  return {image.data + std::ptrdiff_t(margin) * image.step + margin,
          {image.roiWidth - 2 * margin, image.roiHeight - 2 * margin}};
}

}  // namespace

void MattingSolver::sharpenAlpha(GIMG<unsigned char>& a) const {
  const int width = a.roiWidth, height = a.roiHeight;
  if (width < 5 || height < 5) return;  // all border
  const IppiSize size = a.roiSize();
  GIMG<unsigned char> G(width, height, zv::ImgAlloc::Guarded), E(width, height, zv::ImgAlloc::Guarded),
      D(width, height, zv::ImgAlloc::Guarded);
  const Inner a2 = inner(a, 2), g2 = inner(G, 2), a1 = inner(a, 1), e1 = inner(E, 1), d1 = inner(D, 1);
  zv::checkIpp(G.status = ippiFilterGauss_8u_C1R(a2.data, a.step, g2.data, G.step, a2.size, ippMskSize5x5));
  a.copyBorderTo(G, 2, 2);
  zv::checkIpp(E.status = ippiErode3x3_8u_C1R(a1.data, a.step, e1.data, E.step, a1.size));
  zv::checkIpp(D.status = ippiDilate3x3_8u_C1R(a1.data, a.step, d1.data, D.step, a1.size));
  a.copyBorderTo(E, 1, 1);
  a.copyBorderTo(D, 1, 1);
  zv::checkIpp(D.status = ippiSub_8u_C1IRSfs(E.data, E.step, D.data, D.step, size, 0));  // D = range
  zv::checkIpp(E.status = ippiSet_8u_C1R(255, E.data, E.step, size));
  zv::checkIpp(E.status = ippiSub_8u_C1IRSfs(D.data, D.step, E.data, E.step, size, 0));  // E = 255 - range
  zv::checkIpp(E.status = ippiMulC_8u_C1IRSfs(Ipp8u(sharpenGain(postFilter)), E.data, E.step, size, 8));
  zv::checkIpp(E.status = ippiAddC_8u_C1IRSfs(64, E.data, E.step, size, 0));
  zv::checkIpp(D.status = ippiSub_8u_C1RSfs(a.data, a.step, G.data, G.step, D.data, D.step, size, 0));  // D = G - a
  zv::checkIpp(D.status = ippiMul_8u_C1IRSfs(E.data, E.step, D.data, D.step, size, 6));
  zv::checkIpp(a.status = ippiSub_8u_C1IRSfs(G.data, G.step, a.data, a.step, size, 0));  // a = a - G
  zv::checkIpp(a.status = ippiMul_8u_C1IRSfs(E.data, E.step, a.data, a.step, size, 6));
  zv::checkIpp(G.status = ippiAdd_8u_C1IRSfs(a.data, a.step, G.data, G.step, size, 0));
  zv::checkIpp(G.status = ippiSub_8u_C1IRSfs(D.data, D.step, G.data, G.step, size, 0));
  zv::checkIpp(a.status = ippiCopy_8u_C1R(G.data, G.step, a.data, a.step, size));
  D.release();
  E.release();
  G.release();
}
