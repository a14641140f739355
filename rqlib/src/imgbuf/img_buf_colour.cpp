// Colour transforms of the image records and of 16-bit host rows: YUV (analogue BT.601
// weights) and studio-range YCbCr scaled to any full scale. Each transform is one pass
// over the rows in chunks that stay in cache; per sample it performs exactly the
// single-precision steps of the whole-plane formulation (same constants, same order),
// so the results are bit for bit those of that formulation without its work planes.
#include "img_buf_colour.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "img_buf_p3.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_simd.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

using U16 = unsigned short;

// Pixels per chunk: the chunk's float rows stay in the first-level cache.
constexpr int kChunk = 512;
// Below this many pixels the row walk stays on the calling thread.
constexpr long long kParallelArea = 1LL << 16;

// ---- per-sample arithmetic (vectorisable loops over one chunk) ----------------------

// R = Y + 1.14 V; B = Y + 2.032 U; G = Y + (-0.394) (U + 1.4746192693710327 V).
void yuvToRgbRow(const float* __restrict y, const float* __restrict u, const float* __restrict v,
                 float* __restrict r, float* __restrict g, float* __restrict b, int n) {
  for (int i = 0; i < n; ++i) {
    float t = 1.14f * v[i];
    t = t + y[i];
    r[i] = t;
    t = 2.032f * u[i];
    t = t + y[i];
    b[i] = t;
    t = 1.4746192693710327f * v[i];
    t = t + u[i];
    t = t * -0.394f;
    t = t + y[i];
    g[i] = t;
  }
}

// One temporary per input channel, its multipliers chained.
void rgbToYuvRow(const float* __restrict r, const float* __restrict g, const float* __restrict b,
                 float* __restrict y, float* __restrict u, float* __restrict v, int n) {
  for (int i = 0; i < n; ++i) {
    float t = r[i];
    float yy = 0.299f * t;
    float uu = -0.147f * t;
    float vv = 0.615f * t;
    t = g[i];
    t = 0.587f * t;
    yy = yy + t;
    t = t * -0.49233388900756836f;
    uu = uu + t;
    t = t * 1.782006859779358f;
    vv = vv + t;
    t = b[i];
    t = 0.114f * t;
    yy = yy + t;
    t = t * 3.824561357498169f;
    uu = uu + t;
    t = t * -0.22935780882835388f;
    vv = vv + t;
    y[i] = yy;
    u[i] = uu;
    v[i] = vv;
  }
}

// Offsets 16/255 and 128/255 of the full scale hi - lo (the single-precision factors).
struct StudioOffsets {
  float o16;
  float o128;
};
StudioOffsets studioOffsets(float lo, float hi) {
  const float range = hi - lo;
  return StudioOffsets{0.0627451017f * range, 0.501960814f * range};
}

// In place: R, G, B -> Y, Cb, Cr, for one sample or a vector of samples (V = float or
// __m128: the same single-precision steps either way).
struct RgbToYCbCr {
  template <class V>
  ZV_FORCE_INLINE void operator()(V& p0, V& p1, V& p2, StudioOffsets o) const {
    const V r = p0, g = p1, b = p2;
    V w0 = 0.257f * r;
    V w1 = 0.504f * g;
    w0 = w0 + w1;
    w1 = 0.098f * b;
    w0 = w0 + w1;
    w0 = w0 + o.o16;
    w1 = -0.148f * r;
    V w2 = -0.291f * g;
    w1 = w1 + w2;
    w2 = 0.439f * b;
    w1 = w1 + w2;
    w1 = w1 + o.o128;
    w2 = 0.439f * r;
    V w3 = -0.368f * g;
    w2 = w2 + w3;
    w3 = -0.071f * b;
    w2 = w2 + w3;
    w2 = w2 + o.o128;
    p0 = w0;
    p1 = w1;
    p2 = w2;
  }
};

// In place: Y, Cb, Cr -> R, G, B (offsets removed first).
struct YCbCrToRgb {
  template <class V>
  ZV_FORCE_INLINE void operator()(V& p0, V& p1, V& p2, StudioOffsets o) const {
    const V y = p0 + -o.o16;
    const V cb = p1 + -o.o128;
    const V cr = p2 + -o.o128;
    V w0 = 1.164f * y;
    V w1 = 1.596f * cr;
    w0 = w0 + w1;
    w1 = 1.164f * y;
    V w2 = -0.813f * cr;
    w1 = w1 + w2;
    w2 = -0.391f * cb;
    w1 = w1 + w2;
    w2 = 1.164f * y;
    V w3 = 2.017f * cb;
    w2 = w2 + w3;
    p0 = w0;
    p1 = w1;
    p2 = w2;
  }
};

