// Unsharp masks of 8-bit and 16-bit planes and the cored detail boost of 16-bit planes.
// The blur plane's outer ring is the image's own ring (the fixed Gaussians write only
// the interior), so the image's ring comes out unchanged instead of mixing in stale
// work data.
#include <algorithm>
#include <climits>
#include <cmath>

#include "img_buf_p3.h"
#include "img_ipp_dispatch.h"
#include "imgbuf_revision.h"
#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_gauss_fixed.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvutils/ipp_status.h"

namespace {

template <class T>
void prepareWork(ImgBuf<T, 1>* work, const ImgSize& size) {
  if (work[0].size == size && work[0].data != nullptr && work[1].size == size && work[2].size == size) return;
  for (int i = 0; i < 3; ++i) work[i].realloc(size);
}

// Gain in 1/32 steps: trunc(min(amount, 8) x 32), from 33 up to 256.
int unsharpGain(float amount) { return static_cast<int>(std::min(amount, 8.0f) * 32.0f); }

template <class T>
void unsharpPlane(ImgBuf<T, 1>* work, ImgPlane<T> p, float amount, bool use5x5, int maxGain8u) {
  // Compared in double: the single-precision 1.05 lies below 1.05 and does not sharpen.
  if (!(static_cast<double>(amount) > 1.05) || p.data == nullptr) return;
  const int w = p.size.width;
  const int h = p.size.height;
  const int r = use5x5 ? 2 : 1;
  if (w <= 2 * r || h <= 2 * r) return;  // no interior to sharpen; the ring stays as it is
  const IppiSize whole{w, h};
  ImgBuf<T, 1>& blur = work[0];

  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(p.data, p.step, blur.data, blur.step, IppiSize{w, r}));
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(p.row(h - r), p.step, blur.plane().row(h - r), blur.step, IppiSize{w, r}));
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(p.data, p.step, blur.data, blur.step, IppiSize{r, h}));
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(p.row(0) + (w - r), p.step, blur.data + (w - r), blur.step, IppiSize{r, h}));
  const IppiMaskSize mask = use5x5 ? ippMskSize5x5 : ippMskSize3x3;
  const IppiSize inner{w - 2 * r, h - 2 * r};
  int gain = unsharpGain(amount);
  if constexpr (std::is_same_v<T, unsigned char>) {
    zv::checkIpp(ippiFilterGauss_8u_C1R(p.row(r) + r, p.step, blur.plane().row(r) + r, blur.step, inner, mask));
    gain = std::min(gain, maxGain8u);
    ImgBuf<T, 1>& pos = work[1];
    ImgBuf<T, 1>& neg = work[2];
    // Sub(a, b) gives b - a, saturated at 0.
    zv::checkIpp(ippiSub_8u_C1RSfs(blur.data, blur.step, p.data, p.step, pos.data, pos.step, whole, 0));
    zv::checkIpp(ippiSub_8u_C1RSfs(p.data, p.step, blur.data, blur.step, neg.data, neg.step, whole, 0));
    for (ImgBuf<T, 1>* d : {&pos, &neg}) {
      // A gain of 256 does not fit an 8-bit constant: x 256 / 32 is an exact x 8.
      if (gain > 255) zv::checkIpp(ippiMulC_8u_C1IRSfs(1, d->data, d->step, whole, -3));
      else zv::checkIpp(ippiMulC_8u_C1IRSfs(static_cast<Ipp8u>(gain), d->data, d->step, whole, 5));
    }
    zv::checkIpp(ippiAdd_8u_C1RSfs(pos.data, pos.step, blur.data, blur.step, p.data, p.step, whole, 0));
    zv::checkIpp(ippiSub_8u_C1IRSfs(neg.data, neg.step, p.data, p.step, whole, 0));
  } else {
    zv::checkIpp(ippiFilterGauss_16s_C1R(p.row(r) + r, p.step, blur.plane().row(r) + r, blur.step, inner, mask));
    ImgBuf<T, 1>& diff = work[1];
    zv::checkIpp(ippiSub_16s_C1RSfs(blur.data, blur.step, p.data, p.step, diff.data, diff.step, whole, 0));
    zv::checkIpp(ippiMulC_16s_C1IRSfs(static_cast<Ipp16s>(gain), diff.data, diff.step, whole, 5));
    zv::checkIpp(ippiAdd_16s_C1RSfs(diff.data, diff.step, blur.data, blur.step, p.data, p.step, whole, 0));
  }
}

Ipp16s saturate16(double v) {
  return static_cast<Ipp16s>(std::clamp(v, static_cast<double>(SHRT_MIN), static_cast<double>(SHRT_MAX)));
}

}  // namespace

