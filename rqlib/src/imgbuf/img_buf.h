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

template <class T>
inline constexpr bool kSample = std::is_same_v<T, unsigned char> || std::is_same_v<T, short> ||
                                std::is_same_v<T, unsigned short> || std::is_same_v<T, float>;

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

  // ---- filters
  // Separable 7-tap Gaussian in place (float planes), kernels from gaussKernel7, vertical
  // pass first. The top and bottom 3 rows are smoothed horizontally only and the left
  // and right 3 columns keep their values. Returns 1.
  int gaussSmooth(float sigmaX, float sigmaY)
    requires(C == 1 && std::is_same_v<T, float>);
};
