// Oriented shrinkage rules A to C: per orientation the even and odd responses of the
// (detail) plane over the frame, a gain from their local energy, and the gain-weighted
// even responses summed into the result.
#include "zvenhlib/orient/oriented_shrink.h"

#include <cmath>
#include <mutex>

#include "platform/ipp/ipp_filters.h"
#include "zvenhlib/orient/oriented_common.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

using namespace orient_detail;

// The kernel pair is applied at the same pixels, so C and O can be combined sample by sample.
// Rules A to C use O only through its absolute value, so its sign has no effect on them.
void orientedResponse(const ImgBuf<float, 1>& v, const OrientedBank& bank, int k, ImgBuf<float, 1>& C,
                      ImgBuf<float, 1>& O) {
  // The border is zeroed so that later passes (band smoothing) read defined values.
  zeroed(C, v.size);
  zeroed(O, v.size);
  const Frame f = frameOf(v.size);
  // With an empty frame both outputs are already complete as zeros, and IPP is not handed a region
  // without pixels.
  if (f.width <= 0 || f.height <= 0) return;
  const IppiSize roi{f.width, f.height};
  const IppiSize ks{bank.size, bank.size};
  const IppiPoint anchor{bank.anchor, bank.anchor};
  // Starting inside the border lets the kernel reach past the region: a 9 x 9 kernel with anchor 4
  // reads 4 samples beyond it, within the 8 left on each side. Larger kernels need kOrientFrame
  // checked against their reach.
  const float* src = v.row(f.y0) + f.x0;
  zv::checkIpp(ippiFilter_32f_C1R(src, v.step, C.row(f.y0) + f.x0, C.step, roi, bank.even(k), ks, anchor));
  zv::checkIpp(ippiFilter_32f_C1R(src, v.step, O.row(f.y0) + f.x0, O.step, roi, bank.odd(k), ks, anchor));
}

// ---------------------------------------------------------------- rule A

int orientedShrink(ImgBuf<short, 1>& img, const float sigma[2], int medianType, float t, float a, float upper,
                   float lower, int type) {
  const OrientedBank* bank = orientedBank(type);
  // The parameter checks have to come before prepare, which may median-filter the image in place;
  // a later return of 0 would leave it changed.
  if (!bank || !largeEnough(img.size, 2 * kOrientFrame)) return 0;
  // (E - t) / (t a) has no value for a zero threshold: that scale is left alone.
  const float inv = 1.0f / (t * a);
  // The negated comparison also turns away a NaN threshold, which `t < 1e-20f` would let through.
  if (!(t >= 1e-20f) || !std::isfinite(inv)) return 0;

  Input16 in;
  in.prepare(img, sigma[0] >= 0.2f, sigma, medianType);
  ImgBuf<float, 1> R, C, O;
  zeroed(R, img.size);
  const Frame f = frameOf(img.size);
  for (int k = 0; k < bank->orientations; ++k) {
    // C and O are overwritten for each orientation, and only R carries over. The sum is not
    // divided by the number of orientations.
    orientedResponse(in.v, *bank, k, C, O);
    for (int y = f.y0; y < f.y0 + f.height; ++y) {
      const float* c = C.row(y);
      const float* o = O.row(y);
      float* r = R.row(y);
      for (int x = f.x0; x < f.x0 + f.width; ++x) {
        // The even kernel answers most strongly on a line and the odd one on an edge, so the sum
        // of magnitudes stays high on both.
        const float e = std::fabs(c[x]) + std::fabs(o[x]);
        // Example: t = 10, a = 2 give inv = 0.05; c = 12 and o = -8 give e = 20, a raw gain of 0.5
        // and, if the limits allow it, 6 added to R.
        r[x] += clampGain((e - t) * inv, lower, upper) * c[x];
      }
    }
  }
  in.writeFrame(img, R);
  return 1;
}

