// Image buffer records: ImgBuf<T,C>, one image of C = 1 or 3 interleaved channels whose
// rows always come from the image allocator and are owned by the record.
//
// Invariant: a record either holds a buffer of exactly its size, or its data is null
// and its area is zero. A failed allocation leaves it empty (0 x 0) before
// MemoryException is thrown, so no caller can be left with a size that its buffer
// does not back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "img_exceptions.h"
#include "img_plane.h"
#include "img_types.h"

namespace imgbuf_detail {
// rows x rowBytes bytes from the image allocator, the pitch in *step; null when memory
// runs out or when a count is not positive or does not fit the allocator's int.
void* allocRows(long long rowBytes, long long rows, int* step);
void freeRows(void* p) noexcept;

// One block of count x height rows of width samples for a record of count planes:
// planes[i] = block + i x height x step. Frees the earlier block (planes[0]) first; a
// zero area leaves every plane null with step 0; a negative size or an exhausted
// allocator leaves them null and throws MemoryException.
template <class T>
void allocPlaneBlock(T** planes, int count, int width, int height, int* step) {
  freeRows(planes[0]);
  for (int i = 0; i < count; ++i) planes[i] = nullptr;
  *step = 0;
  if (width < 0 || height < 0) throw MemoryException();
  if (width == 0 || height == 0) return;
  int pitch = 0;
  void* p = allocRows(static_cast<long long>(width) * static_cast<long long>(sizeof(T)),
                      static_cast<long long>(count) * height, &pitch);
  if (p == nullptr) throw MemoryException();
  *step = pitch;
  for (int i = 0; i < count; ++i)
    planes[i] = reinterpret_cast<T*>(static_cast<unsigned char*>(p) + static_cast<std::ptrdiff_t>(i) * height * pitch);
}

// Element conversions that the records offer (exact widening; rounding to nearest,
// half to even, and saturation when narrowing).
template <class S, class D, int C>
inline constexpr bool kConvertible =
    C == 1 ? ((std::is_same_v<S, unsigned char> && (std::is_same_v<D, float> || std::is_same_v<D, short>)) ||
              (std::is_same_v<S, short> && (std::is_same_v<D, unsigned char> || std::is_same_v<D, float>)) ||
              (std::is_same_v<S, unsigned short> && std::is_same_v<D, float>) ||
              (std::is_same_v<S, float> && (std::is_same_v<D, unsigned char> || std::is_same_v<D, short> ||
                                            std::is_same_v<D, unsigned short>)))
           : ((std::is_same_v<S, short> && std::is_same_v<D, float>) ||
              (std::is_same_v<S, unsigned short> && std::is_same_v<D, float>) ||
              (std::is_same_v<S, float> && (std::is_same_v<D, short> || std::is_same_v<D, unsigned short>)));
}  // namespace imgbuf_detail

template <class T, int C>
class ImgBuf {
  static_assert(C == 1 || C == 3, "ImgBuf holds one or three interleaved channels");

public:
  using value_type = T;
  static constexpr int channels = C;

  T* data = nullptr;  // first sample of the top row; null when the record holds no pixels
  int step = 0;       // bytes between row starts; 0 when data is null
  ImgSize size;       // width and height in pixels

  ImgBuf() = default;
  ~ImgBuf() { release(); }
  ImgBuf(const ImgBuf&) = delete;
  ImgBuf& operator=(const ImgBuf&) = delete;
  ImgBuf(ImgBuf&& other) noexcept : data(other.data), step(other.step), size(other.size) {
    other.data = nullptr;
    other.step = 0;
    other.size = ImgSize();
  }
  ImgBuf& operator=(ImgBuf&& other) noexcept {
    if (this != &other) {
      release();
      data = other.data;
      step = other.step;
      size = other.size;
      other.data = nullptr;
      other.step = 0;
      other.size = ImgSize();
    }
    return *this;
  }

  // Releases any earlier buffer, then takes rows for width x height. A zero area keeps
  // the size with a null buffer; a negative size or an exhausted allocator leaves the
  // record empty and throws MemoryException.
  void alloc(int width, int height) {
    release();
    if (width < 0 || height < 0) throw MemoryException();
    if (width == 0 || height == 0) {
      size = ImgSize(width, height);
      return;
    }
    int pitch = 0;
    void* p = imgbuf_detail::allocRows(static_cast<long long>(width) * C * static_cast<long long>(sizeof(T)),
                                       height, &pitch);
    if (p == nullptr) throw MemoryException();
    data = static_cast<T*>(p);
    step = pitch;
    size = ImgSize(width, height);
  }
  void alloc(const ImgSize& s) { alloc(s.width, s.height); }

  void realloc(int width, int height) { alloc(width, height); }
  void realloc(const ImgSize& s) { alloc(s.width, s.height); }

  // Target rule: re-allocates only when the size differs; otherwise buffer, pitch and
  // contents are kept.
  void resize(int width, int height) {
    if (size == ImgSize(width, height) && (data != nullptr || size.area() == 0)) return;
    alloc(width, height);
  }
  void resize(const ImgSize& s) { resize(s.width, s.height); }

