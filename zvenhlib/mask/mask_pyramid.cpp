// The mask pyramid's build, expansion and release. Colour planes are halved through
// CDnsampleZV2X with its smoothing (the one-pixel frame stays unsmoothed, its work image is
// a guarded image under the masking library's default), masks without.
#include "zvenhlib/mask/mask_pyramid.h"

#include <initializer_list>

#include "zvenhlib/scale2x/dnsample_2x.h"
#include "zvenhlib/scale2x/upsample_2x.h"
#include "zvutils/engine_errors.h"

namespace {

using Plane = IMG<unsigned char, 1>;

// Releases an owned image now; its guard-row failure as a code (0 when intact).
int deleteOwned(Plane*& image) noexcept {
  if (!image) return 0;
  int rc = 0;
  try {
    image->release();
  } catch (int code) {
    rc = code;
  } catch (...) {
    rc = ERR_GUARD_WORD;
  }
  delete image;
  image = nullptr;
  return rc;
}

bool sameRoi(const Plane& a, const Plane& b) { return a.roiWidth == b.roiWidth && a.roiHeight == b.roiHeight; }

// Every level to be made comes from a level at least 2 x 2.
bool levelsFit(int width, int height, int count) {
  for (int l = 0; l < count; ++l) {
    if (width < 2 || height < 2) return false;
    width = (width + 1) / 2;
    height = (height + 1) / 2;
  }
  return true;
}

// A new level image of the halved size, stored in its slot before anything can throw.
Plane& newLevelImage(Plane*& slot, int width, int height) {
  slot = new GIMG<unsigned char>(width, height, zv::ImgAlloc::Guarded);
  return *slot;
}

}  // namespace

MaskPyr::~MaskPyr() {
  if (const int rc = releaseLevels()) zv::recordEngineError(rc);
}

int MaskPyr::releaseLevels() noexcept {
  for (auto& p : planes) p[0] = nullptr;
  known[0] = mask[0] = nullptr;
  int first = 0;
  for (int l = 1; l <= kMaxLevels; ++l) {
    Plane** owned[5] = {&planes[0][l], &planes[1][l], &planes[2][l], &known[l], &mask[l]};
    for (Plane** image : owned)
      if (const int rc = deleteOwned(*image); rc && !first) first = rc;
  }
  return first;
}

int MaskPyr::build(Plane* const colourPlanes[3], Plane* knownMask, Plane* maskImage, int count) {
  if (count < 0 || count > kMaxLevels) return 1;
  if (!colourPlanes || !colourPlanes[0] || !colourPlanes[1] || !colourPlanes[2] || !knownMask || !maskImage)
    return 1;
  for (Plane* image : {colourPlanes[0], colourPlanes[1], colourPlanes[2], knownMask})
    if (!sameRoi(*image, *maskImage)) return 1;
  if (!levelsFit(maskImage->roiWidth, maskImage->roiHeight, count)) return 1;

  levels = count;
  if (const int rc = releaseLevels()) throw rc;
  for (int p = 0; p < 3; ++p) planes[p][0] = colourPlanes[p];
  known[0] = knownMask;
  mask[0] = maskImage;

  for (int l = 1; l <= count; ++l) {
    const int W = mask[l - 1]->roiWidth, H = mask[l - 1]->roiHeight;
    const int halfW = (W + 1) / 2, halfH = (H + 1) / 2;
    const int oddW = W & 1, oddH = H & 1;
    for (int p = 0; p < 3; ++p) {
      Plane& next = newLevelImage(planes[p][l], halfW, halfH);
      CDnsampleZV2X(*planes[p][l - 1], next, true);
      next.replicateBorder(0, 0, oddW, oddH);
    }
    Plane& nextKnown = newLevelImage(known[l], halfW, halfH);
    CDnsampleZV2X(*known[l - 1], nextKnown, false);
    nextKnown.replicateBorder(0, 0, oddW, oddH);
    Plane& nextMask = newLevelImage(mask[l], halfW, halfH);
    CDnsampleZV2X(*mask[l - 1], nextMask, false);
    nextMask.replicateBorder(0, 0, oddW, oddH);
  }
  return 0;
}

void MaskPyr::expand(int level) {
  if (level <= 0 || levels <= 0) return;
  const int m = level < levels ? level : levels;
  Plane* coarse[1] = {mask[m]};
  Plane* fine[1] = {mask[m - 1]};
  Plane* guide[3] = {planes[0][m - 1], planes[1][m - 1], planes[2][m - 1]};
  if (!coarse[0] || !fine[0] || !guide[0] || !guide[1] || !guide[2]) return;
  CUpSampleZV2X(coarse, fine, 1, guide, 3, 9.0f);
}
