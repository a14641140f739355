// Direct drivers of the sparse solver for the systems the engines build: symmetric
// positive definite matrices given as their one-based upper triangle in compressed sparse
// rows (row starts from 1, each row's columns ascending and starting with its diagonal).
// They run the factorisation phases and always end with the release phase.
#pragma once

// Direct solve in single precision: 0 solved (the solution is in b, x is workspace), 1
// when the solver ran out of memory in a phase. Other failures throw ERR_PARDISO_ANALYSIS
// (121), ERR_PARDISO_FACTOR (122) or ERR_SOLVE (123) by phase. Kicks the progress after
// each of the three phases.
[[nodiscard]] int solvePardiso(int n, float values[], int rowStart[], int columns[], float b[], float x[], int nrhs, int mtype);
// solvePardiso without the kicks, for a solve on a thread of its own: the progress
// callback belongs to the caller's thread.
[[nodiscard]] int solvePardisoWithoutKicks(int n, float values[], int rowStart[], int columns[], float b[], float x[], int nrhs,
                             int mtype);
// The same; 1 when solved, 0 when the solver ran out of memory.
[[nodiscard]] int solvePardisoFlag(int n, float values[], int rowStart[], int columns[], float b[], float x[], int nrhs, int mtype);
// solvePardisoFlag with nested dissection through METIS and the out-of-core request (the
// solver keeps the factor in memory: the request is honoured in core).
[[nodiscard]] int solvePardisoOutOfCore(int n, float values[], int rowStart[], int columns[], float b[], float x[], int nrhs,
                          int mtype);
// Double precision, the solution into x; every failure (out of memory too) throws
// 121/122/123 by phase. 1 when solved.
[[nodiscard]] int solvePardisoDouble(int n, double values[], int rowStart[], int columns[], double b[], double x[], int nrhs,
                       int mtype);

