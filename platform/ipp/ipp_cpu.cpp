// Processor query through the compiler's CPU feature detection (cpuid).
#include "platform/ipp/ipp_cpu.h"

IppCpuType ippGetCpuType() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return ippCpuAVX512;
  if (__builtin_cpu_supports("avx2")) return ippCpuAVX2;
  if (__builtin_cpu_supports("avx")) return ippCpuAVX;
  if (__builtin_cpu_supports("sse4.2")) return ippCpuSSE42;
  if (__builtin_cpu_supports("sse4.1")) return ippCpuSSE41;
  if (__builtin_cpu_supports("ssse3")) return ippCpuSSSE3;
  if (__builtin_cpu_supports("sse3")) return ippCpuSSE3;
  if (__builtin_cpu_supports("sse2")) return ippCpuSSE2;
  return ippCpuUnknown;
#else
  return ippCpuOther;
#endif
}
