// Halving of 8-bit planes by decimation, smoothed or not, and its cubic resize to other
// sizes. The smoothing writes into a work image of the source region's size; the source
// is only read, through a borrowed view of its region.
#include "zvenhlib/scale2x/dnsample_2x.h"

#include <algorithm>
#include <cstdint>

#include "platform/ipp/ipp_gauss_fixed.h"
#include "platform/ipp/ipp_resize.h"
#include "zvutils/ipp_status.h"

namespace {

// Below this many destination pixels a parallel region costs more than the copy.
constexpr std::int64_t kParallelPixels = std::int64_t(1) << 15;

// Every second pixel of every second row of a W x H plane into the top-left
// min(W / 2, w) x min(H / 2, h) block of the destination.
void decimate(const unsigned char* src, int srcStep, int W, int H, unsigned char* dst, int dstStep,
              int w, int h) {
  const int cols = std::min(W / 2, w), rows = std::min(H / 2, h);
  if (cols <= 0 || rows <= 0) return;
#pragma omp parallel for schedule(static) if (std::int64_t(cols) * rows >= kParallelPixels)
  for (int j = 0; j < rows; ++j) {
    const unsigned char* s = src + std::ptrdiff_t(2 * j) * srcStep;
    unsigned char* d = dst + std::ptrdiff_t(j) * dstStep;
    for (int k = 0; k < cols; ++k) d[k] = s[2 * k];
  }
}

// The source region smoothed by the 3x3 Gaussian inside its own unfiltered one-pixel frame.
void smoothWithFrame(const IMG<unsigned char, 1>& src, GIMG<unsigned char>& smooth) {
  const int W = src.roiWidth, H = src.roiHeight;
  if (W >= 3 && H >= 3) {
    // Reads the frame as neighbours, so no border handling is needed.
    zv::checkIpp(smooth.status = ippiFilterGauss_8u_C1R(src.data + src.step + 1, src.step,
                                                        smooth.data + smooth.step + 1, smooth.step,
                                                        {W - 2, H - 2}, ippMskSize3x3));
  }
  GIMG<unsigned char> view(W, H, src.data, src.step);
  view.copyBorderTo(smooth, 1, 1);
}

}  // namespace

int CDnsampleZV2X(const IMG<unsigned char, 1>& src, IMG<unsigned char, 1>& dst, bool filter) {
  const int W = src.roiWidth, H = src.roiHeight;
  if (std::min(W / 2, dst.roiWidth) <= 0 || std::min(H / 2, dst.roiHeight) <= 0) return 1;
  if (!filter) {
    decimate(src.data, src.step, W, H, dst.data, dst.step, dst.roiWidth, dst.roiHeight);
    return 1;
  }
  GIMG<unsigned char> smooth(W, H);
  smoothWithFrame(src, smooth);
  decimate(smooth.data, smooth.step, W, H, dst.data, dst.step, dst.roiWidth, dst.roiHeight);
  smooth.release();
  return 1;
}

int CDnsampleZV2XCombined(const IMG<unsigned char, 1>& src, IMG<unsigned char, 1>& dst, bool filter) {
  const int halfW = src.roiWidth / 2, halfH = src.roiHeight / 2;
  const int w = dst.roiWidth, h = dst.roiHeight;
  if (w == halfW && h == halfH) return CDnsampleZV2X(src, dst, filter);
  if (halfW <= 0 || halfH <= 0 || w <= 0 || h <= 0) return 1;
  GIMG<unsigned char> half(halfW, halfH);
  CDnsampleZV2X(src, half, filter);
  // A resize that cannot run (nothing to resize) leaves the destination as it was.
  zv::checkIpp(dst.status = ippiResize_8u_C1R(half.data, {halfW, halfH}, half.step, {0, 0, halfW, halfH}, dst.data,
                                              dst.step, {w, h}, double(w) / halfW, double(h) / halfH,
                                              IPPI_INTER_CUBIC));
  half.release();
  return 1;
}
