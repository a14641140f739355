// FinoraEngine::decompose: the colour split of the source into a luminance plane and two
// chroma planes (tiled, with progress that may cancel), the 48-pixel replicated border of
// those planes, the three smoothings of the luminance, and finally the differences that
// turn the luminance and the two finer smoothings into detail layers.
#include <algorithm>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvenhlib/detail/finora_engine.h"
#include "zvutils/img.h"
#include "zvutils/plane_tiling.h"
#include "zvutils/threading/small_image_threads.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr float kSplitRampShape = 0.01f;
constexpr float kSplitOverlapPixels = 8.0f;
constexpr int kProgressReserve = 20;

// The bordered plane k as a 16-bit image (borrowed).
GIMG<short> borderedPlane(const FinoraEngine& e, int k) {
  return GIMG<short>(e.borderedWidth(), e.borderedHeight(), e.planes[k], e.planeStep);
}

}  // namespace

int FinoraEngine::splitColours(const PSImage& image, int blockSize) {
  BlockProcC3Pn tiler;
  tiler.rampShape = kSplitRampShape;
  short* const outputs[3] = {planeAt(0, 0, 0), planeAt(4, 0, 0), planeAt(5, 0, 0)};
  if (!tiler.init(image.type, image.data, image.rowBytes, 3, outputs, planeStep, width, height,
                  blockSize, blockSize, kSplitOverlapPixels / float(blockSize), alloc, free, allocUser))
    return -2;
  const int step = (kProgressTotal - kProgressReserve) / (tiler.tilesX * tiler.tilesY) / 20;
  GIMG<float>** tiles = tiler.getBlock();
  if (!tiles) return -1;
  while (tiles) {
    p3RGBToYCC(tiles, true);
    tiler.setBlock();
    tiles = tiler.getBlock();
    progressDone += step;
    if (!report(progressDone)) return 0;
  }
  tiler.release();
  return 1;
}

int FinoraEngine::decompose(const EngineCallbacks& callbacks, const PSImage& image,
                            const FinoraScaleSettings& s) {
  progressTotal = kProgressTotal;
  progressDone = 0;
  cancelled = 0;
  setCallbacks(callbacks);
  const zv::SmallImageThreads threads(width, height);

  const int split = splitColours(image, s.blockSize);
  if (split != 1) return split;

  // Negative luminance (out-of-gamut chroma rounding) is not a brightness.
  zv::checkIpp(ippiThreshold_LT_16s_C1IR(planeAt(0, 0, 0), planeStep, {width, height}, 0));
  for (int k : {0, 4, 5}) {
    GIMG<short> plane = borderedPlane(*this, k);
    plane.replicateBorder(kBorder, kBorder, kBorder, kBorder);
  }

  const bool smoothed = smoothScales(s);
  if (cancelled) return 0;
  // A pass that could not be set up left its level unsmoothed.
  if (!smoothed) return -2;

  // Detail layers: Y - S1, S1 - S2, S2 - S3 over the bordered planes, saturating.
  const IppiSize whole{borderedWidth(), borderedHeight()};
  const int reports[3] = {kProgressTotal - 15, kProgressTotal - 7, kProgressTotal};
  for (int k = 0; k < 3; ++k) {
    zv::checkIpp(ippiSub_16s_C1IRSfs(planes[k + 1], planeStep, planes[k], planeStep, whole, 0));
    if (!report(reports[k])) return 0;
  }
  return 1;
}
