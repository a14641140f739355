// Row and pixel addressing in caller frames, whose row steps are counted in bytes or in
// samples as each operation states; offsets are formed in 64 bits so that large frames
// cannot wrap an int.
#pragma once

#include <cstddef>
#include <type_traits>

namespace frameio_detail {

// Row y of a frame whose rows lie stepBytes bytes apart.
template <class T>
T* rowAt(T* base, int stepBytes, long long y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + y * static_cast<long long>(stepBytes));
}

// Sample c of pixel (x, y) of a frame of `channels` samples a pixel.
template <class T>
T* sampleAt(T* base, int stepBytes, int channels, long long x, long long y, int c) {
  return rowAt(base, stepBytes, y) + x * channels + c;
}

}  // namespace frameio_detail
