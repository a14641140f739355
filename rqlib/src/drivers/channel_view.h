// One channel of a caller's interleaved frame (rows rowStep bytes apart, pixels
// pixelSamples samples wide), moved into a float plane with a scale factor and back
// through a store rule (the rounding and clamping of each driver). Planes may carry a
// margin of `pad` samples on every side; the channel lands at (pad, pad).
#pragma once

#include <cstddef>
#include <cstdint>

#include "imgbuf/img_buf.h"

namespace drivers {

template <class T>
struct ChannelView {
  unsigned char* base = nullptr;  // first byte of the frame
  int rowStep = 0;                // bytes
  int pixelSamples = 1;           // samples from one pixel to the next
  int channel = 0;                // sample of the pixel
  int width = 0, height = 0;

  T* row(int y) const {
    return reinterpret_cast<T*>(base + static_cast<std::ptrdiff_t>(y) * rowStep) + channel;
  }
};

template <class T>
void readChannel(const ChannelView<T>& v, float scale, ImgBuf<float, 1>& plane, int pad) {
  const std::ptrdiff_t ps = v.pixelSamples;
  for (int y = 0; y < v.height; ++y) {
    const T* s = v.row(y);
    float* d = plane.row(y + pad) + pad;
    for (int x = 0; x < v.width; ++x) d[x] = float(s[x * ps]) * scale;
  }
}

template <class T, class Store>
void writeChannel(const ImgBuf<float, 1>& plane, int pad, const ChannelView<T>& v, Store store) {
  const std::ptrdiff_t ps = v.pixelSamples;
  for (int y = 0; y < v.height; ++y) {
    const float* s = plane.row(y + pad) + pad;
    T* d = v.row(y);
    for (int x = 0; x < v.width; ++x) d[x * ps] = store(s[x]);
  }
}

// Store rules (a value that is not a number stores as 0).
// v x scale truncated toward zero, held to lo..hi.
template <class T>
struct TruncateScaled {
  float scale, lo, hi;
  T operator()(float v) const {
    const float s = v * scale;
    return s >= lo ? (s <= hi ? T(s) : T(hi)) : (s < lo ? T(lo) : T(0));
  }
};
// v x scale rounded to nearest (ties to even), held to lo..hi.
template <class T>
struct RoundScaled {
  float scale, lo, hi;
  T operator()(float v) const;
};

// Rows of a frame usable for a channel of T: a buffer, sizes not negative, a row step
// that holds `rowSamples` samples of T, and (for wider samples) an address and row step
// aligned to T.
bool frameUsable(const void* base, int rowStep, int width, int height, long long rowSamples, std::size_t sampleBytes);

}  // namespace drivers
