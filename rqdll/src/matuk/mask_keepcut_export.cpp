// Trimap to alpha over a region of the caller's mask: the pixels that are neither CUT (0)
// nor KEEP (255) receive a soft alpha solved from the colours around them. The work area
// is the region with its margin band, or the box of open pixels; the alpha is solved on
// the coarsest pyramid level the memory allows, filtered, expanded level by level with
// the guided up-sampling and, in high quality, re-solved on a fine level in overlapping
// tiles. Computed pixels end in 1..254; painted pixels and the margin band never change;
// after a failure the mask is as it was. Marks that cannot decide the alpha of the level
// to solve (mask_mark_reach.h) are answered with 1, nothing computed, before its solve.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_set.h"
#include "platform/ipp/ipp_stats.h"
#include "platform/ipp/ipp_threshold.h"
#include "rqdll/src/matuk/zvimatuk20.h"
#include "rqdll/src/matuk/mask_limit_road.h"
#include "rqdll/src/matuk/mask_mark_reach.h"
#include "rqdll/src/matuk/mask_matting_lock.h"
#include "rqdll/src/matuk/mask_plane_arguments.h"
#include "rqdll/src/matuk/mask_solver_fallback.h"
#include "rqdll/src/matuk/mask_work_plan.h"
#include "zvenhlib/mask/cross_bilateral.h"
#include "zvenhlib/mask/mask_pyramid.h"
#include "zvenhlib/matting/matting_solver.h"
#include "zvutils/memory_budget.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/progress.h"
#include "zvutils/ipp_status.h"

