// Temporal filter over N frames: one body for both sample types, the differences of the
// 16-bit form (no halving of the high-pass, a linear weight table, its own rounding of the
// result) in the traits below.
#include "tempfilt/temporal_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernels/frame_highpass.h"
#include "kernels/motion_search.h"
#include "kernels/pair_evaluators.h"
#include "platform/ipp/ipp_lut.h"
#include "zvutils/ipp_status.h"

namespace {

// Denoises the centre frame by averaging its high-pass samples with the best-matching ones of its
// neighbours, then adding its low-pass back. The public functions pick the sample type, and
// temporalFilter does the work with the arithmetic from Traits. Motion is searched first, because
// the high-pass split then replaces the frames in place. Every shifted neighbour window then
// competes for the ranked error and value planes, whose errors become weights for one running sum
// per plane.
constexpr int kBorder = 8;       // border around the interior every frame carries
constexpr int kMotionRange = 4;  // motion search range, both directions
// Motion and offset together reach 4 + 2 = 6 samples, which must stay within kBorder, as the
// window reads have no bounds check.
constexpr int kOffsetRange = 2;  // candidate offsets around the motion vector
// Sizes the arrays of ranked planes, so a larger keep must be refused before they are used.
constexpr int kMaxKeep = 12;
constexpr int kMaxN = 4;
constexpr float kLowPassSigma = 5.0f;
constexpr float kErrorSigma = 3.0f;

// Rounded half-sum, ties to even (non-negative sums).
inline int halfSum(int a, int b) {
  // The added bit is 1 only when s >> 1 is odd: a sum of 5 gives 2 (from 2.5), a sum of 7 gives 4
  // (from 3.5).
  const int s = a + b;
  return (s + ((s >> 1) & 1)) >> 1;
}

// a x 48 / 64 rounded to nearest, ties to even.
inline int threeQuarters(int a) {
  // Example: a = 2 gives 96, so q = 1 and r = 32, and the odd q rounds up to 2; a = 6 gives 288,
  // so q = 4 with the same r and stays 4.
  const int v = a * 48, q = v >> 6, r = v & 63;
  return (r > 32 || (r == 32 && (q & 1))) ? q + 1 : q;
}

template <class T>
struct Traits;

template <>
struct Traits<unsigned char> {
  static constexpr float kTrivialSigma = 0.50001f;
  static constexpr float kFullWeight = 255.0f;
  static constexpr int kMax = 255;
  static constexpr int kMin = 0;
  static constexpr int kUnset = 255;  // error of an entry no candidate reached

  static int absDiff(int a, int b) { return std::abs(a - b); }

  // The weights of the error plane's samples for sigma.
  struct Weights {
    unsigned char table[256];
    explicit Weights(float sigma) {
      // With sigma 10 the width is 5: error 0 weighs 255, error 5 weighs 93 and error 10 weighs 4,
      // fractions being cut off.
      const float width = 0.5f * sigma;
      for (int j = 0; j < 256; ++j) {
        const double r = double(j) / double(width);
        table[j] = static_cast<unsigned char>(255.0 * std::exp(-(r * r)));
      }
      // A large sigma would otherwise give unfilled entries real weight. A genuine candidate whose
      // error saturates at 255 is dropped as well.
      table[kUnset] = 0;  // never a candidate: no weight whatever the table says
    }
    void apply(const ImgBuf<unsigned char, 1>& errors, ImgBuf<float, 1>& weights, ImgBuf<short, 1>&) const {
      for (int y = 0; y < errors.height(); ++y) {
        const unsigned char* e = errors.row(y);
        float* w = weights.row(y);
        for (int x = 0; x < errors.width(); ++x) w[x] = float(table[e[x]]);
      }
    }
  };

