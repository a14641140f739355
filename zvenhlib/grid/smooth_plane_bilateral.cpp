// Tiled bilateral-grid smoothing of a 16-bit plane (see the header). The tiles run one after
// the other on the calling thread; the grid spreads its blur and read-back over the threads.
#include "zvenhlib/grid/smooth_plane_bilateral.h"

#include <algorithm>
#include <memory>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_stats.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvenhlib/grid/bilateral_grid.h"
#include "zvutils/block_proc_pmpnt.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr int kBlock = 400, kOverlap = 40, kBorder = 16;

struct ValueRange {
  float lo, hi;
};

ValueRange planeRange(const GIMG<short>& plane, BilateralRange range) {
  short mn = 0, mx = 0;
  zv::checkIpp(ippiMin_16s_C1R(plane.data, plane.step, plane.roiSize(), &mn));
  zv::checkIpp(ippiMax_16s_C1R(plane.data, plane.step, plane.roiSize(), &mx));
  float lo = float(mn) / 32767.0f, hi = float(mx) / 32767.0f;
  if (range == BilateralRange::ChromaLimits) {
    lo = std::max(-kChromaRangeLimit, lo);
    hi = std::min(kChromaRangeLimit, hi);
  }
  return {lo, hi};
}

// The tile mapped onto 0..1 of [lo, hi] and back (clamped into the range first).
void toUnitRange(GIMG<float>& t, ValueRange r, float m) {
  const IppiSize z = t.roiSize();
  zv::checkIpp(ippiThreshold_LT_32f_C1IR(t.data, t.step, z, r.lo));
  zv::checkIpp(ippiThreshold_GT_32f_C1IR(t.data, t.step, z, r.hi));
  zv::checkIpp(ippiAddC_32f_C1IR(-r.lo, t.data, t.step, z));
  zv::checkIpp(ippiMulC_32f_C1IR(m, t.data, t.step, z));
}
void fromUnitRange(GIMG<float>& t, ValueRange r, float m) {
  const IppiSize z = t.roiSize();
  zv::checkIpp(ippiMulC_32f_C1IR(1.0f / m, t.data, t.step, z));
  zv::checkIpp(t.status = ippiAddC_32f_C1IR(r.lo, t.data, t.step, z));
}

}  // namespace

int smoothPlaneBilateral(GIMG<short>* plane, float amount, float spacing, BilateralRange range) {
  if (!plane || plane->roiWidth <= 0 || plane->roiHeight <= 0) return 1;
  const ValueRange r = planeRange(*plane, range);
  // A flat plane has no range to map (the mapping would divide by zero).
  if (!(r.hi > r.lo)) return 1;
  const float m = 1.0f / (r.hi - r.lo);
  const float rangeSampling = std::max(kMinRangeSampling, amount * m);

  GIMG<short> out(plane->roiWidth, plane->roiHeight);
  GIMG<short>* inputs[] = {plane};
  GIMG<short>* outputs[] = {&out};
  BlockProcPmPnT tiler;
  if (!tiler.init(1, inputs, 1, outputs, kBlock, kBlock, kOverlap, kBorder))
    throw ZvBase::ZVRC::TilerSetup;

  BilateralGrid grid;
  if (grid.setup(tiler.tileW, tiler.tileH, 0.0f, 1.0f, int(spacing), rangeSampling, 0) != 0) return 1;
  GIMG<float> tile(tiler.tileW, tiler.tileH);
  int x, y;
  while (tiler.getABlockLoc(&x, &y)) {
    tiler.getBlock(x, y, 0, tile);
    toUnitRange(tile, r, m);
    grid.filter(tile, tile, 0.0f);
    fromUnitRange(tile, r, m);
    tiler.saveOutBlock(x, y, 0, tile);
  }
  grid.release();  // a damaged grid guard is thrown here, not lost in a destructor
  copyWrittenSamples(out, *plane);
  return 1;
}