namespace {

using Plane = GIMG<unsigned char>;

constexpr int kProgressTotal = 10000;
constexpr int kFixedBand = 4;           // rows / columns a tile takes from its neighbours
constexpr int kMinTileUnknown = 6;      // tiles with fewer open pixels are skipped
constexpr float kRangeSigma = 15.0f;    // of the cross bilateral filter of the alpha
constexpr float kSpatialSigma = 0.825f;
constexpr float kCentreWeight = 1e-6f;

// Bytes of the known mask that are known: every one but 0.
const zvmask::KnownBytes kKnownMaskBytes = [] {
  zvmask::KnownBytes k{};
  k.fill(true);
  k[0] = false;
  return k;
}();

// Widths of the fixed context band on each side of the region inside the work area.
struct Bands {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any() const { return left || top || right || bottom; }
};

struct WorkArea {
  int x, y, width, height;
  Bands bands;
};

// Pixels of a 0/255 mask that are 0: the pixels to solve.
std::int64_t zeroCount(const unsigned char* data, int step, int width, int height) {
  Ipp64f sum = 0.0;
  zv::checkIpp(ippiSum_8u_C1R(data, step, {width, height}, &sum));
  return std::int64_t(double(std::int64_t(width) * height) - sum / 255.0);
}
std::int64_t zeroCount(const Plane& p) { return zeroCount(p.data, p.step, p.roiWidth, p.roiHeight); }

// Sets the bands of a plane to 255 (a band of width 0 or less is skipped).
void fillBorderBands(Plane& p, const Bands& b) {
  const int w = p.roiWidth, h = p.roiHeight;
  if (b.top > 0) zv::checkIpp(ippiSet_8u_C1R(255, p.data, p.step, {w, b.top}));
  if (b.bottom > 0) zv::checkIpp(ippiSet_8u_C1R(255, p.row(h - b.bottom), p.step, {w, b.bottom}));
  if (b.left > 0) zv::checkIpp(ippiSet_8u_C1R(255, p.data, p.step, {b.left, h}));
  if (b.right > 0) zv::checkIpp(ippiSet_8u_C1R(255, p.data + (w - b.right), p.step, {b.right, h}));
}

// The three colour planes of one pyramid level at a pixel offset, for the solver and the
// filter, which take one row step for all three.
struct LevelPlanes {
  const unsigned char* bytes[3];
  int step;
  LevelPlanes(IMG<unsigned char, 1>* const planes[3], int x, int y) : step(planes[0]->step) {
    for (int k = 0; k < 3; ++k) {
      if (planes[k]->step != step) throw std::logic_error("colour planes of one level differ in row step");
      bytes[k] = planes[k]->row(y) + x;
    }
  }
};

// Solve and filter of one piece in place on its alpha: the solver writes the pixels whose
// known byte is 0 (levels 0 / 255, no sharpening), the filter smooths along the colours.
void solvePiece(const LevelPlanes& planes, int width, int height, const unsigned char* known, int knownStep,
                unsigned char* alpha, int alphaStep, bool postFilter) {
  zvmask::solveDirectOrIterative([](MattingSolver&) {}, [&](MattingSolver& solver) {
    solver.solveTile(planes.bytes, planes.step, width, height, known, knownStep, alpha, alphaStep);
  });
  if (!postFilter) return;
  unsigned char* alphaPlanes[1] = {alpha};
  CBLFRGB(width, height, alphaPlanes, alphaStep, 1, planes.bytes, planes.step, 3, 1, kRangeSigma, kSpatialSigma,
          kCentreWeight);
}

// Re-solves one level in overlapping tiles; each tile keeps the values of its neighbours'
// and the coarser level's work in the 4-pixel bands it shares with them.
void refineAlphaTiles(IMG<unsigned char, 1>* const planes[3], const IMG<unsigned char, 1>& known,
                      IMG<unsigned char, 1>& alpha, bool postFilter) {
  const int width = alpha.roiWidth, height = alpha.roiHeight;
  const zvmask::TilePlan plan = zvmask::chooseOnTheBudget(
      "refinement tiles of", [&](int budget) { return zvmask::refineTilePlan(width, height, budget); },
      [](const zvmask::TilePlan& p) { return std::to_string(p.across.size) + " x " + std::to_string(p.down.size); });
  progressSet(kProgressTotal, plan.progressStep);
  const int tw = plan.across.size, th = plan.down.size;
  Plane alphaTile(tw, th, zv::ImgAlloc::Guarded), knownTile(tw, th, zv::ImgAlloc::Guarded);
  int x = 0, y = 0;
  for (;;) {
    Bands fixed{x == 0 ? 0 : kFixedBand, y == 0 ? 0 : kFixedBand, kFixedBand, kFixedBand};
    if (x + tw >= width) x = width - tw, fixed.right = 0;
    if (y + th >= height) y = height - th, fixed.bottom = 0;
    const unsigned char* knownAt = known.row(y) + x;
    unsigned char* alphaAt = alpha.row(y) + x;
    if (zeroCount(knownAt, known.step, tw, th) >= kMinTileUnknown) {
      zv::checkIpp(ippiCopy_8u_C1R(alphaAt, alpha.step, alphaTile.data, alphaTile.step, {tw, th}));
      zv::checkIpp(ippiCopy_8u_C1R(knownAt, known.step, knownTile.data, knownTile.step, {tw, th}));
      fillBorderBands(knownTile, fixed);
      solvePiece(LevelPlanes(planes, x, y), tw, th, knownTile.data, knownTile.step, alphaTile.data,
                 alphaTile.step, postFilter);
      progressKick();
      // Known pixels keep the level's values; the rest of the tile goes back.
      zv::checkIpp(ippiCopy_8u_C1MR(alphaAt, alpha.step, alphaTile.data, alphaTile.step, {tw, th}, knownAt, known.step));
      zv::checkIpp(ippiCopy_8u_C1R(alphaTile.data, alphaTile.step, alphaAt, alpha.step, {tw, th}));
    }
    if (x < width - tw)
      x += plan.across.step;
    else if (y >= height - th)
      break;
    else
      x = 0, y += plan.down.step;
  }
  alphaTile.release();
  knownTile.release();
}

// The alpha of the work area into the mask view: pyramid level from the budget, one
// solve there, then expansion (and in high quality a tiled re-solve of a fine level).
// False, with the mask view untouched, when the known pixels of the level to solve cannot
// decide its alpha (the marks too few or too far apart, or lost by the halving).
bool solveMaskPyramid(Plane* const planes[3], Plane& known, Plane& mask, int highQuality, bool postFilter) {
  const std::int64_t pixels = std::int64_t(planes[0]->roiWidth) * planes[0]->roiHeight;
  const std::int64_t toSolve = zeroCount(known);
  const zvmask::PyramidChoice choice = zvmask::chooseOnTheBudget(
      "keep/cut matting solved at pyramid", [&](int budget) { return zvmask::pyramidLevel(toSolve, pixels, budget, highQuality); },
      [](const zvmask::PyramidChoice& c) { return "level " + std::to_string(c.level); });
  progressSet(kProgressTotal, choice.progressStep);
  // A level the area is too small for (under 2 pixels to halve) is not built: the
  // coarsest level that can be built is used.
  MaskPyr pyramid;
  IMG<unsigned char, 1>* const level0[3] = {planes[0], planes[1], planes[2]};
  int levels = choice.level;
  while (pyramid.build(level0, &known, &mask, levels) != 0)
    if (--levels < 0) throw std::logic_error("the work images do not form a pyramid");
  const int top = pyramid.levels;
  IMG<unsigned char, 1>* const topPlanes[3] = {pyramid.planes[0][top], pyramid.planes[1][top],
                                                pyramid.planes[2][top]};
  IMG<unsigned char, 1>& topKnown = *pyramid.known[top];
  IMG<unsigned char, 1>& topMask = *pyramid.mask[top];
  const int wl = topMask.roiWidth, hl = topMask.roiHeight;
  const std::int64_t unknown = zeroCount(topKnown.data, topKnown.step, topKnown.roiWidth, topKnown.roiHeight);
  if (unknown < 3) return true;  // nothing to solve
  if (!zvmask::markReach(topKnown.data, topKnown.step, wl, hl, kKnownMaskBytes).decides()) return false;
  solvePiece(LevelPlanes(topPlanes, 0, 0), wl, hl, topKnown.data, topKnown.step, topMask.data, topMask.step,
             postFilter);
  progressKick();

  const auto refine = [&](int level) {
    IMG<unsigned char, 1>* const levelPlanes[3] = {pyramid.planes[0][level], pyramid.planes[1][level],
                                                   pyramid.planes[2][level]};
    refineAlphaTiles(levelPlanes, *pyramid.known[level], *pyramid.mask[level], postFilter);
  };
  if (!highQuality || top == 0) {
    for (int n = top; n >= 1; --n) pyramid.expand(n);
  } else if (top == 1) {
    pyramid.expand(1);
    refine(0);
  } else {
    for (int n = top; n >= 2; --n) pyramid.expand(n);
    refine(1);
    pyramid.expand(1);
  }
  return true;
}

// The region clipped to the image, then widened by the margin band or narrowed to the box
// of open pixels. Returns 0 with the area set, or the export's answer (1 nothing
// computed, 0 too few pixels to solve).
int chooseWorkArea(const KeepCutParams& p, WorkArea& area) {
  const std::int64_t x0 = std::max(p.roiX, 0), y0 = std::max(p.roiY, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(p.roiX) + p.roiWidth, p.width);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(p.roiY) + p.roiHeight, p.height);
  if (x1 <= x0 || y1 <= y0) return 1;
  const int rx = int(x0), ry = int(y0), rw = int(x1 - x0), rh = int(y1 - y0);
  const int m = p.margin;
  Bands b;
  if (m >= 1) b = {std::min(rx, m), std::min(ry, m), std::min(m, p.width - rx - rw), std::min(m, p.height - ry - rh)};
  if (b.any()) {
    area = {rx - b.left, ry - b.top, b.left + rw + b.right, b.top + rh + b.bottom, b};
    return -1;
  }
  int bx = 0, bw = 0, by = 0, bh = 0, keep = 0, cut = 0;
  zvMaskBBox(0, p.mask + std::ptrdiff_t(ry) * p.maskStep + rx, p.maskStep, rw, rh, &bx, &bw, &by, &bh, &keep, &cut,
             0, TRIMAP_KEEP, TRIMAP_CUT);
  if (bw < 1 || bh < 1) return 1;
  if (std::int64_t(bw) * bh - keep - cut < 3) return 0;
  if (!zvmask::enoughMarks(keep, cut)) return 1;
  area = {rx + bx, ry + by, bw, bh, Bands{}};
  return -1;
}

