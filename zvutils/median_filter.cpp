// Median filtering of float planes through 16-bit samples: the range low..high is mapped
// to about +-32717, filtered with a cross or square median, and mapped back. The frame
// that the mask cannot reach is copied unfiltered. Planes run in parallel; an allocation
// failure of a thread's temporaries is carried out of the loop as error 102.
// Also the five-point cross median of a 16-bit chroma plane in place.
#include <cmath>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_median.h"
#include "zvutils/img.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

void medianPlane(GIMG<float>& plane, int sizeCode, float mid, float k) {
  const int w = plane.width, h = plane.height;
  if (w <= 0 || h <= 0) return;
  const IppiSize size{w, h};
  // Temporaries first, so that a failed allocation leaves the plane as it was.
  GIMG<short> a(w, h), b(w, h);
  zv::checkIpp(ippiAddC_32f_C1IR(-mid, plane.data, plane.step, size));
  zv::checkIpp(ippiMulC_32f_C1IR(k, plane.data, plane.step, size));
  zv::checkIpp(ippiConvert_32f16s_C1R(plane.data, plane.step, a.data, a.step, size, ippRndNear));

  const int border = sizeCode >= 1 && sizeCode <= 4 ? sizeCode : 5;
  if (w > 2 * border && h > 2 * border) {
    const IppiSize inner{w - 2 * border, h - 2 * border};
    const short* src = a.row(border) + border;
    short* dst = b.row(border) + border;
    if (sizeCode == 1 || sizeCode == 2) {
      zv::checkIpp(b.status = ippiFilterMedianCross_16s_C1R(src, a.step, dst, b.step, inner,
                                                            sizeCode == 1 ? ippMskSize3x3 : ippMskSize5x5));
    } else {
      const int n = 2 * border + 1;
      zv::checkIpp(b.status = ippiFilterMedian_16s_C1R(src, a.step, dst, b.step, inner, {n, n},
                                                       {border, border}));
    }
  }
  copyBorder16s(a.data, a.step, b.data, b.step, w, h, border, border);

  zv::checkIpp(ippiConvert_16s32f_C1R(b.data, b.step, plane.data, plane.step, size));
  zv::checkIpp(ippiMulC_32f_C1IR(1.0f / k, plane.data, plane.step, size));
  zv::checkIpp(plane.status = ippiAddC_32f_C1IR(mid, plane.data, plane.step, size));
}

}  // namespace

int medianFilter(GIMG<float>* const planes[], int count, float high, float low, const int* sizes) {
  if (!planes || !sizes || count <= 0) return 1;
  const float mid = (high + low) * 0.5f;
  const float k = 65435.0f / (high - low);
  // An empty range (high == low) has no 16-bit mapping: leave the planes as they are.
  if (!std::isfinite(k) || !std::isfinite(mid)) return 1;
  zv::parallelFor(0, count, [&](int i) {
    if (sizes[i] > 0 && planes[i]) medianPlane(*planes[i], sizes[i], mid, k);
  });
  return 1;
}

int chromaMedian16s(GIMG<short>* plane, int mode) {
  if (!plane || mode < 1) return 1;
  const int frame = mode == 1 ? 1 : 2;
  const int w = plane->roiWidth, h = plane->roiHeight;
  if (w <= 2 * frame || h <= 2 * frame) return 1;
  GIMG<short> filtered(w, h);
  const IppiSize inner{w - 2 * frame, h - 2 * frame};
  short* interior = plane->row(frame) + frame;
  short* out = filtered.row(frame) + frame;
  zv::checkIpp(filtered.status =
                   ippiFilterMedianCross_16s_C1R(interior, plane->step, out, filtered.step, inner, ippMskSize3x3));
  zv::checkIpp(plane->status = ippiCopy_16s_C1R(out, filtered.step, interior, plane->step, inner));
  return 1;
}
