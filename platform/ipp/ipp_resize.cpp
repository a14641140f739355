// Resizing by separable resampling: for every destination column and row a short list of
// (source index, weight) taps is built once, then each destination row is a vertical
// blend of source rows followed by a horizontal blend. Taps beyond the source region
// repeat its edge samples; weights of every tap list sum to 1.
#include "platform/ipp/ipp_resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/ipp/ipp_image_rows.h"
#include "platform/ipp/ipp_simd.h"

namespace {

struct Taps {
  int count = 0;               // taps per output sample
  std::vector<int> index;      // count entries per output sample, clamped to the region
  std::vector<float> weight;
};

// Mapping of one axis: destination i samples the source at s = (i + a) / factor + b
// (sample coordinates: integer s is the centre of sample s). nnBias is added before
// flooring for nearest neighbour; areaShift places the area of destination i at
// [(i + areaShift) / factor, (i + 1 + areaShift) / factor) in pixel-edge coordinates.
struct AxisMap {
  double factor;
  double a;
  double b;
  double nnBias;
  double areaShift;
};

inline int clampIndex(long long i, int n) { return static_cast<int>(i < 0 ? 0 : (i >= n ? n - 1 : i)); }

// Small tolerance so that positions that are whole numbers in exact arithmetic do not
// fall one sample short through rounding of the division.
constexpr double kEps = 1e-9;

float cubicWeight(double t) {  // Catmull-Rom (a = -0.5)
  t = std::fabs(t);
  if (t < 1.0) return static_cast<float>((1.5 * t - 2.5) * t * t + 1.0);
  if (t < 2.0) return static_cast<float>(((-0.5 * t + 2.5) * t - 4.0) * t + 2.0);
  return 0.0f;
}

float lanczosWeight(double t) {  // three lobes
  t = std::fabs(t);
  if (t < 1e-12) return 1.0f;
  if (t >= 3.0) return 0.0f;
  const double pt = M_PI * t;
  return static_cast<float>(3.0 * std::sin(pt) * std::sin(pt / 3.0) / (pt * pt));
}

Taps buildTaps(int outCount, int srcCount, const AxisMap& m, int interpolation) {
  Taps taps;
  if (interpolation == IPPI_INTER_SUPER && m.factor >= 1.0) interpolation = IPPI_INTER_LINEAR;
  if (interpolation == IPPI_INTER_SUPER) {
    // area average: the overlap of each source pixel with the destination pixel's area
    const double span = 1.0 / m.factor;
    taps.count = static_cast<int>(std::ceil(span)) + 2;
    taps.index.assign(static_cast<size_t>(outCount) * taps.count, 0);
    taps.weight.assign(static_cast<size_t>(outCount) * taps.count, 0.0f);
    for (int i = 0; i < outCount; ++i) {
      const double lo = (i + m.areaShift) / m.factor, hi = lo + span;
      const long long first = static_cast<long long>(std::floor(lo + kEps));
      double total = 0.0;
      for (int k = 0; k < taps.count; ++k) {
        const double p0 = static_cast<double>(first + k), p1 = p0 + 1.0;
        const double w = std::fmax(0.0, std::fmin(hi, p1) - std::fmax(lo, p0));
        taps.index[i * taps.count + k] = clampIndex(first + k, srcCount);
        taps.weight[i * taps.count + k] = static_cast<float>(w);
        total += w;
      }
      for (int k = 0; k < taps.count; ++k)
        taps.weight[i * taps.count + k] = static_cast<float>(taps.weight[i * taps.count + k] / total);
    }
    return taps;
  }
  int radius = 0;  // taps run from floor(s) - radius + 1 to floor(s) + radius
  switch (interpolation) {
    case IPPI_INTER_NN: taps.count = 1; break;
    case IPPI_INTER_LINEAR: radius = 1; break;
    case IPPI_INTER_CUBIC: radius = 2; break;
    default: radius = 3; break;  // Lanczos
  }
  if (interpolation != IPPI_INTER_NN) taps.count = 2 * radius;
  taps.index.resize(static_cast<size_t>(outCount) * taps.count);
  taps.weight.resize(static_cast<size_t>(outCount) * taps.count);
  for (int i = 0; i < outCount; ++i) {
    const double s = (i + m.a) / m.factor + m.b;
    if (interpolation == IPPI_INTER_NN) {
      taps.index[i] = clampIndex(static_cast<long long>(std::floor(s + m.nnBias + kEps)), srcCount);
      taps.weight[i] = 1.0f;
      continue;
    }
    double base = std::floor(s + kEps);
    double frac = s - base;
    if (frac < kEps) frac = 0.0;
    float total = 0.0f;
    for (int k = 0; k < taps.count; ++k) {
      const int off = k - radius + 1;
      float w;
      if (interpolation == IPPI_INTER_LINEAR)
        w = static_cast<float>(off == 0 ? 1.0 - frac : frac);
      else if (interpolation == IPPI_INTER_CUBIC)
        w = cubicWeight(frac - off);
      else
        w = lanczosWeight(frac - off);
      taps.index[i * taps.count + k] = clampIndex(static_cast<long long>(base) + off, srcCount);
      taps.weight[i * taps.count + k] = w;
      total += w;
    }
    for (int k = 0; k < taps.count; ++k) taps.weight[i * taps.count + k] /= total;
  }
  return taps;
}

template <typename T>
inline T storeSample(float v) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v);
  } else {
    const float lo = static_cast<float>(std::numeric_limits<T>::min());
    const float hi = static_cast<float>(std::numeric_limits<T>::max());
    const float r = std::floor(v + 0.5f);
    return static_cast<T>(r < lo ? lo : (r > hi ? hi : r));
  }
}

