// Row and pixel addressing in caller frames, whose row steps are counted in bytes or in
// samples as each operation states; offsets are formed in 64 bits so that large frames
// cannot wrap an int.
#pragma once

#include <cstddef>
#include <type_traits>

#include "imgbuf/img_buf_blocks.h"
#include "imgbuf/img_buf_p3.h"

namespace frameio_detail {

// Row y of a frame whose rows lie stepBytes bytes apart.
template <class T>
T* rowAt(T* base, long long stepBytes, long long y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + y * stepBytes);
}

// Sample c of pixel (x, y) of a frame of `channels` samples a pixel.
template <class T>
T* sampleAt(T* base, int stepBytes, int channels, long long x, long long y, int c) {
  return rowAt(base, stepBytes, y) + x * channels + c;
}

// The inside part g of an ARGB block (frame rows rowStep bytes apart, a doubled step for
// field rows, fitting an int) into the block's images, the outside replicated: colour
// samples 1 .. 3 into work's planes (brought to `size`), or the studio-range luma (0.257,
// 0.504, 0.098 rounded, plus 16 saturated) into dst.
void argbColourInside(const unsigned char* frame, long long rowStep, const BlockGeometry& g,
                      ImgBufP3<unsigned char>& work, ImgSize size);
void argbLumaInside(const unsigned char* frame, long long rowStep, const BlockGeometry& g,
                    ImgBuf<unsigned char, 1>& dst);

}  // namespace frameio_detail
