// Frame high-pass and gradient activity over the platform's block primitives (block_ops.h
// for the 8-bit steps, the 16-bit saturating forms here).
#include "frame_highpass.h"

#include <cassert>
#include <utility>

#include "block_ops.h"
#include "imgbuf/img_ipp_dispatch.h"
#include "zvutils/ipp_status.h"

using vk::Block;
using vk::U8;

namespace {

// Frames k = 0..2n with the reference n last.
template <class Body>
void forFramesReferenceLast(int n, Body&& body) {
  // For n = 1 the order is 0, 2, 1; for n = 0 the loop does nothing and body(0) runs once.
  for (int k = 0; k <= 2 * n; ++k)
    if (k != n) body(k);
  body(n);
}

// The frame stays unchanged: it is copied first and the Gaussian then runs in place on work, with
// temp as scratch.
template <class T>
void smoothInto(const ImgBufP3<T>& frame, ImgBufP3<T>& work, float sigma, ImgBuf<T, 1>& temp) {
  frame.copyTo(work);
  const float s[3] = {sigma, sigma, sigma};
  work.gaussSmooth(s, s, temp);
}

Block<const short> plane16(const ImgBuf<short, 1>& p) { return Block<const short>{p.data, p.step, p.size}; }

// out = |a - b| through the saturated difference and the saturated absolute value.
void absDiff16(Block<const short> a, Block<const short> b, Block<short> out) {
  const IppiSize r = vk::roiOf(out.size);
  // The subtrahend comes first in this primitive, so this is a - b. Far-apart samples clip: 30000
  // - (-10000) gives 32767, not 40000.
  zv::checkIpp(ippiSub_16s_C1RSfs(b.data, b.step, a.data, a.step, out.data, out.step, r, 0));
  zv::checkIpp(ippiAbs_16s_C1IR(out.data, out.step, r));
}

// dst = mean(dst, src), rounded half to even.
void mean16(Block<const short> src, Block<short> dst) {
  // The scale factor 1 halves the full sum before it is stored, so two samples of 30000 average to
  // 30000 instead of clipping. 2 and 3 give 2, 3 and 4 give 4.
  zv::checkIpp(ippiAdd_16s_C1IRSfs(src.data, src.step, dst.data, dst.step, vk::roiOf(dst.size), 1));
}

}  // namespace

// Works in place on frames[0..2n], leaving signed differences at full amplitude. Since the
// reference is handled last, work still holds its low-pass on return.
int highPassFrames(ImgBufP3<short>* frames, int n, ImgBufP3<short>& work, float sigma) {
  ImgBuf<short, 1> temp;
  temp.resize(frames[n].size);
  forFramesReferenceLast(n, [&](int k) {
    ImgBufP3<short>& f = frames[k];
    smoothInto(f, work, sigma, temp);
    for (int p = 0; p < 3; ++p)
      zv::checkIpp(ippiSub_16s_C1IRSfs(work.plane[p], work.step, f.plane[p], f.step, vk::roiOf(f.size), 0));
  });
  return 1;
}

// Unlike the 16-bit form, the result is halved and centred on 127 to fit a byte. All planes share
// low and high, sized from the reference frame.
int highPassFrames(ImgBufP3<unsigned char>* frames, int n, ImgBufP3<unsigned char>& work, float sigma) {
  const ImgSize size = frames[n].size;
  ImgBuf<U8, 1> temp;
  ImgBuf<short, 1> low, high;
  temp.resize(size);
  low.resize(size);
  high.resize(size);
  forFramesReferenceLast(n, [&](int k) {
    ImgBufP3<U8>& f = frames[k];
    smoothInto(f, work, sigma, temp);
    for (int p = 0; p < 3; ++p) halvedHighPass(std::as_const(work).planeRef(p), f.planeRef(p), low, high);
  });
  return 1;
}