bool validInterpolation(int interpolation) {
  return interpolation == IPPI_INTER_NN || interpolation == IPPI_INTER_LINEAR || interpolation == IPPI_INTER_CUBIC ||
         interpolation == IPPI_INTER_SUPER || interpolation == IPPI_INTER_LANCZOS;
}

// Taps of zero weight add nothing to an integer sample's sum (0 * x + acc == acc for
// finite x, and the sign of a zero sum is lost in the rounding), so for integer samples
// they are dropped and each output keeps its own count of taps in use. Float samples
// keep them all: a zero weight still carries a neighbour's infinity or NaN.
struct CompactTaps {
  int stride = 0;            // slots per output in index / weight
  std::vector<int> used;     // taps in use per output
  std::vector<int> index;
  std::vector<float> weight;
  bool pointSample = true;   // every output takes one source sample with weight 1
  int uniform = 0;           // taps in use when every output uses as many, else 0
  std::vector<int> sample;   // index x channels (first sample of the pixel), once padded
  // Outputs pairFirst .. pairFirst + 2 * pairs - 1 of a 2x enlargement: output x + 2 takes
  // the taps of output x one source sample further on.
  int pairFirst = 0;
  int pairs = 0;
};

template <typename T>
CompactTaps compactTaps(Taps&& t, int outCount) {
  CompactTaps c;
  c.stride = t.count;
  c.index = std::move(t.index);
  c.weight = std::move(t.weight);
  c.used.assign(static_cast<size_t>(outCount), t.count);
  for (int i = 0; i < outCount; ++i) {
    int* idx = &c.index[static_cast<size_t>(i) * c.stride];
    float* w = &c.weight[static_cast<size_t>(i) * c.stride];
    if constexpr (!std::is_floating_point_v<T>) {
      int n = 0;
      for (int k = 0; k < c.stride; ++k)
        if (w[k] != 0.0f) {
          idx[n] = idx[k];
          w[n++] = w[k];
        }
      c.used[i] = n;
    }
    if (c.used[i] != 1 || w[0] != 1.0f) c.pointSample = false;
  }
  c.uniform = outCount > 0 ? c.used[0] : 0;
  for (int i = 1; i < outCount && c.uniform; ++i)
    if (c.used[i] != c.uniform) c.uniform = 0;
  return c;
}

template <typename T, int C>
ZV_FORCE_INLINE void copyPixel(const T* s, T* d) {
  for (int c = 0; c < C; ++c) d[c] = s[c];
}

// A whole pixel as one unsigned word where its size is 1, 2, 4 or 8 bytes (void: none).
template <size_t Bytes>
struct PixelWordOf {
  using type = void;
};
template <>
struct PixelWordOf<1> {
  using type = unsigned char;
};
template <>
struct PixelWordOf<2> {
  using type = unsigned short;
};
template <>
struct PixelWordOf<4> {
  using type = unsigned int;
};
template <>
struct PixelWordOf<8> {
  using type = unsigned long long;
};