// A pixel transform over three rows of n samples, in place.
template <class Transform>
void transformRows(float* __restrict p0, float* __restrict p1, float* __restrict p2, int n, StudioOffsets o,
                   Transform transform) {
  for (int i = 0; i < n; ++i) {
    float a = p0[i], b = p1[i], c = p2[i];
    transform(a, b, c, o);
    p0[i] = a;
    p1[i] = b;
    p2[i] = c;
  }
}

// Values above limit become limit (NaN cannot arise from integer input).
void clipAbove(float* p, int n, float limit) {
  for (int i = 0; i < n; ++i) p[i] = p[i] > limit ? limit : p[i];
}

template <class S>
void widen(const S* src, int srcStride, float* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = static_cast<float>(src[static_cast<std::ptrdiff_t>(i) * srcStride]);
}

void interleave3(const float* a, const float* b, const float* c, float* dst, int n) {
  for (int i = 0; i < n; ++i) {
    dst[3 * i] = a[i];
    dst[3 * i + 1] = b[i];
    dst[3 * i + 2] = c[i];
  }
}

void deinterleave3(const float* src, float* a, float* b, float* c, int n) {
  for (int i = 0; i < n; ++i) {
    a[i] = src[3 * i];
    b[i] = src[3 * i + 1];
    c[i] = src[3 * i + 2];
  }
}

// Float samples to 16 bits, rounded half to even and saturated to D's range (the
// platform's vector conversion into a contiguous chunk, then spread with the stride).
template <class D>
void narrow(const float* src, D* dst, int stride, int n) {
  alignas(32) D packed[kChunk];
  const IppiSize one{n, 1};
  if constexpr (std::is_same_v<D, short>) zv::checkIpp(ippiConvert_32f16s_C1R(src, n * 4, packed, n * 2, one, ippRndNear));
  else zv::checkIpp(ippiConvert_32f16u_C1R(src, n * 4, packed, n * 2, one, ippRndNear));
  if (stride == 1) {
    std::copy(packed, packed + n, dst);
    return;
  }
  for (int i = 0; i < n; ++i) dst[static_cast<std::ptrdiff_t>(i) * stride] = packed[i];
}

// ---- row walk ----------------------------------------------------------------------

template <class T>
T* rowAt(T* base, int step, int y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<std::ptrdiff_t>(y) * step);
}

// chunk(y, x0, n) for every chunk of every row of rect, rows spread over threads for
// large areas.
template <class ChunkFn>
void forEachChunk(const ImgRect& rect, ChunkFn&& chunk) {
  if (rect.width <= 0 || rect.height <= 0) return;
  const int threads = rect.size().area() < kParallelArea ? 1 : 0;
  zv::parallelFor(0, rect.height, [&](int row) {
    for (int x0 = 0; x0 < rect.width; x0 += kChunk)
      chunk(rect.y + row, rect.x + x0, std::min(kChunk, rect.width - x0));
  }, threads);
}

// 16-bit planes Y, U, V over rect into an interleaved 16-bit image, clipped at 32767.
template <class D>
int yuvPlanesToRgb16(const ImgBufP3<short>& yuv, ImgBuf<D, 3>& dst, const ImgRect& rect) {
  if (!rect.inside(yuv.size)) return 0;
  dst.resize(yuv.size);
  forEachChunk(rect, [&](int y, int x, int n) {
    alignas(32) float in[3][kChunk];
    alignas(32) float out[3][kChunk];
    for (int k = 0; k < 3; ++k) widen(rowAt<const short>(yuv.plane[k], yuv.step, y) + x, 1, in[k], n);
    yuvToRgbRow(in[0], in[1], in[2], out[0], out[1], out[2], n);
    for (int k = 0; k < 3; ++k) {
      clipAbove(out[k], n, 32767.0f);
      narrow<D>(out[k], dst.row(y) + 3 * x + k, 3, n);
    }
  });
  return 1;
}

