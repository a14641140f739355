// The processor query reports the machine's own instruction-set level.
#include "platform/ipp/ipp_cpu.h"

#include <gtest/gtest.h>

TEST(CpuType, AgreesWithTheCompilersFeatureDetection) {
  const IppCpuType t = ippGetCpuType();
#if defined(__x86_64__)
  __builtin_cpu_init();
  EXPECT_GE(t, ippCpuSSE2);  // every x86-64 processor has SSE2
  EXPECT_EQ(__builtin_cpu_supports("avx2") != 0, t >= ippCpuAVX2);
  EXPECT_EQ(__builtin_cpu_supports("avx") != 0, t >= ippCpuAVX);
  EXPECT_EQ(__builtin_cpu_supports("sse4.2") != 0, t >= ippCpuSSE42);
  EXPECT_EQ(__builtin_cpu_supports("avx512f") != 0, t == ippCpuAVX512);
#else
  EXPECT_EQ(ippCpuOther, t);
#endif
  EXPECT_EQ(t, ippGetCpuType()) << "stable";
}
