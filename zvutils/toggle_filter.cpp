// Morphological toggle: every pixel moves to its local maximum or local minimum over a
// (2n + 1) square, whichever is nearer (ties to the maximum). Flat regions and sharp
// steps stay; ramps between plateaus are snapped to them, which sharpens edges.
#include <algorithm>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_compare.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_morphology.h"
#include "zvutils/img_filters.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr int kMaxToggleRadius = 32;

// n passes of a 3x3 filter over the interior, each followed by re-filling the one-pixel
// frame from its inner neighbours (rows first, then columns).
template <class Pass>
void repeatWithFrame(GIMG<float>& img, int n, Pass pass) {
  float* inner = img.row(1) + 1;
  const IppiSize innerSize{img.roiWidth - 2, img.roiHeight - 2};
  for (int k = 0; k < n; ++k) {
    zv::checkIpp(img.status = pass(inner, img.step, innerSize));
    replicateBorder32f(img.data, img.step, img.roiWidth, img.roiHeight, 1, 1, 1, 1);
  }
}

}  // namespace

int toggleContrast(IMG<float, 1>& image, int radius) {
  if (radius <= 0) return 1;
  const int n = std::min(radius, kMaxToggleRadius);
  const int w = image.roiWidth, h = image.roiHeight;
  if (w < 3 || h < 3) return 1;  // no interior to filter
  const IppiSize sz{w, h};

  GIMG<float> upper(w, h), lower(w, h), above(w, h), below(w, h);
  GIMG<unsigned char> mask(w, h);
  zv::checkIpp(ippiCopy_32f_C1R(image.data, image.step, upper.data, upper.step, sz));
  zv::checkIpp(ippiCopy_32f_C1R(image.data, image.step, lower.data, lower.step, sz));
  repeatWithFrame(upper, n, ippiDilate3x3_32f_C1IR);
  repeatWithFrame(lower, n, ippiErode3x3_32f_C1IR);

  // above = U - p, below = p - L (the two-source subtraction takes its operands reversed).
  zv::checkIpp(ippiSub_32f_C1R(image.data, image.step, upper.data, upper.step, above.data, above.step, sz));
  zv::checkIpp(ippiSub_32f_C1R(lower.data, lower.step, image.data, image.step, below.data, below.step, sz));
  zv::checkIpp(ippiCompare_32f_C1R(above.data, above.step, below.data, below.step, mask.data, mask.step, sz,
                                   ippCmpGreater));
  zv::checkIpp(ippiCopy_32f_C1R(upper.data, upper.step, image.data, image.step, sz));
  zv::checkIpp(image.status = ippiCopy_32f_C1MR(lower.data, lower.step, image.data, image.step, sz, mask.data,
                                                mask.step));
  return 1;
}
