// Host rows into B, G, R, A display rows, with the optional resize and the two orders of
// the colour-managed path. The per-pixel mapping lives in the row kernels; the drivers
// only pick rows, buffers and the order of the steps.
#include "zvutils/display_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/ipp/ipp_geometry.h"
#include "platform/ipp/ipp_memory.h"
#include "zvutils/base_revision.h"
#include "zvutils/engine_errors.h"
#include "zvutils/icc_transform.h"
#include "zvutils/ipp_buffers.h"

namespace zv {

namespace {

// 8-bit samples are shown as they are; 16-bit host samples (0..32768) by their top
// eight of fifteen bits, 32640 and above as 255.
inline unsigned char displaySample(std::uint8_t v) { return v; }
inline unsigned char displaySample(std::uint16_t v) {
  return static_cast<unsigned char>(std::min(v >> 7, 255));
}

// Source pixels of `Step` samples whose colour starts at sample `Offset`.
template <class T, int Step, int Offset>
void displayRow(const void* srcRow, unsigned char* dst, int width) {
  const T* src = static_cast<const T*>(srcRow) + Offset;
  for (int x = 0; x < width; ++x) {
    const T* p = src + Step * x;
    dst[4 * x] = displaySample(p[2]);
    dst[4 * x + 1] = displaySample(p[1]);
    dst[4 * x + 2] = displaySample(p[0]);
    dst[4 * x + 3] = 255;
  }
}

// The colour samples of a pixel, packed as R, G, B rows (the copy of the colour path).
template <class T, int Step, int Offset>
void packRow(const void* srcRow, void* dstRow, int width) {
  const T* src = static_cast<const T*>(srcRow) + Offset;
  T* dst = static_cast<T*>(dstRow);
  if constexpr (Step == 3) {
    std::memcpy(dst, src, std::size_t(width) * 3 * sizeof(T));
  } else {
    for (int x = 0; x < width; ++x) {
      dst[3 * x] = src[Step * x];
      dst[3 * x + 1] = src[Step * x + 1];
      dst[3 * x + 2] = src[Step * x + 2];
    }
  }
}

using DisplayRowFn = void (*)(const void*, unsigned char*, int);
using PackRowFn = void (*)(const void*, void*, int);

DisplayRowFn displayRowFor(int type) {
  switch (type) {
    case PS_RGB8: return displayRow<std::uint8_t, 3, 0>;
    case PS_RGB16: return displayRow<std::uint16_t, 3, 0>;
    case PS_ARGB8: return displayRow<std::uint8_t, 4, 1>;
    case PS_ARGB16: return displayRow<std::uint16_t, 4, 1>;
    default: return nullptr;
  }
}

PackRowFn packRowFor(int type) {
  switch (type) {
    case PS_RGB8: return packRow<std::uint8_t, 3, 0>;
    case PS_RGB16: return packRow<std::uint16_t, 3, 0>;
    case PS_ARGB8: return packRow<std::uint8_t, 4, 1>;
    case PS_ARGB16: return packRow<std::uint16_t, 4, 1>;
    default: return nullptr;
  }
}

inline const void* hostRow(const PSImage& img, int y) {
  return static_cast<const unsigned char*>(img.data) + std::ptrdiff_t(y) * img.rowBytes;
}

bool validSource(const PSImage* img) {
  if (!img || psChannels(img->type) != 3 || !displayRowFor(img->type)) return false;
  if (img->height <= 0) return false;
  return psRowsUsable(img->type, img->data, img->rowBytes, img->width);
}

bool validTarget(const unsigned char* dst, int dstRowBytes, int dstWidth, int dstHeight,
                 float scale) {
  if (!dst || dstWidth <= 0 || dstHeight <= 0 || dstRowBytes < 4) return false;
  // A NaN scale would otherwise pass for "no resampling".
  return std::isfinite(scale) && (!displayResamples(scale) || scale > 0.0f);
}

void convertRows(const PSImage& img, DisplayRowFn row, unsigned char* dst, int dstRowBytes,
                 int width, int height) {
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) row(hostRow(img, y), dst + std::ptrdiff_t(y) * dstRowBytes, width);
}

}  // namespace

DisplayArea convertToDisplay(const PSImage& img, unsigned char* dst, int dstRowBytes, int dstWidth,
                             int dstHeight, float scale) {
  if (!validSource(&img) || !validTarget(dst, dstRowBytes, dstWidth, dstHeight, scale)) return {};
  const DisplayRowFn row = displayRowFor(img.type);
  // A stride shorter than the asked width limits what is written.
  const int dstColumns = std::min(dstWidth, dstRowBytes / 4);

  if (!displayResamples(scale)) {
    const int width = std::min(dstColumns, img.width);
    const int height = std::min(dstHeight, img.height);
    convertRows(img, row, dst, dstRowBytes, width, height);
    return {kDisplayDone, width, height};
  }

  // Convert the whole image at its own size, then resize it into the destination.
  IMG<unsigned char, 4> full(img.width, img.height);
  convertRows(img, row, full.data, full.step, img.width, img.height);
  const IppiSize size{img.width, img.height};
  const IppStatus status =
      ippiResize_8u_C4R(full.data, size, full.step, IppiRect{0, 0, img.width, img.height}, dst,
                        dstRowBytes, IppiSize{dstColumns, dstHeight}, double(scale), double(scale),
                        IPPI_INTER_LINEAR);
  if (status < 0) throw status;
  return {kDisplayDone, dstColumns, dstHeight};
}

