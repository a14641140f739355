// Deinterlace core of a field block (see deinterlace_core.h): one course for the 8- and
// 16-bit one-plane forms and the three-plane form; what differs between them (spatial
// estimate, smoothing, evaluator forms, candidate set, clamp planes, weight map, motion
// reach, depth of the scales) comes from a form's traits.
#include "deinterlace_core.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "deinterlace_plan.h"
#include "kernels/block_ops.h"
#include "kernels/candidate_set.h"
#include "kernels/deinterlace_candidates.h"
#include "kernels/motion_search.h"
#include "missing_line_estimate.h"

using vk::Block;
using zvdi::Depth;

namespace {

using U8 = unsigned char;

constexpr int kMargin = 32;         // the block region starts this far in
constexpr int kSearchMargin = 20;   // the motion search's rectangle starts this far in
constexpr int kSearchRange = 4;
constexpr float kLeastOwnWeight = 1e-5f;
// Rows of the three-plane error Gaussians' reach (9 taps) above and below a stripe.
constexpr int kStripeHalo = 4;

// One-plane forms over 8- or 16-bit samples.
template <class T>
struct OnePlane {
  using Sample = T;
  using Field = ImgBuf<T, 1>;
  using Set = CCandidateSet<T>;
  static constexpr Depth kDepth = sizeof(T) == 1 ? Depth::Byte : Depth::Short;
  static constexpr int kReach = 3;
  static constexpr int kStripeRows = 0;  // the whole region at once

  // Rows 0 .. H - 2 the rounded mean of F0 rows y and y + 1; row H - 1 repeats F0's.
  static void spatialEstimate(const Field& f0, Field& missing) {
    const ImgSize s = f0.size;
    missing.resize(s);
    const ImgSize upper(s.width, s.height - 1);
    vk::mean(vk::at(f0, 0, 0, upper), vk::at(f0, 0, 1, upper), vk::sized(vk::whole(missing), upper));
    vk::copy(vk::at(f0, 0, s.height - 1, ImgSize(s.width, 1)),
             Block<T>{missing.row(s.height - 1), missing.step, ImgSize(s.width, 1)});
  }
  static void smooth(const Field& f, ImgBuf<T, 1>& g) { f.gauss3x3(g); }

  // Candidates over `evaluated` rows, the pair range over `kept` ones.
  struct Work {
    ImgBuf<T, 1> err, err2, value, low, high, scratch;
    ImgBuf<U8, 1> mask;
    Work(const ImgSize& evaluated, const ImgSize& kept) {
      for (ImgBuf<T, 1>* p : {&err, &err2, &value, &scratch}) p->resize(evaluated);
      for (ImgBuf<T, 1>* p : {&low, &high}) p->resize(kept);
      mask.resize(evaluated);
    }
  };

  // The candidates over s from region row `row` on.
  static void directional(const Field& f0, const ImgBuf<T, 1>& g0, const ImgBuf<T, 1>& gm, const ImgSize& s,
                          int row, const KeptRows&, const DeinterlaceSettings&, U8, const zvdi::DirCandidate& c,
                          int allowance, Work& w) {
    const int y = kMargin + row;
    evalDirCandidate(f0, g0, gm, &s, T(c.scale), T(allowance), kMargin, y, kMargin + c.m, y, kMargin - c.m, y + 1,
                     w.err, w.err2, w.value);
  }
  static void motion(const Field& f0, const ImgBuf<T, 1>& g0, const ImgBuf<T, 1>& gm, const ImgSize& s, int row,
                     const KeptRows&, const DeinterlaceSettings&, U8, int scale, const Field& fa, const ImgBuf<T, 1>& ga,
                     const zvdi::FieldSample& a, const Field& fb, const ImgBuf<T, 1>& gb, const zvdi::FieldSample& b,
                     const Field& fd, const ImgBuf<T, 1>& gd, const zvdi::FieldSample& d, Work& w) {
    const int y = kMargin + row;
    evalMotionCandidate(f0, g0, gm, kMargin, y, &s, T(scale), fa, ga, kMargin + a.dx, y + a.dy, fb, gb,
                        kMargin + b.dx, y + b.dy, fd, gd, kMargin + d.dx, y + d.dy, w.err, w.err2, w.value,
                        w.scratch);
  }
  // low into w.low, high into w.high: the least and greatest of F0 rows y and y + 1, over s
  // from region row `row` on.
  static void pairRange(const Field& f0, const ImgSize& s, int row, Work& w) {
    const int y = kMargin + row;
    vk::copy(vk::at(f0, kMargin, y, s), vk::whole(w.low));
    vk::copy(vk::at(f0, kMargin, y, s), vk::whole(w.high));
    f0.minInto(kMargin, y + 1, w.low, w.mask);
    f0.maxInto(kMargin, y + 1, w.high, w.mask);
  }
  static void showWeights(const Set& set, Field& out) {
    vk::copy(vk::whole(set.confidence), Block<T>{out.row(set.y) + set.x, out.step, set.blockSize});
  }
  static Set makeSet(const ImgSize& s, int row, int listSize, bool weightMap) {
    return Set(s.width, s.height, kMargin, kMargin + row, listSize, true, weightMap);
  }
};

// Three planes of 8-bit Y, Cb, Cr; luma decides.
struct ThreePlane {
  using Field = ImgBufP3<U8>;
  using Set = CCandidateSetP3;
  using Sample = U8;
  static constexpr Depth kDepth = Depth::Byte;
  static constexpr int kReach = 4;
  // A stripe's candidate planes and list stay in the core's cache over all its candidates
  // (the whole field's were read back from memory for every candidate).
  static constexpr int kStripeRows = 32;

