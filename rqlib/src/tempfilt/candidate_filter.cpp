// Multi-frame candidate filter: checks, quick path, global motion, luma pre-sharpening,
// spatial and temporal candidates into a two-section candidate set, blend, weight display.
#include "tempfilt/candidate_filter.h"

#include <algorithm>
#include <cmath>

#include "kernels/block_ops.h"
#include "kernels/candidate_set.h"
#include "kernels/motion_search.h"
#include "kernels/two_x_candidates.h"
#include "sr/core_p3.h"
#include "sr/phase_pairs.h"

using U8 = unsigned char;
using Frame = ImgBufP3<U8>;
using Plane = ImgBuf<U8, 1>;

namespace {

// Rebuilds the centre one of 2n + 1 frames by ranking candidate pixel pairs and blending the best
// of them with the centre. Both public entries go through filterFrame, which refuses, copies, or
// sets up a Filter and calls run. The order in run matters: motion is searched on the frames as
// delivered, then they are sharpened in place, the centre is copied to the output, and candidates
// measured against that output fill the set. The blend overwrites the output last.
constexpr int kMaxN = 4;
// Temporal windows shift by up to k times the motion plus an offset of at most 3, so this pad
// keeps reads inside the frame. Example: n = 2 and range 4 give a margin of 2 * 4 + 8 = 16.
constexpr int kMarginPad = 8;  // margin beyond the motion's reach (n x range)

// Images of the inner region's size, overwritten by each candidate in turn.
struct Work {
  Frame value;
  Plane err, weightErr, scratch;
  explicit Work(const ImgSize& s) {
    value.resize(s);
    for (Plane* p : {&err, &weightErr, &scratch}) p->resize(s);
  }
};

bool sameSizes(const Frame* frames, int n) {
  for (int i = 0; i <= 2 * n; ++i)
    if (!(frames[i].size == frames[n].size)) return false;
  return true;
}

// Lives for one call and only refers to the caller's frames, output and settings. The vector stays
// (0, 0) when the motion search is skipped.
struct Filter {
  Frame* frames;
  int n;
  Frame& out;
  const CandidateFilterSettings& s;
  bool blurred;
  int mx, my;
  ImgSize region;
  CoreP3PhaseSettings weights;
  int vx = 0, vy = 0;

  // Each offset gives two windows mirrored about the pixel: with mx = 16, ox = 1 reads from
  // columns 17 and 15. Entries 0..keep[0] - 1 belong to this section.
  void spatialCandidates(CCandidateSetP3& set, Work& w) const {
    const Frame& c = frames[n];
    const PhasePairs pairs = phasePairs(0, 0);
    for (int j = 0; j < pairs.count; ++j) {
      const int ox = pairs.g[j], oy = pairs.c[j];
      if (blurred)
        evalDirCandidate2xBlur(out, c, s.errSigma[0], weights.chromaWeight, weights.spatialWeight, mx, my, mx + ox,
                               my + oy, mx - ox, my - oy, w.err, w.value, w.weightErr, w.scratch);
      else
        evalDirCandidate2x(out, c, weights.chromaWeight, weights.spatialWeight, mx, my, mx + ox, my + oy, mx - ox,
                           my - oy, w.err, w.value, w.weightErr, w.scratch);
      set.insert(w.err, w.value, &w.weightErr, 0, s.keep[0] - 1);
    }
  }

  // Fills the entries after the spatial ones: keep {3, 2} gives 3..4 here. The frame pair mirrors
  // both motion and offset: k = 2, vx = 1, ox = 1 reads at mx - 1 in frame n - 2 and mx + 1 in
  // frame n + 2.
  void temporalCandidates(CCandidateSetP3& set, Work& w) const {
    const int first = s.keep[0], last = s.keep[0] + s.keep[1] - 1;
    for (int k = 1; k <= n; ++k) {
      int offsets[7];
      const int count = candidateFilterOffsets(k, vx, vy, offsets);
      for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
          const int ox = offsets[j], oy = offsets[i];
          const int ax = mx + ox - k * vx, ay = my + oy - k * vy;
          const int bx = mx - ox + k * vx, by = my - oy + k * vy;
          if (blurred)
            evalTempCandidate2xBlur(out, frames[n - k], frames[n + k], s.errSigma[1], weights.chromaWeight,
                                    weights.temporalWeight, mx, my, ax, ay, bx, by, w.err, w.value, w.weightErr,
                                    w.scratch);
          else
            evalTempCandidate2x(out, frames[n - k], frames[n + k], weights.chromaWeight, weights.temporalWeight, mx,
                                my, ax, ay, bx, by, w.err, w.value, w.weightErr, w.scratch);
          set.insert(w.err, w.value, &w.weightErr, first, last);
        }
    }
  }

