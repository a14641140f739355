// Library start-up of the primitive layer: dispatch initialisation and the per-thread
// floating-point modes (flush-to-zero, denormals-are-zero) set in MXCSR.
#pragma once

#include "platform/ipp/ippdefs.h"

// Nothing to dispatch here (one code path); always succeeds.
[[nodiscard]] IppStatus ippStaticInit();
// Sets (value != 0) or clears flush-to-zero on the calling thread; *pUMask, when given,
// receives the previous state (1 = was on, 0 = was off).
[[nodiscard]] IppStatus ippSetFlushToZero(int value, unsigned int* pUMask);
// Sets (value != 0) or clears denormals-are-zero on the calling thread.
[[nodiscard]] IppStatus ippSetDenormAreZeros(int value);
