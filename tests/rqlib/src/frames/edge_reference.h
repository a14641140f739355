// The edge enhancement of a doubled luma computed over the whole plane at once, as the
// frames' enhancement is defined: EnhEdge with edge gain 3 x strength and base gain
// strength on samples scaled to 0..1, rounded back to the sample type.
#pragma once

#include "imgbuf/enh_edge.h"
#include "imgbuf/img_buf.h"

namespace frames_test {

template <class T>
ImgBuf<T, 1> wholePlaneEdges(const ImgBuf<T, 1>& luma, float strength) {
  const float full = sizeof(T) == 1 ? 255.0f : 32767.0f;
  ImgBuf<float, 1> in, out;
  luma.convertTo(in);
  for (int y = 0; y < in.height(); ++y)
    for (int x = 0; x < in.width(); ++x) in.at(x, y) *= 1.0f / full;
  EnhEdge e(1.25f, 1.25f, 1e-4f, 1.0, 1.0);
  e.gain = 3.0f * strength;
  e.offset = strength;
  e.enhanceLuma(in, out);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.at(x, y) *= full;
  ImgBuf<T, 1> want;
  out.convertTo(want);
  return want;
}

}  // namespace frames_test
