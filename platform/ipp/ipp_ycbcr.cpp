// 8-bit RGB <-> YCbCr in the BT.601 studio range with 16 fraction bits: forward
// rounded half up, inverse rounded down, both saturated (coefficients in the header);
// colour-to-grey with 12-bit weights.
#include "platform/ipp/ipp_ycbcr.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/ipp/ipp_image_rows.h"
#include "platform/ipp/ipp_simd.h"

#ifdef ZV_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace {

inline Ipp8u sat8(int v) { return static_cast<Ipp8u>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Forward multipliers (rows Y, Cb, Cr; columns R, G, B) and offsets with the half added.
constexpr int kFwd[3][3] = {{16843, 33030, 6423}, {-9699, -19071, 28770}, {28770, -24117, -4653}};
constexpr int kFwdOffset[3] = {(16 << 16) + (1 << 15), (128 << 16) + (1 << 15), (128 << 16) + (1 << 15)};
// Inverse multipliers: luma, Cr for R, Cr and Cb for G, Cb for B.
constexpr int kLuma = 76284, kCrR = 104595, kCrG = -53281, kCbG = -25690, kCbB = 132186;

inline void toYCbCr(int r, int g, int b, Ipp8u& y, Ipp8u& cb, Ipp8u& cr) {
  y = sat8((kFwd[0][0] * r + kFwd[0][1] * g + kFwd[0][2] * b + kFwdOffset[0]) >> 16);
  cb = sat8((kFwd[1][0] * r + kFwd[1][1] * g + kFwd[1][2] * b + kFwdOffset[1]) >> 16);
  cr = sat8((kFwd[2][0] * r + kFwd[2][1] * g + kFwd[2][2] * b + kFwdOffset[2]) >> 16);
}

// The arithmetic shift rounds toward minus infinity for either sign: rounding down.
inline void toRgb(int y, int cb, int cr, Ipp8u& r, Ipp8u& g, Ipp8u& b) {
  const int yy = kLuma * (y - 16);
  const int u = cb - 128, v = cr - 128;
  r = sat8((yy + kCrR * v) >> 16);
  g = sat8((yy + kCrG * v + kCbG * u) >> 16);
  b = sat8((yy + kCbB * u) >> 16);
}

IppStatus checkPlanar(const Ipp8u* const p[3]) {
  if (!p || !p[0] || !p[1] || !p[2]) return ippStsNullPtrErr;
  return ippStsNoErr;
}

IppStatus checkSizes(IppiSize roi, int srcStep, int srcBpp, int dstStep, int dstBpp) {
  if (IppStatus st = zvipp::checkRoi(roi)) return st;
  if (zvipp::checkStep(srcStep, roi.width, srcBpp) || zvipp::checkStep(dstStep, roi.width, dstBpp))
    return ippStsStepErr;
  return ippStsNoErr;
}

// Rows are converted in blocks: the samples are gathered into three planar arrays, the
// arithmetic runs over whole blocks of those (a fixed-length loop the compiler
// vectorises; the tail of a short block computes on zeros nobody reads), and the results
// are scattered back. A block is read whole before any of it is written, so in place is
// fine; a fourth channel is left as it is.
constexpr int kBlock = 256;

using PixelOp = void (*)(int, int, int, Ipp8u&, Ipp8u&, Ipp8u&);

// One row of `width` pixels; Src / Dst are the samples per pixel of an interleaved row,
// or 1 for three planes (p[0], p[1], p[2]).
template <PixelOp op, int Src, int Dst>
ZV_FORCE_INLINE void convertRow(const Ipp8u* const s[3], Ipp8u* const d[3], int width) {
  alignas(32) Ipp8u a[kBlock] = {}, b[kBlock] = {}, c[kBlock] = {};
  alignas(32) Ipp8u o0[kBlock], o1[kBlock], o2[kBlock];
  for (int x0 = 0; x0 < width; x0 += kBlock) {
    const int n = width - x0 < kBlock ? width - x0 : kBlock;
    if constexpr (Src == 1) {
      std::memcpy(a, s[0] + x0, static_cast<size_t>(n));
      std::memcpy(b, s[1] + x0, static_cast<size_t>(n));
      std::memcpy(c, s[2] + x0, static_cast<size_t>(n));
    } else {
      const Ipp8u* __restrict p = s[0] + static_cast<size_t>(x0) * Src;
      for (int i = 0; i < n; ++i) {
        a[i] = p[Src * i];
        b[i] = p[Src * i + 1];
        c[i] = p[Src * i + 2];
      }
    }
    for (int i = 0; i < kBlock; ++i) op(a[i], b[i], c[i], o0[i], o1[i], o2[i]);
    if constexpr (Dst == 1) {
      std::memcpy(d[0] + x0, o0, static_cast<size_t>(n));
      std::memcpy(d[1] + x0, o1, static_cast<size_t>(n));
      std::memcpy(d[2] + x0, o2, static_cast<size_t>(n));
    } else {
      Ipp8u* __restrict q = d[0] + static_cast<size_t>(x0) * Dst;
      for (int i = 0; i < n; ++i) {
        q[Dst * i] = o0[i];
        q[Dst * i + 1] = o1[i];
        q[Dst * i + 2] = o2[i];
      }
    }
  }
}

template <PixelOp op, int Src, int Dst>
ZV_FORCE_INLINE void convertRows(const Ipp8u* const src[3], int srcStep, Ipp8u* const dst[3], int dstStep,
                                 IppiSize roiSize) {
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp8u* s[3] = {zvipp::rowAt(src[0], srcStep, y), nullptr, nullptr};
    Ipp8u* d[3] = {zvipp::rowAt(dst[0], dstStep, y), nullptr, nullptr};
    if constexpr (Src == 1) {
      s[1] = zvipp::rowAt(src[1], srcStep, y);
      s[2] = zvipp::rowAt(src[2], srcStep, y);
    }
    if constexpr (Dst == 1) {
      d[1] = zvipp::rowAt(dst[1], dstStep, y);
      d[2] = zvipp::rowAt(dst[2], dstStep, y);
    }
    convertRow<op, Src, Dst>(s, d, roiSize.width);
  }
}

