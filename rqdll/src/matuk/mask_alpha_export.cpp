// Whole-image matting of a trimap and the small smoothing filter of 8-bit planes. The
// matting solves the alpha at full size, or on halved or reduced copies brought back by
// the guided 2x up-sampling, as the free memory allows; the trimap is saved first so that
// a failure leaves it as it was and the result never invents a 0 or 255. A trimap whose
// marks cannot decide the alpha at the solving size is answered with 0, nothing computed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_gauss_fixed.h"
#include "platform/ipp/ipp_median.h"
#include "platform/ipp/ipp_resize.h"
#include "rqdll/src/matuk/zvimatuk20.h"
#include "rqdll/src/matuk/mask_limit_road.h"
#include "rqdll/src/matuk/mask_mark_reach.h"
#include "rqdll/src/matuk/mask_matting_lock.h"
#include "rqdll/src/matuk/mask_plane_arguments.h"
#include "rqdll/src/matuk/mask_solver_fallback.h"
#include "rqdll/src/matuk/mask_work_plan.h"
#include "zvenhlib/mask/cross_bilateral.h"
#include "zvenhlib/matting/matting_solver.h"
#include "zvenhlib/scale2x/dnsample_2x.h"
#include "zvenhlib/scale2x/upsample_2x.h"
#include "zvutils/memory_budget.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/progress.h"
#include "zvutils/ipp_status.h"
#include "zvutils/call_threads.h"

