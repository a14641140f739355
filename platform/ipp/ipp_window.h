// Window functions applied in place (each sample multiplied by the window value).
//   Blackman (parameter alpha): w(k) = (alpha + 1)/2 - 0.5 cos(2 pi k/(n-1)) - (alpha/2) cos(4 pi k/(n-1))
//   Hamming:                    w(k) = 0.54 - 0.46 cos(2 pi k/(n-1))
// len must be at least 2.
#pragma once

#include "platform/ipp/ippdefs.h"

[[nodiscard]] IppStatus ippsWinBlackman_32f_I(Ipp32f* pSrcDst, int len, Ipp32f alpha);
[[nodiscard]] IppStatus ippsWinHamming_32f_I(Ipp32f* pSrcDst, int len);
