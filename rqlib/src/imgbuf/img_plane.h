// A non-owning view of one plane (pointer, row step in bytes, size): the common
// ground on which the operations of ImgBuf<T,1> and of each ImgBufP3 plane run.
#pragma once

#include <cstddef>
#include <type_traits>

#include "img_types.h"

template <class T>
struct ImgPlane {
  T* data = nullptr;
  int step = 0;
  ImgSize size;

  T* row(int y) const {
    using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(data) + static_cast<std::ptrdiff_t>(y) * step);
  }
};