template <class T>
void unsharpMask3(ImgBuf<T, 1> (&work)[3], ImgBufP3<T>& image, const float amounts[3], bool use5x5) {
  prepareWork(work, image.size);
  const int cap = imgBufRevision().maxGain8u;
  for (int i = 0; i < 3; ++i) unsharpPlane<T>(work, image.planeRef(i), amounts[i], use5x5, cap);
}

template <class T>
void unsharpMask(ImgBuf<T, 1> (&work)[3], ImgBuf<T, 1>& image, float amount, bool use5x5) {
  prepareWork(work, image.size);
  unsharpPlane<T>(work, image.plane(), amount, use5x5, imgBufRevision().maxGain8u);
}

template <class T>
void unsharpMask3(UnsharpWork<T>& work, ImgBufP3<T>& image, const float amounts[3], bool use5x5) {
  unsharpMask3(work.plane, image, amounts, use5x5);
}

template <class T>
void unsharpMask(UnsharpWork<T>& work, ImgBuf<T, 1>& image, float amount, bool use5x5) {
  unsharpMask(work.plane, image, amount, use5x5);
}

template <class T, int C>
int ImgBuf<T, C>::unsharpMaskCored(float sigmaX, float sigmaY, float amount, float threshold, float base)
  requires(C == 1 && std::is_same_v<T, short>)
{
  if (data == nullptr) return 1;
  const IppiSize whole = imgbuf_detail::roi(size);
  const float e = std::max(amount - base, 0.0f);
  ImgBuf a;
  ImgBuf b;
  copyTo(a);
  b.alloc(size);
  a.gaussSmooth(sigmaX, sigmaY);  // 9 taps
  // d = image - A, kept in the image.
  zv::checkIpp(ippiSub_16s_C1IRSfs(a.data, a.step, data, step, whole, 0));
  // A += d x trunc(base x 256) / 256.
  zv::checkIpp(ippiMulC_16s_C1RSfs(data, step, saturate16(static_cast<int>(base * 256.0f)), b.data, b.step, whole, 8));
  zv::checkIpp(ippiAdd_16s_C1IRSfs(b.data, b.step, a.data, a.step, whole, 0));
  // image = d x trunc(e x 8) / 8.
  zv::checkIpp(ippiMulC_16s_C1IRSfs(saturate16(static_cast<int>(e * 8.0f)), data, step, whole, 3));
  // Soft threshold: U = max(image - k1, 0), L = min(image + k2, 0).
  const double et = static_cast<double>(e * threshold);
  const Ipp16s k1 = saturate16(std::trunc(et + 0.49));
  const Ipp16s k2 = saturate16(std::trunc(et + 0.5));
  zv::checkIpp(ippiAddC_16s_C1RSfs(data, step, static_cast<Ipp16s>(-std::max<int>(k1, -SHRT_MAX)), b.data, b.step, whole, 0));
  zv::checkIpp(ippiThreshold_LT_16s_C1IR(b.data, b.step, whole, 0));
  zv::checkIpp(ippiAddC_16s_C1IRSfs(k2, data, step, whole, 0));
  zv::checkIpp(ippiThreshold_GT_16s_C1IR(data, step, whole, 0));
  // image = A + U + L.
  zv::checkIpp(ippiAdd_16s_C1IRSfs(data, step, b.data, b.step, whole, 0));
  zv::checkIpp(ippiAdd_16s_C1RSfs(a.data, a.step, b.data, b.step, data, step, whole, 0));
  return 1;
}

template void unsharpMask3(ImgBuf<unsigned char, 1> (&)[3], ImgBufP3<unsigned char>&, const float[3], bool);
template void unsharpMask3(ImgBuf<short, 1> (&)[3], ImgBufP3<short>&, const float[3], bool);
template void unsharpMask(ImgBuf<unsigned char, 1> (&)[3], ImgBuf<unsigned char, 1>&, float, bool);
template void unsharpMask(ImgBuf<short, 1> (&)[3], ImgBuf<short, 1>&, float, bool);
template void unsharpMask3(UnsharpWork<unsigned char>&, ImgBufP3<unsigned char>&, const float[3], bool);
template void unsharpMask3(UnsharpWork<short>&, ImgBufP3<short>&, const float[3], bool);
template void unsharpMask(UnsharpWork<unsigned char>&, ImgBuf<unsigned char, 1>&, float, bool);
template void unsharpMask(UnsharpWork<short>&, ImgBuf<short, 1>&, float, bool);
template int ImgBuf<short, 1>::unsharpMaskCored(float, float, float, float, float);