  // The kernel phase half way down, the line average along the band it cannot reach.
  static void spatialEstimate(const Field& f0, Field& missing) { missingLineEstimate(f0, missing); }
  static void smooth(const Field& f, ImgBuf<U8, 1>& g) { f.gauss3x3(g); }

  struct Work {
    ImgBuf<U8, 1> err, err2, scratch, mask;
    ImgBufP3<U8> value, low, high;
    Work(const ImgSize& evaluated, const ImgSize& kept) {
      for (ImgBuf<U8, 1>* p : {&err, &err2, &scratch, &mask}) p->resize(evaluated);
      value.resize(evaluated);
      low.resize(kept);
      high.resize(kept);
    }
  };

  static void directional(const Field& f0, const ImgBuf<U8, 1>& g0, const ImgBuf<U8, 1>& gm, const ImgSize& s,
                          int row, const KeptRows& kept, const DeinterlaceSettings& settings, U8 cw,
                          const zvdi::DirCandidate& c, int allowance, Work& w) {
    const int y = kMargin + row;
    evalDirCandidate(f0, g0, gm, &s, settings.dirErrorSigma, cw, U8(c.scale), U8(allowance), kMargin, y,
                     kMargin + c.m, y, kMargin - c.m, y + 1, w.err, w.err2, w.value, w.scratch, kept);
  }
  static void motion(const Field& f0, const ImgBuf<U8, 1>& g0, const ImgBuf<U8, 1>& gm, const ImgSize& s, int row,
                     const KeptRows& kept, const DeinterlaceSettings& settings, U8 cw, int scale, const Field& fa,
                     const ImgBuf<U8, 1>& ga, const zvdi::FieldSample& a, const Field& fb, const ImgBuf<U8, 1>& gb,
                     const zvdi::FieldSample& b, const Field& fd, const ImgBuf<U8, 1>& gd,
                     const zvdi::FieldSample& d, Work& w) {
    const int y = kMargin + row;
    evalMotionCandidate(f0, g0, gm, kMargin, y, &s, settings.motionErrorSigma, cw, U8(scale), fa, ga,
                        kMargin + a.dx, y + a.dy, fb, gb, kMargin + b.dx, y + b.dy, fd, gd, kMargin + d.dx,
                        y + d.dy, w.err, w.err2, w.value, w.scratch, kept);
  }
  static void pairRange(const Field& f0, const ImgSize& s, int row, Work& w) {
    const int y = kMargin + row;
    for (int k = 0; k < 3; ++k) {
      vk::copy(vk::at(f0, k, kMargin, y, s), vk::whole(w.low, k));
      vk::copy(vk::at(f0, k, kMargin, y, s), vk::whole(w.high, k));
    }
    f0.minInto(kMargin, y + 1, w.low, w.mask);
    f0.maxInto(kMargin, y + 1, w.high, w.mask);
  }
  static void showWeights(const Set& set, Field& out) {
    vk::copy(vk::whole(set.confidence), Block<U8>{vk::whole(out, 2).row(set.y) + set.x, out.step, set.blockSize});
  }
  static Set makeSet(const ImgSize& s, int row, int listSize, bool weightMap) {
    return Set(s.width, s.height, kMargin, kMargin + row, listSize, true, weightMap);
  }
};

// Region rows [first, first + rows) kept from candidates evaluated over
// [evaluatedFirst, evaluatedFirst + evaluatedRows).
struct Stripe {
  int first, rows, evaluatedFirst, evaluatedRows;
};

// Stripes of about `rows` rows (none shorter) over a region of `height` rows, each with the
// smoothing's halo where the region goes on; rows 0, or a region under two stripes: one
// stripe, the whole region.
std::vector<Stripe> stripesOf(int height, int rows) {
  const int n = rows > 0 ? height / rows : 1;
  if (n < 2) return {Stripe{0, height, 0, height}};
  std::vector<Stripe> out;
  for (int i = 0; i < n; ++i) {
    const int first = int(static_cast<long long>(height) * i / n);
    const int end = int(static_cast<long long>(height) * (i + 1) / n);
    const int from = std::max(0, first - kStripeHalo), to = std::min(height, end + kStripeHalo);
    out.push_back(Stripe{first, end - first, from, to - from});
  }
  return out;
}

template <class Field>
bool sameSizes(const FieldBlock<Field>& fields) {
  for (const Field* f : fields.f)
    if (f == nullptr || !(f->size == fields.f[0]->size)) return false;
  return true;
}

template <class Form>
int deinterlace(const FieldBlock<typename Form::Field>& fields, typename Form::Field& current,
                typename Form::Field& missing, const DeinterlaceSettings& settings, int* inserted) {
  using T = typename Form::Sample;
  int count = 0;
  if (inserted != nullptr) *inserted = 0;
  if (fields.f[0] == nullptr) return 0;
  const auto& f0 = *fields.f[0];
  f0.copyTo(current);
  const ImgSize size = f0.size;
  const ImgSize s(size.width - 2 * kMargin, size.height - 2 * kMargin);
  if (s.width < 2 || s.height < 2 || settings.listSize < 1 || settings.listSize > 6 || !sameSizes(fields)) {
    f0.copyTo(missing);
    return 0;
  }
  Form::spatialEstimate(f0, missing);
  if (!(settings.sigma >= 0.50001f)) return 1;

  // Luma of every field and of the estimate smoothed by 3 x 3 Gaussians: g[0] F0, g[1..4]
  // F-1 .. F-4, g[5..8] F+1 .. F+4.
  ImgBuf<T, 1> g[9], gm;
  for (int i = 0; i < 9; ++i) Form::smooth(*fields.f[i], g[i]);
  Form::smooth(missing, gm);
  const auto smoothed = [&](int time) -> const ImgBuf<T, 1>& {
    return g[time == 0 ? 0 : time < 0 ? -time : 4 + time];
  };
  const int last = settings.listSize - 1;
  const zvdi::PlanSettings plan = zvdi::planSettings(settings.sigma, settings.balance, Form::kDepth);
  const U8 cw = U8(std::clamp(int(64.0f * std::max(0.0f, settings.chromaWeight)), 0, 255));
  std::vector<zvdi::DirCandidate> directional;
  if (plan.directional) directional = zvdi::directionalCandidates(plan, Form::kDepth);
  std::vector<zvdi::MotionCandidate> motion;
  if (plan.motion) {
    int dx = 0, dy = 0;
    const ImgSize searched(size.width - 2 * kSearchMargin, size.height - 2 * kSearchMargin);
    searchMotionFields(g[0], gm, g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], kSearchMargin, kSearchMargin,
                       &searched, kSearchRange, kSearchRange, &dx, &dy);
    motion = zvdi::motionCandidates(plan, dx, dy, Form::kReach, Form::kDepth);
  }
  count = int(directional.size() + motion.size());