// Samples 1, 2, 3 of n four-sample pixels into three float rows (the few pixels the
// register path leaves).
void gatherColour(const U16* px, float* c0, float* c1, float* c2, int n) {
  for (int i = 0; i < n; ++i) {
    c0[i] = px[4 * i + 1];
    c1[i] = px[4 * i + 2];
    c2[i] = px[4 * i + 3];
  }
}

// The inverse: samples 1, 2, 3 of n pixels from three rows; sample 0 keeps its value.
void scatterColour(const U16* c0, const U16* c1, const U16* c2, U16* px, int n) {
  for (int i = 0; i < n; ++i) {
    px[4 * i + 1] = c0[i];
    px[4 * i + 2] = c1[i];
    px[4 * i + 3] = c2[i];
  }
}

bool rowsUsable(const void* pixels, int step, int width, int height, int rowBytesPerPixel) {
  if (width < 0 || height < 0) return false;
  if (width == 0 || height == 0) return true;
  return pixels != nullptr && step >= static_cast<long long>(width) * rowBytesPerPixel && step % 2 == 0;
}

#if defined(__SSE2__)
// Four pixels a step, entirely in registers: samples 1..3 transposed out of the words,
// transformed, clipped at 32768 and at 0 (integer input gives no NaN), rounded to nearest
// even and woven back beside the untouched sample 0 - the same values as the chunk path
// below without its trips through memory. Returns the pixels done.
template <class Transform>
int argb16PixelsSse2(U16* px, int n, StudioOffsets o, Transform transform) {
  const __m128i zero = _mm_setzero_si128();
  const __m128 top = _mm_set1_ps(32768.0f);
  const __m128 bottom = _mm_setzero_ps();
  // No unsigned 32->16 pack in SSE2: shift into the signed range, pack, shift back.
  const __m128i bias32 = _mm_set1_epi32(32768);
  const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
  auto shiftedWords = [&](__m128 v) {
    return _mm_sub_epi32(_mm_cvtps_epi32(_mm_max_ps(_mm_min_ps(v, top), bottom)), bias32);
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(px + 4 * i);
    const __m128i v0 = _mm_loadu_si128(p);      // pixels 0, 1
    const __m128i v1 = _mm_loadu_si128(p + 1);  // pixels 2, 3
    const __m128i t0 = _mm_unpacklo_epi16(v0, v1);
    const __m128i t1 = _mm_unpackhi_epi16(v0, v1);
    const __m128i s01 = _mm_unpacklo_epi16(t0, t1);  // sample 0 of the four pixels, then sample 1
    const __m128i s23 = _mm_unpackhi_epi16(t0, t1);  // samples 2, then 3
    __m128 c0 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(s01, zero));
    __m128 c1 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(s23, zero));
    __m128 c2 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(s23, zero));
    transform(c0, c1, c2, o);
    const __m128i w01 = _mm_xor_si128(_mm_packs_epi32(shiftedWords(c0), shiftedWords(c1)), bias16);
    const __m128i w22 = _mm_xor_si128(_mm_packs_epi32(shiftedWords(c2), shiftedWords(c2)), bias16);
    const __m128i a01 = _mm_unpacklo_epi64(s01, w01);  // sample 0 | new sample 1
    const __m128i a23 = _mm_unpackhi_epi64(w01, w22);  // new samples 2 | 3
    const __m128i a = _mm_unpacklo_epi16(a01, a23);    // per pixel samples 0 and 2
    const __m128i b = _mm_unpackhi_epi16(a01, a23);    // per pixel samples 1 and 3
    _mm_storeu_si128(p, _mm_unpacklo_epi16(a, b));
    _mm_storeu_si128(p + 1, _mm_unpackhi_epi16(a, b));
  }
  return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same steps on eight pixels: every AVX2 unpack and pack works within 128-bit lanes,
// so lane 0 carries pixels 0, 1, 4, 5 and lane 1 pixels 2, 3, 6, 7 through the transform
// and the mirrored weave puts each back in its place. The pack is unsigned (0..32768 fits).
__attribute__((target("avx2"))) inline __m256i clippedWords(__m256 v, __m256 top, __m256 bottom) {
  return _mm256_cvtps_epi32(_mm256_max_ps(_mm256_min_ps(v, top), bottom));
}