// Every Step-th pixel from s, n of them, as words (a fixed stride the compiler
// vectorises; memcpy: the samples are not words).
template <typename Word, int Step>
ZV_FORCE_INLINE void copyEvery(const void* s, void* d, int n) {
  const char* __restrict from = static_cast<const char*>(s);
  char* __restrict to = static_cast<char*>(d);
  for (int x = 0; x < n; ++x) {
    Word w;
    std::memcpy(&w, from + static_cast<size_t>(Step) * x * sizeof(Word), sizeof w);
    std::memcpy(to + static_cast<size_t>(x) * sizeof(Word), &w, sizeof w);
  }
}

// Length of the run of outputs from the first whose source columns step by `step`.
int evenRun(const int* xIndex, int xStride, int dstW, int step) {
  int n = 1;
  while (n < dstW && xIndex[static_cast<size_t>(n) * xStride] - xIndex[static_cast<size_t>(n - 1) * xStride] == step)
    ++n;
  return n;
}

// Every output is one source sample (integer samples whose taps all fall on sample
// centres, e.g. linear and cubic at 2:1 and 4:1): 1 * s rounds back to s. Where the
// source columns step evenly by 1, 2 or 4 (the whole row at 2:1 and 4:1), pixels are
// copied as words at a fixed stride.
template <typename T, int C>
ZV_FORCE_INLINE void pointSampleRows(const T* srcOrigin, int srcStep, T* dstOrigin, int dstStep, int dstW, int dstH,
                                     const int* xIndex, const int* yIndex, int xStride, int yStride) {
  using Word = typename PixelWordOf<sizeof(T) * C>::type;
  int step = 0, run = 0;
  if constexpr (!std::is_void_v<Word>) {
    step = dstW > 1 ? xIndex[xStride] - xIndex[0] : 1;
    run = step == 1 || step == 2 || step == 4 ? evenRun(xIndex, xStride, dstW, step) : 0;
  }
  for (int y = 0; y < dstH; ++y) {
    const T* __restrict s = zvipp::rowAt(srcOrigin, srcStep, yIndex[static_cast<size_t>(y) * yStride]);
    T* __restrict d = zvipp::rowAt(dstOrigin, dstStep, y);
    if constexpr (!std::is_void_v<Word>) {
      const T* from = s + static_cast<size_t>(xIndex[0]) * C;
      T* to = d;
      switch (run ? step : 0) {
        case 1: copyEvery<Word, 1>(from, to, run); break;
        case 2: copyEvery<Word, 2>(from, to, run); break;
        case 4: copyEvery<Word, 4>(from, to, run); break;
        default: break;
      }
    }
    for (int x = run; x < dstW; ++x)
      copyPixel<T, C>(s + static_cast<size_t>(xIndex[static_cast<size_t>(x) * xStride]) * C, d + static_cast<size_t>(x) * C);
  }
}

// Vertical blend of `taps` source rows into float row samples, only over the source
// columns listed in `cols` (all of them when cols is empty). Each sample is formed as
// w0 * s0 + w1 * s1 + ... in tap order, whatever columns are computed.
template <typename T, int C>
ZV_FORCE_INLINE void blendRows(const T* const* rows, const float* weights, int taps, int srcW,
                               const std::vector<int>& cols, float* __restrict row) {
  if (cols.empty()) {
    const int n = srcW * C;
    const T* __restrict s0 = rows[0];
    const float w0 = weights[0];
    if (taps == 2) {  // one pass: the same products and sum
      const T* __restrict s1 = rows[1];
      const float w1 = weights[1];
      for (int x = 0; x < n; ++x) row[x] = w0 * static_cast<float>(s0[x]) + w1 * static_cast<float>(s1[x]);
      return;
    }
    if (taps == 4) {  // the cubic's rows in one pass, summed in the same order
      const T* __restrict s1 = rows[1];
      const T* __restrict s2 = rows[2];
      const T* __restrict s3 = rows[3];
      const float w1 = weights[1], w2 = weights[2], w3 = weights[3];
      for (int x = 0; x < n; ++x)
        row[x] = ((w0 * static_cast<float>(s0[x]) + w1 * static_cast<float>(s1[x])) + w2 * static_cast<float>(s2[x])) +
                 w3 * static_cast<float>(s3[x]);
      return;
    }
    for (int x = 0; x < n; ++x) row[x] = w0 * static_cast<float>(s0[x]);
    for (int k = 1; k < taps; ++k) {
      const T* __restrict s = rows[k];
      const float w = weights[k];
      for (int x = 0; x < n; ++x) row[x] += w * static_cast<float>(s[x]);
    }
    return;
  }
  const int* __restrict col = cols.data();
  const int count = static_cast<int>(cols.size());
  for (int j = 0; j < count; ++j) {
    const size_t at = static_cast<size_t>(col[j]) * C;
    float acc[C];
    for (int c = 0; c < C; ++c) acc[c] = weights[0] * static_cast<float>(rows[0][at + c]);
    for (int k = 1; k < taps; ++k)
      for (int c = 0; c < C; ++c) acc[c] += weights[k] * static_cast<float>(rows[k][at + c]);
    for (int c = 0; c < C; ++c) row[at + c] = acc[c];
  }
}