namespace {

using Plane = GIMG<unsigned char>;
using PlaneSet = std::array<Plane*, 3>;

constexpr float kPostStep = 3.0f;        // the solver's sharpening after the solve
constexpr float kRangeSigma = 10.0f;     // of the cross bilateral filter of the alpha
constexpr float kSpatialSigma = 0.825f;
constexpr float kCentreWeight = 1e-6f;
constexpr float kUpsampleSigma = 10.0f;  // of the guided 2x up-sampling

unsigned char levelByte(int level) { return static_cast<unsigned char>(std::clamp(level, 0, 255)); }

// v - low (saturated at 0) times min(255, 16320 / m) / 64, rounded half to even and
// saturated, with m = max(1, high - low); nothing when m reaches 255.
void stretchLevels(Plane& alpha, int high, int low) {
  // In 64 bits: levels from the whole int range must not wrap the difference.
  const long long m = std::max(1LL, static_cast<long long>(high) - low);
  if (m >= 255) return;
  const int gain = std::min(255, 16320 / int(m));
  zv::checkIpp(alpha.status = ippiSubC_8u_C1IRSfs(levelByte(low), alpha.data, alpha.step, alpha.roiSize(), 0));
  zv::checkIpp(alpha.status = ippiMulC_8u_C1IRSfs(Ipp8u(gain), alpha.data, alpha.step, alpha.roiSize(), 6));
}

// Solve, filter and stretch of one size, in place on its trimap.
void solveLevel(const PlaneSet& planes, Plane& trimap, int solverHigh, int solverLow, int stretchHigh,
                int stretchLow) {
  const unsigned char* const bytes[3] = {planes[0]->data, planes[1]->data, planes[2]->data};
  const int width = trimap.roiWidth, height = trimap.roiHeight;
  zvmask::solveDirectOrIterative(
      [&](MattingSolver& solver) {
        solver.lowLevel = levelByte(solverLow);
        solver.highLevel = levelByte(solverHigh);
        solver.postFilter = kPostStep;
      },
      [&](MattingSolver& solver) { solver.solve(bytes, planes[0]->step, width, height, trimap.data, trimap.step); });
  progressKick();
  unsigned char* alpha[1] = {trimap.data};
  CBLFRGB(width, height, alpha, trimap.step, 1, bytes, planes[0]->step, 3, 1, kRangeSigma, kSpatialSigma,
          kCentreWeight);
  progressKick();
  stretchLevels(trimap, stretchHigh, stretchLow);
}

// Three guarded planes and a trimap of the solving size.
struct SmallImages {
  std::unique_ptr<Plane> planes[3], trimap;
  SmallImages(int width, int height) {
    for (auto& p : planes) p = std::make_unique<Plane>(width, height, zv::ImgAlloc::Guarded);
    trimap = std::make_unique<Plane>(width, height, zv::ImgAlloc::Guarded);
  }
  PlaneSet set() const { return {planes[0].get(), planes[1].get(), planes[2].get()}; }
  void release() {
    for (auto& p : planes) p->release();
    trimap->release();
  }
};

// The planes reduced in parallel (one plane an iteration); the trimap, unfiltered, is
// reduced before them, so that its marks are weighed first.
template <class Reduce>
void reducePlanes(const PlaneSet& full, SmallImages& small, Reduce reduce) {
  zv::parallelFor(0, 3, [&](int p) { reduce(*full[p], *small.planes[p], true); });
  progressKick();
}

// Bytes the solver reads as known after its level rescale: those it maps to 0 or 255.
zvmask::KnownBytes solverKnownBytes(int solverHigh, int solverLow) {
  Plane ramp(256, 1, zv::ImgAlloc::Guarded);
  for (int v = 0; v < 256; ++v) ramp.data[v] = static_cast<unsigned char>(v);
  rescaleLevels(ramp, levelByte(solverLow), levelByte(solverHigh));
  zvmask::KnownBytes known{};
  for (int v = 0; v < 256; ++v) known[std::size_t(v)] = ramp.data[v] == 0 || ramp.data[v] == 255;
  ramp.release();
  return known;
}

// Brings the small alpha to the target's size: directly when it is exactly half of it,
// else through a cubic resize to exactly half first.
int upsampleAlphaToSize(Plane& small, Plane& target, const PlaneSet& guides) {
  IMG<unsigned char, 1>* guide[3] = {guides[0], guides[1], guides[2]};
  IMG<unsigned char, 1>* fine[1] = {&target};
  const int halfW = target.roiWidth / 2, halfH = target.roiHeight / 2;
  if (small.roiWidth == halfW && small.roiHeight == halfH) {
    IMG<unsigned char, 1>* coarse[1] = {&small};
    return CUpSampleZV2X(coarse, fine, 1, guide, 3, kUpsampleSigma);
  }
  Plane half(halfW, halfH, zv::ImgAlloc::Guarded);
  zv::checkIpp(half.status = ippiResize_8u_C1R(small.data, small.roiSize(), small.step, {0, 0, small.roiWidth, small.roiHeight},
                                               half.data, half.step, half.roiSize(), double(halfW) / small.roiWidth,
                                               double(halfH) / small.roiHeight, IPPI_INTER_CUBIC));
  IMG<unsigned char, 1>* coarse[1] = {&half};
  const int result = CUpSampleZV2X(coarse, fine, 1, guide, 3, kUpsampleSigma);
  half.release();
  return result;
}

// A result of 0 or 255 where the trimap did not hold it becomes 1 or 254.
void keepEndsWhereGiven(Plane& alpha, const Plane& saved) {
  zv::parallelFor(0, alpha.roiHeight, [&](int y) {
    unsigned char* a = alpha.row(y);
    const unsigned char* s = saved.row(y);
    for (int x = 0; x < alpha.roiWidth; ++x) {
      const unsigned char v = a[x];
      a[x] = (v == 0 && s[x] != 0) ? 1 : (v == 255 && s[x] != 255) ? 254 : v;
    }
  });
}

void copyPlane(const Plane& src, Plane& dst) {
  zv::checkIpp(dst.status = ippiCopy_8u_C1R(src.data, src.step, dst.data, dst.step, src.roiSize()));
}

// 1 done; 0 nothing computed, the trimap untouched, when its marks cannot decide the alpha
// at the size it is solved at (mask_mark_reach.h).
int maskAlpha(const MaskAlphaParams& p, float workload, int solverHigh, int solverLow, int stretchHigh,
              int stretchLow) {
  progressInit(p.progress, p.progressData, 130, 10);
  const int width = p.width, height = p.height;
  Plane full[3] = {{width, height, p.planes[0], p.planeStep},
                   {width, height, p.planes[1], p.planeStep},
                   {width, height, p.planes[2], p.planeStep}};
  const PlaneSet fullSet{&full[0], &full[1], &full[2]};
  Plane trimap(width, height, p.trimap, p.trimapStep);
  Plane saved(width, height, zv::ImgAlloc::Guarded);
  copyPlane(trimap, saved);
  const zvmask::KnownBytes known = solverKnownBytes(solverHigh, solverLow);
  const auto marksDecide = [&](const Plane& t) {
    return zvmask::markReach(t.data, t.step, t.roiWidth, t.roiHeight, known).decides();
  };
  bool decided = false;  // else the marks could not decide the alpha: nothing computed
  try {
    const zvmask::MattingSize size = zvmask::chooseOnTheBudget(
        "whole-image matting solved at",
        [&](int budget) { return zvmask::maskAlphaPath(width, height, workload, budget); },
        [](const zvmask::MattingSize& s) {
          return s.path == zvmask::MattingPath::Full   ? std::string("full size")
                 : s.path == zvmask::MattingPath::Half ? std::string("half size")
                                                       : std::to_string(s.width) + " x " + std::to_string(s.height);
        });
    if (size.path == zvmask::MattingPath::Full) {
      decided = marksDecide(trimap);
      if (decided) solveLevel(fullSet, trimap, solverHigh, solverLow, stretchHigh, stretchLow);
    } else {
      SmallImages small(size.width, size.height);
      const bool half = size.path == zvmask::MattingPath::Half;
      if (half)
        CDnsampleZV2X(trimap, *small.trimap, false);
      else
        CDnsampleZV2XCombined(trimap, *small.trimap, false);
      decided = marksDecide(*small.trimap);
      if (decided) {
        if (half)
          reducePlanes(fullSet, small, CDnsampleZV2X);
        else
          reducePlanes(fullSet, small, CDnsampleZV2XCombined);
        solveLevel(small.set(), *small.trimap, solverHigh, solverLow, stretchHigh, stretchLow);
        upsampleAlphaToSize(*small.trimap, trimap, fullSet);
        if (half)
          trimap.replicateBorder(1, 1, 3, 3);
        else
          trimap.replicateBorder(2, 2, 9, 9);
      }
      small.release();
    }
    if (decided) keepEndsWhereGiven(trimap, saved);
  } catch (...) {
    copyPlane(saved, trimap);
    throw;
  }
  saved.release();
  return decided ? 1 : 0;
}

// mode 0: 3x3 cross median then the Gaussian; mode 1: 5x5 cross median then the Gaussian.
int filterPlane(unsigned char* data, int step, int width, int height, int mode) {
  if (mode != 0 && mode != 1) return 1;
  const int medianReach = mode == 0 ? 1 : 2;  // the Gaussian reads 2 more around its output
  const int inner = medianReach + 2;
  if (width - 2 * inner < 1 || height - 2 * inner < 1) return 1;
  Plane plane(width, height, data, step);
  Plane smoothed(width, height, zv::ImgAlloc::Guarded);
  const IppiMaskSize medianMask = mode == 0 ? ippMskSize3x3 : ippMskSize5x5;
  const auto at = [](const Plane& img, int offset) { return img.row(offset) + offset; };
  zv::checkIpp(smoothed.status =
                   ippiFilterMedianCross_8u_C1R(at(plane, medianReach), plane.step, at(smoothed, medianReach), smoothed.step,
                                                {width - 2 * medianReach, height - 2 * medianReach}, medianMask));
  zv::checkIpp(plane.status = ippiFilterGauss_8u_C1R(at(smoothed, inner), smoothed.step, at(plane, inner), plane.step,
                                                     {width - 2 * inner, height - 2 * inner}, ippMskSize5x5));
  smoothed.release();
  return 1;
}

// Whether the trimap marks enough pixels KEEP and CUT (zvmask::enoughMarks), as the solver
// reads it: at or above solverHigh and at or below solverLow where they span a range, else
// 255 and 0.
bool marksEnough(const MaskAlphaParams& p, int solverHigh, int solverLow) {
  int high = levelByte(solverHigh), low = levelByte(solverLow);
  if (high - low <= 0 || high - low >= 255) high = TRIMAP_KEEP, low = TRIMAP_CUT;
  std::int64_t keep = 0, cut = 0;
  for (int y = 0; y < p.height && !zvmask::enoughMarks(keep, cut); ++y) {
    const unsigned char* row = p.trimap + std::ptrdiff_t(y) * p.trimapStep;
    for (int x = 0; x < p.width; ++x) {
      keep += row[x] >= high;
      cut += row[x] <= low;
    }
  }
  return zvmask::enoughMarks(keep, cut);
}

bool usable(const MaskAlphaParams* p) {
  if (!p || !p->planes || !p->trimap || p->width < 0 || p->height < 0) return false;
  for (int k = 0; k < 3; ++k)
    if (!zvmask::planeUsable(p->planes[k], p->planeStep, p->width, p->height, 1)) return false;
  return zvmask::planeUsable(p->trimap, p->trimapStep, p->width, p->height, 1);
}

}  // namespace

ZV_EXPORT int zvMaskAlpha(MaskAlphaParams* params, int /*reserved*/, float workload, int solverHigh,
                          int solverLow, int stretchHigh, int stretchLow) noexcept {
  if (!usable(params) || !std::isfinite(workload) || workload < 0.0f) return zv::kExportOtherFailure;
  if (params->width == 0 || params->height == 0) return 1;
  if (!marksEnough(*params, solverHigh, solverLow)) return 0;
  return zvmask::exportResult([&] {
    const zvmask::MattingCall call;
    return maskAlpha(*params, workload, solverHigh, solverLow, stretchHigh, stretchLow);
  });
}

ZV_EXPORT int zvfilterIm8u(std::uint8_t* data, int step, int width, int height, int mode) noexcept {
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  if (!zvmask::planeUsable(data, step, width, height, 1)) return zv::kExportOtherFailure;
  return zvmask::exportResult([&] { return filterPlane(data, step, width, height, mode); });
}