int orientedShrink(ImgBufP3<short>& img, const float sigma[2], int medianType, const float t[3], const float s[3],
                   float upper, float lower, int type) {
  const OrientedBank* bank = orientedBank(type);
  if (!bank || !largeEnough(img.size, 2 * kOrientFrame)) return 0;
  float inv[3];
  // The third makes the summed excesses a mean over the planes. The floor replaces the one-plane
  // form's refusal: a zero threshold yields a very steep gain that the limits then hold.
  for (int p = 0; p < 3; ++p) inv[p] = (1.0f / 3.0f) / std::max(t[p] * s[p], 1e-15f);

  Input16P3 in;
  in.prepare(img, sigma[0] >= 0.2f || sigma[1] >= 0.2f, sigma, medianType);
  const Frame f = frameOf(img.size);
  ImgBuf<float, 1> R[3], C[3], O[3];
  for (int p = 0; p < 3; ++p) {
    zeroed(R[p], img.size);
  }
  for (int k = 0; k < bank->orientations; ++k) {
    // The responses of the three planes must be ready before the pixel loop, since one gain is
    // drawn from them together.
    for (int p = 0; p < 3; ++p) orientedResponse(in.v[p], *bank, k, C[p], O[p]);
    for (int y = f.y0; y < f.y0 + f.height; ++y) {
      const float* c[3] = {C[0].row(y), C[1].row(y), C[2].row(y)};
      const float* o[3] = {O[0].row(y), O[1].row(y), O[2].row(y)};
      float* r[3] = {R[0].row(y), R[1].row(y), R[2].row(y)};
      for (int x = f.x0; x < f.x0 + f.width; ++x) {
        float sum = 0.0f;
        // A plane below its threshold counts negatively and can cancel another's excess. With t s
        // = 20 in each plane, excesses of 10, 20 and 30 give 60 / 60 = 1.
        for (int p = 0; p < 3; ++p) sum += (std::fabs(c[p][x]) + std::fabs(o[p][x]) - t[p]) * inv[p];
        const float g = clampGain(sum, lower, upper);
        // Sharing the gain keeps the ratio between the planes' responses within an orientation.
        for (int p = 0; p < 3; ++p) r[p][x] += g * c[p][x];
      }
    }
  }
  // Result = base + R, written over the frame only: the unfiltered border keeps the input.
  for (int p = 0; p < 3; ++p)
    for (int y = f.y0; y < f.y0 + f.height; ++y) {
      const float* r = R[p].row(y);
      short* d = img.planeRef(p).row(y);
      const short* b = in.hasBase ? in.base.planeRef(p).row(y) : nullptr;
      for (int x = f.x0; x < f.x0 + f.width; ++x) d[x] = roundSat16(r[x] + (b ? float(b[x]) : 0.0f));
    }
  return 1;
}

// ---------------------------------------------------------------- rule B

int orientedShrinkBlend(ImgBuf<short, 1>& img, const float sigma[2], int medianType, float t, float gain, float beta,
                        const float* w, float lower, int type) {
  const OrientedBank* bank = orientedBank(type);
  if (!bank || !largeEnough(img.size, 2 * kOrientFrame)) return 0;
  // The gain is 0 at E = t and reaches 1 at E = 4 t: for t = 10, E = 25 gives 0.5. The small term
  // lets t = 0 through with inv = 1e10, where rule A returns 0.
  const float inv = 1.0f / (3.0f * t + 1e-10f);
  if (!std::isfinite(inv)) return 0;

  Input16 in;
  in.prepare(img, sigma[0] >= 0.2f, sigma, medianType);
  ImgBuf<float, 1> S1, S2, N, Q;
  zeroed(S1, img.size);
  zeroed(S2, img.size);
  zeroed(N, img.size);
  zeroed(Q, img.size);
  // Where no orientation has energy, S2 and N are 0, and this start value makes the quotient 0
  // instead of 0 / 0.
  Q.fill(1e-20f);
  const Frame f = frameOf(img.size);
  std::mutex sumLock;
  // Each orientation works in its own C, O and G and only reads in.v; the four sums are the shared
  // state. The order of merging is not fixed, so the last bits of the float sums may vary between
  // runs.
  zv::parallelFor(0, bank->orientations, [&](int k) {
    ImgBuf<float, 1> C, O, G;
    orientedResponse(in.v, *bank, k, C, O);
    G.resize(img.size);
    // C becomes g C, O the weight e = w E, G the product e g.
    for (int y = f.y0; y < f.y0 + f.height; ++y) {
      float* c = C.row(y);
      float* o = O.row(y);
      float* eg = G.row(y);
      for (int x = f.x0; x < f.x0 + f.width; ++x) {
        const float E = std::fabs(c[x]) + std::fabs(o[x]);
        const float g = clampGain((E - t) * inv, lower, 1.0f);
        const float e = w[k] * E;
        // E and g must be taken before this point, because c and o are overwritten from here on.
        c[x] *= g;
        o[x] = e;
        eg[x] = e * g;
      }
    }
    // Filtering and gains are done outside the lock, so that only the additions run one
    // orientation at a time.
    std::lock_guard<std::mutex> guard(sumLock);
    for (int y = f.y0; y < f.y0 + f.height; ++y) {
      const float* gc = C.row(y);
      const float* e = O.row(y);
      const float* eg = G.row(y);
      float *s1 = S1.row(y), *s2 = S2.row(y), *n = N.row(y), *q = Q.row(y);
      for (int x = f.x0; x < f.x0 + f.width; ++x) {
        s1[x] += gc[x];
        q[x] += e[x] * e[x];
        s2[x] += e[x] * gc[x];
        n[x] += eg[x];
      }
    }
  });
  // From 0.99 up the plain sum is dropped and its small share is not handed to the weighted term.
  const bool blendPlain = beta < 0.99f;
  for (int y = f.y0; y < f.y0 + f.height; ++y) {
    float* s1 = S1.row(y);  // becomes R
    const float *s2 = S2.row(y), *n = N.row(y), *q = Q.row(y);
    for (int x = f.x0; x < f.x0 + f.width; ++x) {
      // With a single active orientation the quotient is g squared times C: g = 0.5, C = 12, e =
      // 20 give S2 = 120, N = 10, Q = 400 and so 3, against 6 in S1.
      float r = gain * beta * s2[x] * n[x] / q[x];
      if (blendPlain) r += gain * (1.0f - beta) * s1[x];
      s1[x] = r;
    }
  }
  in.writeFrame(img, S1);
  return 1;
}