  // high-pass D, low-pass L: 2 D' + L - 254 with D' = acc / wsum.
  static unsigned char restore(float acc, float wsum, float low) {
    // The factor 2 undoes the halved high-pass, whose neutral value is 127: a mean of 130 over a
    // low-pass of 100 gives 260 + 100 - 254 = 106. The caller must rule out a wsum of 0.
    const float t = 2.0f / wsum;
    const float v = (acc * t + low) - 254.0f;
    return static_cast<unsigned char>(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
  }
  static unsigned char own(float highPass, float low) {
    return static_cast<unsigned char>(std::clamp(std::nearbyint(2.0f * highPass + low - 254.0f), 0.0f, 255.0f));
  }
};

template <>
struct Traits<short> {
  static constexpr float kTrivialSigma = 64.00128f;
  static constexpr float kFullWeight = 32767.0f;
  static constexpr int kMax = 32767;
  static constexpr int kMin = -32768;
  static constexpr int kUnset = 32767;

  // Saturating subtraction, then saturating absolute value.
  static int absDiff(int a, int b) { return std::min(32767, std::abs(std::clamp(a - b, -32768, 32767))); }

  struct Weights {
    Ipp32s levels[13], values[13] = {32767, 32038, 30782, 25519, 12054, 6868, 3454, 1533, 600, 207, 4, 0, 0};
    explicit Weights(float sigma) {
      static const float f[12] = {0.0f, 0.15f, 0.25f, 0.5f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f, 3.0f, 5.0f};
      // With sigma 1000 the levels run 0, 150, 250, 500, 1000 and so on, and an error of 750 falls
      // midway between the weights 25519 and 12054, near 18786.
      for (int k = 0; k < 12; ++k) levels[k] = Ipp32s(std::min(32767.0f, f[k] * sigma));
      levels[12] = 32767;
    }
    void apply(const ImgBuf<short, 1>& errors, ImgBuf<float, 1>& weights, ImgBuf<short, 1>& work) const {
      zv::checkIpp(ippiLUT_Linear_16s_C1R(errors.data, errors.step, work.data, work.step, {errors.width(), errors.height()}, values,
                                          levels, 13));
      for (int y = 0; y < errors.height(); ++y) {
        const short* e = errors.row(y);
        const short* t = work.row(y);
        float* w = weights.row(y);
        // The linear table leaves the never-written error as it is: no weight for it.
        for (int x = 0; x < errors.width(); ++x) w[x] = e[x] == kUnset ? 0.0f : float(t[x]);
      }
    }
  };