template <class Transform>
__attribute__((target("avx2"))) int argb16PixelsAvx2(U16* px, int n, StudioOffsets o, Transform transform) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256 top = _mm256_set1_ps(32768.0f);
  const __m256 bottom = _mm256_setzero_ps();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* p = reinterpret_cast<__m256i*>(px + 4 * i);
    const __m256i v0 = _mm256_loadu_si256(p);
    const __m256i v1 = _mm256_loadu_si256(p + 1);
    const __m256i t0 = _mm256_unpacklo_epi16(v0, v1);
    const __m256i t1 = _mm256_unpackhi_epi16(v0, v1);
    const __m256i s01 = _mm256_unpacklo_epi16(t0, t1);
    const __m256i s23 = _mm256_unpackhi_epi16(t0, t1);
    __m256 c0 = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(s01, zero));
    __m256 c1 = _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(s23, zero));
    __m256 c2 = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(s23, zero));
    transform(c0, c1, c2, o);
    const __m256i w01 = _mm256_packus_epi32(clippedWords(c0, top, bottom), clippedWords(c1, top, bottom));
    const __m256i w22 = _mm256_packus_epi32(clippedWords(c2, top, bottom), clippedWords(c2, top, bottom));
    const __m256i a01 = _mm256_unpacklo_epi64(s01, w01);
    const __m256i a23 = _mm256_unpackhi_epi64(w01, w22);
    const __m256i a = _mm256_unpacklo_epi16(a01, a23);
    const __m256i b = _mm256_unpackhi_epi16(a01, a23);
    _mm256_storeu_si256(p, _mm256_unpacklo_epi16(a, b));
    _mm256_storeu_si256(p + 1, _mm256_unpackhi_epi16(a, b));
  }
  return i;
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

// Samples 1..3 of four-sample 16-bit pixels through a float transform, clipped at
// 32768 and rounded back; sample 0 untouched.
template <class Transform>
int argb16InPlace(U16* pixels, int step, ImgSize size, Transform transform) {
  if (!rowsUsable(pixels, step, size.width, size.height, 4 * static_cast<int>(sizeof(U16)))) return 0;
  const StudioOffsets o = studioOffsets(0.0f, 32768.0f);
  forEachChunk(ImgRect(0, 0, size), [&](int y, int x, int n) {
    U16* px = rowAt(pixels, step, y) + 4 * x;
    int done = 0;
#if defined(__SSE2__)
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHaveAvx2) done = argb16PixelsAvx2(px, n, o, transform);
#endif
    done += argb16PixelsSse2(px + 4 * done, n - done, o, transform);
    if (done == n) return;
    px += 4 * done;
#endif
    const int rest = n - done;
    alignas(32) float f[3][kChunk];
    alignas(32) U16 back[3][kChunk];
    gatherColour(px, f[0], f[1], f[2], rest);
    transformRows(f[0], f[1], f[2], rest, o, transform);
    for (int k = 0; k < 3; ++k) {
      clipAbove(f[k], rest, 32768.0f);
      narrow<U16>(f[k], back[k], 1, rest);
    }
    scatterColour(back[0], back[1], back[2], px, rest);
  });
  return 1;
}

}  // namespace

template <class T>
int ImgBufP3<T>::yuvToRgb(ImgBuf<float, 3>& dst, const ImgRect& rect) const
  requires(std::is_same_v<T, float>)
{
  if (!rect.inside(size) || !rect.inside(dst.size)) return 0;
  forEachChunk(rect, [&](int y, int x, int n) {
    alignas(32) float out[3][kChunk];
    yuvToRgbRow(planeRef(0).row(y) + x, planeRef(1).row(y) + x, planeRef(2).row(y) + x, out[0], out[1], out[2], n);
    interleave3(out[0], out[1], out[2], dst.row(y) + 3 * x, n);
  });
  return 1;
}

template <class T>
int ImgBufP3<T>::yuvToRgb(ImgBuf<short, 3>& dst, const ImgRect& rect) const
  requires(std::is_same_v<T, short>)
{
  return yuvPlanesToRgb16(*this, dst, rect);
}

template <class T>
int ImgBufP3<T>::yuvToRgb(ImgBuf<unsigned short, 3>& dst, const ImgRect& rect) const
  requires(std::is_same_v<T, short>)
{
  return yuvPlanesToRgb16(*this, dst, rect);
}

