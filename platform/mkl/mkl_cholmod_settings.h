// CHOLMOD settings every factorisation of this layer shares.
#pragma once

#include <cholmod.h>

namespace zvmkl {

// Supernodes merged more freely than CHOLMOD's defaults (4, 16, 48 columns; 0.8, 0.1, 0.05
// of zeros): a few more flops in larger dense blocks, which the BLAS runs faster (the
// matting bands' factorisation a fifth quicker).
inline void useLargerSupernodes(cholmod_common& c) {
  c.nrelax[0] = 16;
  c.nrelax[1] = 64;
  c.nrelax[2] = 256;
  c.zrelax[0] = 0.9;
  c.zrelax[1] = 0.3;
  c.zrelax[2] = 0.1;
}

}  // namespace zvmkl
