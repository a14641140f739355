// Automatic brightening, the channel views and the luma/chroma preview modes (on YCbCr or
// on G with halved colour differences). The statistics and the gains are primitive calls
// over whole planes; every buffer a mode needs is taken before the image is touched, so a
// failed allocation leaves the image as it was.
#include "zvutils/auto_level.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_memory.h"
#include "platform/ipp/ipp_set.h"
#include "platform/ipp/ipp_stats.h"
#include "platform/ipp/ipp_ycbcr.h"
#include "zvutils/host_formats.h"
#include "zvutils/img.h"
#include "zvutils/ipp_buffers.h"

namespace zv {

namespace {

inline bool emptySize(IppiSize size) { return size.width <= 0 || size.height <= 0; }

// No image at all is refused; an empty one has nothing to do.
inline bool noImage(const unsigned char* rgb, int width, int height) { return !rgb || width < 0 || height < 0; }

// The helpers below answer the first failed primitive's status (ippStsNoErr when all ran).
[[nodiscard]] IppStatus meanAbove128(const Ipp8u* plane, int step, IppiSize size, Ipp8u* scratch, int scratchStep,
                       double* mean) {
  Ipp64f m = 0;
  IppStatus st = ippiSubC_8u_C1RSfs(plane, step, 128, scratch, scratchStep, size, 0);
  if (st >= 0) st = ippiMean_8u_C1R(scratch, scratchStep, size, &m);
  *mean = m;
  return st;
}

[[nodiscard]] IppStatus meanBelow128(const Ipp8u* plane, int step, IppiSize size, Ipp8u* scratch, int scratchStep,
                       double* mean) {
  Ipp64f m = 0;
  IppStatus st = ippiSet_8u_C1R(128, scratch, scratchStep, size);
  // Reversed operands: the result is scratch - plane, i.e. 128 - v saturated at 0.
  if (st >= 0) st = ippiSub_8u_C1RSfs(plane, step, scratch, scratchStep, scratch, scratchStep, size, 0);
  if (st >= 0) st = ippiMean_8u_C1R(scratch, scratchStep, size, &m);
  *mean = m;
  return st;
}

// The gain applied when the stretch factor k exceeds 1.12.
[[nodiscard]] IppStatus stretchAround128(Ipp8u* plane, int step, IppiSize size, double k) {
  const int m = int(std::min(120.0, std::floor(8.0 * k)));
  const Ipp8u t = Ipp8u(128 - 1024 / m);
  const IppStatus st = ippiSubC_8u_C1IRSfs(t, plane, step, size, 0);
  return st < 0 ? st : ippiMulC_8u_C1IRSfs(Ipp8u(m), plane, step, size, 3);
}

}  // namespace

int previewAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, float target) noexcept {
  if (noImage(rgb, width, height)) return kAutoLevelRefused;
  if (width == 0 || height == 0) return 1;
  if (!std::isfinite(target) || !psRowsUsable(PS_RGB8, rgb, rowBytes, width)) return kAutoLevelRefused;
  const IppiSize size{width, height};
  Ipp64f means[3] = {0, 0, 0};
  if (ippiMean_8u_C3R(rgb, rowBytes, size, means) < 0) return kAutoLevelRefused;
  const double largest = std::max({means[0], means[1], means[2]});
  const double f = double(target) / (largest + 0.0001);
  if (!(f > 1.0)) return 1;
  const Ipp8u g = Ipp8u(std::min(250.0, std::floor(8.0 * f)));
  const Ipp8u gains[3] = {g, g, g};
  return ippiMulC_8u_C3IRSfs(gains, rgb, rowBytes, size, 3) < 0 ? kAutoLevelRefused : 1;
}

int chromaAutoGain(Ipp8u* plane, int step, IppiSize size, int level, Ipp8u* scratch,
                   int scratchStep) noexcept {
  if (level <= 0) return 0;
  if (!plane || emptySize(size)) return 1;
  double above = 0, below = 0;
  if (meanAbove128(plane, step, size, scratch, scratchStep, &above) < 0 ||
      meanBelow128(plane, step, size, scratch, scratchStep, &below) < 0)
    return kAutoLevelRefused;
  const double k = double(level) / (std::max(above, below) + 1.0);
  if (k > 1.12 && stretchAround128(plane, step, size, k) < 0) return kAutoLevelRefused;
  return 1;
}

int chromaAutoGain(Ipp8u* plane, int step, IppiSize size, int level) {
  if (level <= 0) return 0;
  if (!plane || emptySize(size)) return 1;
  GIMG<Ipp8u> scratch(size.width, size.height);
  return chromaAutoGain(plane, step, size, level, scratch.data, scratch.step);
}

int chromaPairAutoGain(Ipp8u* cb, Ipp8u* cr, int step, IppiSize size, int level, Ipp8u* scratch,
                       int scratchStep) noexcept {
  if (level < 1) return 0;
  if (!cb || !cr || emptySize(size)) return 1;
  double aboveCb = 0, aboveCr = 0;
  if (meanAbove128(cb, step, size, scratch, scratchStep, &aboveCb) < 0 ||
      meanAbove128(cr, step, size, scratch, scratchStep, &aboveCr) < 0)
    return kAutoLevelRefused;
  const double k = double(level) / (std::max(aboveCb, aboveCr) + 1.0);
  if (k > 1.12 && (stretchAround128(cb, step, size, k) < 0 || stretchAround128(cr, step, size, k) < 0))
    return kAutoLevelRefused;
  return 1;
}

