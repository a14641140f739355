// The adjustment core on one tile: HLS, per-channel stages, clamp, back to RGB.
#include "zvenhlib/adjust/hls_core.h"

#include <cmath>

#include "platform/ipp/ipp_colour.h"
#include "platform/ipp/ipp_core.h"
#include "zvenhlib/adjust/unsharp_filter.h"

HlsCore::HlsCore() { saturation.stageMode = 0; }

namespace zv::adjust {

void rotateHue(GIMG<float>& h, float hue) {
  if (!(std::fabs(hue) > 1e-7f)) return;
  const int w = h.roiWidth;
  for (int y = 0; y < h.roiHeight; ++y) {
    float* p = h.row(y);
    if (hue > 0.0f) {
      for (int x = 0; x < w; ++x) {
        const float v = p[x] + hue;
        p[x] = v > 1.0f ? v - 1.0f : v;
      }
    } else {
      for (int x = 0; x < w; ++x) {
        const float v = p[x] + hue;
        p[x] = v < 0.0f ? v + 1.0f : v;
      }
    }
  }
}

}  // namespace zv::adjust

namespace {

void channelToPlane(const IMG3<float>& tile, int channel, GIMG<float>& plane) {
  plane.status = ippiCopy_32f_C3C1R(tile.data + channel, tile.step, plane.data, plane.step,
                                    tile.roiSize());
}

void planeToChannel(const GIMG<float>& plane, IMG3<float>& tile, int channel) {
  tile.status = ippiCopy_32f_C1C3R(plane.data, plane.step, tile.data + channel, tile.step,
                                   tile.roiSize());
}

}  // namespace

int HlsCore::process(IMG3<float>& tile) {
  const int w = tile.roiWidth, h = tile.roiHeight;
  if (w <= 0 || h <= 0) return 0;
  const IppiSize size = tile.roiSize();
  // The conversion works in place; channel order afterwards H, L, S.
  tile.status = ippiRGBToHLS_32f_C3R(tile.data, tile.step, tile.data, tile.step, size);
  {
    GIMG<float> p(w, h);
    channelToPlane(tile, 1, p);
    if (std::fabs(double(sharpenAmount) - 1.0) > 0.001 && sharpenSigma > 0.5f) {
      UnsharpFilter{sharpenAmount, sharpenSigma}.apply(p);
      ippiThreshold_LTValGTVal_32f_C1IR(p.data, p.step, size, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    tone.baseFirst = mode != 0;
    tone.process(p);
    planeToChannel(p, tile, 1);
    channelToPlane(tile, 2, p);
    saturation.process(p);
    planeToChannel(p, tile, 2);
  }
  if (std::fabs(hue) > 1e-7f) {
    GIMG<float> hp(w, h);
    channelToPlane(tile, 0, hp);
    zv::adjust::rotateHue(hp, hue);
    planeToChannel(hp, tile, 0);
  }
  const float zero[3] = {0.0f, 0.0f, 0.0f}, one[3] = {1.0f, 1.0f, 1.0f};
  ippiThreshold_LTValGTVal_32f_C3IR(tile.data, tile.step, size, zero, zero, one, one);
  ippiThreshold_LT_32f_C3IR(tile.data, tile.step, size, zero);
  tile.status = ippiHLSToRGB_32f_C3R(tile.data, tile.step, tile.data, tile.step, size);
  return 0;
}
