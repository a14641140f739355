// The adjustment core on one tile: HLS, per-channel stages, clamp, back to RGB.
#include "zvenhlib/adjust/hls_core.h"

#include <cmath>

#include "platform/ipp/ipp_colour.h"
#include "platform/ipp/ipp_core.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvenhlib/adjust/unsharp_filter.h"

HlsCore::HlsCore() { saturation.stageMode = 0; }

namespace zv::adjust {

void rotateHue(GIMG<float>& h, float hue) {
  if (!(std::fabs(hue) > 1e-7f)) return;
  const int w = h.roiWidth;
  forRowBands(h.roiHeight, std::size_t(w), [&](int y0, int rows) {
    for (int y = y0; y < y0 + rows; ++y) {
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
  });
}

}  // namespace zv::adjust

namespace {

void channelToPlane(const IMG3<float>& tile, int channel, GIMG<float>& plane) {
  const int w = tile.roiWidth;
  zv::adjust::forRowBands(tile.roiHeight, std::size_t(w) * 2, [&](int y0, int rows) {
    ippiCopy_32f_C3C1R(tile.row(y0) + channel, tile.step, plane.row(y0), plane.step, {w, rows});
  });
}

void planeToChannel(const GIMG<float>& plane, IMG3<float>& tile, int channel) {
  const int w = tile.roiWidth;
  zv::adjust::forRowBands(tile.roiHeight, std::size_t(w) * 2, [&](int y0, int rows) {
    ippiCopy_32f_C1C3R(plane.row(y0), plane.step, tile.row(y0) + channel, tile.step, {w, rows});
  });
}

}  // namespace

int HlsCore::process(IMG3<float>& tile) {
  const int w = tile.roiWidth, h = tile.roiHeight;
  if (w <= 0 || h <= 0) return 0;
  const std::size_t rowWork = std::size_t(w) * 24;
  // The conversion works in place; channel order afterwards H, L, S.
  zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
    ippiRGBToHLS_32f_C3R(tile.row(y0), tile.step, tile.row(y0), tile.step, {w, rows});
  });
  {
    GIMG<float> p(w, h);
    channelToPlane(tile, 1, p);
    if (std::fabs(double(sharpenAmount) - 1.0) > 0.001 && sharpenSigma > 0.5f) {
      UnsharpFilter{sharpenAmount, sharpenSigma}.apply(p);
      zv::adjust::forRowBands(h, std::size_t(w), [&](int y0, int rows) {
        ippiThreshold_LTValGTVal_32f_C1IR(p.row(y0), p.step, {w, rows}, 0.0f, 0.0f, 1.0f, 1.0f);
      });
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
  zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
    const IppiSize band{w, rows};
    ippiThreshold_LTValGTVal_32f_C3IR(tile.row(y0), tile.step, band, zero, zero, one, one);
    ippiThreshold_LT_32f_C3IR(tile.row(y0), tile.step, band, zero);
    ippiHLSToRGB_32f_C3R(tile.row(y0), tile.step, tile.row(y0), tile.step, band);
  });
  tile.status = ippStsNoErr;
  return 0;
}