// 8-bit store of floor(v + 0.5) saturated: on [0, 255] the floor is the truncation, and
// clamping before truncating gives what saturating the floor gives outside it.
ZV_FORCE_INLINE Ipp8u store8u(float v) {
  const float t = v + 0.5f;
  return static_cast<Ipp8u>(static_cast<int>(std::min(std::max(t, 0.0f), 255.0f)));
}

// Four-channel pixels: the channels as one vector (the same multiply and add per lane);
// Taps > 0 when every output uses that many taps (an unrolled loop), else 0.
template <typename T, int Taps>
ZV_FORCE_INLINE void blendPixels4(const float* __restrict row, const CompactTaps& tx, int first, int dstW,
                                  T* __restrict d) {
  typedef float Pixel __attribute__((vector_size(16)));
  const int* __restrict used = tx.used.data();
  const int* __restrict index = tx.index.data();
  const float* __restrict weight = tx.weight.data();
  for (int x = first; x < dstW; ++x) {
    const size_t at = static_cast<size_t>(x) * tx.stride;
    const int n = Taps > 0 ? Taps : used[x];
    Pixel acc = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < n; ++k) {
      Pixel p;
      std::memcpy(&p, row + static_cast<size_t>(index[at + k]) * 4, sizeof p);
      acc += weight[at + k] * p;
    }
    if constexpr (std::is_same_v<T, Ipp8u>) {
      // store8u on all four lanes
      typedef int Ints __attribute__((vector_size(16)));
      Pixel t = acc + 0.5f;
      t = t < 0.0f ? Pixel{} : t;
      t = t > 255.0f ? Pixel{255.0f, 255.0f, 255.0f, 255.0f} : t;
      typedef unsigned char Bytes __attribute__((vector_size(16)));
      const Bytes b = reinterpret_cast<Bytes>(__builtin_convertvector(t, Ints));
#if defined(__clang__)  // clang (the fuzzing build) names the constant shuffle differently
      const Bytes low = __builtin_shufflevector(b, b, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12);
#else
      const Bytes low = __builtin_shuffle(b, Bytes{0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12});
#endif
      std::memcpy(d + static_cast<size_t>(x) * 4, &low, 4);
    } else {
      for (int c = 0; c < 4; ++c) d[static_cast<size_t>(x) * 4 + c] = storeSample<T>(acc[c]);
    }
  }
}

#ifdef __SSE2__
// 8-bit four-channel pixels with Taps taps each, four pixels a step (SSE2, in either
// build): lanes as in blendPixels4 except that the sum starts with the first product
// instead of adding it to zero, which changes at most the sign of a zero sum (rounded
// alike); max / min clamp as the selects do (no NaN comes from 8-bit samples), and the
// four pixels are packed to bytes together. Returns the pixels done.
template <int Taps>
ZV_FORCE_INLINE int blendPixels8uC4(const float* __restrict row, const CompactTaps& tx, int dstW, Ipp8u* __restrict d) {
  const int* __restrict sample = tx.sample.data();
  const float* __restrict weight = tx.weight.data();
  const size_t stride = static_cast<size_t>(tx.stride);
  const __m128 half = _mm_set1_ps(0.5f), top = _mm_set1_ps(255.0f), zero = _mm_setzero_ps();
  int x = 0;
  for (; x + 4 <= dstW; x += 4) {
    __m128i q[4];
    for (int j = 0; j < 4; ++j) {
      const size_t at = static_cast<size_t>(x + j) * stride;
      __m128 acc = _mm_mul_ps(_mm_set1_ps(weight[at]), _mm_loadu_ps(row + sample[at]));
      for (int k = 1; k < Taps; ++k)
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(weight[at + k]), _mm_loadu_ps(row + sample[at + k])));
      q[j] = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(acc, half), zero), top));
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + static_cast<size_t>(x) * 4), bytes);
  }
  return x;
}
#endif

