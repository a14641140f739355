// Mask display export of the masking library: five views of the mask rendered into the
// B, G, R, A display rows that hold the picture. The class tests of the trimap views are
// plain loops; the weighted views go through whole-plane 8-bit primitives with
// half-to-even rounding, on guarded work planes, and reach the display in one last loop.
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_set.h"
#include "rqdll/src/matuk/mask_alpha_stretch.h"
#include "rqdll/src/matuk/zvimatuk20.h"
#include "rqdll/src/matuk/mask_plane_arguments.h"
#include "zvutils/img.h"
#include "zvutils/ipp_status.h"
#include "zvutils/call_threads.h"

namespace {

constexpr int kB = 0, kG = 1, kR = 2, kA = 3;

// Thresholds of the weak tints: computed alpha within 64 (lo) or beyond 190 (hi) of the
// stretched range, as mask values; each its low byte. Equal levels give both cutLevel.
void tintLevels(int keepLevel, int cutLevel, int* lo, int* hi) {
  if (keepLevel == cutLevel) {
    *lo = *hi = cutLevel;
    return;
  }
  const float a = 255.0f / float(keepLevel - cutLevel);
  *lo = int(std::trunc(float(cutLevel) + 0.5f + 64.0f / a)) & 0xFF;
  *hi = int(std::trunc(float(cutLevel) + 0.5f + 190.0f / a)) & 0xFF;
}

inline void raise(std::uint8_t* px, int channel, int amount) {
  const int v = px[channel] + amount;
  px[channel] = std::uint8_t(v > 255 ? 255 : v);
}

void showOverlay(std::uint8_t* display, int step, int width, int height, const std::uint8_t* mask,
                 int maskStep, int keepLevel, int cutLevel) {
  const Ipp8u sevenEighths[3] = {7, 7, 7};
  zv::checkIpp(ippiMulC_8u_AC4IRSfs(sevenEighths, display, step, {width, height}, 3));
  int lo = 0, hi = 0;
  tintLevels(keepLevel, cutLevel, &lo, &hi);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* d = display + std::ptrdiff_t(y) * step;
    const std::uint8_t* m = mask + std::ptrdiff_t(y) * maskStep;
    for (int x = 0; x < width; ++x, d += 4) {
      const int v = m[x];
      if (v == 0) raise(d, kR, 85);
      else if (v == 255) raise(d, kG, 85);
      else if (v <= lo) raise(d, kR, 40);
      else if (v >= hi) raise(d, kG, 40);
      else raise(d, kB, 85);
      d[kA] = 255;
    }
  }
}

void showTrimap(std::uint8_t* display, int step, int width, int height, const std::uint8_t* mask, int maskStep) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* d = display + std::ptrdiff_t(y) * step;
    const std::uint8_t* m = mask + std::ptrdiff_t(y) * maskStep;
    for (int x = 0; x < width; ++x, d += 4) {
      const int v = m[x];
      d[kB] = v == 0 || v == 255 ? 0 : 255;
      d[kG] = v == 255 ? 255 : 0;
      d[kR] = v == 0 ? 255 : 0;
      d[kA] = 255;
    }
  }
}

// Types 3 to 5 (keepLevel > cutLevel). The views are made on work planes and written into
// the display by one loop once all are ready, so a failed primitive leaves the display as
// it was.
void showWeighted(std::uint8_t* display, int step, int width, int height, const std::uint8_t* mask,
                  int maskStep, int keepLevel, int cutLevel, int type, const std::uint8_t* background) {
  const IppiSize size{width, height};
  GIMG<std::uint8_t> alpha(width, height);
  zv::checkIpp(ippiCopy_8u_C1R(mask, maskStep, alpha.data, alpha.step, size));
  stretchAlpha(alpha.data, alpha.step, width, height, keepLevel, cutLevel);
  const GIMG<std::uint8_t>* view[3] = {&alpha, &alpha, &alpha};
  std::unique_ptr<GIMG<std::uint8_t>> planes[3];
  if (type != SHOW_MASK) {
    GIMG<std::uint8_t> inverse(width, height), back(width, height);
    zv::checkIpp(ippiSet_8u_C1R(255, inverse.data, inverse.step, size));
    zv::checkIpp(ippiSub_8u_C1IRSfs(alpha.data, alpha.step, inverse.data, inverse.step, size, 0));
    const GIMG<std::uint8_t>& pictureWeight = type == SHOW_KEEP ? alpha : inverse;
    const GIMG<std::uint8_t>& backWeight = type == SHOW_KEEP ? inverse : alpha;
    for (int k = kB; k <= kR; ++k) {
      planes[k] = std::make_unique<GIMG<std::uint8_t>>(width, height);
      GIMG<std::uint8_t>& plane = *planes[k];
      zv::checkIpp(ippiCopy_8u_C4C1R(display + k, step, plane.data, plane.step, size));
      zv::checkIpp(ippiMul_8u_C1IRSfs(pictureWeight.data, pictureWeight.step, plane.data, plane.step, size, 8));
      zv::checkIpp(ippiSet_8u_C1R(background[2 - k], back.data, back.step, size));
      zv::checkIpp(ippiMul_8u_C1IRSfs(backWeight.data, backWeight.step, back.data, back.step, size, 8));
      zv::checkIpp(ippiAdd_8u_C1IRSfs(back.data, back.step, plane.data, plane.step, size, 0));
      view[k] = &plane;
    }
    back.release();
    inverse.release();
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* d = display + std::ptrdiff_t(y) * step;
    const std::uint8_t *b = view[kB]->row(y), *g = view[kG]->row(y), *r = view[kR]->row(y);
    for (int x = 0; x < width; ++x, d += 4) {
      d[kB] = b[x];
      d[kG] = g[x];
      d[kR] = r[x];
      d[kA] = 255;
    }
  }
  for (auto& plane : planes)
    if (plane) plane->release();
  alpha.release();
}

}  // namespace

ZV_EXPORT int zvShowImageAlpha(std::uint8_t* display, int displayStep, int width, int height,
                               const std::uint8_t* mask, int maskStep, std::uint8_t keepLevel,
                               std::uint8_t cutLevel, int displayType, const std::uint8_t* background) noexcept {
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  if (!zvmask::planeUsable(display, displayStep, width, height, 4) ||
      !zvmask::planeUsable(mask, maskStep, width, height, 1))
    return 0;
  if (width == 0 || height == 0) return 1;
  switch (displayType) {
    case SHOW_TRIMAP_OVERLAY:
      return zvmask::exportResult([&] {
        showOverlay(display, displayStep, width, height, mask, maskStep, keepLevel, cutLevel);
        return 1;
      });
    case SHOW_TRIMAP:
      showTrimap(display, displayStep, width, height, mask, maskStep);
      return 1;
    case SHOW_KEEP:
    case SHOW_CUT:
    case SHOW_MASK:
      // Equal or crossed levels have no stretch (it would divide by zero): nothing shown.
      if (keepLevel <= cutLevel) return 1;
      if (displayType != SHOW_MASK && !background) return 0;
      return zvmask::exportResult([&] {
        showWeighted(display, displayStep, width, height, mask, maskStep, keepLevel, cutLevel, displayType,
                     background);
        return 1;
      });
    default:
      return 1;
  }
}
