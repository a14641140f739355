// Helpers shared by the oriented shrinkage members: the frame, 16-bit rounding, and the
// split of a 16-bit input into a float detail (or the input itself) and its base.
#pragma once

#include <algorithm>
#include <cmath>

#include "imgbuf/img_buf.h"
#include "imgbuf/img_buf_p3.h"
#include "zvenhlib/orient/oriented_kernels.h"

namespace orient_detail {

// Region filtered by every member: kOrientFrame samples left on each side.
struct Frame {
  int x0, y0, width, height;
};
inline Frame frameOf(const ImgSize& s) {
  return {kOrientFrame, kOrientFrame, s.width - 2 * kOrientFrame, s.height - 2 * kOrientFrame};
}
// True when both sides lie above minSide.
inline bool largeEnough(const ImgSize& s, int minSide) { return s.width > minSide && s.height > minSide; }

// Round to nearest (half to even under the default rounding mode), saturate to 16 bits.
inline short roundSat16(float x) {
  if (!(x > -32768.0f)) return x != x ? 0 : -32768;
  if (x >= 32767.0f) return 32767;
  return static_cast<short>(std::nearbyint(x));
}
inline short addSat16(int a, int b) { return static_cast<short>(std::clamp(a + b, -32768, 32767)); }
inline float clampGain(float x, float lower, float upper) { return std::min(std::max(x, lower), upper); }

inline void zeroed(ImgBuf<float, 1>& p, const ImgSize& s) {
  p.resize(s);
  p.fill(0.0f);
}

// Median pre-filter and base split of one 16-bit plane: v = input - base (saturated to
// 16 bits) as float with a base, else the input as float.
struct Input16 {
  bool hasBase = false;
  ImgBuf<short, 1> base;
  ImgBuf<float, 1> v;

  void prepare(ImgBuf<short, 1>& img, bool withBase, const float sigma[2], int medianType) {
    if (medianType >= 1 && medianType <= 4) img.median(medianType);
    if (!withBase) {
      img.convertTo(v);
      return;
    }
    img.copyTo(base);
    ImgBuf<short, 1> work;
    base.gaussSmooth(sigma[0], sigma[1], work);
    hasBase = true;
    v.resize(img.size);
    for (int y = 0; y < img.height(); ++y) {
      const short* s = img.row(y);
      const short* b = base.row(y);
      float* d = v.row(y);
      for (int x = 0; x < img.width(); ++x) d[x] = float(addSat16(s[x], -int(b[x])));
    }
  }

  // The frame of img becomes round(R), plus the base when there is one.
  void writeFrame(ImgBuf<short, 1>& img, const ImgBuf<float, 1>& R) const {
    const Frame f = frameOf(img.size);
    for (int y = f.y0; y < f.y0 + f.height; ++y) {
      const float* r = R.row(y);
      short* d = img.row(y);
      if (hasBase) {
        const short* b = base.row(y);
        for (int x = f.x0; x < f.x0 + f.width; ++x) d[x] = addSat16(roundSat16(r[x]), b[x]);
      } else {
        for (int x = f.x0; x < f.x0 + f.width; ++x) d[x] = roundSat16(r[x]);
      }
    }
  }
};

// The same for three 16-bit planes sharing one sigma pair.
struct Input16P3 {
  bool hasBase = false;
  ImgBufP3<short> base;
  ImgBuf<float, 1> v[3];

  void prepare(ImgBufP3<short>& img, bool withBase, const float sigma[2], int medianType) {
    if (medianType >= 1 && medianType <= 4) img.median(medianType);
    if (withBase) {
      img.copyTo(base);
      const float sx[3] = {sigma[0], sigma[0], sigma[0]};
      const float sy[3] = {sigma[1], sigma[1], sigma[1]};
      ImgBuf<short, 1> work;
      base.gaussSmooth(sx, sy, work);
      hasBase = true;
    }
    for (int p = 0; p < 3; ++p) {
      v[p].resize(img.size);
      for (int y = 0; y < img.height(); ++y) {
        const short* s = img.planeRef(p).row(y);
        float* d = v[p].row(y);
        if (hasBase) {
          const short* b = base.planeRef(p).row(y);
          for (int x = 0; x < img.width(); ++x) d[x] = float(addSat16(s[x], -int(b[x])));
        } else {
          for (int x = 0; x < img.width(); ++x) d[x] = float(s[x]);
        }
      }
    }
  }
};

}  // namespace orient_detail