int psImageToDisplay(const PSImage* img, unsigned char* dst, int dstRowBytes, int dstWidth,
                     int dstHeight, float scale) noexcept {
  if (!img) return kDisplayRefused;
  try {
    return convertToDisplay(*img, dst, dstRowBytes, dstWidth, dstHeight, scale).result;
  } catch (...) {
    return kDisplayException;
  }
}

int iccDisplayHostRowsFirst(const IccProfilePair* icc, const PSImage* img, unsigned char* dst,
                            int dstRowBytes, int dstWidth, int dstHeight, float scale,
                            int setupFailureResult) noexcept {
  if (!icc || (!icc->srcProfile && !icc->dstProfile))
    return psImageToDisplay(img, dst, dstRowBytes, dstWidth, dstHeight, scale);
  if (!validSource(img) || !validTarget(dst, dstRowBytes, dstWidth, dstHeight, scale))
    return kDisplayRefused;
  try {
    // The colour samples go into a packed copy, so the caller's pixels and record stay as
    // they are and four-sample pixels convert like three-sample ones.
    const bool eightBit = psBytesPerSample(img->type) == 1;
    const std::int64_t content = std::int64_t(img->width) * 3 * (eightBit ? 1 : 2);
    if (content > INT32_MAX) throw ERR_IMAGE_ALLOC;
    int copyStep = 0;
    const std::unique_ptr<Ipp8u, zv::IppiFreeDeleter> copy(ippiMalloc_8u_C1(int(content), img->height, &copyStep));
    if (!copy) throw ERR_IMAGE_ALLOC;
    const PackRowFn pack = packRowFor(img->type);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < img->height; ++y)
      pack(hostRow(*img, y), copy.get() + std::ptrdiff_t(y) * copyStep, img->width);

    // A transform that cannot be set up leaves the copy unconverted: the display rows
    // then show the unmanaged image, and the result says so.
    const int converted = iccConvert(icc->srcProfile, icc->srcSize, icc->dstProfile, icc->dstSize,
                                     copy.get(), eightBit, copyStep, img->width, img->height);
    const PSImage packed{eightBit ? PS_RGB8 : PS_RGB16, 0, copy.get(), copyStep, img->width,
                         img->height, 0};
    const int shown = psImageToDisplay(&packed, dst, dstRowBytes, dstWidth, dstHeight, scale);
    if (shown != kDisplayDone) return shown;
    return converted ? kDisplayDone : setupFailureResult;
  } catch (...) {
    return kDisplayIccException;
  }
}

int iccDisplayRowsAfter(const IccProfilePair* icc, const PSImage* img, unsigned char* dst,
                        int dstRowBytes, int dstWidth, int dstHeight, float scale,
                        int setupFailureResult) noexcept {
  if (!img) return kDisplayRefused;
  DisplayArea area;
  try {
    area = convertToDisplay(*img, dst, dstRowBytes, dstWidth, dstHeight, scale);
  } catch (...) {
    return kDisplayException;
  }
  if (area.result != kDisplayDone) return area.result;
  if (!icc || (!icc->srcProfile && !icc->dstProfile)) return kDisplayDone;
  try {
    // Only the rows just written are converted; pixels outside them are the caller's.
    const int converted = iccConvertQImage(icc->srcProfile, icc->srcSize, icc->dstProfile,
                                           icc->dstSize, dst, dstRowBytes, area.width, area.height);
    return converted ? kDisplayDone : setupFailureResult;
  } catch (...) {
    return kDisplayIccException;
  }
}

int psImageIccToDisplay(const IccProfilePair* icc, const PSImage* img, unsigned char* dst,
                        int dstRowBytes, int dstWidth, int dstHeight, float scale) noexcept {
  const BaseRevision& rev = baseRevision();
  if (rev.iccOrder == BaseRevision::IccOrder::HostRowsThenDisplay)
    return iccDisplayHostRowsFirst(icc, img, dst, dstRowBytes, dstWidth, dstHeight, scale,
                                   rev.iccSetupFailureResult);
  return iccDisplayRowsAfter(icc, img, dst, dstRowBytes, dstWidth, dstHeight, scale,
                             rev.iccSetupFailureResult);
}

}  // namespace zv
