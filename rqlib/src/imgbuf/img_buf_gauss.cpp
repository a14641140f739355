// Separable Gaussian smoothing of the image records: the 7-tap table form for float
// planes, 9-tap integer kernels for 8-bit and 16-bit planes, the float plane filtered
// through 16 bits, and the three-plane forms. Every form runs the two-pass pattern of
// img_separable.h, so the outer rows of a result are the horizontally filtered source
// and never depend on what a work plane held before.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "zvutils/kernels/gauss_kernels.h"
#include "img_buf_p3.h"
#include "img_separable.h"
#include "imgbuf_revision.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

using imgbuf_detail::Kernel1D;

namespace {

// 9-tap integer kernel scaled by 512; its sum is the divisor.
struct IntKernel9 {
  int taps[9];
  int divisor;
  // One call fills the taps and returns their divisor, so the two always belong to the same sigma.
  explicit IntKernel9(float sigma) { divisor = gaussKernelInt(taps, 9, sigma); }
};

// Variable kernels of up to 17 taps.
struct IntKernelN {
  // Room for 17 taps, and the constructor does not check n, so callers pass a count that went
  // through clampTaps.
  int taps[17];
  int size;
  int divisor;
  IntKernelN(int n, float sigma) : size(n) { divisor = gaussKernelInt(taps, n, sigma); }
};

// Float counterpart without a divisor: its taps go into a Kernel1D with divisor 1.
struct FloatKernelN {
  float taps[17];
  int size;
  FloatKernelN(int n, float sigma) : size(n) { gaussKernelFloat(taps, n, sigma); }
};

// The upper bound is the array length of the kernels above. Callers pass odd counts and both
// bounds are odd, so the result is odd and the kernel has a centre tap.
int clampTaps(int n) { return std::clamp(n, 5, 17); }

// Integer part of a non-negative product, in double so that huge sigmas cannot wrap.
int floorTimes(double factor, float sigma) {
  const double v = std::floor(factor * static_cast<double>(sigma));
  // The cap comes before the cast, as a double beyond the int range has no defined int value. It
  // does not alter a tap count: 2 * 64 + 1 is already far above the 17 that clampTaps allows.
  return v > 64.0 ? 64 : static_cast<int>(v);
}

// A default Kernel1D stands for a direction that is not filtered; the smoothing calls below pass
// it in place of the skipped pass.
template <class T>
Kernel1D<T> intKernel(bool on, const IntKernel9& k) {
  return on ? Kernel1D<T>{k.taps, 9, k.divisor} : Kernel1D<T>{};
}

// One 8-bit or 16-bit plane in place with 9-tap kernels through work.
template <class T>
void smoothPlane9(ImgPlane<T> p, ImgPlane<T> work, bool vertical, bool horizontal, float sigmaX, float sigmaY,
                  imgbuf_detail::RowRange rows = {}) {
  // Both kernels are built whatever the flags say, and intKernel drops the one not wanted. They
  // stay in scope for the whole filter call, which gets their taps by pointer.
  const IntKernel9 kx(sigmaX);
  const IntKernel9 ky(sigmaY);
  // The plane p is source and destination at once, with work holding the intermediate pass, so
  // work must be a different buffer of matching size. The vertical kernel goes first in the
  // argument list, ahead of the horizontal one.
  imgbuf_detail::separableSmooth<T>(ImgPlane<const T>{p.data, p.step, p.size}, work, p, intKernel<T>(vertical, ky),
                                    intKernel<T>(horizontal, kx), rows);
}

}  // namespace

