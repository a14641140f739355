// Alpha stretch through the saturating 8-bit primitives (see mask_alpha_stretch.h).
#include "rqdll/src/matuk/mask_alpha_stretch.h"

#include <algorithm>

#include "platform/ipp/ipp_arith.h"
#include "zvutils/ipp_status.h"

void stretchAlpha(unsigned char* plane, int step, int width, int height, int keepLevel, int cutLevel) {
  const int diff = keepLevel - cutLevel;
  if (diff >= 255 || width <= 0 || height <= 0) return;
  const Ipp8u gain = Ipp8u(std::min(8160 / diff, 255));
  // Both calls can only fail for arguments the caller has checked (plane, step, size).
  zv::checkIpp(ippiSubC_8u_C1IRSfs(Ipp8u(cutLevel), plane, step, {width, height}, 0));
  zv::checkIpp(ippiMulC_8u_C1IRSfs(gain, plane, step, {width, height}, 5));
}
