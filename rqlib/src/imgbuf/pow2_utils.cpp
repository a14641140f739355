// Power-of-two helpers: doubling loops that stop after 31 steps.
#include "pow2_utils.h"

int log2Ceil(int n) {
  int k = 0;
  int64_t v = 1;
  while (v < n && k < 31) {
    v *= 2;
    ++k;
  }
  return k;
}

uint32_t nextPow2(int n) {
  return static_cast<uint32_t>(1) << log2Ceil(n);
}