// Smooths in place through a work plane of its own. The result differs by type when both
// directions are skipped: float returns 1, the integer types return 0, so a 1 from the float form
// does not prove that samples changed.
template <class T, int C>
int ImgBuf<T, C>::gaussSmooth(float sigmaX, float sigmaY)
  requires(C == 1 && (std::is_same_v<T, float> || std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
{
  // Read once, so both directions are judged under the same revision.
  const ImgBufRevision rev = imgBufRevision();
  const bool vertical = sigmaFilters(sigmaY, rev);
  const bool horizontal = sigmaFilters(sigmaX, rev);
  if constexpr (std::is_same_v<T, float>) {
    // With both directions skipped the copy out and back would change nothing.
    if ((!vertical && !horizontal) || data == nullptr) return 1;
    ImgBuf<float, 1> work;
    work.alloc(size);
    // Kernels are fetched for both directions and the flags choose afterwards; divisor 1 means the
    // taps are applied without further scaling.
    const Kernel1D<float> ky{gaussKernel7(sigmaY), 7, 1};
    const Kernel1D<float> kx{gaussKernel7(sigmaX), 7, 1};
    imgbuf_detail::separableSmooth<float>(std::as_const(*this).plane(), work.plane(), plane(),
                                          vertical ? ky : Kernel1D<float>{}, horizontal ? kx : Kernel1D<float>{});
    return 1;
  } else {
    if (!vertical && !horizontal) return 0;
    ImgBuf work;
    work.alloc(size);
    smoothPlane9<T>(plane(), work.plane(), vertical, horizontal, sigmaX, sigmaY);
    return 1;
  }
}

// The same filter with a work image from the caller, which can be reused between calls; it is the
// row form run over the full height.
template <class T, int C>
int ImgBuf<T, C>::gaussSmooth(float sigmaX, float sigmaY, ImgBuf& work)
  requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
{
  return gaussSmoothRows(sigmaX, sigmaY, work, 0, size.height);
}

// Restricts the smoothing to count rows starting at first. The work image is still brought to the
// size of the whole image, not of the row range.
template <class T, int C>
int ImgBuf<T, C>::gaussSmoothRows(float sigmaX, float sigmaY, ImgBuf& work, int first, int count)
  requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
{
  const ImgBufRevision rev = imgBufRevision();
  const bool vertical = sigmaFilters(sigmaY, rev);
  const bool horizontal = sigmaFilters(sigmaX, rev);
  // Returns before the resize, so work is left alone when there is nothing to filter.
  if (!vertical && !horizontal) return 0;
  work.resize(size);
  smoothPlane9<T>(plane(), work.plane(), vertical, horizontal, sigmaX, sigmaY, imgbuf_detail::RowRange{first, count});
  return 1;
}

// Converts to a 16-bit plane a, smooths a in place through b, and converts back. The detour drops
// fractions and saturates values outside the 16-bit range. The result is the larger radius of the
// passes that ran, or 0 when none did.
template <class T, int C>
int ImgBuf<T, C>::gaussSmoothVia16(float sigmaX, float sigmaY)
  requires(C == 1 && std::is_same_v<T, float>)
{
  const ImgBufRevision rev = imgBufRevision();
  const bool vertical = sigmaFilters(sigmaY, rev);
  const bool horizontal = sigmaFilters(sigmaX, rev);
  // Leaving here also spares the samples the rounding of the 16-bit round trip.
  if (!vertical && !horizontal) return 0;

  ImgBuf<short, 1> a;
  ImgBuf<short, 1> b;
  a.alloc(size);
  b.alloc(size);
  convertTo(a);
  // The two directions use different tap counts for the same sigma: at 1.2, floor(2.4) = 2 gives 2
  // * 2 + 3 = 7 taps vertically and 2 * 2 + 1 = 5 horizontally. At 0.8 the counts are 5 and 3, and
  // the clamp lifts the 3 to 5.
  const IntKernelN ky(clampTaps(2 * floorTimes(2.0, sigmaY) + 3), sigmaY);
  const IntKernelN kx(clampTaps(2 * floorTimes(2.0, sigmaX) + 1), sigmaX);
  const Kernel1D<short> vk = vertical ? Kernel1D<short>{ky.taps, ky.size, ky.divisor} : Kernel1D<short>{};
  const Kernel1D<short> hk = horizontal ? Kernel1D<short>{kx.taps, kx.size, kx.divisor} : Kernel1D<short>{};
  imgbuf_detail::separableSmooth<short>(std::as_const(a).plane(), b.plane(), a.plane(), vk, hk);
  // The plane a was allocated with this record's size, so the resize inside convertTo meets an
  // unchanged size.
  a.convertTo(*this);
  return std::max(vertical ? vk.radius() : 0, horizontal ? hk.radius() : 0);
}

// Smooths each plane in place with its own pair of sigmas. The planes run one after another
// because they share the single work image.
template <class T>
int ImgBufP3<T>::gaussSmooth(const float sigmaX[3], const float sigmaY[3], ImgBuf<T, 1>& work)
  requires(std::is_same_v<T, short> || std::is_same_v<T, unsigned char>)
{
  const ImgBufRevision rev = imgBufRevision();
  bool any = false;
  for (int i = 0; i < 3; ++i) any = any || sigmaFilters(sigmaX[i], rev) || sigmaFilters(sigmaY[i], rev);
  // With nothing to filter, 8-bit records report 1 and 16-bit records 0; work has not been resized
  // at this point.
  if (!any) return std::is_same_v<T, unsigned char> ? 1 : 0;
  work.resize(size);
  for (int i = 0; i < 3; ++i) {
    const bool vertical = sigmaFilters(sigmaY[i], rev);
    const bool horizontal = sigmaFilters(sigmaX[i], rev);
    // A plane whose two sigmas are both skipped keeps its samples, even when its neighbours are
    // filtered.
    if (vertical || horizontal) smoothPlane9<T>(planeRef(i), work.plane(), vertical, horizontal, sigmaX[i], sigmaY[i]);
  }
  return 1;
}

template <class T>
int ImgBufP3<T>::gaussSmooth(const float sigmaX[3], const float sigmaY[3])
  requires(std::is_same_v<T, short>)
{
  const ImgBufRevision rev = imgBufRevision();
  bool any = false;
  for (int i = 0; i < 3; ++i) any = any || sigmaFilters(sigmaX[i], rev) || sigmaFilters(sigmaY[i], rev);
  // Tested here as well as in the overload called below, so that no work plane is allocated for a
  // call that filters nothing.
  if (!any) return 0;
  ImgBuf<T, 1> work;
  work.alloc(size);
  return gaussSmooth(sigmaX, sigmaY, work);
}

namespace {

// Taps of the three-plane float smoothing: 2 floor(1.5 sigma) + 3, clamped to 5..17.
int p3FloatTaps(float sigma) { return clampTaps(2 * floorTimes(1.5, sigma) + 3); }

}  // namespace

// Smooths all three planes into dst with one kernel for both directions. A result of 0 means dst
// was neither resized nor written, so the caller has to go on with the source.
template <class T>
int ImgBufP3<T>::gaussSmooth(ImgBufP3& dst, float sigma, ImgBuf<T, 1>& work) const
  requires(std::is_same_v<T, float>)
{
  if (!sigmaFilters(sigma, imgBufRevision())) return 0;
  // Comes after the sigma test: a skipped sigma returns 0 even when dst is this record.
  if (&dst == this) throw std::invalid_argument("gaussSmooth: destination is the source");
  dst.resize(size);
  work.resize(size);
  // For sigma 2.5, floor(3.75) = 3 gives 9 taps; for 0.5 the count is 3 and is raised to 5; from
  // sigma 5 upwards it is 17.
  const FloatKernelN k(p3FloatTaps(sigma), sigma);
  const Kernel1D<float> kernel{k.taps, k.size, 1};
  for (int i = 0; i < 3; ++i)
    imgbuf_detail::separableSmooth<float>(planeRef(i), work.plane(), dst.planeRef(i), kernel, kernel);
  return 1;
}

// Filters as the gaussSmooth form above does, but with the planes in parallel, which is why it
// allocates three work planes instead of sharing one. The iterations read the kernel by reference
// from this stack frame, so they must be finished before the function returns.
template <class T>
int ImgBufP3<T>::guassFilter(ImgBufP3& dst, float sigma) const
  requires(std::is_same_v<T, float>)
{
  if (!sigmaFilters(sigma, imgBufRevision())) return 0;
  if (&dst == this) throw std::invalid_argument("guassFilter: destination is the source");
  dst.resize(size);
  ImgBufP3<float> work;
  work.alloc(size);
  const FloatKernelN k(p3FloatTaps(sigma), sigma);
  const Kernel1D<float> kernel{k.taps, k.size, 1};
  // One plane per iteration: each touches only its own source, work and destination plane.
  zv::parallelFor(0, 3, [&](int i) {
    imgbuf_detail::separableSmooth<float>(planeRef(i), work.planeRef(i), dst.planeRef(i), kernel, kernel);
  });
  return 1;
}

// Reads plane 0 only. Unlike the float forms, dst is filled in either case: a result of 0 means it
// holds an unfiltered copy, 1 a smoothed one.
template <class T>
int ImgBufP3<T>::gaussLuma(float sigmaX, float sigmaY, ImgBuf<T, 1>& dst, ImgBuf<T, 1>& work) const
  requires(std::is_same_v<T, unsigned char>)
{
  const ImgBufRevision rev = imgBufRevision();
  const bool vertical = sigmaFilters(sigmaY, rev);
  const bool horizontal = sigmaFilters(sigmaX, rev);
  // Placed ahead of the branch because both outcomes write dst; work is resized only when a pass
  // will run.
  dst.resize(size);
  if (!vertical && !horizontal) {
    zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(plane[0], step, dst.data, dst.step, imgbuf_detail::roi(size)));
    return 0;
  }
  work.resize(size);
  const IntKernel9 kx(sigmaX);
  const IntKernel9 ky(sigmaY);
  imgbuf_detail::separableSmooth<T>(planeRef(0), work.plane(), dst.plane(), intKernel<T>(vertical, ky),
                                    intKernel<T>(horizontal, kx));
  return 1;
}

// Explicit instantiations make these members linkable from other sources; each must satisfy the
// requires clause of its definition, so a further element type means changing both.
template int ImgBuf<float, 1>::gaussSmooth(float, float);
template int ImgBuf<short, 1>::gaussSmooth(float, float);
template int ImgBuf<unsigned char, 1>::gaussSmooth(float, float);
template int ImgBuf<short, 1>::gaussSmooth(float, float, ImgBuf<short, 1>&);
template int ImgBuf<unsigned char, 1>::gaussSmooth(float, float, ImgBuf<unsigned char, 1>&);
template int ImgBuf<short, 1>::gaussSmoothRows(float, float, ImgBuf<short, 1>&, int, int);
template int ImgBuf<unsigned char, 1>::gaussSmoothRows(float, float, ImgBuf<unsigned char, 1>&, int, int);
template int ImgBuf<float, 1>::gaussSmoothVia16(float, float);
template int ImgBufP3<short>::gaussSmooth(const float[3], const float[3], ImgBuf<short, 1>&);
template int ImgBufP3<unsigned char>::gaussSmooth(const float[3], const float[3], ImgBuf<unsigned char, 1>&);
template int ImgBufP3<short>::gaussSmooth(const float[3], const float[3]);
template int ImgBufP3<float>::gaussSmooth(ImgBufP3<float>&, float, ImgBuf<float, 1>&) const;
template int ImgBufP3<float>::guassFilter(ImgBufP3<float>&, float) const;
template int ImgBufP3<unsigned char>::gaussLuma(float, float, ImgBuf<unsigned char, 1>&, ImgBuf<unsigned char, 1>&) const;
