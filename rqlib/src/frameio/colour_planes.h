// A view of three colour planes of one size sharing one row step: the planes of an
// ImgBufP3, or three single-plane records (a frame's Y, Cb and Cr) when their sizes and
// steps agree. A view whose planes do not agree is empty, and the readers and writers
// refuse it.
#pragma once

#include "imgbuf/img_buf_p3.h"

template <class T>
struct ColourPlanes {
  T* plane[3] = {nullptr, nullptr, nullptr};
  int step = 0;
  ImgSize size;

  ColourPlanes() = default;
  template <class U>
  explicit ColourPlanes(U& image)
    requires std::is_same_v<std::remove_const_t<U>, ImgBufP3<std::remove_const_t<T>>>
      : plane{image.plane[0], image.plane[1], image.plane[2]}, step(image.step), size(image.size) {}
  template <class U>
  ColourPlanes(U& p0, U& p1, U& p2)
    requires std::is_same_v<std::remove_const_t<U>, ImgBuf<std::remove_const_t<T>, 1>>
  {
    if (p0.empty() || p1.size != p0.size || p2.size != p0.size || p1.step != p0.step || p2.step != p0.step) return;
    plane[0] = p0.data;
    plane[1] = p1.data;
    plane[2] = p2.data;
    step = p0.step;
    size = p0.size;
  }

  bool empty() const { return plane[0] == nullptr; }
  int width() const { return size.width; }
  int height() const { return size.height; }
  T* at(int i, int x, int y) const {
    using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(plane[i]) + static_cast<long long>(y) * step) + x;
  }
};
