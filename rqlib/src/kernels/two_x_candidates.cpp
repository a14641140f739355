// 2x candidate evaluators: the pair error, the weight, the cross median and the final
// smoothing written once over the sample type; each form only picks its pair.
#include "two_x_candidates.h"

#include <cassert>

#include "block_ops.h"

using vk::Block;
using vk::sized;
using vk::U8;

namespace {

// How err is smoothed after the median: the 5 x 5 interior box mean, or the Gaussian.
struct Smoothing {
  bool gaussian = false;
  float sigma = 0.f;
};

// e = mean(mean(|rX - p1|, |rX - p2|), |p1 - p2|), scratch of e's size.
template <class T>
void pairError(Block<const T> rX, Block<const T> p1, Block<const T> p2, Block<T> e, Block<T> scratch) {
  vk::absDiff(rX, p1, e);
  vk::absDiff(rX, p2, scratch);
  vk::mean(vk::asConst(e), vk::asConst(scratch), e);
  vk::absDiff(p1, p2, scratch);
  vk::mean(vk::asConst(e), vk::asConst(scratch), e);
}

// Only a weight above 1.0 scales; then the cross median (err2 keeps its result) and the
// smoothing. Copies follow the plane's copy rule (work and err2 take err's size).
template <class T>
void weighMedianSmooth(ImgBuf<T, 1>& err, T w, ImgBuf<T, 1>& err2, ImgBuf<T, 1>& work, Smoothing smoothing) {
  if (w > 64) vk::scaleByWeight(vk::whole(err), w);
  err.copyTo(work);
  vk::crossMedianInterior(vk::asConst(vk::whole(work)), vk::whole(err));
  err.copyTo(err2);
  if (!smoothing.gaussian)
    vk::boxMeanInterior(vk::asConst(vk::whole(err2)), vk::whole(err), 5);
  else if (static_cast<double>(smoothing.sigma) > 0.8)
    err.gaussSmooth(smoothing.sigma, smoothing.sigma, work);
}

// One-plane forms: sources a (at P1) and b (at P2); the directional form passes S twice.
template <class T>
void onePlane(const ImgBuf<T, 1>& r, const ImgBuf<T, 1>& a, const ImgBuf<T, 1>& b, T w, int cx, int cy, int x1, int y1,
              int x2, int y2, ImgBuf<T, 1>& err, ImgBuf<T, 1>& value, ImgBuf<T, 1>& err2, ImgBuf<T, 1>& work) {
  const ImgSize s = err.size;
  const Block<const T> p1 = vk::at(a, x1, y1, s), p2 = vk::at(b, x2, y2, s);
  pairError(vk::at(r, cx, cy, s), p1, p2, vk::whole(err), sized(vk::whole(err2), s));
  weighMedianSmooth(err, w, err2, work, {});
  vk::mean(p1, p2, sized(vk::whole(value), s));
}

// Three-plane forms: the pair error of plane 0, the chroma term into err before the
// weight, then the median and smoothing, and the three value planes.
void threePlane(const ImgBufP3<U8>& r, const ImgBufP3<U8>& a, const ImgBufP3<U8>& b, U8 cw, U8 w, int cx, int cy,
                int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err, ImgBufP3<U8>& value, ImgBuf<U8, 1>& err2,
                ImgBuf<U8, 1>& work, Smoothing smoothing) {
  const ImgSize s = err.size;
  const Block<U8> e = vk::whole(err), scratch = sized(vk::whole(work), s);
  pairError(vk::at(r, 0, cx, cy, s), vk::at(a, 0, x1, y1, s), vk::at(b, 0, x2, y2, s), e, scratch);
  if (cw > 8) {
    const Block<U8> v1 = sized(vk::whole(value, 1), s), v2 = sized(vk::whole(value, 2), s);
    for (int k = 1; k <= 2; ++k) {
      const Block<U8> v = k == 1 ? v1 : v2;
      const Block<const U8> rX = vk::at(r, k, cx, cy, s);
      vk::absDiff(rX, vk::at(a, k, x1, y1, s), v);
      vk::absDiff(rX, vk::at(b, k, x2, y2, s), scratch);
      vk::mean(vk::asConst(v), vk::asConst(scratch), v);
    }
    vk::mean(vk::asConst(v1), vk::asConst(v2), v1);
    if (cw != 64) vk::scaleByWeight(v1, cw);
    vk::addSat(vk::asConst(e), vk::asConst(v1), e);
  }
  weighMedianSmooth(err, w, err2, work, smoothing);
  for (int k = 0; k < 3; ++k)
    vk::mean(vk::at(a, k, x1, y1, s), vk::at(b, k, x2, y2, s), sized(vk::whole(value, k), s));
}

}  // namespace

