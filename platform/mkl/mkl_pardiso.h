// Direct sparse solver of the math-kernel-library stand-in: the phase interface of a
// symmetric positive definite solve (ordering and symbolic analysis, numeric
// factorisation, substitution with iterative refinement, release), over CHOLMOD.
//
// The matrix is the one-based upper triangle in compressed sparse rows (ia[0] = 1, each
// row's columns ascending and starting with its diagonal); read as zero-based columns it
// is the lower triangle in compressed sparse columns, which CHOLMOD factors directly.
// Only mtype 2 (real symmetric positive definite) is supported; maxfct = mnum = 1.
// A matrix of at least 8192 rows whose graph falls into several connected components is
// split into up to about 32 independent blocks (components grouped in the order of their
// first rows), which are ordered, factored, solved and refined apart on the OpenMP threads.
// A matrix that stays one block of at least 65,536 rows is weighed for a cut by level sets
// into about 16 parts (mkl_dissection.h): its parts' factors, the dense separator blocks
// beside them and the separators' system against the whole matrix's factor, analysed side
// by side. The cut is kept while it holds at most 1.5 times the whole factor's entries (a
// band: its parts are factored across the threads, the separators' system last); otherwise
// (a compact region, a wide ring) the block is factored whole on one thread. The cut depends
// on the matrix only, so the solution's bytes do not depend on the threads.
//
// Threads: the steps run on the caller's OpenMP threads (omp_get_max_threads() of the
// calling thread), never more: a step run alone holds CHOLMOD's own parallel loops and the
// BLAS to one thread, and every call into the BLAS runs on its calling thread alone. The
// BLAS is OpenBLAS's OpenMP build (libblas.so.3, pinned by scripts/deps.sh).
//
// Memory: CHOLMOD's messages go to standard error. Every allocation that fails ends the
// phase with error -2. CHOLMOD and the BLAS are loaded by the first analysis (not with the
// program), with the BLAS started on one thread, and only where the address space left
// under a limit (RLIMIT_AS) holds their start-up (else -2). A factorisation starts only
// when the factor the analysis announced and a BLAS work buffer for each of its threads fit
// in what is left, and a thread makes its first BLAS call only while a buffer fits:
// OpenBLAS retries a failing mapping for ever, so it must never meet one.
//
// Phases (first digit where to start, second where to stop): 11, 12, 13, 22, 23, 33, and
// -1 (release everything the handle holds; pt[0] is null again). The handle pt is an
// array of 64 pointers, all null before the first phase 11, kept across the phases.
//
// iparm (zero-based; iparm[0] = 0 takes the defaults: nested dissection, two refinement
// steps, solution into x, double precision):
//   [1]  ordering: 2 or 3 nested dissection where it pays (AMD first; METIS through CHOLMOD
//        when AMD's factor is dense, the cheaper factor kept), anything else AMD
//   [5]  1: the solution overwrites b (x is workspace); 0: the solution goes to x
//   [6]  out: refinement steps done by the last phase 33
//   [7]  at most this many refinement steps (r = b - A x and the correction in double;
//        they stop when the residual no longer falls)
//   [17] out: entries of the factor (of the parts and the separators' system for a cut)
//   [27] 1: a, b and x are float arrays (factored in double: CHOLMOD has no single
//        precision, so the factor takes twice the memory); 0: double arrays
//   [59] out-of-core requests run in core (the factor is kept in memory)
//   Other entries (scaling, matching, pivoting, perturbation) do not apply to a
//   positive definite Cholesky factor and are ignored.
//
// error: 0 done; -1 inconsistent input (n < 1, a missing array, a malformed matrix, an
// unknown phase or mtype, a phase before its predecessor); -2 not enough memory (also: the
// factor, or the start-up of the libraries, would not fit in the address space left); -3
// the ordering failed; -4 the matrix is not positive definite (a zero or negative pivot);
// -5 CHOLMOD could not be loaded.
#pragma once

#include "platform/mkl/mkl_types.h"

void pardiso(void** pt, const MKL_INT* maxfct, const MKL_INT* mnum, const MKL_INT* mtype, const MKL_INT* phase,
             const MKL_INT* n, const void* a, const MKL_INT* ia, const MKL_INT* ja, MKL_INT* perm,
             const MKL_INT* nrhs, MKL_INT* iparm, const MKL_INT* msglvl, void* b, void* x, MKL_INT* error);

// Why the last call of pardiso on this thread failed, in words ("" after success).
const char* zvMklPardisoMessage();