#ifdef ZV_HAVE_AVX2_KERNELS
// AVX2 rows, 32 pixels a step: interleaved samples are split into one 32-byte register
// per channel by byte shuffles (lane 0 holds pixels 0-15, lane 1 pixels 16-31), the
// sums are formed from 16-bit sample pairs by pmaddwd (32-bit results, the very integers
// of the portable loop: no product or sum comes near overflow), shifted arithmetically
// and packed back with saturation, which is sat8. The row's tail takes the portable path.

// A multiplier as one 16-bit part plus a remainder, both within pmaddwd's signed words.
constexpr int word16(int c) { return c > 32767 ? 32767 : (c < -32767 ? -32767 : c); }
// c = 4 * quarter4(c) + c - 4 * quarter4(c), for samples scaled by four.
constexpr int quarter4(int c) { return word16(c / 4); }
constexpr bool fitsWord(int c) { return c >= -32767 && c <= 32767; }
static_assert(fitsWord(kFwd[0][1] - word16(kFwd[0][1])) && fitsWord(kFwd[1][1] - word16(kFwd[1][1])) &&
              fitsWord(kFwd[2][1] - word16(kFwd[2][1])));
static_assert(kLuma % 4 == 0 && fitsWord(kLuma / 4) && fitsWord(kCrR - 4 * quarter4(kCrR)) &&
              fitsWord(kCrG - 4 * quarter4(kCrG)) && fitsWord(kCbB - 4 * quarter4(kCbB)) && fitsWord(kCbG));

// pshufb masks between three 16-byte chunks of 16 interleaved pixels and one register
// per channel: gather[chunk][channel] picks the channel's bytes held in that chunk,
// scatter[chunk][channel] places the channel's samples into that chunk (-128: none).
struct ShuffleMasks {
  alignas(32) signed char gather[3][3][32] = {};
  alignas(32) signed char scatter[3][3][32] = {};
};
constexpr ShuffleMasks makeShuffleMasks() {
  ShuffleMasks m;
  for (int chunk = 0; chunk < 3; ++chunk)
    for (int channel = 0; channel < 3; ++channel)
      for (int i = 0; i < 16; ++i) {
        const int from = 3 * i + channel;  // byte of sample i of the channel
        const int to = 16 * chunk + i;     // byte i of the chunk
        const signed char g = from / 16 == chunk ? static_cast<signed char>(from % 16) : -128;
        const signed char s = to % 3 == channel ? static_cast<signed char>(to / 3) : -128;
        m.gather[chunk][channel][i] = m.gather[chunk][channel][i + 16] = g;
        m.scatter[chunk][channel][i] = m.scatter[chunk][channel][i + 16] = s;
      }
  return m;
}
constexpr ShuffleMasks kMasks = makeShuffleMasks();