int orientedShrinkBlend(ImgBufP3<short>& img, const float sigma[2], int medianType, const float t[3],
                        const float s[3], float gain, float beta, const float* w, float lower, int type) {
  const OrientedBank* bank = orientedBank(type);
  if (!bank || !largeEnough(img.size, 2 * kOrientFrame)) return 0;
  float inv[3];
  // Here the 3 averages over the planes, so the slope is set by t s and not by 3 t as in the
  // one-plane form: t = 10, s = 2 and E = 30 in each plane give 1.
  for (int p = 0; p < 3; ++p) inv[p] = 1.0f / (3.0f * std::max(t[p] * s[p], 1e-15f));

  Input16P3 in;
  in.prepare(img, sigma[0] >= 0.2f || sigma[1] >= 0.2f, sigma, medianType);
  const Frame f = frameOf(img.size);
  ImgBuf<float, 1> S1[3], S2[3], C[3], O[3], N, Q;
  for (int p = 0; p < 3; ++p) {
    zeroed(S1[p], img.size);
    zeroed(S2[p], img.size);
  }
  zeroed(N, img.size);
  zeroed(Q, img.size);
  Q.fill(1e-20f);
  // This loop is serial, which is why C and O can be shared between orientations and the sums need
  // no lock.
  for (int k = 0; k < bank->orientations; ++k) {
    for (int p = 0; p < 3; ++p) orientedResponse(in.v[p], *bank, k, C[p], O[p]);
    for (int y = f.y0; y < f.y0 + f.height; ++y) {
      const float* c[3] = {C[0].row(y), C[1].row(y), C[2].row(y)};
      const float* o[3] = {O[0].row(y), O[1].row(y), O[2].row(y)};
      float* s1[3] = {S1[0].row(y), S1[1].row(y), S1[2].row(y)};
      float* s2[3] = {S2[0].row(y), S2[1].row(y), S2[2].row(y)};
      float *n = N.row(y), *q = Q.row(y);
      for (int x = f.x0; x < f.x0 + f.width; ++x) {
        float sum = 0.0f, energy = 0.0f;
        for (int p = 0; p < 3; ++p) {
          const float E = std::fabs(c[p][x]) + std::fabs(o[p][x]);
          sum += (E - t[p]) * inv[p];
          energy += E;
        }
        const float g = clampGain(sum, lower, gain);
        // The weight uses the energy before the threshold is taken off. As e and g are common to
        // the planes, one N and one Q serve them all, while S1 and S2 hold each plane's own
        // responses.
        const float e = w[k] * energy;
        for (int p = 0; p < 3; ++p) {
          s1[p][x] += g * c[p][x];
          s2[p][x] += e * g * c[p][x];
        }
        q[x] += e * e;
        n[x] += e * g;
      }
    }
  }
  const bool blendPlain = beta < 0.99f;
  for (int p = 0; p < 3; ++p)
    for (int y = f.y0; y < f.y0 + f.height; ++y) {
      const float *s1 = S1[p].row(y), *s2 = S2[p].row(y), *n = N.row(y), *q = Q.row(y);
      short* d = img.planeRef(p).row(y);
      const short* b = in.hasBase ? in.base.planeRef(p).row(y) : nullptr;
      for (int x = f.x0; x < f.x0 + f.width; ++x) {
        float r = gain * beta * s2[x] * n[x] / q[x];
        if (blendPlain) r += gain * (1.0f - beta) * s1[x];
        // R is rounded before the base joins it, whereas the three-plane rule A adds the base in
        // float and rounds once.
        d[x] = b ? addSat16(roundSat16(r), b[x]) : roundSat16(r);
      }
    }
  return 1;
}