  static short restore(float acc, float wsum, float low) {
    const float t = 1.0f / wsum;
    // The 16-bit high-pass is signed with no offset, so the rounded mean is added to the low-pass
    // directly, in int so that the sum can be clamped before it is narrowed.
    const float mean = std::clamp(std::nearbyint(acc * t), -32768.0f, 32767.0f);
    return static_cast<short>(std::clamp(int(mean) + int(low), -32768, 32767));
  }
  static short own(float highPass, float low) {
    return static_cast<short>(std::clamp(int(highPass) + int(low), -32768, 32767));
  }
};

template <class T>
using Plane = ImgBuf<T, 1>;

template <class T>
const T* rowAt(const ImgBufP3<T>& f, int p, int x, int y) {
  return f.planeRef(p).row(y) + x;
}
template <class T>
T* rowAt(ImgBufP3<T>& f, int p, int x, int y) {
  return f.planeRef(p).row(y) + x;
}

// e0 = (|Y| (+) rounded mean(|Cb|, |Cr|)) (-) act between the window of fi at (a, b) and the
// centre's interior; cand = that window.
template <class T>
void candidateError(const ImgBufP3<T>& fi, const ImgBufP3<T>& fn, int a, int b, const Plane<T>& act, Plane<T>& e0,
                    ImgBufP3<T>& cand) {
  using Tr = Traits<T>;
  // Both inputs already hold high-pass samples. For 8-bit differences of 10 in Y, 3 in Cb and 4 in
  // Cr, the chroma part is 4, the sum 14, and an activity of 5 leaves an error of 9.
  const int W = e0.width(), H = e0.height();
  for (int y = 0; y < H; ++y) {
    const T* c[3] = {rowAt(fi, 0, a, b + y), rowAt(fi, 1, a, b + y), rowAt(fi, 2, a, b + y)};
    const T* r[3] = {rowAt(fn, 0, kBorder, kBorder + y), rowAt(fn, 1, kBorder, kBorder + y),
                     rowAt(fn, 2, kBorder, kBorder + y)};
    const T* s = act.row(y);
    T* e = e0.row(y);
    for (int x = 0; x < W; ++x) {
      const int chroma = halfSum(Tr::absDiff(r[1][x], c[1][x]), Tr::absDiff(r[2][x], c[2][x]));
      const int sum = std::min(Tr::kMax, Tr::absDiff(r[0][x], c[0][x]) + chroma);
      // Differences no larger than the local activity count as a perfect match, so the floor at 0
      // keeps busy areas from producing negative errors.
      e[x] = T(std::max(0, sum - int(s[x])));
    }
    for (int p = 0; p < 3; ++p) std::memcpy(rowAt(cand, p, 0, y), c[p], sizeof(T) * std::size_t(W));
  }
}

// Expects out to hold the centre's high-pass already. The 8-bit form overwrites both work images,
// so they must not carry anything still needed.
template <class T>
void activity(const ImgBufP3<T>& out, Plane<T>& act, Plane<T>& work1, Plane<T>& work2) {
  if constexpr (sizeof(T) == 1)
    gradientActivity(out, kBorder, kBorder, act, work1, work2);
  else
    gradientActivity(out, kBorder, kBorder, act);
  for (int y = 0; y < act.height(); ++y) {
    T* a = act.row(y);
    for (int x = 0; x < act.width(); ++x) a[x] = T(std::min(Traits<T>::kMax, threeQuarters(int(a[x]))));
  }
}

template <class T>
int temporalFilter(ImgBufP3<T>* frames, int n, ImgBufP3<T>& out, float sigma, float strength, int keep,
                   int showWeights) {
  using Tr = Traits<T>;
  if (n < 0) return 0;  // no centre frame to copy
  ImgBufP3<T>& fn = frames[n];
  const int w = fn.width(), h = fn.height();
  const int W = w - 2 * kBorder, H = h - 2 * kBorder;
  // Non-finite values are refused here because a NaN sigma would pass the comparison below. The
  // limits on n and keep also protect the fixed-size arrays.
  if (n > kMaxN || W < 2 || H < 2 || keep < 1 || keep > kMaxKeep || !std::isfinite(sigma) ||
      !std::isfinite(strength) || strength < 0.0f) {
    fn.copyTo(out);
    return 0;
  }
  if (sigma < Tr::kTrivialSigma) {
    fn.copyTo(out);
    return 1;
  }

  ImgBufP3<float> acc;
  acc.alloc(W, H);
  Plane<float> wsum, weights;
  wsum.alloc(W, H);
  weights.alloc(W, H);
  ImgBufP3<T> cand;
  cand.alloc(W, H);
  Plane<T> e0, e1, e2, act, wmap;
  for (Plane<T>* p : {&e0, &e1, &e2, &act, &wmap}) p->alloc(W, H);
  Plane<short> lutWork;
  if constexpr (sizeof(T) == 2) lutWork.alloc(W, H);
  Plane<unsigned char> mask;
  mask.alloc(W, H);
  fn.copyTo(out);

  int dx[2 * kMaxN + 1] = {}, dy[2 * kMaxN + 1] = {};
  const ImgSize block(W, H);
  // Must run before highPassFrames, which overwrites the frames the search compares.
  searchMotionEach(frames, n, kBorder, kBorder, &block, kMotionRange, kMotionRange, dx, dy);

  ImgBufP3<T> low;
  low.alloc(w, h);
  highPassFrames(frames, n, low, kLowPassSigma);
  // From here out holds the centre's high-pass: the activity, the running sums and the fallback
  // for zero weights all read it.
  fn.copyTo(out);
  activity(out, act, e0, e1);

  Plane<T> errors[kMaxKeep];
  ImgBufP3<T> values[kMaxKeep];
  for (int k = 0; k < keep; ++k) {
    errors[k].alloc(W, H);
    values[k].alloc(W, H);
    // Marks each entry as empty. The value planes need no fill, since an empty entry's weight of 0
    // cancels whatever they hold.
    errors[k].fill(T(Tr::kUnset));
  }

  // Each neighbour offers 25 windows, so n = 2 gives 4 * 25 = 100 candidates, all competing for
  // the same keep entries. With n = 0 the entries stay empty.
  for (int i = 0; i <= 2 * n; ++i) {
    if (i == n) continue;
    for (int v = -kOffsetRange; v <= kOffsetRange; ++v)
      for (int u = -kOffsetRange; u <= kOffsetRange; ++u) {
        candidateError(frames[i], fn, kBorder + dx[i] + u, kBorder + dy[i] + v, act, e0, cand);
        e0.gaussSmooth(kErrorSigma, kErrorSigma, e2);
        insertByError(e0, cand, errors, values, keep, mask);
      }
  }

  const typename Tr::Weights table(sigma);
  // The centre's own weight, on the same scale as the table's: strength 0.5 gives 127.5 for 8-bit
  // samples. It seeds both the sums and wsum, which must match for the mean to be right.
  const float s = Tr::kFullWeight * strength;
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < H; ++y) {
      const T* d = rowAt(out, p, kBorder, kBorder + y);
      float* a = acc.planeRef(p).row(y);
      for (int x = 0; x < W; ++x) a[x] = float(d[x]) * s;
    }
  wsum.fill(s);
  // Example with 8-bit samples: own value 130 at weight 127.5 and one candidate 120 at weight 93
  // give 27735 / 220.5, about 125.8; with a low-pass of 100 the restored sample is 98.
  for (int k = 0; k < keep; ++k) {
    table.apply(errors[k], weights, lutWork);
    for (int y = 0; y < H; ++y) {
      const float* wk = weights.row(y);
      float* ws = wsum.row(y);
      for (int x = 0; x < W; ++x) ws[x] += wk[x];
      for (int p = 0; p < 3; ++p) {
        const T* val = rowAt(values[k], p, 0, y);
        float* a = acc.planeRef(p).row(y);
        for (int x = 0; x < W; ++x) a[x] += wk[x] * float(val[x]);
      }
    }
  }

