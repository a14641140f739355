// The engine base's DCT kernels: 8-point forward and inverse butterflies (orthonormal and
// scaled), the 4-point orthonormal kernel, and the 2-D and 3-D forms that apply them axis
// by axis. Each 1-D kernel reads all its inputs before writing, so every form may run in
// place; the axes across rows and planes loop over contiguous lanes and vectorise.
#include "zvutils/dct.h"

#include <cstddef>

#include "platform/ipp/ipp_dct.h"

namespace {

constexpr float kInvSqrt8 = 0.35355338f;  // 1/sqrt(8)
constexpr float kSqrt2 = 1.4142135f;

// 8-point forward butterflies on the mirrored sums s_j and differences d_j; the odd
// coefficients are direct products of the differences. The orthonormal form scales every
// coefficient by 1/sqrt(8).
struct ScaledForward {
  static void apply(const float* x, float* X) {
    const float s0 = x[0] + x[7], s1 = x[1] + x[6], s2 = x[2] + x[5], s3 = x[3] + x[4];
    const float d0 = x[0] - x[7], d1 = x[1] - x[6], d2 = x[2] - x[5], d3 = x[3] - x[4];
    X[0] = 2.0f * (s0 + s1 + s2 + s3);
    X[4] = 1.4142135f * ((s0 + s3) - (s1 + s2));
    X[2] = 1.847759f * (s0 - s3) + 0.76536685f * (s1 - s2);
    X[6] = 0.76536685f * (s0 - s3) - 1.847759f * (s1 - s2);
    X[1] = 1.9615705f * d0 + 1.6629392f * d1 + 1.1111405f * d2 + 0.39018065f * d3;
    X[3] = 1.6629392f * d0 - 0.39018065f * d1 - 1.9615705f * d2 - 1.1111405f * d3;
    X[5] = 1.1111405f * d0 - 1.9615705f * d1 + 0.39018065f * d2 + 1.6629392f * d3;
    X[7] = 0.39018065f * d0 - 1.1111405f * d1 + 1.6629392f * d2 - 1.9615705f * d3;
  }
};

struct OrthoForward {
  static void apply(const float* x, float* X) {
    const float s0 = x[0] + x[7], s1 = x[1] + x[6], s2 = x[2] + x[5], s3 = x[3] + x[4];
    const float d0 = x[0] - x[7], d1 = x[1] - x[6], d2 = x[2] - x[5], d3 = x[3] - x[4];
    X[0] = (s0 + s1 + s2 + s3) * kInvSqrt8;
    X[4] = ((s0 + s3) - (s1 + s2)) * kInvSqrt8;
    X[2] = (1.306563f * (s0 - s3) + 0.5411961f * (s1 - s2)) * kInvSqrt8;
    X[6] = (0.5411961f * (s0 - s3) - 1.306563f * (s1 - s2)) * kInvSqrt8;
    X[1] = (1.3870399f * d0 + 1.1758755f * d1 + 0.78569496f * d2 + 0.27589938f * d3) * kInvSqrt8;
    X[3] = (1.1758755f * d0 - 0.27589938f * d1 - 1.3870399f * d2 - 0.78569496f * d3) * kInvSqrt8;
    X[5] = (0.78569496f * d0 - 1.3870399f * d1 + 0.27589938f * d2 + 1.1758755f * d3) * kInvSqrt8;
    X[7] = (0.27589938f * d0 - 0.78569496f * d1 + 1.1758755f * d2 - 1.3870399f * d3) * kInvSqrt8;
  }
};

// 8-point inverse butterfly on a = X_0 and b_k (k = 1..7), without any scaling.
inline void inverseButterfly(float a, float b1, float b2, float b3, float b4, float b5, float b6,
                             float b7, float* x) {
  const float e0 = a + b4, e1 = a - b4;
  const float t0 = 1.306563f * b2 + 0.5411961f * b6;
  const float t1 = 0.5411961f * b2 - 1.306563f * b6;
  const float E0 = e0 + t0, E3 = e0 - t0, E1 = e1 + t1, E2 = e1 - t1;
  const float O0 = 1.3870399f * b1 + 1.1758755f * b3 + 0.78569496f * b5 + 0.27589938f * b7;
  const float O1 = 1.1758755f * b1 - 0.27589938f * b3 - 1.3870399f * b5 - 0.78569496f * b7;
  const float O2 = 0.78569496f * b1 - 1.3870399f * b3 + 0.27589938f * b5 + 1.1758755f * b7;
  const float O3 = 0.27589938f * b1 - 0.78569496f * b3 + 1.1758755f * b5 - 1.3870399f * b7;
  x[0] = E0 + O0;
  x[7] = E0 - O0;
  x[1] = E1 + O1;
  x[6] = E1 - O1;
  x[2] = E2 + O2;
  x[5] = E2 - O2;
  x[3] = E3 + O3;
  x[4] = E3 - O3;
}

// Scaled inverse: every input but X_0 first multiplied by sqrt(2).
struct ScaledInverse {
  static void apply(const float* X, float* x) {
    inverseButterfly(X[0], kSqrt2 * X[1], kSqrt2 * X[2], kSqrt2 * X[3], kSqrt2 * X[4],
                     kSqrt2 * X[5], kSqrt2 * X[6], kSqrt2 * X[7], x);
  }
};

// Orthonormal inverse: the plain butterfly, every output multiplied by 1/sqrt(8).
struct OrthoInverse {
  static void apply(const float* X, float* x) {
    inverseButterfly(X[0], X[1], X[2], X[3], X[4], X[5], X[6], X[7], x);
    for (int n = 0; n < 8; ++n) x[n] *= kInvSqrt8;
  }
};

// Orthonormal 4-point DCT-II.
inline void ortho4(const float* x, float* X) {
  const float s0 = x[0] + x[3], s1 = x[1] + x[2], d0 = x[0] - x[3], d1 = x[1] - x[2];
  X[0] = 0.5f * (s0 + s1);
  X[2] = 0.5f * (s0 - s1);
  X[1] = 0.6532815f * d0 + 0.27059805f * d1;
  X[3] = 0.27059805f * d0 - 0.6532815f * d1;
}

// One 8-point transform of the samples at p[0], p[stride], ..., p[7 stride], in place.
template <class Kernel>
inline void transform8(float* p, std::ptrdiff_t stride) {
  float x[8], X[8];
  for (int n = 0; n < 8; ++n) x[n] = p[n * stride];
  Kernel::apply(x, X);
  for (int k = 0; k < 8; ++k) p[k * stride] = X[k];
}

// From src to dst with their own strides (src may be dst).
template <class Kernel>
inline void transform8(float* dst, std::ptrdiff_t dstStride, const float* src, std::ptrdiff_t srcStride) {
  float x[8], X[8];
  for (int n = 0; n < 8; ++n) x[n] = src[n * srcStride];
  Kernel::apply(x, X);
  for (int k = 0; k < 8; ++k) dst[k * dstStride] = X[k];
}

// The transform along an axis of `Stride` floats for each of `Stride` contiguous lanes
// (the columns of a block: 8; the positions of a cube: 64).
template <class Kernel, int Stride>
inline void acrossLanes(float* p) {
  for (int l = 0; l < Stride; ++l) transform8<Kernel>(p + l, Stride);
}

// Rows, then columns of one contiguous 8x8 block, src to dst.
template <class Kernel>
inline void block8x8(float* dst, const float* src) {
  for (int y = 0; y < 8; ++y) transform8<Kernel>(dst + 8 * y, 1, src + 8 * y, 1);
  acrossLanes<Kernel, 8>(dst);
}

inline void ortho4x4(float* dst, const float* src) {
  float t[16];
  for (int y = 0; y < 4; ++y) ortho4(src + 4 * y, t + 4 * y);
  for (int x = 0; x < 4; ++x) {
    const float col[4] = {t[x], t[4 + x], t[8 + x], t[12 + x]};
    float out[4];
    ortho4(col, out);
    for (int v = 0; v < 4; ++v) dst[4 * v + x] = out[v];
  }
}

// The 2-D plane transforms go through the primitive library. Their only refusal is a null
// block, and a plane of the caller's cube is never null (these also run inside OpenMP
// regions, which nothing may leave by throwing).
inline void planeForward(float* cube, int w) { (void)ippiDCT8x8Fwd_32f_C1I(cube + 64 * w); }
inline void planeInverse(float* cube, int w) { (void)ippiDCT8x8Inv_32f_C1I(cube + 64 * w); }

}  // namespace

