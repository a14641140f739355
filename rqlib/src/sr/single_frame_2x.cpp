// Single-frame 2x: the pair lists of the four phases, the 8-bit and 16-bit refinement
// passes, the neighbour clamp and the per-phase course shared by both depths.
#include "single_frame_2x.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "kernels/block_ops.h"
#include "kernels/plane_kernels.h"
#include "phase_interpolation.h"
#include "phase_pairs.h"
#include "platform/ipp/ipp_lut.h"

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

// acc.q = P.q x own, wsum = own over the region.
template <class T>
void startSums(const ImgBufP3<T>& p, const ImgSize& s, float own, ImgBufP3<float>& acc, ImgBuf<float, 1>& wsum) {
  for (int q = 0; q < 3; ++q) {
    const Block<const T> src = window(p, q, kMargin, kMargin, s);
    const Block<float> a = vk::whole(acc, q);
    for (int y = 0; y < s.height; ++y) {
      const T* in = src.row(y);
      float* out = a.row(y);
      for (int x = 0; x < s.width; ++x) out[x] = float(in[x]) * own;
    }
  }
  wsum.fill(own);
}

// wsum += weights.
template <class W>
void addWeights(Block<const W> weights, ImgBuf<float, 1>& wsum) {
  const Block<float> sum = vk::whole(wsum);
  for (int y = 0; y < sum.size.height; ++y) {
    const W* w = weights.row(y);
    float* s = sum.row(y);
    for (int x = 0; x < sum.size.width; ++x) s[x] += float(w[x]);
  }
}

// P.q = acc.q x (1 / wsum), rounded to nearest (ties to even) and saturated; a sample
// without weight keeps its value.
template <class T>
void finishSums(ImgBufP3<T>& p, const ImgSize& s, const ImgBufP3<float>& acc, const ImgBuf<float, 1>& wsum) {
  constexpr float lo = std::is_same_v<T, unsigned char> ? 0.f : -32768.f;
  constexpr float hi = std::is_same_v<T, unsigned char> ? 255.f : 32767.f;
  const Block<const float> sum = vk::whole(wsum);
  for (int q = 0; q < 3; ++q) {
    const Block<T> dst = window(p, q, kMargin, kMargin, s);
    const Block<const float> a = vk::whole(acc, q);
    for (int y = 0; y < s.height; ++y) {
      const float* in = a.row(y);
      const float* ws = sum.row(y);
      T* out = dst.row(y);
      for (int x = 0; x < s.width; ++x) {
        if (!(ws[x] > 0.f)) continue;
        const float v = std::nearbyint(in[x] * (1.0f / ws[x]));
        out[x] = T(v < lo ? lo : v > hi ? hi : v);
      }
    }
  }
}

// The pair's luma error against the estimate: mean(|A - B|, |A - P| + |B - P|), the sum
// saturated; scratch a region-sized plane.
template <class T>
void pairError(Block<const T> a, Block<const T> b, Block<const T> p, Block<T> err, Block<T> scratch) {
  vk::absDiff(a, p, err);
  vk::absDiff(b, p, scratch);
  vk::addSat(vk::asConst(err), vk::asConst(scratch), err);
  vk::absDiff(a, b, scratch);
  vk::mean(vk::asConst(scratch), vk::asConst(err), err);
}

// The 16-bit pass's work record: the 8-bit context's planes in float and 16 bits, and
// the distance-to-weight table.
struct PhaseRefiner16 {
  static constexpr int kLevels = 13;
  float ownWeight = 0.f;
  int medianType = 0;
  float levels[kLevels] = {};
  float weights[kLevels] = {};
  ImgSize region;
  ImgBufP3<float> acc;
  ImgBuf<float, 1> wsum, tmpf;
  ImgBuf<short, 1> dist, tmp16;

