// 2x tile core: checks, quick path, per-phase switches, global motion, pre-sharpening, the
// activity map, and per phase the spatial and temporal candidates into a two-section
// candidate set, the noise floor and the blend. What differs between 8- and 16-bit samples
// is held by SampleTraits, the body is written once.
#include "tile_core.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "activity_floor.h"
#include "core_p3.h"
#include "kernels/candidate_set.h"
#include "kernels/motion_search.h"
#include "kernels/two_x_candidates.h"
#include "phase_interpolation.h"
#include "phase_pairs.h"
#include "phase_switches.h"

namespace {

constexpr int kM = kTileCoreMargin;
// Pairs at distance k take blocks 3 - k and 3 + k, so k = 1..3 uses all seven blocks.
constexpr int kCentre = 3;
// Each entry is (column, row) in half samples of the source grid, so phase p has sx = p & 1 and sy
// = p >> 1.
constexpr int kPhase[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

std::atomic<TileCoreProbe*> gProbe{nullptr};

template <class T>
struct SampleTraits;
template <>
struct SampleTraits<unsigned char> {
  static constexpr int kBits = 8;
  // The 8-bit blend divides by 255 own + the weights, which may all be 0.
  static float ownWeight(float w) { return std::max(w, 1e-6f); }
};
template <>
struct SampleTraits<short> {
  static constexpr int kBits = 16;
  // Every 16-bit weight is at least 1e-11: the sum never reaches 0.
  static float ownWeight(float w) { return w; }
};

// Area-sized planes reused by the four phases in turn. weightError holds three things in
// succession: scratch for the activity map, each candidate's second error, then the noise floor
// handed to the blend.
template <class T>
struct Work {
  ImgBuf<T, 1> value, error, weightError, scratch, activity, spare;
  explicit Work(const ImgSize& s) {
    for (ImgBuf<T, 1>* p : {&value, &error, &weightError, &scratch, &activity, &spare}) p->resize(s);
  }
};

// One call's state, borrowing the caller's blocks, outputs and arrays. It is brace-initialised by
// position in runTileCore, so a field added or moved here must be matched there.
template <class T>
struct TileCore {
  using Plane = ImgBuf<T, 1>;
  Plane* blocks;
  Plane* const (&out)[4];
  const float* sigma;
  const float* ownWeight;
  // Slots kept per section: spatial candidates compete for 0..e0 - 1, temporal ones for e0..e0 +
  // e1 - 1, so neither kind can push out the other.
  int e0, e1;
  PhaseSwitches switches[4];
  int dx = 0, dy = 0;
  MotionClass motion = MotionClass::Zero;
  TileCoreRecord record;

  // The two read positions of a pair add up to 2 kM + sx by 2 kM + sy, so their midpoint is the
  // phase position. With sx = 1 and g = 2 the columns are x + 2 and x - 1, centred on x + 0.5.
  void spatialCandidates(int p, CCandidateSet<T>& set, Work<T>& w) {
    const Plane& c = blocks[kCentre];
    const int sx = kPhase[p][0], sy = kPhase[p][1];
    const PhasePairs d = phasePairs(sx, sy);
    for (int j = 0; j < d.count; ++j) {
      evalDirCandidate2x(*out[p], c, T(switches[p].spatialWeight), kM, kM, kM + d.g[j], kM + d.c[j],
                         kM + sx - d.g[j], kM + sy - d.c[j], w.error, w.value, w.weightError, w.scratch);
      set.insert(w.error, w.value, &w.weightError, 0, e0 - 1);
    }
    record.spatialInserts[p] += d.count;
  }

  // Motion is taken as linear in time: the earlier block is shifted by -k times (dx, dy), the
  // later one by +k times. With dx = 3, k = 2, sx = 1 and ox = 0 the columns are x - 6 and x + 7,
  // again centred on x + 0.5.
  void temporalCandidates(int p, CCandidateSet<T>& set, Work<T>& w) {
    const int sx = kPhase[p][0], sy = kPhase[p][1];
    for (int k = 1; k <= 3; ++k) {
      int ox[6], oy[6];
      const int nx = temporalOffsets(motion, k, sx == 1, ox), ny = temporalOffsets(motion, k, sy == 1, oy);
      for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
          evalTempCandidate2x(*out[p], blocks[kCentre - k], blocks[kCentre + k], T(switches[p].temporalWeight), kM,
                              kM, kM + ox[i] - k * dx, kM + oy[j] - k * dy, kM + sx - ox[i] + k * dx,
                              kM + sy - oy[j] + k * dy, w.error, w.value, w.weightError, w.scratch);
          set.insert(w.error, w.value, &w.weightError, e0, e0 + e1 - 1);
        }
      record.temporalInserts[p] += nx * ny;
    }
  }

  void refine(int p, CCandidateSet<T>& set, Work<T>& w, bool showWeights) {
    // The set is shared by all phases. Resetting its errors keeps the previous phase's candidates
    // from competing here, and leaves a section empty when its switch is off.
    for (int i = 0; i < set.count; ++i) {
      set.errors[i].fill(CCandidateSet<T>::kEmptyError);
      set.secondErrors[i].fill(CCandidateSet<T>::kEmptyError);
    }
    if (switches[p].spatial) spatialCandidates(p, set, w);
    if (switches[p].temporal) temporalCandidates(p, set, w);
    // Phase 0 sits on a source sample: no floor. Q serves as the floor from here on.
    if (p != 0) noiseFloor(w.activity, sigma[p], w.weightError);
    set.blendWeighted(sigma[p], SampleTraits<T>::ownWeight(ownWeight[p]), *out[p], p != 0 ? &w.weightError : nullptr,
                      0, 9999);
    // Overwrites the refined area of phases 0 to 2 with the confidence plane, while phase 3 keeps
    // its picture. Later phases are unaffected, since they read the blocks and their own output,
    // not this one.
    if (showWeights && p != 3)
      vk::copy(vk::whole(std::as_const(set.confidence)), vk::blockOf(out[p]->data, out[p]->step, out[p]->size, kM, kM,
                                                                     set.confidence.size));
  }
};

template <class T>
bool sameSize(const ImgBuf<T, 1>* blocks, const ImgSize& s) {
  for (int i = 0; i < 7; ++i)
    if (!(blocks[i].size == s) || blocks[i].data == nullptr) return false;
  return true;
}

template <class T>
int runTileCore(ImgBuf<T, 1>* blocks, int centre, ImgBuf<T, 1>* const (&out)[4], const float sigma[4], float amount,
                const float ownWeight[4], const int keep[2], const float balance[4], int showWeights) {
  if (blocks == nullptr) return 0;
  // Block 3 is the centre whatever index the caller gave (a wrong index is refused).
  const ImgBuf<T, 1>& c = blocks[kCentre];
  const ImgSize area(c.size.width - 2 * kM, c.size.height - 2 * kM);
  const int e0 = keep[0], e1 = keep[1];
  // The two sections together hold at most 12 slots: 6 and 6 pass, 7 and 6 are refused.
  // Subtracting from 12 after e1 is known to be positive avoids the overflow that e0 + e1 could
  // give.
  if (centre != kCentre || area.width < 2 || area.height < 2 || e0 < 1 || e1 < 1 || e0 > 12 - e1 ||
      !sameSize(blocks, c.size)) {
    for (ImgBuf<T, 1>* o : out) c.copyTo(*o);
    return 0;
  }
  // An output of another size could not take the interpolation: it becomes the centre.
  for (ImgBuf<T, 1>* o : out)
    if (!(o->size == c.size) || o->data == nullptr) c.copyTo(*o);
  // The negated comparison also counts a NaN sigma as not refined. This path returns before
  // sharpening, so amount has no effect and the blocks stay as given.
  if (std::all_of(sigma, sigma + 4, [](float s) { return !(s >= 0.51f); })) {
    c.copyTo(*out[0]);
    for (int p = 1; p < 4; ++p) interpolatePhase(c, *out[p], kPhase[p][0], kPhase[p][1]);
    return 1;
  }
  TileCore<T> core{blocks, out, sigma, ownWeight, e0, e1, {}, 0, 0, MotionClass::Zero, {}};
  bool anyTemporal = false;
  for (int p = 0; p < 4; ++p) {
    core.switches[p] = phaseSwitches(balance[p], SampleTraits<T>::kBits);
    anyTemporal = anyTemporal || core.switches[p].temporal;
  }
  // One motion vector serves every phase and is searched on the blocks before they are sharpened.
  // Without a temporal phase it stays (0, 0).
  if (anyTemporal) {
    searchMotionSym(blocks, kCentre, kM, kM, &area, 4, 4, &core.dx, &core.dy);
    core.record.motionSearched = true;
  }
  {
    // The inner scope releases the sharpening buffers before the candidate planes are allocated.
    // The caller's blocks are themselves sharpened, and c refers to one of them, so everything
    // below works on the sharpened centre.
    UnsharpWork<T> sharpen;
    for (int i = 0; i < 7; ++i) unsharpMask(sharpen, blocks[i], amount, false);
  }
  // For distances 1..3 the only distinction is zero motion or not.
  core.motion = core.dx == 0 && core.dy == 0 ? MotionClass::Zero : MotionClass::Large;
  core.record.dx = core.dx, core.record.dy = core.dy;
  CCandidateSet<T> set(area.width, area.height, kM, kM, e0 + e1, true, showWeights != 0);
  Work<T> w(area);
  // Depends on the centre alone, so one map serves all phases; it must be made before refine puts
  // weightError to its other uses.
  activityMap(c.plane(), kM, kM, w.activity, w.weightError);
  for (int p = 0; p < 4; ++p) {
    const bool refines = sigma[p] >= 0.51f;
    if (p == 0 && !refines) {
      c.copyTo(*out[0]);
      continue;
    }
    interpolatePhase(c, *out[p], kPhase[p][0], kPhase[p][1]);
    if (refines) core.refine(p, set, w, showWeights != 0);
  }
  // The pointer is loaded once, so a concurrent exchange cannot change it between test and call.
  // Refused calls and the quick path record nothing.
  if (TileCoreProbe* probe = gProbe.load()) probe->record(core.record);
  return 1;
}

}  // namespace

