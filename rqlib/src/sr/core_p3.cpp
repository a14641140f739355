// Three-plane 2x core: checks, quick path, per-phase settings, global motion, luma
// pre-sharpening, the activity and limit planes, and per phase the spatial and temporal
// candidates into a two-section candidate set and its blend.
#include "core_p3.h"

#include <algorithm>
#include <cmath>

#include "kernels/block_ops.h"
#include "kernels/candidate_set.h"
#include "kernels/motion_search.h"
#include "kernels/two_x_candidates.h"
#include "activity_floor.h"
#include "phase_interpolation.h"
#include "phase_pairs.h"

using vk::Block;
using U8 = unsigned char;
using Frame = ImgBufP3<U8>;
using Plane = ImgBuf<U8, 1>;

namespace {

constexpr int kEdge = 22;  // the refined region starts here and ends this far from the far edges

// Indexed by phase p, in the order of the outputs and of the per-phase arrays sigma, ownWeight,
// chromaWeight and balance; reordering one means reordering all. Phase 0 lies on the samples of
// the centre frame, the others half a sample off in x, y or both.
constexpr int kPhase[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// The candidate evaluators of one form: the 5 x 5 mean, or Gaussians of per-phase sigmas.
struct Ranking {
  const float* spatialSigma = nullptr;  // null: the 5 x 5 mean
  const float* temporalSigma = nullptr;
};

// Region-sized planes shared by all phases. The activity is filled once, before the phase loop,
// and has to survive it; the limit is rewritten by each refined phase that uses it, and the other
// planes by each candidate.
struct Work {
  Frame value;
  Plane err, err2, work, activity, limit;
  explicit Work(const ImgSize& s) {
    value.resize(s);
    for (Plane* p : {&err, &err2, &work, &activity, &limit}) p->resize(s);
  }
};

void copyCentre(const Frame& c, Frame* const (&out)[4]) {
  for (Frame* o : out) c.copyTo(*o);
}

// Plane k of the region of dst = src (a region-sized plane).
void intoRegion(const Plane& src, Frame& dst, int k) {
  vk::copy(vk::whole(src), Block<U8>{vk::whole(dst, k).row(kEdge) + kEdge, dst.step, src.size});
}

struct Core {
  Frame* frames;
  int n;
  Frame* const (&out)[4];
  const float* sigma;
  const float* ownWeight;
  CoreP3PhaseSettings settings[4];
  int e0, e1;
  int dx = 0, dy = 0;
  MotionClass motion = MotionClass::Zero;
  Ranking ranking;

  // Fills entries 0 to e0 - 1 of the set, the spatial section. With list sizes 5 and 3 the spatial
  // section is 0 to 4 and the temporal one 5 to 7, so the two kinds never push each other out.
  void spatialCandidates(int p, Frame& x, CCandidateSetP3& set, Work& w) const {
    const Frame& c = frames[n];
    const int sx = kPhase[p][0], sy = kPhase[p][1];
    const PhasePairs d = phasePairs(sx, sy);  // the directions: first samples at (22 + g, 22 + c)
    const CoreP3PhaseSettings& st = settings[p];
    const int last = std::min(e0 - 1, set.count - 1);
    for (int j = 0; j < d.count; ++j) {
      // The two positions mirror each other about the phase position, as x1 + x2 = 2 * 22 + sx.
      // With sx = 1 and g = 2 they are 24 and 21, whose midpoint is 22.5.
      const int x1 = kEdge + d.g[j], y1 = kEdge + d.c[j], x2 = kEdge + sx - d.g[j], y2 = kEdge + sy - d.c[j];
      if (ranking.spatialSigma)
        evalDirCandidate2xBlur(x, c, ranking.spatialSigma[p], st.chromaWeight, st.spatialWeight, kEdge, kEdge, x1, y1,
                               x2, y2, w.err, w.value, w.err2, w.work);
      else
        evalDirCandidate2x(x, c, st.chromaWeight, st.spatialWeight, kEdge, kEdge, x1, y1, x2, y2, w.err, w.value,
                           w.err2, w.work);
      // Has to run before the next direction is evaluated, which overwrites the same error and
      // value planes.
      set.insert(w.err, w.value, &w.err2, 0, last);
    }
  }

  // Tries each combination of x and y offsets at every frame distance, so a phase that is half in
  // both axes gets 6 * 6 = 36 pairs at distance 1. With n = 0 the loop does not run and the
  // section keeps its initial errors.
  void temporalCandidates(int p, Frame& x, CCandidateSetP3& set, Work& w) const {
    const int sx = kPhase[p][0], sy = kPhase[p][1];
    const CoreP3PhaseSettings& st = settings[p];
    const int first = std::min(e0, set.count - 1), last = std::min(e0 + e1 - 1, set.count - 1);
    for (int k = 1; k <= n; ++k) {
      int ox[6], oy[6];
      const int nx = temporalOffsets(motion, k, sx == 1, ox), ny = temporalOffsets(motion, k, sy == 1, oy);
      for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
          // The motion is subtracted in the earlier frame and added in the later one, so it
          // cancels in the sum and the pair stays centred on the phase. For k = 2, dx = 3, offset
          // 1 and sx = 1, ax is 17 and bx is 28, again with midpoint 22.5.
          const int ax = kEdge + ox[i] - k * dx, ay = kEdge + oy[j] - k * dy;
          const int bx = kEdge + sx - ox[i] + k * dx, by = kEdge + sy - oy[j] + k * dy;
          if (ranking.temporalSigma)
            evalTempCandidate2xBlur(x, frames[n - k], frames[n + k], ranking.temporalSigma[p], st.chromaWeight,
                                    st.temporalWeight, kEdge, kEdge, ax, ay, bx, by, w.err, w.value, w.err2, w.work);
          else
            evalTempCandidate2x(x, frames[n - k], frames[n + k], st.chromaWeight, st.temporalWeight, kEdge, kEdge, ax,
                                ay, bx, by, w.err, w.value, w.err2, w.work);
          set.insert(w.err, w.value, &w.err2, first, last);
        }
    }
  }

  // On entry x holds the interpolated phase, which the candidates are measured against; the blend
  // then writes its result into x, so it must follow both candidate passes.
  void refine(int p, Frame& x, CCandidateSetP3& set, Work& w, bool showWeights) const {
    // The set is reused from phase to phase. Filling it with the largest 8-bit error drops the
    // ranking of the preceding phase and leaves a section that is switched off at 255.
    for (int i = 0; i < set.count; ++i) {
      set.errors[i].fill(255);
      set.secondErrors[i].fill(255);
    }
    if (settings[p].spatial) spatialCandidates(p, x, set, w);
    if (settings[p].temporal) temporalCandidates(p, x, set, w);
    // For sigma 2.5 an activity of 10 gives (10 - 2) / 4 = 2, while 30 gives 7 and is held at 5.
    // Phase 0 blends without a limit.
    if (p != 0) noiseFloor(w.activity, sigma[p], w.limit);
    // An own weight of 0 would leave samples without any weight to divide by.
    const float own = std::max(ownWeight[p], 1e-6f);
    set.blendWeighted(sigma[p], own, x, p != 0 ? &w.limit : nullptr, 0, 9999);
    // Phase 3 is left out because runCore writes the final weight map into that output after the
    // loop.
    if (showWeights && p != 3) intoRegion(set.confidence, x, 2);
  }
};

int runCore(Frame* frames, int n, Frame* const (&out)[4], const float sigma[4], float amount,
            const float ownWeight[4], const float chromaWeight[4], const int listSizes[2], const float balance[4],
            Ranking ranking, int showWeights) {
  if (frames == nullptr || n < 0) return 0;  // no centre frame to copy
  const Frame& c = frames[n];
  const ImgSize region(c.size.width - 2 * kEdge, c.size.height - 2 * kEdge);
  const int e0 = listSizes[0], e1 = listSizes[1];
  // Comparing e0 with 12 - e1, after e1 is known to be at least 1, avoids the overflow that e0 +
  // e1 could run into.
  if (region.width < 2 || region.height < 2 || e0 < 1 || e1 < 1 || e0 > 12 - e1 || n > 4) {
    copyCentre(c, out);
    return 0;
  }
  // Every output takes the centre frame first: it has the frame's size, and the samples
  // the interpolation leaves unwritten along the edges are the frame's own.
  copyCentre(c, out);
  // The negated comparison makes a NaN sigma count as not refined, matching the test in the phase
  // loop. Returning here, ahead of the sharpening, is what keeps the input frames unchanged.
  if (std::all_of(sigma, sigma + 4, [](float s) { return !(s >= 0.51f); })) {
    for (int p = 1; p < 4; ++p) interpolatePhase(c, *out[p], kPhase[p][0], kPhase[p][1]);
    return 1;
  }
  Core core{frames, n, out, sigma, ownWeight, {}, e0, e1, 0, 0, MotionClass::Zero, ranking};
  bool anyTemporal = false;
  for (int p = 0; p < 4; ++p) {
    core.settings[p] = coreP3PhaseSettings(balance[p], chromaWeight[p]);
    anyTemporal = anyTemporal || core.settings[p].temporal;
  }
  // Runs on the frames before they are sharpened. When it is skipped, dx and dy stay 0 and the
  // motion class is Zero.
  if (anyTemporal && n > 0) searchMotionSym(frames, n, kEdge, kEdge, &region, 4, 4, &core.dx, &core.dy);
  {
    // The inner scope ends the life of the sharpening buffers before the candidate set and the
    // work planes are allocated.
    UnsharpWork<U8> sharpen;
    const float amounts[3] = {amount, 1.f, 1.f};
    for (int i = 0; i <= 2 * n; ++i) unsharpMask3(sharpen, frames[i], amounts, false);
  }
  core.motion = motionClassOf(core.dx, core.dy);
  CCandidateSetP3 set(region.width, region.height, kEdge, kEdge, e0 + e1, true, showWeights != 0);
  Work w(region);
  // c refers to frames[n], so the activity is measured on the sharpened luma.
  activityMap(c.planeRef(0), kEdge, kEdge, w.activity, w.work);
  bool refined = false;
  for (int p = 0; p < 4; ++p) {
    Frame& x = *out[p];
    const bool refines = sigma[p] >= 0.51f;
    if (p == 0 && !refines) {
      c.copyTo(x);  // the centre as sharpened, like the phases interpolated from it
      continue;
    }
    interpolatePhase(c, x, kPhase[p][0], kPhase[p][1]);
    if (!refines) continue;
    core.refine(p, x, set, w, showWeights != 0);
    refined = true;
  }
  // The maps go in after the loop, since interpolating or blending a phase would overwrite them.
  if (showWeights) {
    if (refined) intoRegion(set.confidence, *out[3], 2);
    for (Frame* o : out) intoRegion(w.activity, *o, 1);
  }
  return 1;
}

}  // namespace

