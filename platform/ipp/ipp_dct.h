// 8x8 discrete cosine transforms of one float block in place (64 floats, row-major).
// JPEG normalisation, which is the orthonormal 2-D transform:
//   F(u, v) = 1/4 C(u) C(v) sum_x sum_y f(x, y) cos((2x+1)u pi/16) cos((2y+1)v pi/16),
//   C(0) = 1/sqrt(2), C(k) = 1; coefficient (v, u) at 8v + u. The inverse undoes it.
#pragma once

#include "platform/ipp/ippdefs.h"

[[nodiscard]] IppStatus ippiDCT8x8Fwd_32f_C1I(Ipp32f* pSrcDst);
[[nodiscard]] IppStatus ippiDCT8x8Inv_32f_C1I(Ipp32f* pSrcDst);