// Overwrites frame. The two wide planes are not resized here, so they must already cover
// frame.size.
void halvedHighPass(ImgPlane<const unsigned char> low, ImgPlane<unsigned char> frame, ImgBuf<short, 1>& lowWide,
                    ImgBuf<short, 1>& frameWide) {
  const IppiSize r = vk::roiOf(frame.size);
  zv::checkIpp(ippiConvert_8u16s_C1R(low.data, low.step, lowWide.data, lowWide.step, r));
  zv::checkIpp(ippiConvert_8u16s_C1R(frame.data, frame.step, frameWide.data, frameWide.step, r));
  zv::checkIpp(ippiSub_16s_C1IRSfs(lowWide.data, lowWide.step, frameWide.data, frameWide.step, r, 1));  // (frame - low) / 2
  // Frame 200 over low 100 gives 50, stored as 177. The extreme -255 halves to -128 and becomes
  // -1, which the saturating conversion below turns into 0; +255 reaches exactly 255.
  zv::checkIpp(ippiAddC_16s_C1IRSfs(127, frameWide.data, frameWide.step, r, 0));
  zv::checkIpp(ippiConvert_16s8u_C1R(frameWide.data, frameWide.step, frame.data, frame.step, r));
}

int gradientActivity(const ImgBufP3<unsigned char>& frame, int x, int y, ImgBuf<unsigned char, 1>& out,
                     ImgBuf<unsigned char, 1>& work1, ImgBuf<unsigned char, 1>& work2) {
  const ImgSize b = out.size;
  // The four neighbour blocks are shifted by one sample, so the block needs a one-sample margin on
  // each side: 8 columns at x = 1 need a width of at least 10.
  assert(x >= 1 && y >= 1 && x + b.width + 1 <= frame.size.width && y + b.height + 1 <= frame.size.height);
  const auto a = [&](int dx, int dy) { return vk::at(frame, 0, x + dx, y + dy, b); };
  const Block<U8> o = vk::whole(out), w1{work1.data, work1.step, b}, w2{work2.data, work2.step, b};
  vk::absDiff(a(0, 0), a(-1, 0), o);
  vk::absDiff(a(0, 0), a(1, 0), w1);
  // The horizontal mean now sits in out, which frees work1 for the vertical pair.
  vk::mean(vk::asConst(o), vk::asConst(w1), o);
  vk::absDiff(a(0, 0), a(0, -1), w1);
  vk::absDiff(a(0, 0), a(0, 1), w2);
  vk::mean(vk::asConst(w1), vk::asConst(w2), w1);
  // Differences of 4 and 8 across and 2 and 6 down give 6 and 4, hence 5.
  vk::mean(vk::asConst(o), vk::asConst(w1), o);
  return 1;
}

// Allocates its own scratch planes on each call; out.size sets the block.
int gradientActivity(const ImgBufP3<short>& frame, int x, int y, ImgBuf<short, 1>& out) {
  const ImgSize b = out.size;
  assert(x >= 1 && y >= 1 && x + b.width + 1 <= frame.size.width && y + b.height + 1 <= frame.size.height);
  ImgBuf<short, 1> work1, work2;
  work1.resize(b);
  work2.resize(b);
  const auto a = [&](int dx, int dy) { return vk::at(frame, 0, x + dx, y + dy, b); };
  const Block<short> o = vk::whole(out), w1 = vk::whole(work1), w2 = vk::whole(work2);
  absDiff16(a(0, 0), a(-1, 0), o);
  absDiff16(a(0, 0), a(1, 0), w1);
  mean16(plane16(work1), o);
  absDiff16(a(0, 0), a(0, -1), w1);
  absDiff16(a(0, 0), a(0, 1), w2);
  mean16(plane16(work2), w1);
  // Rounding happens at both levels: differences 2, 3 across and 3, 3 down give 2 and 3, then 2,
  // although their plain mean is 2.75.
  mean16(plane16(work1), o);
  return 1;
}
