// IMG<T,C>: the engines' image container. A width x height image of C interleaved
// samples of T, a row step in bytes and a region of interest (ROI) that setROI narrows
// and resetROI restores. It either wraps a caller's buffer (borrowed, never released)
// or owns rows from the aligned allocator, with the heap as fallback; when neither
// gives memory the constructor throws ERR_IMAGE_ALLOC (102).
// Sizes are computed in 64 bits; a size that does not fit is an allocation failure.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/ipp/ippdefs.h"
#include "zvutils/base_revision.h"
#include "zvutils/engine_errors.h"

namespace zv::detail {

struct ImageRows {
  void* buffer = nullptr;
  int step = 0;
  bool ippAllocated = false;
};

// Rows of rowBytes bytes for `rows` rows (guarded images ask for one row more).
// Aligned allocator first; on failure the heap with the step rounded up to the next
// multiple of 16 strictly above the allocator's pitch. Throws 102 (guarded: 112 when
// width > 5000, else 113 when height > 5000, else 102) when both fail.
ImageRows allocateImageRows(std::int64_t rowBytes, int width, int height, ImgAlloc policy);
void freeImageRows(void* buffer, bool ippAllocated) noexcept;

// Guard value written over the first `width` elements of a guarded image's extra row.
template <class T> inline T guardValue() noexcept {
  T v;
  std::memset(&v, 0x6D, sizeof v);
  return v;
}
template <> inline unsigned char guardValue<unsigned char>() noexcept { return 0x6D; }
template <> inline unsigned short guardValue<unsigned short>() noexcept { return 0x6D6F; }
template <> inline short guardValue<short>() noexcept { return 0x6D6E; }
template <> inline float guardValue<float>() noexcept {
  const std::uint32_t bits = 0x6D676EFFu;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace zv::detail

namespace zv {

// Test hook: the next `aligned` requests of image rows from the aligned allocator fail
// as if memory were exhausted (the allocator's pitch is still what the fallback sees),
// and the next `heap` fallback requests fail too. Each request consumes one; (0, 0)
// cancels. Process-wide: tests that use it allocate from one thread.
void failImageAllocations(int aligned, int heap) noexcept;

// Scope of injected image-allocation failures; cancels what is left when it ends.
class ImageAllocFailures {
public:
  ImageAllocFailures(int aligned, int heap) noexcept { failImageAllocations(aligned, heap); }
  ~ImageAllocFailures() { failImageAllocations(0, 0); }
  ImageAllocFailures(const ImageAllocFailures&) = delete;
  ImageAllocFailures& operator=(const ImageAllocFailures&) = delete;
};

}  // namespace zv

template <class T, int C>
class IMG {
public:
  using value_type = T;
  static constexpr int channels = C;
  static constexpr int pixelBytes = C * int(sizeof(T));

  T* buffer = nullptr;        // top-left sample of the full image
  bool ippAllocated = false;  // rows from the aligned allocator (else heap or borrowed)
  bool borrowed = false;      // the caller owns the buffer
  T* data = nullptr;          // first sample of the ROI
  int step = 0;               // bytes between row starts, full image and ROI alike
  int width = 0, height = 0;
  int roiWidth = 0, roiHeight = 0;
  int status = 1;             // status of the last primitive run on this image (0 = ok)
  zv::ImgAlloc allocPolicy = zv::ImgAlloc::Plain;

  // Wraps `external` (borrowed, step kept as given) or allocates with the library's
  // default allocation policy.
  IMG(int w, int h, T* external = nullptr, int stepBytes = 0)
      : IMG(w, h, external, stepBytes, zv::baseSettings().imgAllocDefault) {}
  // Owning image with an explicit allocation policy.
  IMG(int w, int h, zv::ImgAlloc policy) : IMG(w, h, nullptr, 0, policy) {}

  IMG(const IMG&) = delete;
  IMG& operator=(const IMG&) = delete;

  // Moves the ROI origin dx right and dy down; the right and bottom ROI edges stay.
  virtual void setROI(int dx, int dy) {
    data = reinterpret_cast<T*>(reinterpret_cast<char*>(data) + std::ptrdiff_t(dy) * step +
                                std::ptrdiff_t(dx) * pixelBytes);
    roiWidth -= dx;
    roiHeight -= dy;
    assert(roiWidth >= 0 && roiHeight >= 0 && "setROI moved past the image");
  }
  virtual void resetROI() {
    data = buffer;
    roiWidth = width;
    roiHeight = height;
  }

  // Never throws: a damaged guard row found here is recorded (zv::takeEngineError)
  // and the rows are released all the same. Call release() to have it thrown.
  virtual ~IMG() {
    if (!buffer || borrowed) return;
    if (checkGuard() != 0) zv::recordEngineError(ERR_GUARD_WORD);
    zv::detail::freeImageRows(buffer, ippAllocated);
  }

  // 0, or ERR_GUARD_WORD when the first `width` elements of a guarded image's extra
  // row no longer hold the guard value (checked from the first element on).
  int checkGuard() const noexcept {
    if (allocPolicy != zv::ImgAlloc::Guarded || borrowed || !buffer) return 0;
    const T g = zv::detail::guardValue<T>();
    const T* guard = bufferRow(height);
    for (int i = 0; i < width; ++i)
      if (std::memcmp(&guard[i], &g, sizeof(T)) != 0) return ERR_GUARD_WORD;
    return 0;
  }

  // Releases owned rows now; throws ERR_GUARD_WORD (after releasing) when the guard row
  // was overwritten. The image is empty afterwards.
  void release() {
    if (!buffer || borrowed) return;
    const int rc = checkGuard();
    zv::detail::freeImageRows(buffer, ippAllocated);
    buffer = data = nullptr;
    ippAllocated = false;
    roiWidth = roiHeight = 0;
    if (rc) throw rc;
  }

  // Row y of the ROI / of the full image.
  T* row(int y) const {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(data) + std::ptrdiff_t(y) * step);
  }
  T* bufferRow(int y) const {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(buffer) + std::ptrdiff_t(y) * step);
  }
  IppiSize roiSize() const { return {roiWidth, roiHeight}; }
  IppiSize fullSize() const { return {width, height}; }