struct Channels {
  __m256i c[3];
};

ZV_AVX2_TARGET ZV_FORCE_INLINE __m256i mask(const signed char (&m)[32]) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
}

ZV_AVX2_TARGET ZV_FORCE_INLINE Channels loadInterleaved(const Ipp8u* p) {
  const __m256i l0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i l1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i l2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64));
  // chunk k of lane 0 is bytes 16k.., of lane 1 bytes 48 + 16k..
  const __m256i chunk[3] = {_mm256_permute2x128_si256(l0, l1, 0x30), _mm256_permute2x128_si256(l0, l2, 0x21),
                            _mm256_permute2x128_si256(l1, l2, 0x30)};
  Channels out;
  for (int ch = 0; ch < 3; ++ch)
    out.c[ch] = _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(chunk[0], mask(kMasks.gather[0][ch])),
                        _mm256_shuffle_epi8(chunk[1], mask(kMasks.gather[1][ch]))),
        _mm256_shuffle_epi8(chunk[2], mask(kMasks.gather[2][ch])));
  return out;
}

ZV_AVX2_TARGET ZV_FORCE_INLINE void storeInterleaved(const Channels& in, Ipp8u* p) {
  __m256i chunk[3];
  for (int k = 0; k < 3; ++k)
    chunk[k] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(in.c[0], mask(kMasks.scatter[k][0])),
                                               _mm256_shuffle_epi8(in.c[1], mask(kMasks.scatter[k][1]))),
                               _mm256_shuffle_epi8(in.c[2], mask(kMasks.scatter[k][2])));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute2x128_si256(chunk[0], chunk[1], 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), _mm256_permute2x128_si256(chunk[2], chunk[0], 0x30));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64), _mm256_permute2x128_si256(chunk[1], chunk[2], 0x31));
}

// Two multipliers for the two words of each 32-bit pair (low word first).
ZV_AVX2_TARGET ZV_FORCE_INLINE __m256i wordPair(int low, int high) {
  return _mm256_set1_epi32(static_cast<int>((static_cast<unsigned>(low) & 0xffffu) | (static_cast<unsigned>(high) << 16)));
}

// (p . kp + q . kq + offset) >> 16 for the pairs of one half (pixels 0-7 | 16-23 or
// 8-15 | 24-31), as words in pixel order.
struct PairSums {
  __m256i pLow, pHigh, qLow, qHigh;
};
ZV_AVX2_TARGET ZV_FORCE_INLINE __m256i shiftedSums(const PairSums& s, __m256i kp, __m256i kq, __m256i offset) {
  const __m256i low = _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(s.pLow, kp), _mm256_madd_epi16(s.qLow, kq)), offset);
  const __m256i high =
      _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(s.pHigh, kp), _mm256_madd_epi16(s.qHigh, kq)), offset);
  return _mm256_packs_epi32(_mm256_srai_epi32(low, 16), _mm256_srai_epi32(high, 16));
}

ZV_AVX2_TARGET ZV_FORCE_INLINE PairSums interleaveWords(__m256i p0, __m256i p1, __m256i q0, __m256i q1) {
  return {_mm256_unpacklo_epi16(p0, p1), _mm256_unpackhi_epi16(p0, p1), _mm256_unpacklo_epi16(q0, q1),
          _mm256_unpackhi_epi16(q0, q1)};
}

// Words of the samples 0-7 | 16-23 (half 0) or 8-15 | 24-31 (half 1).
ZV_AVX2_TARGET ZV_FORCE_INLINE __m256i widen(__m256i bytes, int half) {
  const __m256i zero = _mm256_setzero_si256();
  return half ? _mm256_unpackhi_epi8(bytes, zero) : _mm256_unpacklo_epi8(bytes, zero);
}

