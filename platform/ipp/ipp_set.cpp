// Constant fills of image ROIs (whole pixels, one channel, masked) and of vectors.
#include "platform/ipp/ipp_set.h"

#include "platform/ipp/ipp_core_detail.h"

#include <algorithm>

using namespace zvipp::detail;

namespace {

// Sets the first Used samples of every Ch-sample pixel to value[c].
template <class T, int Ch, int Used = Ch>
IppStatus setImage(const T* value, T* pDst, int dstStep, IppiSize roi) {
  // value is tested by hand because the check below is given only the ROI and pDst. It matters for
  // the multi-channel wrappers, which forward the caller's array; the scalar wrappers pass the
  // address of their own parameter, which is never null.
  if (!value) return ippStsNullPtrErr;
  ZV_IPP_RETURN_IF(check(roi, pDst).steps(dstStep));
  // The constant is copied to a local before the first write, so the fill stays correct even if
  // value points into the destination, and the inner loop need not reload it after writes through
  // d.
  T v[Ch] = {};
  for (int c = 0; c < Used; ++c) v[c] = value[c];
  for (int y = 0; y < roi.height; ++y) {
    T* d = rowAt(pDst, dstStep, y);
    // x counts pixels and x * Ch finds the pixel's first sample. With Ch = 4 and Used = 1 the
    // writes go to d[0], d[4], d[8], and the three samples between them keep their contents.
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < Used; ++c) d[x * Ch + c] = v[c];
  }
  return ippStsNoErr;
}

// Fills the pixels whose mask byte is nonzero; image and mask advance by their own steps.
template <class T>
IppStatus setMasked(T value, T* pDst, int dstStep, IppiSize roi, const Ipp8u* pMask, int maskStep) {
  ZV_IPP_RETURN_IF(check(roi, pDst, pMask).steps(dstStep, maskStep));
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* m = rowAt(pMask, maskStep, y);
    T* d = rowAt(pDst, dstStep, y);
    // This is a select, not a conditional store: an unmasked pixel is read and written back with
    // its own value. The whole ROI must therefore be readable and initialised, and another thread
    // must not modify unmasked pixels during the call.
    for (int x = 0; x < roi.width; ++x) d[x] = m[x] ? value : d[x];
  }
  return ippStsNoErr;
}

// Contiguous fill behind the ippsSet and ippsZero functions; len counts elements of T, not bytes.
template <class T>
IppStatus setVector(T value, T* pDst, int len) {
  if (!pDst) return ippStsNullPtrErr;
  // An empty vector is reported as a size error, not treated as a successful no-op.
  if (len <= 0) return ippStsSizeErr;
  std::fill(pDst, pDst + len, value);
  return ippStsNoErr;
}

}  // namespace

// The scalar arrives by value, so its address is good for the whole call and can stand in for
// setImage's array. Used below Ch gives the one-channel fills of interleaved pixels.
#define ZV_SET1(name, T, Ch, Used) \
  IppStatus name(T v, T* d, int ds, IppiSize r) { return setImage<T, Ch, Used>(&v, d, ds, r); }
// The parameter v[N] is really a pointer, so the compiler does not verify that the caller supplies
// N samples.
#define ZV_SETN(name, T, N) \
  IppStatus name(const T v[N], T* d, int ds, IppiSize r) { return setImage<T, N>(v, d, ds, r); }
// The mask and its step come last here but are passed on in the same order to setMasked.
#define ZV_SETM(name, T) \
  IppStatus name(T v, T* d, int ds, IppiSize r, const Ipp8u* m, int ms) { return setMasked<T>(v, d, ds, r, m, ms); }

// The last two arguments are samples per pixel and samples written: 1, 1 fills a plane, while 4, 1
// or 3, 1 touches one channel of an interleaved image.
ZV_SET1(ippiSet_8u_C1R, Ipp8u, 1, 1)
ZV_SET1(ippiSet_16u_C1R, Ipp16u, 1, 1)
ZV_SET1(ippiSet_16s_C1R, Ipp16s, 1, 1)
ZV_SET1(ippiSet_32s_C1R, Ipp32s, 1, 1)
ZV_SET1(ippiSet_32f_C1R, Ipp32f, 1, 1)
ZV_SETN(ippiSet_8u_C3R, Ipp8u, 3)
ZV_SETN(ippiSet_16u_C3R, Ipp16u, 3)
ZV_SETN(ippiSet_16s_C3R, Ipp16s, 3)
ZV_SETN(ippiSet_32f_C3R, Ipp32f, 3)
ZV_SETN(ippiSet_8u_C4R, Ipp8u, 4)
ZV_SETN(ippiSet_16u_C4R, Ipp16u, 4)
ZV_SETN(ippiSet_32f_C4R, Ipp32f, 4)
ZV_SET1(ippiSet_8u_C4CR, Ipp8u, 4, 1)
ZV_SET1(ippiSet_16u_C4CR, Ipp16u, 4, 1)
ZV_SET1(ippiSet_32f_C4CR, Ipp32f, 4, 1)
ZV_SET1(ippiSet_8u_C3CR, Ipp8u, 3, 1)
ZV_SET1(ippiSet_16u_C3CR, Ipp16u, 3, 1)
ZV_SET1(ippiSet_32f_C3CR, Ipp32f, 3, 1)
ZV_SETM(ippiSet_8u_C1MR, Ipp8u)
ZV_SETM(ippiSet_16u_C1MR, Ipp16u)
ZV_SETM(ippiSet_16s_C1MR, Ipp16s)
ZV_SETM(ippiSet_32f_C1MR, Ipp32f)
#undef ZV_SET1
#undef ZV_SETN
#undef ZV_SETM

IppStatus ippsSet_8u(Ipp8u v, Ipp8u* d, int n) { return setVector(v, d, n); }
IppStatus ippsSet_16s(Ipp16s v, Ipp16s* d, int n) { return setVector(v, d, n); }
IppStatus ippsSet_16u(Ipp16u v, Ipp16u* d, int n) { return setVector(v, d, n); }
IppStatus ippsSet_32s(Ipp32s v, Ipp32s* d, int n) { return setVector(v, d, n); }
IppStatus ippsSet_32f(Ipp32f v, Ipp32f* d, int n) { return setVector(v, d, n); }
IppStatus ippsZero_8u(Ipp8u* d, int n) { return setVector<Ipp8u>(0, d, n); }
IppStatus ippsZero_16s(Ipp16s* d, int n) { return setVector<Ipp16s>(0, d, n); }
IppStatus ippsZero_16u(Ipp16u* d, int n) { return setVector<Ipp16u>(0, d, n); }
IppStatus ippsZero_32s(Ipp32s* d, int n) { return setVector<Ipp32s>(0, d, n); }
IppStatus ippsZero_32f(Ipp32f* d, int n) { return setVector<Ipp32f>(0.0f, d, n); }
// The zero is spelled out as a pair, so the real and imaginary parts are both cleared.
IppStatus ippsZero_32fc(Ipp32fc* d, int n) { return setVector<Ipp32fc>(Ipp32fc{0.0f, 0.0f}, d, n); }