  // ---- image operations (defined for the instances that use them) ----

  // Fills the outer strips of the ROI from its nearest inner row or column: rows first,
  // so the corners take the nearest inner corner pixel. Strip widths <= 0 mean none.
  void replicateBorder(int left, int top, int right, int bottom);
  // Copies the four outer strips into the same places of dst (same size): top and bottom
  // rows of full width, then left and right columns.
  void copyBorderTo(IMG& dst, int leftRight, int topBottom);
  void copyBorderTo(IMG* dst, int leftRight, int topBottom) { copyBorderTo(*dst, leftRight, topBottom); }
  // Float form: each strip only when its width is above 0.
  void copyBorderTo(IMG& dst, int top, int bottom, int left, int right);
  void copyBorderTo(IMG* dst, int top, int bottom, int left, int right) {
    copyBorderTo(*dst, top, bottom, left, right);
  }
  // Sets the four outer strips to value.
  void setBorder(T value, int leftRight, int topBottom);
  // Copies this image into dst and extends it by edge replication when dst is larger.
  bool copyExtendTo(IMG& dst);
  bool copyExtendTo(IMG* dst) { return copyExtendTo(*dst); }

protected:
  IMG(int w, int h, T* external, int stepBytes, zv::ImgAlloc policy)
      : width(w), height(h), roiWidth(w), roiHeight(h), allocPolicy(policy) {
    if (external) {
      borrowed = true;
      buffer = data = external;
      step = stepBytes;
      return;
    }
    const zv::detail::ImageRows rows = zv::detail::allocateImageRows(
        std::int64_t(w) * pixelBytes, w, h, policy);
    buffer = data = static_cast<T*>(rows.buffer);
    step = rows.step;
    ippAllocated = rows.ippAllocated;
    if (policy == zv::ImgAlloc::Guarded) {
      T* guard = bufferRow(h);
      const T g = zv::detail::guardValue<T>();
      for (int i = 0; i < w; ++i) std::memcpy(&guard[i], &g, sizeof(T));
    }
  }
};

// One-channel image (a plane).
template <class T>
class GIMG : public IMG<T, 1> {
public:
  using IMG<T, 1>::IMG;
};

// Three-channel interleaved image.
template <class T>
class IMG3 : public IMG<T, 3> {
public:
  using IMG<T, 3>::IMG;
};

// Raw-plane border replication (top, bottom, left, right; rows first, then columns).
void replicateBorder32f(float* data, int step, int width, int height, int top, int bottom, int left,
                        int right);
void replicateBorder8u(unsigned char* data, int step, int width, int height, int top, int bottom,
                       int left, int right);
void replicateBorder8uC3(unsigned char* data, int step, int width, int height, int top, int bottom,
                         int left, int right);
// Copies the four outer strips of a 16-bit plane into another plane of the same size.
void copyBorder16s(const short* src, int srcStep, short* dst, int dstStep, int width, int height,
                   int leftRight, int topBottom);

// Colour transforms of three float planes in place over the first plane's full size.
// Forward: RGB -> Y, C1, C2; noOffset selects the matrix without chroma offsets.
int p3RGBToYCC(GIMG<float>* const planes[3], bool noOffset);
int p3YCCToRGB(GIMG<float>* const planes[3], bool noOffset);

// Median filtering of each plane whose size code is above 0 through a 16-bit round trip
// of the range low..high: 1 -> 3x3 cross, 2 -> 5x5 cross, 3 -> 7x7, 4 -> 9x9, other -> 11x11
// square; the frame of the mask radius is left unfiltered. Returns 1; throws 102 when a
// temporary cannot be had. With high == low the planes are left unchanged.
int medianFilter(GIMG<float>* const planes[], int count, float high, float low, const int* sizes);

// Five-point cross median (centre and its four direct neighbours, all read before any is
// written) of a 16-bit plane in place, for the chroma planes of the noise reduction. Mode
// 1 leaves a one-pixel frame untouched, mode 2 and above a two-pixel frame (the mask stays
// the 3x3 cross); mode 0 or below, a missing plane or a plane without interior changes
// nothing. Returns 1; throws 102 when the work plane cannot be had.
int chromaMedian16s(GIMG<short>* plane, int mode);