template <class T>
int ImgBufP3<T>::rgbToYCbCr(float lo, float hi)
  requires(std::is_same_v<T, float>)
{
  const StudioOffsets o = studioOffsets(lo, hi);
  forEachChunk(ImgRect(0, 0, size), [&](int y, int x, int n) {
    transformRows(planeRef(0).row(y) + x, planeRef(1).row(y) + x, planeRef(2).row(y) + x, n, o, RgbToYCbCr{});
  });
  return 1;
}

template <class T>
int ImgBufP3<T>::yCbCrToRgb(float lo, float hi)
  requires(std::is_same_v<T, float>)
{
  const StudioOffsets o = studioOffsets(lo, hi);
  forEachChunk(ImgRect(0, 0, size), [&](int y, int x, int n) {
    transformRows(planeRef(0).row(y) + x, planeRef(1).row(y) + x, planeRef(2).row(y) + x, n, o, YCbCrToRgb{});
  });
  return 1;
}

template int ImgBufP3<float>::yuvToRgb(ImgBuf<float, 3>&, const ImgRect&) const;
template int ImgBufP3<short>::yuvToRgb(ImgBuf<short, 3>&, const ImgRect&) const;
template int ImgBufP3<short>::yuvToRgb(ImgBuf<unsigned short, 3>&, const ImgRect&) const;
template int ImgBufP3<float>::rgbToYCbCr(float, float);
template int ImgBufP3<float>::yCbCrToRgb(float, float);

int rgbToYuvPlanes(const ImgBuf<float, 3>& src, ImgBufP3<float>& dst, const ImgRect& rect) {
  if (!rect.inside(src.size) || !rect.inside(dst.size)) return 0;
  forEachChunk(rect, [&](int y, int x, int n) {
    alignas(32) float in[3][kChunk];
    deinterleave3(src.row(y) + 3 * x, in[0], in[1], in[2], n);
    rgbToYuvRow(in[0], in[1], in[2], dst.planeRef(0).row(y) + x, dst.planeRef(1).row(y) + x,
                dst.planeRef(2).row(y) + x, n);
  });
  return 1;
}

int rgbToYuvPlanes(const ImgBuf<unsigned short, 3>& src, ImgBufP3<short>& dst, const ImgRect& rect) {
  if (!rect.inside(src.size)) return 0;
  dst.resize(src.size);
  forEachChunk(rect, [&](int y, int x, int n) {
    alignas(32) float in[3][kChunk];
    alignas(32) float out[3][kChunk];
    const U16* s = src.row(y) + 3 * x;
    for (int k = 0; k < 3; ++k) widen(s + k, 3, in[k], n);
    rgbToYuvRow(in[0], in[1], in[2], out[0], out[1], out[2], n);
    for (int k = 0; k < 3; ++k) narrow<short>(out[k], dst.planeRef(k).row(y) + x, 1, n);
  });
  return 1;
}

int yuvToRgb16InPlace(short* rows, int step, int width, int height) {
  if (!rowsUsable(rows, step, width, height, 3 * static_cast<int>(sizeof(short)))) return 0;
  forEachChunk(ImgRect(0, 0, width, height), [&](int y, int x, int n) {
    alignas(32) float in[3][kChunk];
    alignas(32) float out[3][kChunk];
    short* px = rowAt(rows, step, y) + 3 * x;
    for (int k = 0; k < 3; ++k) widen(px + k, 3, in[k], n);
    yuvToRgbRow(in[0], in[1], in[2], out[0], out[1], out[2], n);
    for (int k = 0; k < 3; ++k) narrow<short>(out[k], px + k, 3, n);
  });
  return 1;
}

int argb16RgbToYCbCrInPlace(unsigned short* pixels, int step, ImgSize size) {
  return argb16InPlace(pixels, step, size, RgbToYCbCr{});
}

int argb16YCbCrToRgbInPlace(unsigned short* pixels, int step, ImgSize size) {
  return argb16InPlace(pixels, step, size, YCbCrToRgb{});
}

int argbType2RgbToYCbCrInPlace(unsigned short*, int, ImgSize) { return 1; }
int argbType2YCbCrToRgbInPlace(unsigned short*, int, ImgSize) { return 1; }
