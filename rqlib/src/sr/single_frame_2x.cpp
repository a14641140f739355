// Single-frame 2x: the pair lists of the four phases, the 8-bit and 16-bit refinement
// passes, the neighbour clamp and the per-phase course shared by both depths.
#include "single_frame_2x.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernels/block_ops.h"
#include "kernels/plane_kernels.h"
#include "phase_interpolation.h"
#include "phase_pairs.h"
#include "platform/ipp/ipp_lut.h"
#include "platform/ipp/ipp_simd.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

using vk::Block;

namespace {

bool validPhase(int a, int b) { return (a == 0 || a == 1) && (b == 0 || b == 1); }

constexpr int kMargin = 6;

ImgSize regionOf(int w, int h) { return ImgSize(w - 2 * kMargin, h - 2 * kMargin); }
bool nonEmpty(const ImgSize& s) { return s.width > 0 && s.height > 0; }

template <class T>
Block<const T> window(const ImgBufP3<T>& img, int k, int x, int y, const ImgSize& s) {
  return vk::at(img, k, x, y, s);
}
template <class T>
Block<T> window(ImgBufP3<T>& img, int k, int x, int y, const ImgSize& s) {
  return Block<T>{vk::whole(img, k).row(y) + x, img.step, s};
}

// Rows of the region one task refines. The pair errors' median reads up to two rows
// beyond a band, so each band computes its errors over those rows too.
constexpr int kBandRows = 24;
constexpr int kMedianReach = 2;

// Band i of a region of `height` rows: the rows it refines [y0, y1) and the rows whose
// errors it computes [e0, e1).
struct Band {
  int y0, y1, e0, e1;
};
int bandCount(int height) { return (height + kBandRows - 1) / kBandRows; }
Band bandOf(int i, int height) {
  const int y0 = i * kBandRows, y1 = std::min(height, y0 + kBandRows);
  return Band{y0, y1, std::max(0, y0 - kMedianReach), std::min(height, y1 + kMedianReach)};
}

// Rows [y0, y0 + n) of a block.
template <class T>
Block<T> rows(Block<T> b, int y0, int n) {
  return Block<T>{b.row(y0), b.step, ImgSize(b.size.width, n)};
}

// One pair's share of a band's sums, in one pass: sum += w and acc.q += w x (A.q + B.q) / 2
// (the half-sum rounded to nearest, ties to even, as the platform's scaled add gives it);
// the float products and sums in the order separate passes would make them.
template <class T, class W>
ZV_FORCE_INLINE void accumulatePairRows(Block<const W> weight, const Block<const T> (&a)[3],
                                        const Block<const T> (&b)[3], Block<float> (&acc)[3], Block<float> sum) {
  for (int y = 0; y < sum.size.height; ++y) {
    const W* __restrict w = weight.row(y);
    float* __restrict s = sum.row(y);
    for (int x = 0; x < sum.size.width; ++x) s[x] += float(w[x]);
    for (int q = 0; q < 3; ++q) {
      const T* __restrict pa = a[q].row(y);
      const T* __restrict pb = b[q].row(y);
      float* __restrict out = acc[q].row(y);
      for (int x = 0; x < sum.size.width; ++x) {
        const int v = int(pa[x]) + int(pb[x]);
        out[x] += float(w[x]) * float((v + ((v >> 1) & 1)) >> 1);
      }
    }
  }
}

// Built for AVX2 and the baseline (no fused multiply-add: both round alike).
ZV_SIMD_CLONES void accumulatePair(Block<const unsigned char> weight, const Block<const unsigned char> (&a)[3],
                                   const Block<const unsigned char> (&b)[3], Block<float> (&acc)[3],
                                   Block<float> sum) {
  accumulatePairRows(weight, a, b, acc, sum);
}
ZV_SIMD_CLONES void accumulatePair(Block<const float> weight, const Block<const short> (&a)[3],
                                   const Block<const short> (&b)[3], Block<float> (&acc)[3], Block<float> sum) {
  accumulatePairRows(weight, a, b, acc, sum);
}

// Nearest integer of a float below 2^22 in magnitude, ties to even (the default rounding
// mode): adding and removing 1.5 x 2^23 leaves it, and unlike a library call it vectorises.
inline float nearestInteger(float v) {
  constexpr float kShift = 12582912.0f;
  return (v + kShift) - kShift;
}

// P.q = acc.q x (1 / wsum), rounded to nearest (ties to even) and saturated; a sample
// without weight keeps its value.
template <class T>
void finishRows(Block<T> p, Block<const float> acc, Block<const float> wsum) {
  constexpr float lo = std::is_same_v<T, unsigned char> ? 0.f : -32768.f;
  constexpr float hi = std::is_same_v<T, unsigned char> ? 255.f : 32767.f;
  for (int y = 0; y < p.size.height; ++y) {
    const float* in = acc.row(y);
    const float* ws = wsum.row(y);
    T* out = p.row(y);
    for (int x = 0; x < p.size.width; ++x) {
      if (!(ws[x] > 0.f)) continue;
      const float q = in[x] * (1.0f / ws[x]);
      const float v = q < lo ? lo : q > hi ? hi : nearestInteger(q);
      out[x] = T(v);
    }
  }
}

// The pair's luma error against the estimate: mean(|A - B|, |A - P| + |B - P|), the sum
// saturated; scratch a block of the same size.
template <class T>
void pairError(Block<const T> a, Block<const T> b, Block<const T> p, Block<T> err, Block<T> scratch) {
  vk::absDiff(a, p, err);
  vk::absDiff(b, p, scratch);
  vk::addSat(vk::asConst(err), vk::asConst(scratch), err);
  vk::absDiff(a, b, scratch);
  vk::mean(vk::asConst(scratch), vk::asConst(err), err);
}

// One refinement pass of phase (a, b) over the region of size s at (x0, y0) of p, both
// depths: each band of rows sums its own samples with weight `own` and every pair's
// per-plane mean with the weight `weigh` gives the pair's median-filtered error
// (weigh(error rows, weight rows): W samples); the sums are divided once every band is
// done, as the bands read the estimate around them. acc and wsum are region-sized.
template <class T, class W, class Weigh>
void refineBands(const ImgBufP3<T>& source, ImgBufP3<T>& p, int a, int b, int x0, int y0, const ImgSize& s,
                 float own, int medianType, ImgBufP3<float>& acc, ImgBuf<float, 1>& wsum, Weigh weigh) {
  const PhasePairs pairs = phasePairs(a, b);
  const int bands = bandCount(s.height);
  zv::parallelFor(0, bands, [&](int i) {
    const Band band = bandOf(i, s.height);
    const int n = band.y1 - band.y0, skip = band.y0 - band.e0;
    const ImgSize es(s.width, band.e1 - band.e0), own_(s.width, n);
    ImgBuf<T, 1> err, work;
    ImgBuf<W, 1> weight;
    err.resize(es);
    work.resize(es);
    weight.resize(own_);
    const Block<float> sum = rows(vk::whole(wsum), band.y0, n);
    Block<float> sums[3];
    for (int q = 0; q < 3; ++q) {
      sums[q] = rows(vk::whole(acc, q), band.y0, n);
      const Block<const T> mine = window(std::as_const(p), q, x0, y0 + band.y0, own_);
      for (int y = 0; y < n; ++y) {
        const T* in = mine.row(y);
        float* out = sums[q].row(y);
        for (int x = 0; x < s.width; ++x) out[x] = float(in[x]) * own;
      }
    }
    for (int y = 0; y < n; ++y) std::fill_n(sum.row(y), s.width, own);
    const Block<const T> p0 = window(std::as_const(p), 0, x0, y0 + band.e0, es);
    const Block<T> e = vk::whole(err), scratch = vk::whole(work);
    for (int k = 0; k < pairs.count; ++k) {
      const int ax = x0 + pairs.g[k], ay = y0 + band.e0 + pairs.c[k];
      const int bx = x0 + a - pairs.g[k], by = y0 + band.e0 + b - pairs.c[k];
      pairError(window(source, 0, ax, ay, es), window(source, 0, bx, by, es), p0, e, scratch);
      err.median(medianType, work);
      const Block<W> w = vk::whole(weight);
      weigh(vk::asConst(rows(e, skip, n)), w);
      const Block<const T> as[3] = {window(source, 0, ax, ay + skip, own_), window(source, 1, ax, ay + skip, own_),
                                    window(source, 2, ax, ay + skip, own_)};
      const Block<const T> bs[3] = {window(source, 0, bx, by + skip, own_), window(source, 1, bx, by + skip, own_),
                                    window(source, 2, bx, by + skip, own_)};
      accumulatePair(vk::asConst(w), as, bs, sums, sum);
    }
  });
  zv::parallelFor(0, bands, [&](int i) {
    const Band band = bandOf(i, s.height);
    const int n = band.y1 - band.y0;
    const Block<const float> sum = vk::asConst(rows(vk::whole(wsum), band.y0, n));
    for (int q = 0; q < 3; ++q)
      finishRows(window(p, q, x0, y0 + band.y0, ImgSize(s.width, n)), vk::asConst(rows(vk::whole(acc, q), band.y0, n)),
                 sum);
  });
}

// The 16-bit pass's work record: the sums, and the distance-to-weight table and its
// weight for every 16-bit distance (distances are never negative).
struct PhaseRefiner16 {
  static constexpr int kLevels = 13;
  float ownWeight = 0.f;
  int medianType = 0;
  float levels[kLevels] = {};
  float weights[kLevels] = {};
  std::vector<float> weightOf;  // 32768 entries
  ImgSize region;
  ImgBufP3<float> acc;
  ImgBuf<float, 1> wsum;

