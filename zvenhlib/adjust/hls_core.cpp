// The adjustment core on one tile: HLS, per-channel stages, clamp, back to RGB.
#include "zvenhlib/adjust/hls_core.h"

#include <cmath>

#include "platform/ipp/ipp_colour.h"
#include "platform/ipp/ipp_core.h"
#include "zvenhlib/adjust/hls_rows.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvenhlib/adjust/unsharp_filter.h"

// The core sets this mode itself rather than relying on the stage's own default; callers can still
// change it, as the stage is public.
HlsCore::HlsCore() { saturation.stageMode = 0; }

namespace zv::adjust {

void rotateHue(GIMG<float>& h, float hue) {
  // The negated test also makes a NaN hue do nothing.
  if (!(std::fabs(hue) > 1e-7f)) return;
  const int w = h.roiWidth;
  forRowBands(h.roiHeight, std::size_t(w), [&](int y0, int rows) {
    for (int y = y0; y < y0 + rows; ++y) {
      float* p = h.row(y);
      if (hue > 0.0f) {
        for (int x = 0; x < w; ++x) {
          const float v = p[x] + hue;
          // One wrap is enough for samples in 0..1 and a hue of at most one turn: 0.9 + 0.25 gives
          // 0.15, and below, 0.1 - 0.25 gives 0.85.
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

bool HlsCore::sharpens() const { return std::fabs(double(sharpenAmount) - 1.0) > 0.001 && sharpenSigma > 0.5f; }

// Must agree with what processPlanes runs, including the hue limit of rotateHue: a stage added
// there without a test here would be missed by callers that take the round trip on false.
bool HlsCore::changesChannels() const {
  return sharpens() || tone.changesPlane() || saturation.changesPlane() || std::fabs(hue) > 1e-7f;
}

int HlsCore::processPlanes(GIMG<float>& h, GIMG<float>& l, GIMG<float>& s) {
  const int w = l.roiWidth, rows = l.roiHeight;
  if (w <= 0 || rows <= 0) return 0;
  // The sharpened lightness is clamped to 0..1, row by row as the filter finishes it.
  if (sharpens()) UnsharpFilter{sharpenAmount, sharpenSigma}.apply(l, true);
  // Overwritten from mode on every call, so a value set directly on the tone stage does not last.
  tone.baseFirst = mode != 0;
  tone.process(l);
  saturation.process(s);
  zv::adjust::rotateHue(h, hue);
  return 0;
}

// The tile's own rows serve as scratch: they hold interleaved HLS after the first pass and RGB
// again only after the last.
int HlsCore::process(IMG3<float>& tile) {
  const int w = tile.roiWidth, h = tile.roiHeight;
  if (w <= 0 || h <= 0) return 0;
  GIMG<float> hp(w, h), lp(w, h), sp(w, h);
  // At weight 24 a tile is split among threads from 10923 pixels on, where the product reaches
  // 2^18.
  const std::size_t rowWork = std::size_t(w) * 24;
  zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
    for (int y = y0; y < y0 + rows; ++y) zv::adjust::rgbRowToHls(tile.row(y), w, hp.row(y), lp.row(y), sp.row(y));
  });
  processPlanes(hp, lp, sp);
  zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
    for (int y = y0; y < y0 + rows; ++y) zv::adjust::hlsRowToRgb(hp.row(y), lp.row(y), sp.row(y), w, tile.row(y));
  });
  tile.status = ippStsNoErr;
  return 0;
}
