// ImgBufP3<T>: three planes of one size in ONE allocation of 3 x height rows sharing
// one pitch; plane i starts i x height x step bytes after plane 0, and only plane 0 is
// ever freed. Same invariant as ImgBuf: a buffer of exactly its size, or null planes
// with a zero area.
#pragma once

#include "img_buf.h"

template <class T>
class ImgBufP3 {
public:
  using value_type = T;

  T* plane[3] = {nullptr, nullptr, nullptr};
  int step = 0;   // row pitch shared by the three planes
  ImgSize size;   // size of each plane

  ImgBufP3() = default;
  ~ImgBufP3() { release(); }
  ImgBufP3(const ImgBufP3&) = delete;
  ImgBufP3& operator=(const ImgBufP3&) = delete;
  ImgBufP3(ImgBufP3&& other) noexcept { take(other); }
  ImgBufP3& operator=(ImgBufP3&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }

  // Releases any earlier buffer, then takes 3 x height rows of width samples. A zero
  // area keeps the size with null planes; failure leaves the record empty and throws.
  void alloc(int width, int height) {
    release();
    if (width < 0 || height < 0) throw MemoryException();
    if (width == 0 || height == 0) {
      size = ImgSize(width, height);
      return;
    }
    int pitch = 0;
    void* p = imgbuf_detail::allocRows(static_cast<long long>(width) * static_cast<long long>(sizeof(T)),
                                       3LL * height, &pitch);
    if (p == nullptr) throw MemoryException();
    step = pitch;
    size = ImgSize(width, height);
    for (int i = 0; i < 3; ++i) {
      plane[i] = reinterpret_cast<T*>(static_cast<unsigned char*>(p) +
                                      static_cast<std::ptrdiff_t>(i) * height * pitch);
    }
  }
  void alloc(const ImgSize& s) { alloc(s.width, s.height); }
  void realloc(int width, int height) { alloc(width, height); }
  void realloc(const ImgSize& s) { alloc(s.width, s.height); }

  // Target rule: re-allocates only when the size differs.
  void resize(int width, int height) {
    if (size == ImgSize(width, height) && (plane[0] != nullptr || size.area() == 0)) return;
    alloc(width, height);
  }
  void resize(const ImgSize& s) { resize(s.width, s.height); }

  void release() noexcept {
    imgbuf_detail::freeRows(plane[0]);
    plane[0] = plane[1] = plane[2] = nullptr;
    step = 0;
    size = ImgSize();
  }

  bool empty() const { return plane[0] == nullptr; }
  int width() const { return size.width; }
  int height() const { return size.height; }

  ImgPlane<T> planeRef(int i) { return ImgPlane<T>{plane[i], step, size}; }
  ImgPlane<const T> planeRef(int i) const { return ImgPlane<const T>{plane[i], step, size}; }
  T& at(int i, int x, int y) { return planeRef(i).row(y)[x]; }
  const T& at(int i, int x, int y) const { return planeRef(i).row(y)[x]; }

  // ---- copies, conversions, fills (destinations follow the target rule)
  void copyTo(ImgBufP3& dst) const;
  // Plane index (0..2, else std::invalid_argument) into a one-channel record.
  void copyPlaneTo(int index, ImgBuf<T, 1>& dst) const;
  // Sample k of pixel (x, y) of dst = plane k at (x, y).
  void interleaveTo(ImgBuf<T, 3>& dst) const;
  template <class U>
    requires imgbuf_detail::kConvertible<T, U, 1>
  void convertTo(ImgBufP3<U>& dst) const;
  void fill(T value);                  // one value for the three planes
  void fill(const T (&values)[3]);     // values[i] for plane i

  // ---- borders: ImgBuf::fillBorders on each plane
  void fillBorders(int top, int bottom, int left, int right);

private:
  void take(ImgBufP3& other) noexcept {
    for (int i = 0; i < 3; ++i) {
      plane[i] = other.plane[i];
      other.plane[i] = nullptr;
    }
    step = other.step;
    size = other.size;
    other.step = 0;
    other.size = ImgSize();
  }
};
