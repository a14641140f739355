// Power-of-two helpers for transform sizes.
#pragma once

#include <cstdint>

// Smallest k >= 0 with 2^k >= n, at most 31 (0 for n <= 1).
int log2Ceil(int n);
inline int ceilLog2(int n) { return log2Ceil(n); }

// Smallest power of two >= n (1 for n <= 1); 2^31 for every n above 2^30, which is why
// the result is unsigned.
uint32_t nextPow2(int n);
