// Test hook of the math-kernel-library stand-in: the next `count` calls of mkl_malloc
// answer null as if memory were exhausted. 0 cancels. Thread-safe.
#pragma once

void zvMklFailAllocations(int count);

// The next pardiso call that runs phase `phase` (11 analysis, 22 factorisation, 33
// solve) reports error -2 (out of memory) there, as if memory were exhausted. 0 cancels.
void zvMklPardisoOutOfMemoryAt(int phase);
// The next `count` factorisations report error -4 (not positive definite), as a system
// that lost its definiteness to rounding does. 0 cancels.
void zvMklPardisoNotPositive(int count);
// Handles of the direct solver that hold memory now (made by phase 11, not yet released by
// phase -1), over all threads: 0 after every complete call sequence.
int zvMklPardisoLiveHandles();
// Independent blocks the last analysis on this thread split its matrix into (1: not split).
int zvMklPardisoLastPieceCount();
// Parts the last analysis on this thread cut its one large block into for a parallel
// factorisation (0: not cut).
int zvMklPardisoLastDissectionParts();
// What the last analysis on this thread weighed before cutting its block: the entries the
// cut would hold and the whole factor's (both 0 when the block was too small to cut).
void zvMklPardisoLastCutWeighed(double* cutEntries, double* wholeEntries);