  // Every output sample depends on the candidates at its own position alone, but for the
  // error smoothing's reach: a stripe's candidates are evaluated over its rows and the
  // halo the smoothing reads, and only its own rows are kept.
  const int stripeRows = Form::kStripeRows > 0 && settings.stripeRows > 0 ? settings.stripeRows : Form::kStripeRows;
  const std::vector<Stripe> stripes = stripesOf(s.height, stripeRows);
  const auto stripe = [&](int i) {
    const Stripe& r = stripes[std::size_t(i)];
    const ImgSize kept(s.width, r.rows), evaluated(s.width, r.evaluatedRows);
    const int skip = r.first - r.evaluatedFirst;
    const KeptRows keptRows{skip, r.rows};
    typename Form::Set set = Form::makeSet(kept, r.first, settings.listSize, settings.weightMap);
    typename Form::Work w(evaluated, kept);
    for (const zvdi::DirCandidate& c : directional) {
      Form::directional(f0, g[0], gm, evaluated, r.evaluatedFirst, keptRows, settings, cw, c, plan.allowance, w);
      set.insertFromRow(w.err, w.value, &w.err2, skip, 0, last);
    }
    // Everything inserted so far stays inside the range of the two field lines around it.
    Form::pairRange(f0, kept, r.first, w);
    set.clampRange(w.low, w.high, 0, last);
    for (const zvdi::MotionCandidate& c : motion) {
      Form::motion(f0, g[0], gm, evaluated, r.evaluatedFirst, keptRows, settings, cw, c.scale, fields.at(c.a.time),
                   smoothed(c.a.time), c.a, fields.at(c.b.time), smoothed(c.b.time), c.b, fields.at(c.d.time),
                   smoothed(c.d.time), c.d, w);
      set.insertFromRow(w.err, w.value, &w.err2, skip, 0, last);
    }
    set.blendWeighted(settings.sigma, std::max(settings.ownWeight, kLeastOwnWeight), missing, nullptr, 0, last);
    if (settings.weightMap) {
      Form::showWeights(set, missing);
      Form::showWeights(set, current);
    }
  };
  const int n = int(stripes.size());
  if (settings.runItems != nullptr && n > 1)
    settings.runItems(n, stripe);
  else
    for (int i = 0; i < n; ++i) stripe(i);
  if (inserted != nullptr) *inserted = count;
  return 1;
}

