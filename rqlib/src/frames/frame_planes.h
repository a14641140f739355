// CFrameP<T>: a frame that carries its content as planes Y, Cb, Cr and a spare one
// (8-bit samples for T = unsigned char, 16-bit for T = short). The planes keep the size
// given at set-up for the frame's whole life; the computations only rewrite them.
#pragma once

#include <cstdint>

#include "frames/frame.h"
#include "imgbuf/img_buf.h"

template <class T>
class CFrameP : public Frame {
public:
  static constexpr int kPlanes = 4;

  ImgBuf<T, 1> planes[kPlanes];  // Y, Cb, Cr, spare (the spare one is never allocated)
  int32_t planeCount = 3;        // planes in use

  CFrameP() = default;
  explicit CFrameP(int32_t frameTolerance) : Frame(frameTolerance) {}

  // Allocates the planes in use at width x height and fills them with black (Y at the
  // foot of the studio range, neutral chroma), so that a frame that never computed
  // anything still shows defined samples. MemoryException when memory runs out.
  void allocPlanes(int width, int height);

  // Black of this sample type: 16 and 128 of 255, scaled to 0..32767 for 16 bits.
  static constexpr T blackLuma() { return sizeof(T) == 1 ? T(16) : T(16 * 32767 / 255); }
  static constexpr T neutralChroma() { return sizeof(T) == 1 ? T(128) : T(128 * 32767 / 255); }
};

// Entry i of a list as a frame of planes of this sample type; null when the list has no
// entry i or it is a frame of another kind.
template <class T>
CFrameP<T>* planeFrameAt(const FrameList& list, int i) {
  return i >= 0 && i < list.count ? dynamic_cast<CFrameP<T>*>(list.frames[i]) : nullptr;
}

extern template class CFrameP<unsigned char>;
extern template class CFrameP<short>;
