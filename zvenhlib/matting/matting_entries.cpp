// The entry points of the matting solver: the one-pass entry over a tri-map (level
// rescale, known mask, solve, write-back, optional sharpening, all on a guarded copy so
// the caller's buffer changes only at the end) and the region entry over a known mask and
// the current mask values; the progress kicks of both; the float-plane sister.
#include <algorithm>
#include <cstdint>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_compare.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_logic.h"
#include "zvenhlib/matting/matting_solver.h"
#include "zvutils/progress.h"
#include "zvutils/ipp_status.h"

namespace {

using Plane = GIMG<unsigned char>;

// The size comes from `src` alone, so `dst` must be at least as large; the IPP status is kept in
// `dst`.
void copyPlane(const Plane& src, Plane& dst) {
  zv::checkIpp(dst.status = ippiCopy_8u_C1R(src.data, src.step, dst.data, dst.step, src.roiSize()));
}

}  // namespace

void rescaleLevels(Plane& trimap, unsigned char lowLevel, unsigned char highLevel) {
  const int range = int(highLevel) - int(lowLevel);
  if (range <= 0 || range >= 255) return;  // nothing to stretch, or no level span at all
  // 16320 is 255 * 64, so m is the gain in 64ths, capped at 255 because the multiplier has to fit
  // in a byte. With levels 55 and 215 the range is 160 and m is 102: level 119 becomes 64 * 102 /
  // 64 = 102, and 215 becomes 160 * 102 / 64 = 255.
  const int m = std::min(255, 16320 / range);
  // The subtraction must come first: it saturates, so levels below `lowLevel` stop at 0 before the
  // gain is applied.
  zv::checkIpp(trimap.status = ippiSubC_8u_C1IRSfs(lowLevel, trimap.data, trimap.step, trimap.roiSize(), 0));
  zv::checkIpp(trimap.status = ippiMulC_8u_C1IRSfs(Ipp8u(m), trimap.data, trimap.step, trimap.roiSize(), 6));
}

void buildKnownMask(Plane& trimap, Plane& known, unsigned char lowLevel, unsigned char highLevel, bool rescaled) {
  unsigned char low = lowLevel, high = highLevel;
  if (rescaled) {
    rescaleLevels(trimap, lowLevel, highLevel);
    // After the stretch the old thresholds no longer apply; known now means exactly 0 or 255.
    low = 0;
    high = 255;
  }
  Plane upper(trimap.roiWidth, trimap.roiHeight, zv::ImgAlloc::Guarded);
  zv::checkIpp(known.status = ippiCompareC_8u_C1R(trimap.data, trimap.step, low, known.data, known.step, trimap.roiSize(),
                                                  ippCmpLessEq));
  zv::checkIpp(upper.status = ippiCompareC_8u_C1R(trimap.data, trimap.step, high, upper.data, upper.step, trimap.roiSize(),
                                                  ippCmpGreaterEq));
  // Both comparisons give 255 or 0 per pixel, so the OR marks a pixel known when either end
  // matched.
  zv::checkIpp(known.status = ippiOr_8u_C1IR(upper.data, upper.step, known.data, known.step, trimap.roiSize()));
  upper.release();
}

// `band` must be the mask as assembleAndSolve left it, after its own erosion, because the solution
// is numbered over that band. An earlier, smaller band would shift the values onto the wrong
// pixels.
void writeBackAlpha(const float* solution, const Plane& band, const Plane& known, Plane& out) {
  std::int64_t k = 0;
  for (int y = 0; y < band.roiHeight; ++y) {
    const unsigned char* b = band.row(y);
    const unsigned char* kn = known.row(y);
    unsigned char* o = out.row(y);
    for (int x = 0; x < band.roiWidth; ++x) {
      if (b[x] != 0) continue;
      if (kn[x] == 0) o[x] = static_cast<unsigned char>(solution[k]);
      // Known band pixels are unknowns of the system too, so k advances past them without a write:
      // for known bytes 255, 0, 0 the values written are solution[1] and solution[2].
      ++k;
    }
  }
}

int MattingSolver::solve(const unsigned char* const planes[3], int planeStep, int width, int height,
                         unsigned char* trimap, int trimapStep) {
  if (!planes || !planes[0] || !planes[1] || !planes[2] || !trimap) return 0;
  if (width <= 0 || height <= 0) {  // out of range: the size check's one kick
    progressKick();
    return 0;
  }
  Plane caller(width, height, trimap, trimapStep);
  Plane work(width, height, zv::ImgAlloc::Guarded);
  copyPlane(caller, work);
  // If this throws, the copy back below is not reached and the caller's tri-map keeps its old
  // contents.
  computeAlpha(planes, planeStep, width, height, work);
  progressKick();
  if (postFilter > 0.2f) sharpenAlpha(work);
  zv::checkIpp(caller.status = ippiCopy_8u_C1R(work.data, work.step, caller.data, caller.step, caller.roiSize()));
  work.release();
  return 0;
}