  PhaseRefiner16(int w, int h) : region(regionOf(w, h)) {
    if (!nonEmpty(region)) return;
    acc.resize(region);
    wsum.resize(region);
    tmpf.resize(region);
    dist.resize(region);
    tmp16.resize(region);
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

int refinePhase16(PhaseRefiner16& r, const ImgBufP3<short>& source, ImgBufP3<short>& p, int a, int b) {
  if (!validPhase(a, b)) return 0;
  const ImgSize s = r.region;
  if (!nonEmpty(s)) return 1;
  const PhasePairs pairs = phasePairs(a, b);
  startSums(p, s, r.ownWeight, r.acc, r.wsum);
  const Block<const short> p0 = window(std::as_const(p), 0, kMargin, kMargin, s);
  const Block<short> dist = vk::whole(r.dist), tmp = vk::whole(r.tmp16);
  const Block<float> weight = vk::whole(r.tmpf);
  for (int k = 0; k < pairs.count; ++k) {
    const int ax = kMargin + pairs.g[k], ay = kMargin + pairs.c[k];
    const int bx = kMargin + a - pairs.g[k], by = kMargin + b - pairs.c[k];
    pairError(window(source, 0, ax, ay, s), window(source, 0, bx, by, s), p0, dist, tmp);
    r.dist.median(r.medianType, r.tmp16);
    for (int y = 0; y < s.height; ++y) {
      const short* d = dist.row(y);
      float* w = weight.row(y);
      for (int x = 0; x < s.width; ++x) w[x] = float(d[x]);
    }
    ippiLUT_Linear_32f_C1IR(weight.data, weight.step, vk::roiOf(s), r.weights, r.levels, PhaseRefiner16::kLevels);
    addWeights(vk::asConst(weight), r.wsum);
    for (int q = 0; q < 3; ++q) {
      vk::mean(window(source, q, ax, ay, s), window(source, q, bx, by, s), tmp);
      const Block<float> acc = vk::whole(r.acc, q);
      for (int y = 0; y < s.height; ++y) {
        const short* v = tmp.row(y);
        const float* w = weight.row(y);
        float* out = acc.row(y);
        for (int x = 0; x < s.width; ++x) out[x] += w[x] * float(v[x]);
      }
    }
  }
  finishSums(p, s, r.acc, r.wsum);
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
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int hiK = 0, loK = 0;
      const auto luma = [&](int k) { return r.at(0, x + dx[k], y + dy[k]); };
      if (n == 2) {
        hiK = luma(0) > luma(1) ? 0 : 1;
        loK = luma(1) < luma(0) ? 1 : 0;
      } else {
        for (int k = 1; k < 4; ++k) {
          if (luma(k) > luma(hiK)) hiK = k;
          if (luma(k) < luma(loK)) loK = k;
        }
      }
      const T v = p.at(0, x, y);
      const int take = v > luma(hiK) ? hiK : v < luma(loK) ? loK : -1;
      if (take < 0) continue;
      for (int q = 0; q < 3; ++q) p.at(q, x, y) = r.at(q, x + dx[take], y + dy[take]);
    }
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
  tmpf.resize(region);
  err.resize(region);
  tmp8.resize(region);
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
  const int x0 = context.originX, y0 = context.originY;
  startSums(p, s, context.ownWeight, context.acc, context.wsum);
  const Block<const U8> p0 = window(std::as_const(p), 0, x0, y0, s);
  const Block<U8> err = vk::whole(context.err), weight = vk::whole(context.tmp8);
  for (int k = 0; k < pairs.count; ++k) {
    const int ax = x0 + pairs.g[k], ay = y0 + pairs.c[k], bx = x0 + a - pairs.g[k], by = y0 + b - pairs.c[k];
    pairError(window(source, 0, ax, ay, s), window(source, 0, bx, by, s), p0, err, weight);
    context.err.median(context.medianType, context.tmp8);
    applyLut(err.data, err.step, weight.data, weight.step, s.width, s.height, context.table);
    addWeights(vk::asConst(weight), context.wsum);
    for (int q = 0; q < 3; ++q) {
      vk::mean(window(source, q, ax, ay, s), window(source, q, bx, by, s), err);
      vk::addProduct(vk::asConst(weight), vk::asConst(err), vk::whole(context.acc, q));
    }
  }
  finishSums(p, s, context.acc, context.wsum);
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
  };
  return upscaleSingleFrame(source, out, strengths, ownWeights, secondClamp, context, prepare, refinePhase16);
}

float singleFrameWeight16(float d, float s) {
  PhaseRefiner16 r(0, 0);
  setStrength(r, s);
  float w = d;
  ippiLUT_Linear_32f_C1IR(&w, int(sizeof(float)), IppiSize{1, 1}, r.weights, r.levels, PhaseRefiner16::kLevels);
  return w;
}