// Four-channel rows with a uniform tap count: the 8-bit four-pixel steps where they
// apply, then one pixel at a time.
template <typename T, int Taps>
ZV_FORCE_INLINE void blendUniform4(const float* __restrict row, const CompactTaps& tx, int dstW, T* __restrict d) {
  int done = 0;
#ifdef __SSE2__
  if constexpr (std::is_same_v<T, Ipp8u> && Taps > 0) done = blendPixels8uC4<Taps>(row, tx, dstW, d);
#endif
  blendPixels4<T, Taps>(row, tx, done, dstW, d);
}

// Outputs first .. last - 1 one at a time.
template <typename T, int C>
ZV_FORCE_INLINE void blendColumnRange(const float* __restrict row, const CompactTaps& tx, int first, int last,
                                      T* __restrict d) {
  const int* __restrict used = tx.used.data();
  const int* __restrict index = tx.index.data();
  const float* __restrict weight = tx.weight.data();
  for (int x = first; x < last; ++x) {
    const size_t at = static_cast<size_t>(x) * tx.stride;
    float acc[C] = {};
    for (int k = 0; k < used[x]; ++k) {
      const float w = weight[at + k];
      const float* p = row + static_cast<size_t>(index[at + k]) * C;
      for (int c = 0; c < C; ++c) acc[c] += w * p[c];
    }
    for (int c = 0; c < C; ++c) {
      if constexpr (std::is_same_v<T, Ipp8u>)
        d[static_cast<size_t>(x) * C + c] = store8u(acc[c]);
      else
        d[static_cast<size_t>(x) * C + c] = storeSample<T>(acc[c]);
    }
  }
}

// One-channel outputs of the pair run, both phases from contiguous samples (a loop the
// compiler vectorises): acc = w0 * s0 + w1 * s1 + ... in tap order, as the general loop
// forms it after its zero start.
template <int Taps>
ZV_FORCE_INLINE void blendPairs8uC1(const float* __restrict row, const CompactTaps& tx, Ipp8u* __restrict d) {
  const size_t even = static_cast<size_t>(tx.pairFirst) * tx.stride, odd = even + tx.stride;
  const float* __restrict e[Taps];
  const float* __restrict o[Taps];
  float we[Taps], wo[Taps];
  for (int k = 0; k < Taps; ++k) {
    e[k] = row + tx.index[even + k];
    o[k] = row + tx.index[odd + k];
    we[k] = tx.weight[even + k];
    wo[k] = tx.weight[odd + k];
  }
  Ipp8u* __restrict out = d + tx.pairFirst;
  for (int j = 0; j < tx.pairs; ++j) {
    float a = we[0] * e[0][j], b = wo[0] * o[0][j];
    for (int k = 1; k < Taps; ++k) {
      a += we[k] * e[k][j];
      b += wo[k] * o[k][j];
    }
    out[2 * j] = store8u(a);
    out[2 * j + 1] = store8u(b);
  }
}

// Horizontal blend of the float row into one destination row.
template <typename T, int C>
ZV_FORCE_INLINE void blendColumns(const float* __restrict row, const CompactTaps& tx, int dstW, T* __restrict d) {
  if constexpr (C == 1 && std::is_same_v<T, Ipp8u>) {
    if (tx.pairs > 0 && (tx.uniform == 2 || tx.uniform == 4 || tx.uniform == 6)) {
      switch (tx.uniform) {
        case 2: blendPairs8uC1<2>(row, tx, d); break;
        case 4: blendPairs8uC1<4>(row, tx, d); break;
        default: blendPairs8uC1<6>(row, tx, d); break;
      }
      blendColumnRange<T, C>(row, tx, 0, tx.pairFirst, d);
      blendColumnRange<T, C>(row, tx, tx.pairFirst + 2 * tx.pairs, dstW, d);
      return;
    }
  }
  if constexpr (C == 4) {
    switch (tx.uniform) {
      case 2: blendUniform4<T, 2>(row, tx, dstW, d); return;
      case 4: blendUniform4<T, 4>(row, tx, dstW, d); return;
      case 6: blendUniform4<T, 6>(row, tx, dstW, d); return;
      default: blendUniform4<T, 0>(row, tx, dstW, d); return;
    }
  }
  blendColumnRange<T, C>(row, tx, 0, dstW, d);
}