  // Frees the buffer and clears every field (the record is then empty, 0 x 0).
  void release() noexcept {
    imgbuf_detail::freeRows(data);
    data = nullptr;
    step = 0;
    size = ImgSize();
  }

  bool empty() const { return data == nullptr; }
  int width() const { return size.width; }
  int height() const { return size.height; }

  T* row(int y) { return plane().row(y); }
  const T* row(int y) const { return plane().row(y); }
  T& at(int x, int y, int c = 0) { return row(y)[static_cast<std::ptrdiff_t>(x) * C + c]; }
  const T& at(int x, int y, int c = 0) const { return row(y)[static_cast<std::ptrdiff_t>(x) * C + c]; }

  ImgPlane<T> plane() { return ImgPlane<T>{data, step, size}; }
  ImgPlane<const T> plane() const { return ImgPlane<const T>{data, step, size}; }

  // ---- copies, conversions, fills (whole image; destinations follow the target rule)
  void copyTo(ImgBuf& dst) const;
  template <class U>
    requires imgbuf_detail::kConvertible<T, U, C>
  void convertTo(ImgBuf<U, C>& dst) const;
  // Copies rect of this image to the top-left of dst (not resized). Throws
  // std::invalid_argument when rect leaves this image or dst is smaller than rect.
  void copyRectTo(const ImgRect& rect, ImgBuf& dst) const
    requires(C == 1);
  void fill(T value)
    requires(C == 1);

  // ---- borders (in place, or into dst of at least this size; nothing is resized).
  // Strips that do not fit throw std::invalid_argument instead of overrunning.
  void copyBorderTo(ImgBuf& dst, int leftRight, int topBottom) const
    requires(C == 1);
  // Replicates the valid area outward: rows first, then columns over all rows, so each
  // corner block holds the corner sample of the valid area.
  void fillBorders(int top, int bottom, int left, int right)
    requires(C == 1);
  // The same replication with the arguments in the order left, right, top, bottom.
  void extendBorders(int left, int right, int top, int bottom)
    requires(C == 1);

