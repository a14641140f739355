// Seven-frame 2x: checks, spatial estimates, global motion, the candidates of each phase
// (phase (0, 0) from whole-pixel pairs, the half-sample phases from an error pair that
// crosses the centre at a whole pixel and a value pair one frame nearer that crosses it at
// the phase position, both judged against a structure map of the phase) and the blend.
#include "seven_frame_2x.h"

#include <algorithm>

#include "kernels/block_ops.h"
#include "kernels/list_blend.h"
#include "kernels/motion_search.h"
#include "kernels/pair_evaluators.h"
#include "phase_interpolation.h"

using vk::Block;
using U8 = unsigned char;
using Frame = ImgBufP3<U8>;

namespace {

constexpr int kLeft = 22, kTop = 18;  // the refined region starts here, as far from the far edges
constexpr int kMaxList = CandidateList::kCapacity;
constexpr int kPhase[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// One axis of a half-sample candidate: the error pair at frame distance h crosses the
// centre at a whole pixel (offsets eA + eB = 0), the value pair at distance m = h - 1 at
// the half-sample position (vA + vB = 1).
struct AxisCase {
  int h, m, eA, eB, vA, vB;
};
constexpr AxisCase kAxisCases[8] = {{2, 1, 3, -3, 2, -1},  {2, 1, 1, -1, 1, 0},  {2, 1, -1, 1, 0, 1},
                                    {2, 1, -3, 3, -1, 2},  {3, 2, 2, -2, 2, -1}, {3, 2, 1, -1, 1, 0},
                                    {3, 2, -1, 1, 0, 1},   {3, 2, -2, 2, -1, 2}};

// Frames 0..2n all of the centre's size, with n in 3..5: the candidates read n - 3..n + 3
// and the motion search every frame, up to 5 x 4 columns and 5 x 3 rows away, which the
// 22 x 18 margin holds.
bool framesUsable(const Frame* frames, int n) {
  if (n < 3 || n > 5) return false;
  for (int i = 0; i <= 2 * n; ++i)
    if (frames[i].size != frames[n].size) return false;
  return true;
}

// The list algorithm's work plus the structure map (t, g), the error plane and a scratch plane.
struct Work : CandidateBlendWork {
  BytePlane t, g, e, work;

  Work(const ImgSize& s, int k) : CandidateBlendWork(s, k) {
    for (BytePlane* p : {&t, &g, &e, &work}) p->alloc(s);
  }
};

struct SevenFrame2x {
  const Frame* frames;
  int n;
  Frame* const (&out)[4];
  int dx = 0, dy = 0;
  Work& w;

  const Frame& centre() const { return frames[n]; }
  Block<const U8> luma(const Frame& f, int ox, int oy) const { return vk::at(f, 0, kLeft + ox, kTop + oy, w.region); }

  void insert() {
    w.e.median3Sep(w.work);
    w.list.insert(w.e, w.value, w.work);
  }

  // Phase (0, 0): pairs of frames n -/+ m about the same sample, 25 offsets around m
  // times the motion.
  void wholePixelCandidates(const Frame& x) {
    for (int m = 1; m <= n - 1; ++m)
      for (int oy = -2; oy <= 2; ++oy)
        for (int ox = -2; ox <= 2; ++ox) {
          const int u = m * dx + ox, v = m * dy + oy;
          evalSymPair(x, frames[n - m], frames[n + m], kLeft, kTop, Shift{-u, -v}, Shift{u, v}, w.e, w.value);
          insert();
        }
  }

  // dst = min(255, |p - x| + |q - x|), tmp a region-sized scratch plane.
  static void pairDistance(Block<const U8> p, Block<const U8> q, Block<const U8> x, Block<U8> dst, Block<U8> tmp) {
    vk::absDiff(p, x, dst);
    vk::absDiff(q, x, tmp);
    vk::addSat(vk::asConst(dst), vk::asConst(tmp), dst);
  }

  // T: how far the phase's estimate lies from the two pairs of neighbours it sits between,
  // less the threshold; G: T smoothed.
  void structureMap(int p, const Frame& x, float sigma) {
    const Frame& c = centre();
    const Frame& x11 = *out[3];
    const Block<const U8> ref = luma(x, 0, 0);
    const Block<U8> t = vk::whole(w.t), g = vk::whole(w.g), tmp = vk::whole(w.e);
    if (p == 1) {
      pairDistance(luma(c, 0, 0), luma(c, 1, 0), ref, t, tmp);
      pairDistance(luma(x11, 0, -1), luma(x11, 0, 0), ref, g, tmp);
    } else if (p == 2) {
      pairDistance(luma(c, 0, 0), luma(c, 0, 1), ref, t, tmp);
      pairDistance(luma(x11, -1, 0), luma(x11, 0, 0), ref, g, tmp);
    } else {
      pairDistance(luma(c, 0, 0), luma(c, 1, 0), ref, t, tmp);
      pairDistance(luma(c, 0, 1), luma(c, 1, 1), ref, g, tmp);
    }
    vk::mean(vk::asConst(t), vk::asConst(g), t);
    vk::subConstSat(t, sevenFrameStructureThreshold(sigma));
    w.t.copyTo(w.g);
    w.g.gaussSmooth(2.5f, 2.5f, w.work);
  }

  // One half-sample candidate: error pair (a at ea, b at eb) at distance h, value pair
  // (a2 at va, b2 at vb) at distance m.
  void halfSampleCandidate(const Frame& x, int h, int m, Shift ea, Shift eb, Shift va, Shift vb) {
    evalSymPairErrorBias(centre(), frames[n - h], frames[n + h], ea, eb, w.g, x, frames[n - m], frames[n + m], va, vb,
                         w.t, kLeft, kTop, w.e, w.value);
    insert();
  }

  void halfSampleCandidates(int p, const Frame& x) {
    if (p == 1 || p == 2) {
      const bool columns = p == 1;  // the phase's half sample lies along the columns
      // Offsets (along the phase's axis, across it) as (x, y).
      const auto at = [columns](int along, int across) {
        return columns ? Shift{along, across} : Shift{across, along};
      };
      const int dAlong = columns ? dx : dy, dAcross = columns ? dy : dx;
      for (int s = -2; s <= 2; ++s)
        for (const AxisCase& c : kAxisCases) {
          const int h = c.h, m = c.m;
          halfSampleCandidate(x, h, m, at(c.eA - h * dAlong, -h * s - h * dAcross),
                              at(c.eB + h * dAlong, h * s + h * dAcross), at(c.vA - m * dAlong, -m * s - m * dAcross),
                              at(c.vB + m * dAlong, m * s + m * dAcross));
        }
      return;
    }
    for (int group = 0; group < 2; ++group)
      for (int i = 4 * group; i < 4 * group + 4; ++i)
        for (int j = 4 * group; j < 4 * group + 4; ++j) {
          const AxisCase &cx = kAxisCases[i], &cy = kAxisCases[j];
          const int h = cx.h, m = cx.m;
          halfSampleCandidate(x, h, m, Shift{cx.eA - h * dx, cy.eA - h * dy}, Shift{cx.eB + h * dx, cy.eB + h * dy},
                              Shift{cx.vA - m * dx, cy.vA - m * dy}, Shift{cx.vB + m * dx, cy.vB + m * dy});
        }
  }

  void refine(int p, float sigma, float own, bool showWeights) {
    Frame& x = *out[p];
    w.list.clear();
    if (p == 0) {
      wholePixelCandidates(x);
    } else {
      structureMap(p, x, sigma);
      halfSampleCandidates(p, x);
    }
    w.blendInto(sigma, own, x, kLeft, kTop, p == 3 && showWeights ? &w.weightMap : nullptr);
  }
};

}  // namespace

U8 sevenFrameStructureThreshold(float sigma) {
  const float v = sigma + 0.4f;
  if (!(v < 255.f)) return 255;
  return v <= 0.f ? U8(0) : static_cast<U8>(static_cast<int>(v));
}

int sr_2X_7YFrameYCbCr(const Frame* frames, int n, Frame& out00, Frame& out10, Frame& out01, Frame& out11,
                       const float sigma[4], const float ownWeight[4], int listSize, int showWeights) {
  if (frames == nullptr || n < 0) return 0;  // no centre frame to copy
  Frame* const out[4] = {&out00, &out10, &out01, &out11};
  const Frame& c = frames[n];
  const ImgSize region(c.size.width - 2 * kLeft, c.size.height - 2 * kTop);
  // Every output takes the centre frame first: it has the frame's size, and the three
  // edge samples the interpolation does not write are the frame's own.
  for (Frame* o : out) c.copyTo(*o);
  if (region.width < 2 || region.height < 2 || listSize < 1 || listSize > kMaxList || !framesUsable(frames, n))
    return 0;
  float own[4];
  for (int p = 0; p < 4; ++p) own[p] = std::max(1e-6f, 255.f * ownWeight[p]);
  for (int p = 0; p < 4; ++p) interpolatePhase(c, *out[p], kPhase[p][0], kPhase[p][1]);
  if (std::all_of(sigma, sigma + 4, [](float s) { return s < 0.51f; })) return 1;

  Work w(region, listSize);
  SevenFrame2x sr{frames, n, out, 0, 0, w};
  searchMotionSym(frames, n, kLeft, kTop, &region, 4, 3, &sr.dx, &sr.dy);
  for (int p = 0; p < 4; ++p)
    if (double(sigma[p]) > 0.51) sr.refine(p, sigma[p], own[p], showWeights != 0);
  if (showWeights)
    for (Frame* o : out)
      vk::copy(vk::asConst(vk::whole(w.weightMap)), Block<U8>{vk::whole(*o, 2).row(kTop) + kLeft, o->step, region});
  return 1;
}