// The source columns the horizontal taps read, in order; empty when they are most of
// the row (the vertical blend then runs over whole rows, which vectorises).
std::vector<int> columnsRead(const CompactTaps& tx, int dstW, int srcW) {
  std::vector<char> read(static_cast<size_t>(srcW), 0);
  for (int x = 0; x < dstW; ++x)
    for (int k = 0; k < tx.used[x]; ++k) read[tx.index[static_cast<size_t>(x) * tx.stride + k]] = 1;
  std::vector<int> cols;
  for (int i = 0; i < srcW; ++i)
    if (read[i]) cols.push_back(i);
  if (cols.size() * 4 > static_cast<size_t>(srcW) * 3) cols.clear();
  return cols;
}

template <typename T, int C>
ZV_FORCE_INLINE void resampleRows(const T* srcOrigin, int srcStep, int srcW, T* dstOrigin, int dstStep, int dstW,
                                  int dstH, const CompactTaps& tx, const CompactTaps& ty,
                                  const std::vector<int>& cols, float* row) {
  std::vector<const T*> rows(static_cast<size_t>(ty.stride));
  for (int y = 0; y < dstH; ++y) {
    const size_t at = static_cast<size_t>(y) * ty.stride;
    for (int k = 0; k < ty.used[y]; ++k) rows[k] = zvipp::rowAt(srcOrigin, srcStep, ty.index[at + k]);
    blendRows<T, C>(rows.data(), &ty.weight[at], ty.used[y], srcW, cols, row);
    blendColumns<T, C>(row, tx, dstW, zvipp::rowAt(dstOrigin, dstStep, y));
  }
}

// The row loops, built for AVX2 and the baseline (same IEEE operations in either), and
// Kernels<T, C> naming them for the sample type and channel count.
template <typename T, int C>
struct Kernels;
#define ZV_RESAMPLE_KERNELS(T, C, suffix)                                                                       \
  ZV_SIMD_CLONES void pointSample##suffix(const T* srcOrigin, int srcStep, T* dstOrigin, int dstStep, int dstW,  \
                                          int dstH, const int* xIndex, const int* yIndex, int xStride,          \
                                          int yStride) {                                                        \
    pointSampleRows<T, C>(srcOrigin, srcStep, dstOrigin, dstStep, dstW, dstH, xIndex, yIndex, xStride, yStride); \
  }                                                                                                             \
  ZV_SIMD_CLONES void resample##suffix(const T* srcOrigin, int srcStep, int srcW, T* dstOrigin, int dstStep,     \
                                       int dstW, int dstH, const CompactTaps& tx, const CompactTaps& ty,        \
                                       const std::vector<int>& cols, float* row) {                              \
    resampleRows<T, C>(srcOrigin, srcStep, srcW, dstOrigin, dstStep, dstW, dstH, tx, ty, cols, row);            \
  }                                                                                                             \
  template <>                                                                                                   \
  struct Kernels<T, C> {                                                                                        \
    static constexpr auto point = &pointSample##suffix;                                                         \
    static constexpr auto blend = &resample##suffix;                                                            \
  };
ZV_RESAMPLE_KERNELS(Ipp8u, 1, 8uC1)
ZV_RESAMPLE_KERNELS(Ipp8u, 3, 8uC3)
ZV_RESAMPLE_KERNELS(Ipp8u, 4, 8uC4)
ZV_RESAMPLE_KERNELS(Ipp16u, 1, 16uC1)
ZV_RESAMPLE_KERNELS(Ipp16s, 1, 16sC1)
ZV_RESAMPLE_KERNELS(Ipp32f, 1, 32fC1)
#undef ZV_RESAMPLE_KERNELS