DeinterlaceSettings settingsOf(float sigma, float ownWeight, int listSize, float balance, int weightMap) {
  DeinterlaceSettings s;
  s.sigma = sigma;
  s.ownWeight = ownWeight;
  s.listSize = listSize;
  s.balance = balance;
  s.weightMap = weightMap != 0;
  return s;
}

}  // namespace

int deinterlaceCore(const FieldBlock<ImgBuf<U8, 1>>& fields, ImgBuf<U8, 1>& current, ImgBuf<U8, 1>& missing,
                    const DeinterlaceSettings& settings, int* inserted) {
  return deinterlace<OnePlane<U8>>(fields, current, missing, settings, inserted);
}
int deinterlaceCore(const FieldBlock<ImgBuf<short, 1>>& fields, ImgBuf<short, 1>& current, ImgBuf<short, 1>& missing,
                    const DeinterlaceSettings& settings, int* inserted) {
  return deinterlace<OnePlane<short>>(fields, current, missing, settings, inserted);
}
int deinterlaceCoreP3(const FieldBlock<ImgBufP3<U8>>& fields, ImgBufP3<U8>& current, ImgBufP3<U8>& missing,
                      const DeinterlaceSettings& settings, int* inserted) {
  return deinterlace<ThreePlane>(fields, current, missing, settings, inserted);
}

int deinterlaceCore(const ImgBuf<U8, 1>& f0, const ImgBuf<U8, 1>& fm1, const ImgBuf<U8, 1>& fm2,
                    const ImgBuf<U8, 1>& fm3, const ImgBuf<U8, 1>& fm4, const ImgBuf<U8, 1>& fp1,
                    const ImgBuf<U8, 1>& fp2, const ImgBuf<U8, 1>& fp3, const ImgBuf<U8, 1>& fp4,
                    ImgBuf<U8, 1>& current, ImgBuf<U8, 1>& missing, float sigma, float ownWeight, int listSize,
                    float balance, int weightMap) {
  const FieldBlock<ImgBuf<U8, 1>> fields{{&f0, &fm1, &fm2, &fm3, &fm4, &fp1, &fp2, &fp3, &fp4}};
  return deinterlaceCore(fields, current, missing, settingsOf(sigma, ownWeight, listSize, balance, weightMap));
}
int deinterlaceCore(const ImgBuf<short, 1>& f0, const ImgBuf<short, 1>& fm1, const ImgBuf<short, 1>& fm2,
                    const ImgBuf<short, 1>& fm3, const ImgBuf<short, 1>& fm4, const ImgBuf<short, 1>& fp1,
                    const ImgBuf<short, 1>& fp2, const ImgBuf<short, 1>& fp3, const ImgBuf<short, 1>& fp4,
                    ImgBuf<short, 1>& current, ImgBuf<short, 1>& missing, float sigma, float ownWeight, int listSize,
                    float balance, int weightMap) {
  const FieldBlock<ImgBuf<short, 1>> fields{{&f0, &fm1, &fm2, &fm3, &fm4, &fp1, &fp2, &fp3, &fp4}};
  return deinterlaceCore(fields, current, missing, settingsOf(sigma, ownWeight, listSize, balance, weightMap));
}
int deinterlaceCoreP3(const ImgBufP3<U8>& f0, const ImgBufP3<U8>& fm1, const ImgBufP3<U8>& fm2,
                      const ImgBufP3<U8>& fm3, const ImgBufP3<U8>& fm4, const ImgBufP3<U8>& fp1,
                      const ImgBufP3<U8>& fp2, const ImgBufP3<U8>& fp3, const ImgBufP3<U8>& fp4,
                      ImgBufP3<U8>& current, ImgBufP3<U8>& missing, float sigma, float ownWeight, float chromaWeight,
                      int listSize, float balance, const float* errorSigmas, int weightMap) {
  const FieldBlock<ImgBufP3<U8>> fields{{&f0, &fm1, &fm2, &fm3, &fm4, &fp1, &fp2, &fp3, &fp4}};
  DeinterlaceSettings s = settingsOf(sigma, ownWeight, listSize, balance, weightMap);
  s.chromaWeight = chromaWeight;
  if (errorSigmas != nullptr) {
    s.dirErrorSigma = errorSigmas[0];
    s.motionErrorSigma = errorSigmas[1];
  }
  return deinterlaceCoreP3(fields, current, missing, s);
}