int chromaPairAutoGain(Ipp8u* cb, Ipp8u* cr, int step, IppiSize size, int level) {
  if (level < 1) return 0;
  if (!cb || !cr || emptySize(size)) return 1;
  GIMG<Ipp8u> scratch(size.width, size.height);
  return chromaPairAutoGain(cb, cr, step, size, level, scratch.data, scratch.step);
}

namespace {

// Splits interleaved RGB rows into three component planes of one step; the status of the
// split (negative: the planes hold nothing usable).
using ComponentSplit = IppStatus (*)(const Ipp8u* rgb, int rowBytes, Ipp8u* const planes[3], int step,
                                     IppiSize size);

[[nodiscard]] IppStatus splitYCbCr(const Ipp8u* rgb, int rowBytes, Ipp8u* const planes[3], int step, IppiSize size) {
  return ippiRGBToYCbCr_8u_C3P3R(rgb, rowBytes, planes, step, size);
}

// 128 + d / 2 with the halving truncated toward zero, kept in 0..255.
inline Ipp8u halfDifference(int d) { return Ipp8u(std::clamp(128 + d / 2, 0, 255)); }

[[nodiscard]] IppStatus splitGDbDr(const Ipp8u* rgb, int rowBytes, Ipp8u* const planes[3], int step, IppiSize size) {
#pragma omp parallel for schedule(static)
  for (int y = 0; y < size.height; ++y) {
    const Ipp8u* in = rgb + std::ptrdiff_t(y) * rowBytes;
    const std::ptrdiff_t o = std::ptrdiff_t(y) * step;
    Ipp8u* g = planes[0] + o;
    Ipp8u* db = planes[1] + o;
    Ipp8u* dr = planes[2] + o;
    for (int x = 0; x < size.width; ++x) {
      const int r = in[3 * x], gv = in[3 * x + 1], b = in[3 * x + 2];
      g[x] = Ipp8u(gv);
      db[x] = halfDifference(b - gv);
      dr[x] = halfDifference(r - gv);
    }
  }
  return ippStsNoErr;  // the rows were checked by the caller
}

// The preview modes over the components of `split`: the view step on the planes, every
// buffer taken before the image is touched.
int componentViews(unsigned char* rgb, int rowBytes, int width, int height, int mode, int level,
                   ComponentSplit split) noexcept {
  if (mode < 0 || mode > 4 || noImage(rgb, width, height)) return kAutoLevelRefused;
  if (width == 0 || height == 0) return 1;
  if (!psRowsUsable(PS_RGB8, rgb, rowBytes, width)) return kAutoLevelRefused;
  if (mode == 0) return level > 1 ? previewAutoLevel(rgb, rowBytes, width, height, float(level)) : 1;

  // The three components and a scratch plane for the chroma statistics, in one block.
  if (std::int64_t(height) * 4 > INT32_MAX) return kAutoLevelRefused;
  int step = 0;
  const std::unique_ptr<Ipp8u, zv::IppiFreeDeleter> block(ippiMalloc_8u_C1(width, height * 4, &step));
  if (!block) return kAutoLevelRefused;
  const std::ptrdiff_t planeBytes = std::ptrdiff_t(step) * height;
  Ipp8u* const planes[3] = {block.get(), block.get() + planeBytes, block.get() + 2 * planeBytes};
  Ipp8u* const scratch = block.get() + 3 * planeBytes;
  const IppiSize size{width, height};

  if (split(rgb, rowBytes, planes, step, size) < 0) return kAutoLevelRefused;
  auto showAsGrey = [&](const Ipp8u* plane) {
    for (int c = 0; c < 3; ++c)
      if (ippiCopy_8u_C1C3R(plane, step, rgb + c, rowBytes, size) < 0) return kAutoLevelRefused;
    return 1;
  };
  switch (mode) {
    case 1:
      if (showAsGrey(planes[0]) != 1) return kAutoLevelRefused;
      return level > 1 ? previewAutoLevel(rgb, rowBytes, width, height, float(level)) : 1;
    case 2:
      if (ippiSet_8u_C1R(128, planes[0], step, size) < 0) return kAutoLevelRefused;
      if (level > 1 && chromaPairAutoGain(planes[1], planes[2], step, size, level, scratch, step) != 1)
        return kAutoLevelRefused;
      return ippiYCbCrToRGB_8u_P3C3R(planes, step, rgb, rowBytes, size) < 0 ? kAutoLevelRefused : 1;
    default: {
      Ipp8u* chroma = planes[mode == 3 ? 1 : 2];
      if (level > 1 && chromaAutoGain(chroma, step, size, level, scratch, step) != 1) return kAutoLevelRefused;
      return showAsGrey(chroma);
    }
  }
}

}  // namespace

int rgbToYCbCrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                        int level) noexcept {
  return componentViews(rgb, rowBytes, width, height, mode, level, splitYCbCr);
}

int rgbToGDbDrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                        int level) noexcept {
  return componentViews(rgb, rowBytes, width, height, mode, level, splitGDbDr);
}

int rgbAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                 int target) noexcept {
  if (mode < 0 || mode > 3 || noImage(rgb, width, height)) return kAutoLevelRefused;
  if (width == 0 || height == 0) return 1;
  if (!psRowsUsable(PS_RGB8, rgb, rowBytes, width)) return kAutoLevelRefused;
  if (mode > 0) {
    const int shown = mode - 1;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y) {
      unsigned char* row = rgb + std::ptrdiff_t(y) * rowBytes;
      for (int x = 0; x < width; ++x) {
        const unsigned char v = row[3 * x + shown];
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
      }
    }
  }
  return target > 1 ? previewAutoLevel(rgb, rowBytes, width, height, float(target)) : 1;
}

}  // namespace zv