  void run() {
    weights = coreP3PhaseSettings(s.balance, s.chroma);
    if (weights.temporal && n > 0) searchMotionSym(frames, n, mx, my, &region, s.range[0], s.range[1], &vx, &vy);
    {
      UnsharpWork<U8> sharpen;
      const float amounts[3] = {s.amount, 1.f, 1.f};
      for (int i = 0; i <= 2 * n; ++i) unsharpMask3(sharpen, frames[i], amounts, false);
    }
    CCandidateSetP3 set(region.width, region.height, mx, my, s.keep[0] + s.keep[1], true, s.showWeights != 0);
    Work w(region);
    // The sharpened centre is every candidate's reference and the blend's own value.
    frames[n].copyTo(out);
    if (weights.spatial) spatialCandidates(set, w);
    if (weights.temporal) temporalCandidates(set, w);
    // An own weight of 0 would leave pixels whose candidates all weigh 0 dividing 0 by 0.
    set.blendWeighted(s.sigma, std::max(s.ownWeight, 1e-6f), out, nullptr, 0, kMaxCandidates - 1);
    if (s.showWeights) {
      const Plane& map = set.confidence;
      vk::copy(vk::whole(map), vk::Block<U8>{vk::whole(out, 2).row(my) + mx, out.step, region});
    }
  }
};

int filterFrame(Frame* frames, int n, Frame& out, const CandidateFilterSettings& s, bool blurred) {
  if (frames == nullptr || n < 0) return 0;  // no centre frame to copy
  const Frame& c = frames[n];
  // The ranges are still unchecked here, so 64-bit arithmetic keeps a huge one from overflowing;
  // it then yields a negative inner size and is refused.
  const long long mx = (long long)(std::min(n, kMaxN)) * s.range[0] + kMarginPad;
  const long long my = (long long)(std::min(n, kMaxN)) * s.range[1] + kMarginPad;
  const long long innerW = c.size.width - 2 * mx, innerH = c.size.height - 2 * my;
  // The n test comes first, so sameSizes never reads more than nine frames.
  if (n > kMaxN || innerW < 2 || innerH < 2 || !candidateFilterSettingsUsable(s) || !sameSizes(frames, n)) {
    c.copyTo(out);
    return 0;
  }
  if (s.sigma < 0.50001f) {
    c.copyTo(out);
    return 1;
  }
  Filter f{frames, n, out, s, blurred, int(mx), int(my), ImgSize(int(innerW), int(innerH)), {}};
  f.run();
  return 1;
}

}  // namespace

bool candidateFilterSettingsUsable(const CandidateFilterSettings& s) {
  for (float v : {s.sigma, s.amount, s.ownWeight, s.chroma, s.balance, s.errSigma[0], s.errSigma[1]})
    if (!std::isfinite(v)) return false;
  const int e0 = s.keep[0], e1 = s.keep[1];
  // Subtracting e1, already known to be at least 1, avoids the overflow that e0 + e1 could have.
  return s.range[0] >= 0 && s.range[1] >= 0 && e0 >= 1 && e1 >= 1 && e0 <= kMaxCandidates - e1;
}

int candidateFilterOffsets(int k, int vx, int vy, int (&offsets)[7]) {
  const bool still = vx == 0 && vy == 0;
  const bool small = !still && vx <= 1 && vy <= 1;
  int reach = -1;  // offsets -reach..reach; none below 0
  if (k == 1) reach = 3;
  else if (k == 2) reach = 2;
  else if (k == 3) reach = still ? 2 : 1;
  else if (k == 4) reach = still || small ? 1 : -1;
  int count = 0;
  // A reach of -1 starts the loop at 1, beyond its end, so the count is 0 and the caller skips
  // that frame pair.
  for (int o = -reach; o <= reach; ++o) offsets[count++] = o;
  return count;
}

int candidateFilterP3Blur(Frame* frames, int n, Frame& out, const CandidateFilterSettings& s) {
  return filterFrame(frames, n, out, s, true);
}

int candidateFilterP3(Frame* frames, int n, Frame& out, const CandidateFilterSettings& s) {
  return filterFrame(frames, n, out, s, false);
}
