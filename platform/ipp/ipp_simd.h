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
