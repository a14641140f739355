// CHOLMOD settings every factorisation of this layer shares.
#pragma once

#include <cholmod.h>

#include <cstdio>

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

// CHOLMOD prints its warnings and errors on standard output, where the programs print
// their results (zvmatuk_cli --truth its figure): they go to standard error instead,
// through the handler CHOLMOD calls for each one, with its own printing off.
inline void reportOnStandardError(int status, const char* file, int line, const char* message) {
  std::fprintf(stderr, "CHOLMOD %s: %s (%s, line %d)\n", status > 0 ? "warning" : "error", message ? message : "",
               file ? file : "?", line);
}

inline void sendMessagesToStandardError(cholmod_common& c) {
  c.print = 0;
  c.error_handler = reportOnStandardError;
}

}  // namespace zvmkl