// Forward: pairs (R, G) and (B, G), G's multiplier split between them.
ZV_AVX2_TARGET ZV_FORCE_INLINE Channels forwardAvx2(const Channels& rgb) {
  __m256i half[2][3];
  for (int h = 0; h < 2; ++h) {
    const __m256i r = widen(rgb.c[0], h), g = widen(rgb.c[1], h), b = widen(rgb.c[2], h);
    const PairSums s = interleaveWords(r, g, b, g);
    for (int o = 0; o < 3; ++o)
      half[h][o] = shiftedSums(s, wordPair(kFwd[o][0], word16(kFwd[o][1])),
                               wordPair(kFwd[o][2], kFwd[o][1] - word16(kFwd[o][1])), _mm256_set1_epi32(kFwdOffset[o]));
  }
  Channels out;
  for (int o = 0; o < 3; ++o) out.c[o] = _mm256_packus_epi16(half[0][o], half[1][o]);
  return out;
}

// Inverse: words 4 (Y - 16), 4 (Cr - 128), 4 (Cb - 128), Cr - 128, Cb - 128; pairs
// (4Y', 4V) and (V, U) for R and G, (4Y', 4U) and (V, U) for B.
ZV_AVX2_TARGET ZV_FORCE_INLINE Channels inverseAvx2(const Channels& ycc) {
  const __m256i k16 = _mm256_set1_epi16(16), k128 = _mm256_set1_epi16(128), none = _mm256_setzero_si256();
  __m256i half[2][3];
  for (int h = 0; h < 2; ++h) {
    const __m256i y4 = _mm256_slli_epi16(_mm256_sub_epi16(widen(ycc.c[0], h), k16), 2);
    const __m256i u = _mm256_sub_epi16(widen(ycc.c[1], h), k128), v = _mm256_sub_epi16(widen(ycc.c[2], h), k128);
    const __m256i u4 = _mm256_slli_epi16(u, 2), v4 = _mm256_slli_epi16(v, 2);
    const PairSums yv = interleaveWords(y4, v4, v, u);
    const PairSums yu = interleaveWords(y4, u4, v, u);
    half[h][0] = shiftedSums(yv, wordPair(kLuma / 4, quarter4(kCrR)), wordPair(kCrR - 4 * quarter4(kCrR), 0), none);
    half[h][1] = shiftedSums(yv, wordPair(kLuma / 4, quarter4(kCrG)), wordPair(kCrG - 4 * quarter4(kCrG), kCbG), none);
    half[h][2] = shiftedSums(yu, wordPair(kLuma / 4, quarter4(kCbB)), wordPair(0, kCbB - 4 * quarter4(kCbB)), none);
  }
  Channels out;
  for (int o = 0; o < 3; ++o) out.c[o] = _mm256_packus_epi16(half[0][o], half[1][o]);
  return out;
}

// Src / Dst: 3 for interleaved rows, 1 for three planes (as convertRow).
template <bool Forward, int Src, int Dst>
ZV_AVX2_TARGET void convertRowsAvx2(const Ipp8u* const src[3], int srcStep, Ipp8u* const dst[3], int dstStep,
                                    IppiSize roiSize) {
  constexpr PixelOp op = Forward ? toYCbCr : toRgb;
  const int w = roiSize.width;
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp8u* s[3] = {zvipp::rowAt(src[0], srcStep, y), nullptr, nullptr};
    Ipp8u* d[3] = {zvipp::rowAt(dst[0], dstStep, y), nullptr, nullptr};
    for (int c = 1; c < 3; ++c) {
      if (Src == 1) s[c] = zvipp::rowAt(src[c], srcStep, y);
      if (Dst == 1) d[c] = zvipp::rowAt(dst[c], dstStep, y);
    }
    int x = 0;
    for (; x + 32 <= w; x += 32) {
      Channels in;
      if constexpr (Src == 3) {
        in = loadInterleaved(s[0] + 3 * x);
      } else {
        for (int c = 0; c < 3; ++c) in.c[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s[c] + x));
      }
      const Channels out = Forward ? forwardAvx2(in) : inverseAvx2(in);
      if constexpr (Dst == 3) {
        storeInterleaved(out, d[0] + 3 * x);
      } else {
        for (int c = 0; c < 3; ++c) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d[c] + x), out.c[c]);
      }
    }
    for (; x < w; ++x) {
      const Ipp8u a = Src == 3 ? s[0][3 * x] : s[0][x], b = Src == 3 ? s[0][3 * x + 1] : s[1][x],
                  c = Src == 3 ? s[0][3 * x + 2] : s[2][x];
      Ipp8u* o0 = Dst == 3 ? d[0] + 3 * x : d[0] + x;
      Ipp8u* o1 = Dst == 3 ? d[0] + 3 * x + 1 : d[1] + x;
      Ipp8u* o2 = Dst == 3 ? d[0] + 3 * x + 2 : d[2] + x;
      op(a, b, c, *o0, *o1, *o2);
    }
  }
}
#endif

