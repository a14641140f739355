// Library start-up: there is a single code path, so static initialisation has nothing
// to choose; the denormal modes are bits of the calling thread's MXCSR.
#include "platform/ipp/ipp_init.h"

#include <pmmintrin.h>
#include <xmmintrin.h>

IppStatus ippStaticInit() { return ippStsNoErr; }

IppStatus ippSetFlushToZero(int value, unsigned int* pUMask) {
  if (pUMask) *pUMask = _MM_GET_FLUSH_ZERO_MODE() == _MM_FLUSH_ZERO_ON ? 1u : 0u;
  _MM_SET_FLUSH_ZERO_MODE(value ? _MM_FLUSH_ZERO_ON : _MM_FLUSH_ZERO_OFF);
  return ippStsNoErr;
}

IppStatus ippSetDenormAreZeros(int value) {
  _MM_SET_DENORMALS_ZERO_MODE(value ? _MM_DENORMALS_ZERO_ON : _MM_DENORMALS_ZERO_OFF);
  return ippStsNoErr;
}
