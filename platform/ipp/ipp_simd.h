// Instruction-set dispatch shared by every primitive family: hot row kernels are built
// twice, for AVX2 and for the baseline, and picked at load time. Their inner template
// bodies are forced inline so that each build compiles them for its own instruction set.
// AVX2 without FMA: no multiply-add is fused, so both builds round alike.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZV_SIMD_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZV_SIMD_CLONES
#endif
#define ZV_FORCE_INLINE inline __attribute__((always_inline))

// Kernels written with AVX2 intrinsics (where the compiler cannot find the shuffles
// itself) are built for AVX2 only and called when haveAvx2(); the portable loop stays
// beside them for other processors and for row tails.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZV_HAVE_AVX2_KERNELS 1
#define ZV_AVX2_TARGET __attribute__((target("avx2")))
namespace zvipp {
// Test hook: false makes haveAvx2() say no, so that the portable kernels run.
inline bool& avx2KernelsAllowed() {
  static bool allowed = true;
  return allowed;
}
inline bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes && avx2KernelsAllowed();
}
}  // namespace zvipp
#endif