// Integer samples: outputs with fewer taps than the most (their zero-weight taps
// dropped) get taps of weight zero on a sample they read already, so that every output
// has as many (an unrolled loop): 0 * x adds a zero of either sign, which changes no
// sum of finite values, and no rounded one.
void padTaps(CompactTaps& c) {
  if (c.uniform || c.used.empty()) return;
  const int most = *std::max_element(c.used.begin(), c.used.end());
  for (size_t i = 0; i < c.used.size(); ++i) {
    const size_t at = i * c.stride;
    for (int k = c.used[i]; k < most; ++k) {
      c.index[at + k] = c.index[at];
      c.weight[at + k] = 0.0f;
    }
    c.used[i] = most;
  }
  c.uniform = most;
}

// The longest run of outputs x whose taps are those of x - 2 one source sample on (the
// interior of a 2x enlargement; the clamped edges fall outside it).
void findPairRun(CompactTaps& c, int outCount) {
  if (!c.uniform) return;
  const auto follows = [&](int x) {  // output x + 2 is output x moved on by one sample
    const size_t at = static_cast<size_t>(x) * c.stride, next = at + 2 * static_cast<size_t>(c.stride);
    for (int k = 0; k < c.uniform; ++k)
      if (c.index[next + k] != c.index[at + k] + 1 || c.weight[next + k] != c.weight[at + k]) return false;
    return true;
  };
  int bestFirst = 0, bestLength = 0;
  for (int x = 0; x + 2 < outCount;) {
    if (!follows(x)) {
      ++x;
      continue;
    }
    int end = x + 1;
    while (end + 2 < outCount && follows(end)) ++end;
    // follows() on x .. end - 1 links outputs x .. end + 1
    if (end + 2 - x > bestLength) {
      bestFirst = x;
      bestLength = end + 2 - x;
    }
    x = end;
  }
  c.pairFirst = bestFirst;
  c.pairs = bestLength / 2;
}

// srcOrigin = first sample of the source region, dstOrigin = first sample of the
// destination region; both regions already validated.
template <typename T, int C>
IppStatus resampleRegion(const T* srcOrigin, int srcStep, int srcW, int srcH, T* dstOrigin, int dstStep, int dstW,
                         int dstH, const AxisMap& mx, const AxisMap& my, int interpolation) {
  try {
    CompactTaps tx = compactTaps<T>(buildTaps(dstW, srcW, mx, interpolation), dstW);
    const CompactTaps ty = compactTaps<T>(buildTaps(dstH, srcH, my, interpolation), dstH);
    if (tx.pointSample && ty.pointSample) {
      Kernels<T, C>::point(srcOrigin, srcStep, dstOrigin, dstStep, dstW, dstH, tx.index.data(), ty.index.data(),
                           tx.stride, ty.stride);
      return ippStsNoErr;
    }
    if constexpr (!std::is_floating_point_v<T>) padTaps(tx);
    if constexpr (C == 1) findPairRun(tx, dstW);
    tx.sample.resize(tx.index.size());
    for (size_t i = 0; i < tx.index.size(); ++i) tx.sample[i] = tx.index[i] * C;
    const std::vector<int> cols = columnsRead(tx, dstW, srcW);
    std::vector<float> row(static_cast<size_t>(srcW) * C);
    Kernels<T, C>::blend(srcOrigin, srcStep, srcW, dstOrigin, dstStep, dstW, dstH, tx, ty, cols, row.data());
  } catch (...) {
    return ippStsMemAllocErr;
  }
  return ippStsNoErr;
}

// Clips srcRoi to the image; size error when nothing is left.
bool clipRect(IppiSize image, IppiRect& r) {
  const long long x0 = r.x < 0 ? 0 : r.x, y0 = r.y < 0 ? 0 : r.y;
  const long long x1 = std::min<long long>(static_cast<long long>(r.x) + r.width, image.width);
  const long long y1 = std::min<long long>(static_cast<long long>(r.y) + r.height, image.height);
  if (x1 <= x0 || y1 <= y0) return false;
  r = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  return true;
}

