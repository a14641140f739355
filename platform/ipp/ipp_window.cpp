// In-place window functions; the cosines are evaluated in double precision.
#include "platform/ipp/ipp_window.h"

#include <cmath>

// Scales a signal by a Blackman or Hamming window, checking pointer and length first, so an error
// leaves the samples unchanged.
IppStatus ippsWinBlackman_32f_I(Ipp32f* pSrcDst, int len, Ipp32f alpha) {
  if (!pSrcDst) return ippStsNullPtrErr;
  if (len < 2) return ippStsSizeErr;
  const double a = alpha;
  const double step = 2.0 * M_PI / (len - 1);
  for (int k = 0; k < len; ++k) {
    // With alpha -0.16 the first weight is 0.42 - 0.5 + 0.08 = 0.
    const double w = (a + 1.0) * 0.5 - 0.5 * std::cos(step * k) - 0.5 * a * std::cos(2.0 * step * k);
    pSrcDst[k] = static_cast<Ipp32f>(pSrcDst[k] * w);
  }
  return ippStsNoErr;
}

IppStatus ippsWinHamming_32f_I(Ipp32f* pSrcDst, int len) {
  if (!pSrcDst) return ippStsNullPtrErr;
  // A single sample would make the divisor len - 1 zero.
  if (len < 2) return ippStsSizeErr;
  const double step = 2.0 * M_PI / (len - 1);
  for (int k = 0; k < len; ++k) pSrcDst[k] = static_cast<Ipp32f>(pSrcDst[k] * (0.54 - 0.46 * std::cos(step * k)));
  return ippStsNoErr;
}