void nDCT8x8x8Serial(float* cube) {
  for (int w = 0; w < 8; ++w) planeForward(cube, w);
  acrossLanes<OrthoForward, 64>(cube);
}

void nIDCT8x8x8Serial(float* cube) {
  for (int w = 0; w < 8; ++w) planeInverse(cube, w);
  acrossLanes<OrthoInverse, 64>(cube);
}

void nDCT8x8x8(float* cube) {
#pragma omp parallel
  {
#pragma omp for schedule(static)
    for (int w = 0; w < 8; ++w) planeForward(cube, w);
#pragma omp for schedule(static)
    for (int p = 0; p < 64; ++p) transform8<OrthoForward>(cube + p, 64);
  }
}

void nIDCT8x8x8(float* cube) {
#pragma omp parallel
  {
#pragma omp for schedule(static)
    for (int w = 0; w < 8; ++w) planeInverse(cube, w);
#pragma omp for schedule(static)
    for (int p = 0; p < 64; ++p) transform8<OrthoInverse>(cube + p, 64);
  }
}

void dct4x4(float* block) { ortho4x4(block, block); }

void nDCT4x4(float* dst, const float* src) { ortho4x4(dst, src); }

void nDCT4(float* values, int stride) {
  const float x[4] = {values[0], values[stride], values[2 * stride], values[3 * stride]};
  float X[4];
  ortho4(x, X);
  for (int k = 0; k < 4; ++k) values[k * stride] = X[k];
}

void DCT8(float* dst, const float* src) { transform8<ScaledForward>(dst, 1, src, 1); }

void DCT8Strided(float* dst, const float* src, unsigned dstStride, unsigned srcStride) {
  transform8<ScaledForward>(dst, std::ptrdiff_t(dstStride), src, std::ptrdiff_t(srcStride));
}

void DCT8x8(float* dst, const float* src) { block8x8<ScaledForward>(dst, src); }

void IDCT8x8(float* dst, const float* src) { block8x8<ScaledInverse>(dst, src); }

void IDCT8x8x8(float* cube) {
  for (int w = 0; w < 8; ++w) block8x8<ScaledInverse>(cube + 64 * w, cube + 64 * w);
  acrossLanes<ScaledInverse, 64>(cube);
}

void DCT8x8Image(float* dst, const float* src, unsigned stride, int height, int width) {
  const std::ptrdiff_t s = std::ptrdiff_t(stride);
  for (int by = 0; by + 8 <= height; by += 8)
    for (int bx = 0; bx + 8 <= width; bx += 8) {
      float* d = dst + by * s + bx;
      const float* r = src + by * s + bx;
      for (int y = 0; y < 8; ++y) transform8<ScaledForward>(d + y * s, 1, r + y * s, 1);
      for (int x = 0; x < 8; ++x) transform8<ScaledForward>(d + x, s);
    }
}
