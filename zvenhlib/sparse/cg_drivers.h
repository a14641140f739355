// Conjugate gradient drivers for the systems the engines build: symmetric positive
// definite matrices given as their one-based upper triangle in compressed sparse rows.
// They run the reverse-communication solver and answer its requests with the symmetric
// product and the diagonal (Jacobi) solve of the same arrays.
#pragma once

#include <atomic>

// Jacobi-preconditioned conjugate gradient from the start vector in x, at most
// maxIterations steps, stopping when ||r||^2 <= tolerance * ||r0||^2. The steps done (also
// when it stopped at the limit; x then holds the iterate reached), or -1 when the solver
// refused its set-up or asked for anything unexpected. tmp holds 4 n doubles. Kicks the
// progress after every 21 solver steps.
[[nodiscard]] int solveCG(int n, const double values[], const int rowStart[], const int columns[], const double b[], double x[],
            double tmp[],
            int maxIterations, double tolerance);
// solveCG that also ends, as at its limit, at the first solver call after `stop` turns
// true (another thread's answer made the run moot).
[[nodiscard]] int solveCGWithStop(int n, const double values[], const int rowStart[], const int columns[], const double b[],
                    double x[], double tmp[], int maxIterations, double tolerance, const std::atomic<bool>& stop);
// solveCG (solveCGWithStop when `stop` is given) that also tells whether the solver
// stopped because it could not go on: a direction along which the matrix is not positive,
// or a residual that is no number. x is then no answer, whatever the count.
[[nodiscard]] int solveCGTellingBreakdown(int n, const double values[], const int rowStart[], const int columns[],
                                          const double b[], double x[], double tmp[], int maxIterations,
                                          double tolerance, const std::atomic<bool>* stop, bool& brokeDown);
// The same without preconditioner and without kicks, at most min(n, maxIterations) steps.
[[nodiscard]] int solveCGPlain(int n, const double values[], const int rowStart[], const int columns[], const double b[],
                 double x[], double tmp[],
                 int maxIterations, double tolerance);