template <typename T, int C>
IppStatus resizeClassic(const T* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, T* pDst, int dstStep,
                        IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (zvipp::checkRoi(srcSize) || zvipp::checkRoi(dstRoiSize)) return ippStsSizeErr;
  if (!(xFactor > 0.0) || !(yFactor > 0.0) || !std::isfinite(xFactor) || !std::isfinite(yFactor))
    return ippStsBadArgErr;
  if (!validInterpolation(interpolation)) return ippStsNotSupportedModeErr;
  if (zvipp::checkStep(srcStep, srcSize.width, static_cast<int>(sizeof(T)) * C) ||
      zvipp::checkStep(dstStep, dstRoiSize.width, static_cast<int>(sizeof(T)) * C))
    return ippStsStepErr;
  if (!clipRect(srcSize, srcRoi)) return ippStsSizeErr;
  const T* origin = zvipp::rowAt(pSrc, srcStep, srcRoi.y) + static_cast<size_t>(srcRoi.x) * C;
  const AxisMap mx{xFactor, 0.0, 0.0, 0.0, 0.0};
  const AxisMap my{yFactor, 0.0, 0.0, 0.0, 0.0};
  return resampleRegion<T, C>(origin, srcStep, srcRoi.width, srcRoi.height, pDst, dstStep, dstRoiSize.width,
                              dstRoiSize.height, mx, my, interpolation);
}

}  // namespace

#define ZV_IPP_RESIZE_DEF(name, T, C)                                                                         \
  IppStatus name(const T* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, T* pDst, int dstStep,       \
                 IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation) {                  \
    return resizeClassic<T, C>(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoiSize, xFactor, yFactor, \
                               interpolation);                                                              \
  }

ZV_IPP_RESIZE_DEF(ippiResize_8u_C1R, Ipp8u, 1)
ZV_IPP_RESIZE_DEF(ippiResize_8u_C3R, Ipp8u, 3)
ZV_IPP_RESIZE_DEF(ippiResize_8u_C4R, Ipp8u, 4)
ZV_IPP_RESIZE_DEF(ippiResize_16u_C1R, Ipp16u, 1)
ZV_IPP_RESIZE_DEF(ippiResize_16s_C1R, Ipp16s, 1)
ZV_IPP_RESIZE_DEF(ippiResize_32f_C1R, Ipp32f, 1)

IppStatus ippiResizeGetBufSize(IppiRect srcRoi, IppiRect dstRoi, int nChannel, int interpolation, int* pSize) {
  if (!pSize) return ippStsNullPtrErr;
  if (srcRoi.width <= 0 || srcRoi.height <= 0 || dstRoi.width <= 0 || dstRoi.height <= 0 || nChannel < 1)
    return ippStsSizeErr;
  if (!validInterpolation(interpolation)) return ippStsNotSupportedModeErr;
  *pSize = 0;  // the work buffers are allocated internally
  return ippStsNoErr;
}

IppStatus ippiResizeSqrPixel_32f_C1R(const Ipp32f* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp32f* pDst,
                                     int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift,
                                     double yShift, int interpolation, Ipp8u* /*pBuffer*/) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (zvipp::checkRoi(srcSize) || dstRoi.width <= 0 || dstRoi.height <= 0 || dstRoi.x < 0 || dstRoi.y < 0)
    return ippStsSizeErr;
  if (!(xFactor > 0.0) || !(yFactor > 0.0) || !std::isfinite(xFactor) || !std::isfinite(yFactor) ||
      !std::isfinite(xShift) || !std::isfinite(yShift))
    return ippStsBadArgErr;
  if (!validInterpolation(interpolation)) return ippStsNotSupportedModeErr;
  if (zvipp::checkStep(srcStep, srcSize.width, 4) || zvipp::checkStep(dstStep, dstRoi.x + dstRoi.width, 4))
    return ippStsStepErr;
  if (!clipRect(srcSize, srcRoi)) return ippStsSizeErr;
  const Ipp32f* origin = zvipp::rowAt(pSrc, srcStep, srcRoi.y) + srcRoi.x;
  Ipp32f* dstOrigin = zvipp::rowAt(pDst, dstStep, dstRoi.y) + dstRoi.x;
  const AxisMap mx{xFactor, 0.5 - xShift, -0.5, 0.5, -xShift};
  const AxisMap my{yFactor, 0.5 - yShift, -0.5, 0.5, -yShift};
  return resampleRegion<Ipp32f, 1>(origin, srcStep, srcRoi.width, srcRoi.height, dstOrigin, dstStep, dstRoi.width,
                                   dstRoi.height, mx, my, interpolation);
}