// The conversions, built for AVX2 and the baseline (integer arithmetic: equal results).
#define ZV_YCBCR_KERNEL(name, op, Src, Dst)                                                              \
  ZV_SIMD_CLONES void name(const Ipp8u* const src[3], int srcStep, Ipp8u* const dst[3], int dstStep,   \
                           IppiSize roiSize) {                                                          \
    convertRows<op, Src, Dst>(src, srcStep, dst, dstStep, roiSize);                                     \
  }
ZV_YCBCR_KERNEL(forwardC3, toYCbCr, 3, 3)
ZV_YCBCR_KERNEL(forwardC4, toYCbCr, 4, 4)
ZV_YCBCR_KERNEL(forwardC3P3, toYCbCr, 3, 1)
ZV_YCBCR_KERNEL(forwardP3, toYCbCr, 1, 1)
ZV_YCBCR_KERNEL(inverseC3, toRgb, 3, 3)
ZV_YCBCR_KERNEL(inverseC4, toRgb, 4, 4)
ZV_YCBCR_KERNEL(inverseP3C3, toRgb, 1, 3)
ZV_YCBCR_KERNEL(inverseP3, toRgb, 1, 1)
#undef ZV_YCBCR_KERNEL

using Kernel = void (*)(const Ipp8u* const[3], int, Ipp8u* const[3], int, IppiSize);

// The AVX2 rows of a form where the processor has them, else its portable kernel.
#ifdef ZV_HAVE_AVX2_KERNELS
#define ZV_YCBCR_FAST(portable, Forward, Src, Dst) \
  (zvipp::haveAvx2() ? Kernel{&convertRowsAvx2<Forward, Src, Dst>} : Kernel{&portable})
#else
#define ZV_YCBCR_FAST(portable, Forward, Src, Dst) (Kernel{&portable})
#endif

IppStatus convertPacked(Kernel kernel, int channels, const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                        IppiSize roiSize) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, channels, dstStep, channels)) return st;
  const Ipp8u* s[3] = {pSrc, nullptr, nullptr};
  Ipp8u* d[3] = {pDst, nullptr, nullptr};
  kernel(s, srcStep, d, dstStep, roiSize);
  return ippStsNoErr;
}

IppStatus convertPlanar(Kernel kernel, const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                        IppiSize roiSize) {
  if (checkPlanar(pSrc) || !pDst || !pDst[0] || !pDst[1] || !pDst[2]) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 1, dstStep, 1)) return st;
  kernel(pSrc, srcStep, pDst, dstStep, roiSize);
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiRGBToYCbCr_8u_C3P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* const pDst[3], int dstStep,
                                  IppiSize roiSize) {
  if (!pSrc || !pDst || !pDst[0] || !pDst[1] || !pDst[2]) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 3, dstStep, 1)) return st;
  const Ipp8u* s[3] = {pSrc, nullptr, nullptr};
  ZV_YCBCR_FAST(forwardC3P3, true, 3, 1)(s, srcStep, pDst, dstStep, roiSize);
  return ippStsNoErr;
}

IppStatus ippiYCbCrToRGB_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep,
                                  IppiSize roiSize) {
  if (!pDst || checkPlanar(pSrc)) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 1, dstStep, 3)) return st;
  Ipp8u* d[3] = {pDst, nullptr, nullptr};
  ZV_YCBCR_FAST(inverseP3C3, false, 1, 3)(pSrc, srcStep, d, dstStep, roiSize);
  return ippStsNoErr;
}