  // ---- separable Gaussian smoothing (img_buf_gauss.cpp). Every form runs the vertical
  // pass into a work plane whose outer rows are the plane's own rows, then the
  // horizontal pass back; a direction whose sigma is at or below 0.4 is copied instead.
  // The outer rows are thus smoothed horizontally only and the outer columns keep their
  // values. Caller work planes are brought to the plane's size by the target rule.
  //
  // Float planes: 7 taps from gaussKernel7 per direction; returns 1.
  int gaussSmooth(float sigmaX, float sigmaY)
    requires(C == 1 && (std::is_same_v<T, float> || std::is_same_v<T, short> ||
                        std::is_same_v<T, unsigned char>));
  // 8-bit and 16-bit planes: 9-tap integer kernels (gaussKernelInt, divisor = their sum);
  // 0 without touching anything when both directions are skipped, else 1.
  int gaussSmooth(float sigmaX, float sigmaY, ImgBuf& work)
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>));
  // The same written to rows first .. first + count - 1 alone (each as the whole plane's
  // smoothing writes it; the other rows keep their values).
  int gaussSmoothRows(float sigmaX, float sigmaY, ImgBuf& work, int first, int count)
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>));
  // Float plane filtered through 16 bits (rounded, saturated) with integer kernels of
  // 2 floor(2 sy) + 3 vertical and 2 floor(2 sx) + 1 horizontal taps, clamped to 5..17;
  // returns the larger radius used, 0 when both directions are skipped.
  int gaussSmoothVia16(float sigmaX, float sigmaY)
    requires(C == 1 && std::is_same_v<T, float>);
  int gaussSmooth16(float sigmaX, float sigmaY)
    requires(C == 1 && std::is_same_v<T, float>)
  {
    return gaussSmoothVia16(sigmaX, sigmaY);
  }

  // ---- medians (img_buf_median.cpp). Type 1: 3 x 3 cross, 2: 3 x 3, 3: 5 x 5, 4: 7 x 7;
  // any other type filters nothing. The outer ring of the mask's radius keeps its values.
  // Float planes are filtered through 16 bits (and so come back rounded). Return 1.
  int median(int type)
    requires(C == 1);
  int median(int type, ImgBuf& work)
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>));
  // Separable medians in place: border strips copied into work, first pass into work,
  // second pass back; border 1 (3 x 3) or 2.
  int median3Sep(ImgBuf& work)
    requires(C == 1 && std::is_same_v<T, unsigned char>);
  int median5Sep(ImgBuf& work)
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>));
  int median35Sep(ImgBuf& work)
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>));
  int median5SepHV(ImgBuf& work)
    requires(C == 1 && std::is_same_v<T, short>);
  int medianSep3x3(ImgBuf& work)
    requires(C == 1 && std::is_same_v<T, unsigned char>)
  {
    return median3Sep(work);
  }
  int medianSep5x5(ImgBuf& work)
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
  {
    return median5Sep(work);
  }
  int medianSep5x3(ImgBuf& work)
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
  {
    return median35Sep(work);
  }
  int medianSep5x5HV(ImgBuf& work)
    requires(C == 1 && std::is_same_v<T, short>)
  {
    return median5SepHV(work);
  }

  // ---- grey-level morphology on 8-bit planes (img_buf_morphology.cpp); windows of
  // (2 rx + 1) x (2 ry + 1) centred on each interior pixel.
  // Border strips of this plane copied into dst, the local maximum (minimum) into dst's
  // interior; returns the primitive's status.
  [[nodiscard]] int maxFilter(ImgBuf& dst, int rx, int ry)
    requires(C == 1 && std::is_same_v<T, unsigned char>);
  [[nodiscard]] int minFilter(ImgBuf& dst, int rx, int ry)
    requires(C == 1 && std::is_same_v<T, unsigned char>);
  [[nodiscard]] int dilateTo(ImgBuf& dst, int rx, int ry)
    requires(C == 1 && std::is_same_v<T, unsigned char>)
  {
    return maxFilter(dst, rx, ry);
  }
  [[nodiscard]] int erodeTo(ImgBuf& dst, int rx, int ry)
    requires(C == 1 && std::is_same_v<T, unsigned char>)
  {
    return minFilter(dst, rx, ry);
  }
  // Local maximum into work, then the local minimum of work written into this plane at
  // (dx, dy); returns the minimum pass's status.
  [[nodiscard]] int closeMinMax(ImgBuf& work, int rx, int ry, int dx, int dy)
    requires(C == 1 && std::is_same_v<T, unsigned char>);
  [[nodiscard]] int close(ImgBuf& work, int rx, int ry, int dx, int dy)
    requires(C == 1 && std::is_same_v<T, unsigned char>)
  {
    return closeMinMax(work, rx, ry, dx, dy);
  }
  // Each interior pixel moves to the local maximum when it lies above the rounded
  // mid-range, else (ties included) to the local minimum. Returns 1.
  int toggleMinMax(int rx, int ry, ImgBuf& minWork, ImgBuf& maxWork, ImgBuf& mask)
    requires(C == 1 && std::is_same_v<T, unsigned char>);
  int toggle(int rx, int ry, ImgBuf& minWork, ImgBuf& maxWork, ImgBuf& mask)
    requires(C == 1 && std::is_same_v<T, unsigned char>)
  {
    return toggleMinMax(rx, ry, minWork, maxWork, mask);
  }

  // ---- fixed 3 x 3 Gaussian into dst (target rule); a newly allocated dst gets this
  // plane's outer ring, an existing one keeps its own. Returns 1.
  int gauss3x3(ImgBuf& dst) const
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>));

  // ---- detail boost of 16-bit planes (img_buf_unsharp.cpp): blur + base x detail +
  // the detail scaled by (amount - base) and shrunk toward 0 by that times threshold.
  int unsharpMaskCored(float sigmaX, float sigmaY, float amount, float threshold, float base)
    requires(C == 1 && std::is_same_v<T, short>);
  int sharpenThreshold(const float sigma[2], float amount, float threshold, float base)
    requires(C == 1 && std::is_same_v<T, short>)
  {
    return unsharpMaskCored(sigma[0], sigma[1], amount, threshold, base);
  }

  // ---- per-pixel selection (img_buf_select.cpp); masks are 0/255 planes of at least the
  // compared size; sizes that do not fit throw std::invalid_argument.
  // dst becomes the per-pixel maximum (minimum) of dst and this plane.
  void maxInto(ImgBuf& dst, ImgBuf<unsigned char, 1>& mask) const
    requires(C == 1 && std::is_same_v<T, unsigned char>);
  void minInto(ImgBuf& dst, ImgBuf<unsigned char, 1>& mask) const
    requires(C == 1 && std::is_same_v<T, unsigned char>);
  // The same with the block of dst's size that starts at (x, y) of this plane.
  void maxInto(int x, int y, ImgBuf& dst, ImgBuf<unsigned char, 1>& mask) const
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>));
  void minInto(int x, int y, ImgBuf& dst, ImgBuf<unsigned char, 1>& mask) const
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>));
  // levels: count planes kept in ascending order per pixel; this plane is inserted and
  // the largest value drops out (an equal level stays in front).
  void insertSorted(ImgBuf* levels, int count, ImgBuf<unsigned char, 1>& mask) const
    requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>));
};

// Separable 17-tap normalised Gaussian of src into dst's interior (8-pixel frame not
// written); type 1..5 selects sigma 1, 2.5, 4, 2, 5, any other type does nothing.
// dst and work must be at least src's size.
void gaussFilter17(const ImgBuf<float, 1>& src, ImgBuf<float, 1>& dst, int type, ImgBuf<float, 1>& work);