// Returns the previous probe so that a caller can put it back; the probe is not owned here and
// must outlive any call that may have loaded it.
TileCoreProbe* setTileCoreProbe(TileCoreProbe* probe) { return gProbe.exchange(probe); }

int upscale2xCore(ImgBuf<unsigned char, 1>* blocks, int centre, ImgBuf<unsigned char, 1>& phase0,
                  ImgBuf<unsigned char, 1>& phase1, ImgBuf<unsigned char, 1>& phase2, ImgBuf<unsigned char, 1>& phase3,
                  const float sigma[4], float amount, const float ownWeight[4], const int keep[2],
                  const float balance[4], int showWeights) {
  ImgBuf<unsigned char, 1>* const out[4] = {&phase0, &phase1, &phase2, &phase3};
  return runTileCore(blocks, centre, out, sigma, amount, ownWeight, keep, balance, showWeights);
}

int upscale2xCore(ImgBuf<short, 1>* blocks, int centre, ImgBuf<short, 1>& phase0, ImgBuf<short, 1>& phase1,
                  ImgBuf<short, 1>& phase2, ImgBuf<short, 1>& phase3, const float sigma[4], float amount,
                  const float ownWeight[4], const int keep[2], const float balance[4], int showWeights) {
  ImgBuf<short, 1>* const out[4] = {&phase0, &phase1, &phase2, &phase3};
  return runTileCore(blocks, centre, out, sigma, amount, ownWeight, keep, balance, showWeights);
}