IppStatus ippiRGBToYCbCr_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked(ZV_YCBCR_FAST(forwardC3, true, 3, 3), 3, pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiYCbCrToRGB_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked(ZV_YCBCR_FAST(inverseC3, false, 3, 3), 3, pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiRGBToYCbCr_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                                IppiSize roiSize) {
  return convertPlanar(ZV_YCBCR_FAST(forwardP3, true, 1, 1), pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiYCbCrToRGB_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                                IppiSize roiSize) {
  return convertPlanar(ZV_YCBCR_FAST(inverseP3, false, 1, 1), pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiRGBToYCbCr_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked(forwardC4, 4, pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiYCbCrToRGB_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return convertPacked(inverseC4, 4, pSrc, srcStep, pDst, dstStep, roiSize);
}

namespace {

#ifdef ZV_HAVE_AVX2_KERNELS
// Sixteen pixels a step while the 64 bytes read stay inside the row (the last pixel's
// fourth byte may lie past it): each pixel's weighted pair sums by 16-bit multiply-add
// (a zero weight for the fourth byte), the pairs added, rounded and put back in pixel
// order. Where the grey row lies apart from the pixels, one more step flush with the
// row's last whole step covers the rest. Returns the pixels done; weights fit 16 bits.
ZV_AVX2_TARGET inline __m256i fourGreyPairs(const Ipp8u* p, __m256i weights) {
  return _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))), weights);
}

ZV_AVX2_TARGET int colourToGreyAvx2(const Ipp8u* s, Ipp8u* d, int width, const int w[3]) {
  const __m256i weights = _mm256_setr_epi16(short(w[0]), short(w[1]), short(w[2]), 0, short(w[0]), short(w[1]),
                                            short(w[2]), 0, short(w[0]), short(w[1]), short(w[2]), 0, short(w[0]),
                                            short(w[1]), short(w[2]), 0);
  const __m256i half = _mm256_set1_epi32(2048);
  // After the packs the bytes run 0 1 4 5 8 9 12 13 | 2 3 6 7 10 11 14 15.
  const __m128i order = _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const auto apart = [&] {
    const auto at = [](const Ipp8u* p) { return reinterpret_cast<std::uintptr_t>(p); };
    return at(d) + std::uintptr_t(width) <= at(s) || at(s) + 4 * std::uintptr_t(width) <= at(d);
  };
  int x = 0;
  for (;; x += 16) {
    if (x + 17 > width) {
      if (x == width || width < 17 || !apart()) return x;
      x = width - 17;
    }
    const Ipp8u* p = s + 4 * x;
    const __m256i a = _mm256_hadd_epi32(fourGreyPairs(p, weights), fourGreyPairs(p + 16, weights));
    const __m256i b = _mm256_hadd_epi32(fourGreyPairs(p + 32, weights), fourGreyPairs(p + 48, weights));
    const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(a, half), 12),
                                             _mm256_srai_epi32(_mm256_add_epi32(b, half), 12));
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_shuffle_epi8(_mm256_castsi256_si128(bytes), order));
    if (x == width - 17) return width - 1;
  }
}
#endif

}  // namespace

IppStatus ippiColorToGray_8u_AC4C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                    const Ipp32f coeffs[3]) {
  if (!pSrc || !pDst || !coeffs) return ippStsNullPtrErr;
  if (IppStatus st = checkSizes(roiSize, srcStep, 4, dstStep, 1)) return st;
  int w[3];
  for (int c = 0; c < 3; ++c) {
    if (!std::isfinite(coeffs[c]) || std::fabs(coeffs[c]) > 256.0f) return ippStsBadArgErr;
    w[c] = static_cast<int>(std::lround(coeffs[c] * 4096.0));
  }
#ifdef ZV_HAVE_AVX2_KERNELS
  const bool vectors = zvipp::haveAvx2() && std::abs(w[0]) < 32768 && std::abs(w[1]) < 32768 && std::abs(w[2]) < 32768;
#endif
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp8u* s = zvipp::rowAt(pSrc, srcStep, y);
    Ipp8u* d = zvipp::rowAt(pDst, dstStep, y);
    int x = 0;
#ifdef ZV_HAVE_AVX2_KERNELS
    if (vectors) x = colourToGreyAvx2(s, d, roiSize.width, w);
#endif
    for (; x < roiSize.width; ++x)
      d[x] = sat8((w[0] * s[4 * x] + w[1] * s[4 * x + 1] + w[2] * s[4 * x + 2] + 2048) >> 12);
  }
  return ippStsNoErr;
}
