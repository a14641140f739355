// ImgBufP4: four float planes of one size in ONE allocation of 4 x height rows sharing
// one pitch (plane i starts i x height x step bytes after plane 0; only plane 0 is
// freed). The work image of the YCbCr transforms; same invariant as ImgBufP3.
#pragma once

#include "img_buf.h"

class ImgBufP4 {
public:
  using value_type = float;

  float* plane[4] = {nullptr, nullptr, nullptr, nullptr};
  int step = 0;  // row pitch shared by the four planes
  ImgSize size;  // size of each plane

  ImgBufP4() = default;
  ~ImgBufP4() { release(); }
  ImgBufP4(const ImgBufP4&) = delete;
  ImgBufP4& operator=(const ImgBufP4&) = delete;

  // Releases any earlier buffer, then takes 4 x height rows; failure leaves the record
  // empty and throws MemoryException.
  void alloc(int width, int height) {
    size = ImgSize();
    imgbuf_detail::allocPlaneBlock(plane, 4, width, height, &step);
    size = ImgSize(width, height);
  }
  void alloc(const ImgSize& s) { alloc(s.width, s.height); }

  // Target rule: re-allocates only when the size differs.
  void resize(int width, int height) {
    if (size == ImgSize(width, height) && (plane[0] != nullptr || size.area() == 0)) return;
    alloc(width, height);
  }
  void resize(const ImgSize& s) { resize(s.width, s.height); }

  void release() noexcept {
    imgbuf_detail::freeRows(plane[0]);
    plane[0] = plane[1] = plane[2] = plane[3] = nullptr;
    step = 0;
    size = ImgSize();
  }

  bool empty() const { return plane[0] == nullptr; }
  ImgPlane<float> planeRef(int i) { return ImgPlane<float>{plane[i], step, size}; }
  ImgPlane<const float> planeRef(int i) const { return ImgPlane<const float>{plane[i], step, size}; }
};