void evalDirCandidate2x(const ImgBuf<U8, 1>& r, const ImgBuf<U8, 1>& s, U8 w, int cx, int cy, int x1, int y1, int x2,
                        int y2, ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& value, ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& work) {
  onePlane(r, s, s, w, cx, cy, x1, y1, x2, y2, err, value, err2, work);
}
void evalDirCandidate2x(const ImgBuf<short, 1>& r, const ImgBuf<short, 1>& s, short w, int cx, int cy, int x1, int y1,
                        int x2, int y2, ImgBuf<short, 1>& err, ImgBuf<short, 1>& value, ImgBuf<short, 1>& err2,
                        ImgBuf<short, 1>& work) {
  onePlane(r, s, s, w, cx, cy, x1, y1, x2, y2, err, value, err2, work);
}
void evalTempCandidate2x(const ImgBuf<U8, 1>& r, const ImgBuf<U8, 1>& s1, const ImgBuf<U8, 1>& s2, U8 w, int cx, int cy,
                         int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err, ImgBuf<U8, 1>& value,
                         ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& work) {
  onePlane(r, s1, s2, w, cx, cy, x1, y1, x2, y2, err, value, err2, work);
}
void evalTempCandidate2x(const ImgBuf<short, 1>& r, const ImgBuf<short, 1>& s1, const ImgBuf<short, 1>& s2, short w,
                         int cx, int cy, int x1, int y1, int x2, int y2, ImgBuf<short, 1>& err,
                         ImgBuf<short, 1>& value, ImgBuf<short, 1>& err2, ImgBuf<short, 1>& work) {
  onePlane(r, s1, s2, w, cx, cy, x1, y1, x2, y2, err, value, err2, work);
}

void evalDirCandidate2x(const ImgBufP3<U8>& r, const ImgBufP3<U8>& s, U8 cw, U8 w, int cx, int cy, int x1, int y1,
                        int x2, int y2, ImgBuf<U8, 1>& err, ImgBufP3<U8>& value, ImgBuf<U8, 1>& err2,
                        ImgBuf<U8, 1>& work) {
  threePlane(r, s, s, cw, w, cx, cy, x1, y1, x2, y2, err, value, err2, work, {});
}
void evalDirCandidate2xBlur(const ImgBufP3<U8>& r, const ImgBufP3<U8>& s, float sigma, U8 cw, U8 w, int cx, int cy,
                            int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err, ImgBufP3<U8>& value,
                            ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& work) {
  threePlane(r, s, s, cw, w, cx, cy, x1, y1, x2, y2, err, value, err2, work, {true, sigma});
}
void evalTempCandidate2x(const ImgBufP3<U8>& r, const ImgBufP3<U8>& s1, const ImgBufP3<U8>& s2, U8 cw, U8 w, int cx,
                         int cy, int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err, ImgBufP3<U8>& value,
                         ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& work) {
  threePlane(r, s1, s2, cw, w, cx, cy, x1, y1, x2, y2, err, value, err2, work, {});
}
void evalTempCandidate2xBlur(const ImgBufP3<U8>& r, const ImgBufP3<U8>& s1, const ImgBufP3<U8>& s2, float sigma, U8 cw,
                             U8 w, int cx, int cy, int x1, int y1, int x2, int y2, ImgBuf<U8, 1>& err,
                             ImgBufP3<U8>& value, ImgBuf<U8, 1>& err2, ImgBuf<U8, 1>& work) {
  threePlane(r, s1, s2, cw, w, cx, cy, x1, y1, x2, y2, err, value, err2, work, {true, sigma});
}