// ---------------------------------------------------------------- rule C

namespace {
// x must not be negative, or the roots give NaN; the caller's floor ensures that only while the
// weights are not negative. For x = 16, powers 1, 2, 4 and 5 give 2, 4, 256 and 65536.
inline float shapeByPower(float x, int power) {
  switch (power) {
    case 1: return std::sqrt(std::sqrt(x));
    case 2: return std::sqrt(x);
    case 4: return x * x;
    case 5: {
      const float x2 = x * x;
      return x2 * x2;
    }
    default: return x;
  }
}
}  // namespace

int orientedShrinkPow(ImgBuf<short, 1>& img, const float sigma[2], int medianType, int power, float t, float gain,
                      const float* w, int type) {
  const OrientedBank* bank = orientedBank(type);
  if (!bank || power <= 0 || !largeEnough(img.size, 2 * kOrientFrame)) return 0;

  Input16 in;
  in.prepare(img, sigma[0] >= 0.2f, sigma, medianType);
  ImgBuf<float, 1> A, D, G;
  zeroed(A, img.size);
  zeroed(D, img.size);
  zeroed(G, img.size);
  // Equal start values in D and G make their ratio 1 where there is no energy, so the result there
  // is 0.
  D.fill(1e-12f);
  G.fill(1e-12f);
  const Frame f = frameOf(img.size);
  std::mutex sumLock;
  zv::parallelFor(0, bank->orientations, [&](int k) {
    ImgBuf<float, 1> C, O, GE;
    orientedResponse(in.v, *bank, k, C, O);
    GE.resize(img.size);
    // C becomes g C, O the energy E, GE the product g E.
    for (int y = f.y0; y < f.y0 + f.height; ++y) {
      float* c = C.row(y);
      float* o = O.row(y);
      float* ge = GE.row(y);
      for (int x = f.x0; x < f.x0 + f.width; ++x) {
        const float E = std::fabs(c[x]) + std::fabs(o[x]);
        // The floor keeps g above 0 for positive weights. If no orientation exceeds t, power 3
        // with equal weights gives them equal tiny gains, which the normalisation largely cancels,
        // so R can come near gain times the plain sum of C.
        const float g = shapeByPower(w[k] * std::max(E - t, 1e-9f), power);
        c[x] *= g;
        o[x] = E;
        ge[x] = g * E;
      }
    }
    std::lock_guard<std::mutex> guard(sumLock);
    for (int y = f.y0; y < f.y0 + f.height; ++y) {
      const float *gc = C.row(y), *e = O.row(y), *ge = GE.row(y);
      float *a = A.row(y), *d = D.row(y), *g = G.row(y);
      for (int x = f.x0; x < f.x0 + f.width; ++x) {
        a[x] += gc[x];
        d[x] += ge[x];
        g[x] += e[x];
      }
    }
  });
  for (int y = f.y0; y < f.y0 + f.height; ++y) {
    float* a = A.row(y);
    const float *d = D.row(y), *g = G.row(y);
    // Dividing by D / G, the energy-weighted mean of g, removes the overall size of the gains and
    // leaves their preference between orientations. Example: g = E = 30 and 10 with C = 20 and 5
    // give 650 * 40 / 1000 = 26 before `gain`, against a plain sum of 25.
    for (int x = f.x0; x < f.x0 + f.width; ++x) a[x] = gain * (a[x] * g[x] / d[x]);
  }
  in.writeFrame(img, A);
  return 1;
}
