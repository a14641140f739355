// Row conversions of the adjustment core: RGB <-> HLS through the primitives.
#include "zvenhlib/adjust/hls_rows.h"

#include <cstddef>

#include "platform/ipp/ipp_colour.h"
#include "platform/ipp/ipp_core.h"
#include "zvutils/ipp_status.h"

namespace zv::adjust {

namespace {

// One row: every step is row long and the rows are never read past n pixels.
int rowBytes(int n, int channels) { return int(std::size_t(n) * std::size_t(channels) * sizeof(float)); }

// Threshold below 0 and above 1, then below 0 again (as the core's final clamp).
void clampRow(float* hls, int n) {
  const float zero[3] = {0.0f, 0.0f, 0.0f}, one[3] = {1.0f, 1.0f, 1.0f};
  const IppiSize row{n, 1};
  zv::checkIpp(ippiThreshold_LTValGTVal_32f_C3IR(hls, rowBytes(n, 3), row, zero, zero, one, one));
  zv::checkIpp(ippiThreshold_LT_32f_C3IR(hls, rowBytes(n, 3), row, zero));
}

}  // namespace

void rgbRowToHls(float* rgb, int n, float* h, float* l, float* s) {
  if (n <= 0) return;
  const int step3 = rowBytes(n, 3);
  // The conversion works in place; channel order afterwards H, L, S.
  zv::checkIpp(ippiRGBToHLS_32f_C3R(rgb, step3, rgb, step3, {n, 1}));
  Ipp32f* const planes[3] = {h, l, s};
  zv::checkIpp(ippiCopy_32f_C3P3R(rgb, step3, planes, rowBytes(n, 1), {n, 1}));
}

void hlsRowToRgb(const float* h, const float* l, const float* s, int n, float* rgb) {
  if (n <= 0) return;
  const int step3 = rowBytes(n, 3);
  const Ipp32f* const planes[3] = {h, l, s};
  zv::checkIpp(ippiCopy_32f_P3C3R(planes, rowBytes(n, 1), rgb, step3, {n, 1}));
  clampRow(rgb, n);
  zv::checkIpp(ippiHLSToRGB_32f_C3R(rgb, step3, rgb, step3, {n, 1}));
}

void hlsRoundTripRow(float* rgb, int n) {
  if (n <= 0) return;
  const int step3 = rowBytes(n, 3);
  zv::checkIpp(ippiRGBToHLS_32f_C3R(rgb, step3, rgb, step3, {n, 1}));
  clampRow(rgb, n);
  zv::checkIpp(ippiHLSToRGB_32f_C3R(rgb, step3, rgb, step3, {n, 1}));
}

}  // namespace zv::adjust