// A chroma weight of 0.5 becomes 32. Only the low byte is kept, so 4.0 gives 256 and wraps to 0,
// which switches the chroma term off.
CoreP3PhaseSettings coreP3PhaseSettings(float balance, float chromaWeight) {
  const PhaseSwitches s = phaseSwitches(balance, 8);
  return CoreP3PhaseSettings{s.spatial, s.temporal, U8(s.spatialWeight), U8(s.temporalWeight),
                             U8(lowBitsOfTrunc(64.f * chromaWeight, 8))};
}

// The comparison is signed: (-9, 1) is Small, (3, 0) is Large.
MotionClass motionClassOf(int dx, int dy) {
  if (dx == 0 && dy == 0) return MotionClass::Zero;
  if (dx <= 2 && dy <= 2) return MotionClass::Small;
  return MotionClass::Large;
}

// Whole lists are symmetric about 0 and half lists about 0.5, so mirroring an offset o to -o or 1
// - o stays within the list: {-2, 0, 1, 3} maps to {3, 1, 0, -2}.
int temporalOffsets(MotionClass c, int k, bool half, int (&offsets)[6]) {
  static constexpr int kWhole1[5] = {-2, -1, 0, 1, 2}, kHalf1[6] = {-2, -1, 0, 1, 2, 3};
  static constexpr int kWhole2[4] = {-3, -1, 1, 3}, kHalf2[4] = {-2, 0, 1, 3};
  static constexpr int kWhole3Zero[4] = {-2, -1, 1, 2}, kHalf3Zero[4] = {-1, 0, 1, 2};
  static constexpr int kWholeNear[2] = {-1, 1}, kHalfNear[2] = {0, 1};
  const int* list = nullptr;
  int count = 0;
  if (k == 1) {
    list = half ? kHalf1 : kWhole1, count = half ? 6 : 5;
  } else if (k == 2) {
    list = half ? kHalf2 : kWhole2, count = 4;
  } else if (k == 3 && c == MotionClass::Zero) {
    list = half ? kHalf3Zero : kWhole3Zero, count = 4;
  } else if (k == 3 || (k == 4 && c != MotionClass::Large)) {
    // Distance 3 arrives here only with motion, as Zero was taken above. Distance 4 with Large
    // motion matches no branch, so its count stays 0 and it yields no candidates.
    list = half ? kHalfNear : kWholeNear, count = 2;
  }
  for (int i = 0; i < count; ++i) offsets[i] = list[i];
  return count;
}

int upscale2xCoreP3(Frame* frames, int n, Frame& out00, Frame& out10, Frame& out01, Frame& out11, const float sigma[4],
                    float amount, const float ownWeight[4], const float chromaWeight[4], const int listSizes[2],
                    const float balance[4], int showWeights) {
  Frame* const out[4] = {&out00, &out10, &out01, &out11};
  return runCore(frames, n, out, sigma, amount, ownWeight, chromaWeight, listSizes, balance, Ranking{}, showWeights);
}

int upscale2xCoreP3Blur(Frame* frames, int n, Frame& out00, Frame& out10, Frame& out01, Frame& out11,
                        const float sigma[4], float amount, const float ownWeight[4], const float chromaWeight[4],
                        const int listSizes[2], const float balance[4], const float spatialSigma[4],
                        const float temporalSigma[4], int showWeights) {
  Frame* const out[4] = {&out00, &out10, &out01, &out11};
  return runCore(frames, n, out, sigma, amount, ownWeight, chromaWeight, listSizes, balance,
                 Ranking{spatialSigma, temporalSigma}, showWeights);
}
