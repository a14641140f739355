// The matting exports' solves: the direct solver first; a system it cannot factor (large
// nearly flat areas make the float system lose its definiteness) is solved by conjugate
// gradients, on several threads alongside the factorisation (the answer is ready when it
// fails), else again after it. Other failures, running out of memory among them, pass on,
// as does a breakdown of the gradients (ERR_SOLVE): then no solver could solve the system.
#pragma once

#include "zvenhlib/matting/matting_solver.h"
#include "zvutils/engine_errors.h"

namespace zvmask {

// `configure` sets the solver's levels and post step, `solve` runs one entry point.
template <class Configure, class Solve>
void solveDirectOrIterative(Configure&& configure, Solve&& solve) {
  try {
    MattingSolver direct;
    configure(direct);
    direct.useDirect = 2;
    solve(direct);
  } catch (int code) {
    if (code != ERR_PARDISO_FACTOR) throw;
    MattingSolver iterative;
    configure(iterative);
    iterative.useDirect = 0;
    solve(iterative);
  }
}

}  // namespace zvmask