  for (int y = 0; y < H; ++y) {
    const float* ws = wsum.row(y);
    T* m = wmap.row(y);
    // The factor 0.2 reaches full scale when the weights add up to five full ones, for instance
    // strength 1 and four perfect candidates; larger sums saturate.
    for (int x = 0; x < W; ++x) m[x] = T(std::clamp(std::nearbyint(0.2f * ws[x]), float(Tr::kMin), float(Tr::kMax)));
  }
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < H; ++y) {
      const float* ws = wsum.row(y);
      const float* a = acc.planeRef(p).row(y);
      const T* l = rowAt(low, p, kBorder, kBorder + y);
      T* o = rowAt(out, p, kBorder, kBorder + y);
      // A zero sum arises when strength is 0 and no entry has weight; dividing by it is avoided by
      // restoring the centre's own sample. That sample is read from out just before it is
      // overwritten.
      for (int x = 0; x < W; ++x)
        o[x] = ws[x] != 0.0f ? Tr::restore(a[x], ws[x], float(l[x])) : Tr::own(float(o[x]), float(l[x]));
    }
  // Has to follow the restore loop, which reads and writes this same plane; the filtered Cr
  // interior is replaced by the map.
  if (showWeights != 0)
    for (int y = 0; y < H; ++y) std::memcpy(rowAt(out, 2, kBorder, kBorder + y), wmap.row(y), sizeof(T) * std::size_t(W));
  return 1;
}

}  // namespace

int sr_filt_NFrameYCbCr(ImgBufP3<unsigned char>* frames, int n, ImgBufP3<unsigned char>& out, float sigma,
                        float strength, int keep, int showWeights) {
  return temporalFilter(frames, n, out, sigma, strength, keep, showWeights);
}

int sr_filt_NFrameYCbCr_16s(ImgBufP3<short>* frames, int n, ImgBufP3<short>& out, float sigma, float strength,
                            int keep, int showWeights) {
  return temporalFilter(frames, n, out, sigma, strength, keep, showWeights);
}

// Sends a 1 x 1 image through the filter's own table code, so the result agrees with what the
// filter applies. It allocates on each call.
short temporalWeight16(short e, float sigma) {
  const Traits<short>::Weights table(sigma);
  ImgBuf<short, 1> error, work;
  ImgBuf<float, 1> weight;
  error.alloc(1, 1);
  work.alloc(1, 1);
  weight.alloc(1, 1);
  error.at(0, 0) = e;
  table.apply(error, weight, work);
  return short(weight.at(0, 0));
}
