// Transposes in square tiles, so that both the rows read and the rows written stay in
// cache; the in-place form swaps tile pairs across the diagonal.
#include "platform/ipp/ipp_transpose.h"

#include "platform/ipp/ipp_core_detail.h"

#include <utility>

using namespace zvipp::detail;

namespace {

// Tile side in pixels, not bytes; tiles at the right and bottom edges may be smaller.
constexpr int kTile = 32;

// The destination must hold roi.width rows of roi.height pixels. Source and destination must not
// overlap, or samples are overwritten before they are read.
template <class T, int Ch>
IppStatus transpose(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  for (int ty = 0; ty < roi.height; ty += kTile) {
    // Cuts the last tile to the ROI: with height 70, the tiles cover 0-31, 32-63 and 64-69.
    const int yEnd = ty + kTile < roi.height ? ty + kTile : roi.height;
    for (int tx = 0; tx < roi.width; tx += kTile) {
      const int xEnd = tx + kTile < roi.width ? tx + kTile : roi.width;
      for (int x = tx; x < xEnd; ++x) {
        // Source column x becomes destination row x.
        T* d = rowAt(pDst, dstStep, x);
        for (int y = ty; y < yEnd; ++y) {
          const T* s = rowAt(pSrc, srcStep, y);
          // Channels keep their order inside a pixel.
          for (int c = 0; c < Ch; ++c) d[y * Ch + c] = s[x * Ch + c];
        }
      }
    }
  }
  return ippStsNoErr;
}

template <class T, int Ch>
IppStatus transposeInPlace(T* p, int step, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, p).steps(step));
  // A non-square ROI would change shape, which swapping cannot do.
  if (roi.width != roi.height) return ippStsSizeErr;
  const int n = roi.width;
  for (int ty = 0; ty < n; ty += kTile) {
    const int yEnd = ty + kTile < n ? ty + kTile : n;
    // Starting at ty visits each tile pair once; starting at 0 would swap pairs back.
    for (int tx = ty; tx < n; tx += kTile) {
      const int xEnd = tx + kTile < n ? tx + kTile : n;
      for (int y = ty; y < yEnd; ++y) {
        T* a = rowAt(p, step, y);
        // In a diagonal tile, only pixels right of the diagonal are swapped, for the same reason.
        for (int x = (tx == ty ? y + 1 : tx); x < xEnd; ++x) {
          T* b = rowAt(p, step, x);
          for (int c = 0; c < Ch; ++c) std::swap(a[x * Ch + c], b[y * Ch + c]);
        }
      }
    }
  }
  return ippStsNoErr;
}

}  // namespace

// n becomes the channel count Ch.
#define ZV_TRANSPOSE(T, n, nameTranspose_R, nameTranspose_IR)                                                \
  IppStatus nameTranspose_R(const T* s, int ss, T* d, int ds, IppiSize r) {                                  \
    return transpose<T, n>(s, ss, d, ds, r);                                                                 \
  }                                                                                                          \
  IppStatus nameTranspose_IR(T* p, int s, IppiSize r) { return transposeInPlace<T, n>(p, s, r); }
ZV_TRANSPOSE(Ipp8u, 1, ippiTranspose_8u_C1R, ippiTranspose_8u_C1IR)
ZV_TRANSPOSE(Ipp8u, 3, ippiTranspose_8u_C3R, ippiTranspose_8u_C3IR)
ZV_TRANSPOSE(Ipp8u, 4, ippiTranspose_8u_C4R, ippiTranspose_8u_C4IR)
ZV_TRANSPOSE(Ipp16u, 1, ippiTranspose_16u_C1R, ippiTranspose_16u_C1IR)
ZV_TRANSPOSE(Ipp16s, 1, ippiTranspose_16s_C1R, ippiTranspose_16s_C1IR)
ZV_TRANSPOSE(Ipp32f, 1, ippiTranspose_32f_C1R, ippiTranspose_32f_C1IR)
ZV_TRANSPOSE(Ipp32f, 3, ippiTranspose_32f_C3R, ippiTranspose_32f_C3IR)
#undef ZV_TRANSPOSE