namespace {

// Steps 3 to 10 of the one-pass core after the size check and the rescale: known mask,
// band centre, Laplacian (`build`), assembly and solve, write-back.
template <class Build>
int solveTrimap(MattingSolver& s, Plane& trimap, Build build) {
  const int width = trimap.roiWidth, height = trimap.roiHeight;
  Plane known(width, height, zv::ImgAlloc::Guarded);
  buildKnownMask(trimap, known, 0, 255, false);
  progressKick();
  Plane band(width, height, zv::ImgAlloc::Guarded);
  // The erosion works in place, while `known` is still needed unchanged for the constraints and
  // the write-back, hence the copy.
  copyPlane(known, band);
  // The minimum spreads the zeros: one pixel to compute becomes a 3x3 block of window centres
  // here, and 5x5 once assembleAndSolve erodes `band` again.
  MattingSolver::growBand(band);
  std::int64_t entries = 0;
  if (build(band, entries) == 4) {
    band.release();
    known.release();
    return 4;
  }
  progressKick();
  // `trimap` supplies the constraint values here, so it may be overwritten only afterwards.
  s.assembleAndSolve(width, height, entries, known, band, trimap);
  progressKick();
  writeBackAlpha(s.solution.get(), band, known, trimap);
  s.solution.reset();
  band.release();
  known.release();
  return 0;
}

bool sizeInRange(int width, int height, bool lowerBound) {
  if (width <= 0 || height <= 0) return false;
  // Widened before multiplying: 70000 x 70000 would overflow an int.
  const std::int64_t pixels = std::int64_t(width) * height;
  return pixels <= MattingSolver::kMaxPixels && (!lowerBound || pixels >= MattingSolver::kMinPixels);
}

}  // namespace

int MattingSolver::computeAlpha(const unsigned char* const planes[3], int planeStep, int width, int height,
                                Plane& trimap) {
  if (!sizeInRange(width, height, true)) return 2;
  // Rescaling follows the size check, so a return of 2 leaves the tri-map untouched, whereas 4 can
  // leave it rescaled.
  rescaleLevels(trimap, lowLevel, highLevel);
  return solveTrimap(*this, trimap, [&](const Plane& band, std::int64_t& entries) {
    return buildLaplacian(band, planes, planeStep, entries);
  });
}

int MattingSolver::computeAlphaFloat(const GIMG<float>* const planes[3], int width, int height, Plane& trimap) {
  // Without the lower bound a 3x3 image is accepted; a side below 3 still ends in 4, from the
  // Laplacian builder.
  if (!sizeInRange(width, height, false)) return 2;
  rescaleLevels(trimap, lowLevel, highLevel);
  return solveTrimap(*this, trimap, [&](const Plane& band, std::int64_t& entries) {
    return buildLaplacianFloat(band, planes, entries);
  });
}

int MattingSolver::solveTile(const unsigned char* const planes[3], int planeStep, int width, int height,
                             const unsigned char* known, int knownStep, unsigned char* mask, int maskStep) {
  if (!planes || !planes[0] || !planes[1] || !planes[2] || !known || !mask) return 4;
  if (width < 3 || height < 3) return 4;
  // The cast only satisfies the image wrapper; the known mask is read here and never written, as
  // the erosion runs on `band`.
  const Plane knownImage(width, height, const_cast<unsigned char*>(known), knownStep);
  Plane maskImage(width, height, mask, maskStep);
  Plane band(width, height, zv::ImgAlloc::Guarded);
  copyPlane(knownImage, band);
  growBand(band);
  std::int64_t entries = 0;
  if (buildLaplacian(band, planes, planeStep, entries) == 4) {
    band.release();
    return 4;
  }
  progressKick();
  // Mask values at known pixels are the constraints; those at pixels to compute have weight 0 and
  // serve just as the starting guess of the conjugate gradients.
  assembleAndSolve(width, height, entries, knownImage, band, maskImage);
  writeBackAlpha(solution.get(), band, knownImage, maskImage);
  solution.reset();
  progressKick();
  band.release();
  return 0;
}