  PhaseRefiner16(int w, int h) : region(regionOf(w, h)) {
    if (!nonEmpty(region)) return;
    acc.resize(region);
    wsum.resize(region);
  }
};

constexpr float kLevelFactors[12] = {0.f, 0.15f, 0.25f, 0.5f, 1.f, 1.25f, 1.5f, 1.75f, 2.f, 2.25f, 3.f, 5.f};
constexpr float kLevelWeights[13] = {1.0f,      0.97775f, 0.93941f,   0.7788f, 0.36788f, 0.20961f, 0.1054f,
                                     0.046771f, 0.018316f, 0.0063297f, 0.00012341f, 0.f, 0.f};

void setStrength(PhaseRefiner16& r, float s) {
  for (int i = 0; i < 12; ++i) r.levels[i] = s * kLevelFactors[i];
  r.levels[12] = 1e30f;
  for (int i = 0; i < 13; ++i) r.weights[i] = kLevelWeights[i];
}

// The table through the platform's linear look-up, once per pass for every distance
// rather than once per sample and pair.
void tabulateWeights(PhaseRefiner16& r) {
  r.weightOf.resize(32768);
  for (int d = 0; d < 32768; ++d) r.weightOf[std::size_t(d)] = float(d);
  zv::checkIpp(ippiLUT_Linear_32f_C1IR(r.weightOf.data(), int(r.weightOf.size() * sizeof(float)), IppiSize{32768, 1}, r.weights,
                                       r.levels, PhaseRefiner16::kLevels));
}

int refinePhase16(PhaseRefiner16& r, const ImgBufP3<short>& source, ImgBufP3<short>& p, int a, int b) {
  if (!validPhase(a, b)) return 0;
  const ImgSize s = r.region;
  if (!nonEmpty(s)) return 1;
  const float* table = r.weightOf.data();
  refineBands<short, float>(source, p, a, b, kMargin, kMargin, s, r.ownWeight, r.medianType, r.acc, r.wsum,
                            [table](Block<const short> d, Block<float> w) {
                              for (int y = 0; y < w.size.height; ++y) {
                                const short* in = d.row(y);
                                float* out = w.row(y);
                                for (int x = 0; x < w.size.width; ++x) out[x] = table[in[x] & 0x7fff];
                              }
                            });
  return 1;
}

template <class T>
void clampPhase(ImgBufP3<T>& p, int a, int b, int marginX, int marginY, const ImgBufP3<T>& r) {
  if (!validPhase(a, b) || (a == 0 && b == 0)) return;
  // Neighbours stay inside r whatever the margins.
  const int x0 = marginX > 0 ? marginX : 0, y0 = marginY > 0 ? marginY : 0;
  const int x1 = std::min(p.size.width - marginX, r.size.width - a);
  const int y1 = std::min(p.size.height - marginY, r.size.height - b);
  // Two neighbours: (x, y) and (x + a, y + b); four: (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
  const int n = a && b ? 4 : 2;
  const int dx[4] = {0, a && b ? 1 : a, 0, 1}, dy[4] = {0, a && b ? 0 : b, 1, 1};
  zv::parallelFor(y0, std::max(y0, y1), [&](int y) {
    const T* luma[4];
    for (int k = 0; k < n; ++k) luma[k] = vk::whole(r, 0).row(y + dy[k]) + dx[k];
    T* out[3] = {vk::whole(p, 0).row(y), vk::whole(p, 1).row(y), vk::whole(p, 2).row(y)};
    for (int x = x0; x < x1; ++x) {
      int hiK = 0, loK = 0;
      if (n == 2) {
        hiK = luma[0][x] > luma[1][x] ? 0 : 1;
        loK = luma[1][x] < luma[0][x] ? 1 : 0;
      } else {
        for (int k = 1; k < 4; ++k) {
          if (luma[k][x] > luma[hiK][x]) hiK = k;
          if (luma[k][x] < luma[loK][x]) loK = k;
        }
      }
      const T v = out[0][x];
      const int take = v > luma[hiK][x] ? hiK : v < luma[loK][x] ? loK : -1;
      if (take < 0) continue;
      for (int q = 0; q < 3; ++q) out[q][x] = vk::whole(r, q).row(y + dy[take])[x + dx[take]];
    }
  });
}

template <class T>
bool covers(const ImgBufP3<T>& out, const ImgBufP3<T>& src) {
  return out.size.width >= src.size.width && out.size.height >= src.size.height;
}

// The course of both depths: interpolate each phase, refine with sigma and 0.75 sigma
// when sigma exceeds 0.1, clamp the phases other than (0, 0) to the finished (0, 0).
template <class T, class Context, class Prepare, class Refine>
int upscaleSingleFrame(const ImgBufP3<T>& source, ImgBufP3<T>* const (&out)[4], const float sigmas[4],
                       const float ownWeights[4], int clampTwice, Context& context, Prepare prepare, Refine refine) {
  static constexpr int kPhase[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const bool refinable = nonEmpty(regionOf(source.size.width, source.size.height));
  for (int p = 0; p < 4; ++p) {
    const int a = kPhase[p][0], b = kPhase[p][1];
    ImgBufP3<T>& phase = *out[p];
    if (p != 0) interpolatePhase(source, phase, a, b);
    const float sigma = sigmas[p];
    if (!(sigma > 0.1f) || !refinable) continue;
    const int medianType = p == 0 ? 0 : 3;
    prepare(context, sigma, ownWeights[p], medianType);
    refine(context, source, phase, a, b);
    if (p != 0) clampPhase(phase, a, b, kMargin, kMargin, *out[0]);
    prepare(context, 0.75f * sigma, ownWeights[p], medianType);
    refine(context, source, phase, a, b);
    if (p != 0 && clampTwice != 0) clampPhase(phase, a, b, kMargin, kMargin, *out[0]);
  }
  return 1;
}

void prepare8(PhaseRefiner& r, float sigma, float own, int medianType) {
  r.ownWeight = 255.f * own;
  r.medianType = medianType;
  fillPairWeightTable(r.table, sigma);
}

}  // namespace

void fillPairWeightTable(unsigned char (&table)[256], float sigma) {
  for (int i = 0; i < 256; ++i) {
    const double q = i / static_cast<double>(sigma);
    table[i] = static_cast<unsigned char>(254.999 * std::exp(-(q * q)));
  }
}

PhaseRefiner::PhaseRefiner(int sourceWidth, int sourceHeight) : region(regionOf(sourceWidth, sourceHeight)) {
  if (!nonEmpty(region)) return;
  acc.resize(region);
  wsum.resize(region);
}

PhaseRefiner::~PhaseRefiner() {
  tmp8.release();
  err.release();
  tmpf.release();
  wsum.release();
  acc.release();
}

int refinePhase(PhaseRefiner& context, const ImgBufP3<unsigned char>& source, ImgBufP3<unsigned char>& p, int a,
                int b) {
  using U8 = unsigned char;
  if (!validPhase(a, b)) return 0;
  const PhasePairs pairs = phasePairs(a, b);
  context.count = pairs.count;
  context.dx = pairs.g;
  context.dy = pairs.c;
  const ImgSize s = context.region;
  if (!nonEmpty(s)) return 1;
  const unsigned char* table = context.table;
  refineBands<U8, U8>(source, p, a, b, context.originX, context.originY, s, context.ownWeight, context.medianType,
                      context.acc, context.wsum, [table](Block<const U8> e, Block<U8> w) {
                        applyLut(e.data, e.step, w.data, w.step, w.size.width, w.size.height, table);
                      });
  return 1;
}

void clampToNeighbours(ImgBufP3<unsigned char>& p, int a, int b, int marginX, int marginY,
                       const ImgBufP3<unsigned char>& r) {
  clampPhase(p, a, b, marginX, marginY, r);
}
void clampToNeighbours(ImgBufP3<short>& p, int a, int b, int marginX, int marginY, const ImgBufP3<short>& r) {
  clampPhase(p, a, b, marginX, marginY, r);
}

int upscale2xSingleFrame8u(const ImgBufP3<unsigned char>& source, ImgBufP3<unsigned char>& out00,
                           ImgBufP3<unsigned char>& out10, ImgBufP3<unsigned char>& out01,
                           ImgBufP3<unsigned char>& out11, const float sigmas[4], const float ownWeights[4],
                           int clampTwice) {
  ImgBufP3<unsigned char>* const out[4] = {&out00, &out10, &out01, &out11};
  for (auto* o : out)
    if (!covers(*o, source)) return 0;
  // The phase (0, 0) estimate comes first; the context after it, as the refinement needs it.
  interpolatePhase(source, out00, 0, 0);
  PhaseRefiner context(source.size.width, source.size.height);
  return upscaleSingleFrame(source, out, sigmas, ownWeights, clampTwice, context, prepare8, refinePhase);
}

int upscale2xSingleFrame16s(const ImgBufP3<short>& source, ImgBufP3<short>& outA, ImgBufP3<short>& outB,
                            ImgBufP3<short>& outC, ImgBufP3<short>& outD, const float strengths[4],
                            const float ownWeights[4], int secondClamp) {
  ImgBufP3<short>* const out[4] = {&outA, &outB, &outC, &outD};
  for (auto* o : out)
    if (!covers(*o, source)) return 0;
  interpolatePhase(source, outA, 0, 0);
  PhaseRefiner16 context(source.size.width, source.size.height);
  const auto prepare = [](PhaseRefiner16& r, float s, float own, int medianType) {
    r.ownWeight = own;
    r.medianType = medianType;
    setStrength(r, s);
    tabulateWeights(r);
  };
  return upscaleSingleFrame(source, out, strengths, ownWeights, secondClamp, context, prepare, refinePhase16);
}

float singleFrameWeight16(float d, float s) {
  PhaseRefiner16 r(0, 0);
  setStrength(r, s);
  float w = d;
  zv::checkIpp(ippiLUT_Linear_32f_C1IR(&w, int(sizeof(float)), IppiSize{1, 1}, r.weights, r.levels, PhaseRefiner16::kLevels));
  return w;
}