int keepCutToAlpha(const KeepCutParams& p, int highQuality) {
  progressInit(p.progress, p.progressData, kProgressTotal, 10);
  WorkArea a{};
  if (const int early = chooseWorkArea(p, a); early >= 0) return early;
  const int w = a.width, h = a.height;
  const Bands& b = a.bands;

  std::unique_ptr<Plane> colour[3];
  for (int k = 0; k < 3; ++k) {
    colour[k] = std::make_unique<Plane>(w, h, zv::ImgAlloc::Guarded);
    const unsigned char* channel = p.image + std::ptrdiff_t(a.y) * p.imageStep + std::ptrdiff_t(a.x) * 4 + (2 - k);
    zv::checkIpp(ippiCopy_8u_C4C1R(channel, p.imageStep, colour[k]->data, colour[k]->step, {w, h}));
  }
  Plane view(w, h, p.mask + std::ptrdiff_t(a.y) * p.maskStep + a.x, p.maskStep);
  Plane known(w, h, zv::ImgAlloc::Guarded);
  zv::checkIpp(ippiSet_8u_C1R(0, known.data, known.step, {w, h}));
  zv::parallelFor(0, h, [&](int y) {
    unsigned char* k = known.row(y);
    if (y < b.top || y >= h - b.bottom) {
      std::fill_n(k, w, 255);
      return;
    }
    const unsigned char* v = view.row(y);
    for (int x = 0; x < w; ++x)
      k[x] = (x < b.left || x >= w - b.right || v[x] == TRIMAP_CUT || v[x] == TRIMAP_KEEP) ? 255 : 0;
  });
  Plane saved(w, h, zv::ImgAlloc::Guarded);
  zv::checkIpp(ippiCopy_8u_C1R(view.data, view.step, saved.data, saved.step, {w, h}));
  bool solved = false;  // else the marks could not decide the alpha: nothing computed
  try {
    Plane* const planes[3] = {colour[0].get(), colour[1].get(), colour[2].get()};
    solved = solveMaskPyramid(planes, known, view, highQuality, true);
    for (auto& c : colour) c->release();
    if (solved) {
      zv::checkIpp(ippiThreshold_LTValGTVal_8u_C1IR(view.data, view.step, {w, h}, 1, 1, 254, 254));
      zv::checkIpp(ippiCopy_8u_C1MR(saved.data, saved.step, view.data, view.step, {w, h}, known.data, known.step));
    }
    known.release();
  } catch (...) {
    zv::checkIpp(ippiCopy_8u_C1R(saved.data, saved.step, view.data, view.step, {w, h}));
    throw;
  }
  saved.release();
  return solved ? 0 : 1;
}

bool usable(const KeepCutParams* p) {
  if (!p || !p->image || !p->mask || p->width < 0 || p->height < 0) return false;
  return std::int64_t(p->imageStep) >= std::int64_t(p->width) * 4 && zvmask::planeUsable(p->mask, p->maskStep, p->width, p->height, 1);
}

}  // namespace

ZV_EXPORT int zvKeepCutToAlpha(KeepCutParams* params, int highQuality) noexcept {
  if (!usable(params)) return zv::kExportOtherFailure;
  return zvmask::exportResult([&] {
    const zvmask::MattingCall call;
    return keepCutToAlpha(*params, highQuality);
  });
}
