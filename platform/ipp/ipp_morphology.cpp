// Rectangular local maximum / minimum, separable: the mask's rows are combined
// element-wise into one widened line, then a horizontal window runs over it.
// The 3x3 erosion and dilation are the centred 3x3 case; the in-place forms work
// from a copy of the ROI and its one-pixel frame.
#include "ipp_morphology.h"

#include "ipp_filter_util.h"
#include "loop_hints.h"

#include <algorithm>
#include <type_traits>
#include <vector>

using namespace zvipp::filters;

namespace {

struct TakeMax {
  template <class T>
  static T apply(T a, T b) { return a < b ? b : a; }
};
struct TakeMin {
  template <class T>
  static T apply(T a, T b) { return b < a ? b : a; }
};

template <class Op, class T>
ZV_FORCE_INLINE void rankRows(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi,
                              IppiSize mask, IppiPoint anchor, T* line) {
  const int wide = roi.width + mask.width - 1;
  for (int y = 0; y < roi.height; ++y) {
    const T* first = rowAt(src, srcStep, y - anchor.y) - anchor.x;
    std::copy_n(first, wide, line);
    for (int j = 1; j < mask.height; ++j) {
      const T* s = rowAt(src, srcStep, y + j - anchor.y) - anchor.x;
ZV_IVDEP
      for (int x = 0; x < wide; ++x) line[x] = Op::apply(line[x], s[x]);
    }
    T* d = rowAt(dst, dstStep, y);
    std::copy_n(line, roi.width, d);
    for (int i = 1; i < mask.width; ++i) {
      const T* s = line + i;
ZV_IVDEP
      for (int x = 0; x < roi.width; ++x) d[x] = Op::apply(d[x], s[x]);
    }
  }
}

#define ZV_RANK_ROWS(T)                                                                     \
  ZV_SIMD_CLONES void rankRowsOf(bool takeMax, const T* src, int srcStep, T* dst,          \
                                 int dstStep, IppiSize roi, IppiSize mask, IppiPoint anchor, \
                                 T* line) {                                                 \
    if (takeMax)                                                                            \
      rankRows<TakeMax>(src, srcStep, dst, dstStep, roi, mask, anchor, line);               \
    else                                                                                    \
      rankRows<TakeMin>(src, srcStep, dst, dstStep, roi, mask, anchor, line);               \
  }
ZV_RANK_ROWS(Ipp8u)
ZV_RANK_ROWS(Ipp16s)
ZV_RANK_ROWS(Ipp32f)
#undef ZV_RANK_ROWS

template <class Op, class T>
IppStatus rankRect(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi, IppiSize mask,
                   IppiPoint anchor) {
  ZV_CHECK(checkImages(src, srcStep, dst, dstStep, roi));
  if (mask.width <= 0 || mask.height <= 0) return ippStsMaskSizeErr;
  if (anchor.x < 0 || anchor.x >= mask.width || anchor.y < 0 || anchor.y >= mask.height)
    return ippStsAnchorErr;
  std::vector<T> line(size_t(roi.width) + mask.width - 1);
  rankRowsOf(std::is_same_v<Op, TakeMax>, src, srcStep, dst, dstStep, roi, mask, anchor,
             line.data());
  return ippStsNoErr;
}

template <class Op, class T>
IppStatus rank3x3(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi) {
  return rankRect<Op>(src, srcStep, dst, dstStep, roi, IppiSize{3, 3}, IppiPoint{1, 1});
}

template <class Op, class T>
IppStatus rank3x3InPlace(T* image, int step, IppiSize roi) {
  if (!image) return ippStsNullPtrErr;
  if (roi.width <= 0 || roi.height <= 0) return ippStsSizeErr;
  if (step <= 0) return ippStsStepErr;
  const int copyW = roi.width + 2;
  const int copyH = roi.height + 2;
  std::vector<T> copy(size_t(copyW) * copyH);
  for (int y = 0; y < copyH; ++y)
    std::copy_n(rowAt(image, step, y - 1) - 1, copyW, copy.data() + size_t(y) * copyW);
  const int copyStep = copyW * int(sizeof(T));
  return rank3x3<Op>(copy.data() + copyW + 1, copyStep, image, step, roi);
}

}  // namespace

#define ZV_RANK_RECT(name, Op, T)                                                         \
  IppStatus name(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi,          \
                 IppiSize mask, IppiPoint anchor) {                                       \
    return rankRect<Op>(pSrc, srcStep, pDst, dstStep, roi, mask, anchor);                 \
  }
ZV_RANK_RECT(ippiFilterMax_8u_C1R, TakeMax, Ipp8u)
ZV_RANK_RECT(ippiFilterMin_8u_C1R, TakeMin, Ipp8u)
ZV_RANK_RECT(ippiFilterMax_16s_C1R, TakeMax, Ipp16s)
ZV_RANK_RECT(ippiFilterMin_16s_C1R, TakeMin, Ipp16s)
ZV_RANK_RECT(ippiFilterMax_32f_C1R, TakeMax, Ipp32f)
ZV_RANK_RECT(ippiFilterMin_32f_C1R, TakeMin, Ipp32f)
#undef ZV_RANK_RECT

#define ZV_RANK_3X3(name, inPlaceName, Op, T)                                             \
  IppStatus name(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi) {        \
    return rank3x3<Op>(pSrc, srcStep, pDst, dstStep, roi);                                \
  }                                                                                       \
  IppStatus inPlaceName(T* pSrcDst, int srcDstStep, IppiSize roi) {                       \
    return rank3x3InPlace<Op>(pSrcDst, srcDstStep, roi);                                  \
  }
ZV_RANK_3X3(ippiErode3x3_8u_C1R, ippiErode3x3_8u_C1IR, TakeMin, Ipp8u)
ZV_RANK_3X3(ippiDilate3x3_8u_C1R, ippiDilate3x3_8u_C1IR, TakeMax, Ipp8u)
ZV_RANK_3X3(ippiErode3x3_32f_C1R, ippiErode3x3_32f_C1IR, TakeMin, Ipp32f)
ZV_RANK_3X3(ippiDilate3x3_32f_C1R, ippiDilate3x3_32f_C1IR, TakeMax, Ipp32f)
#undef ZV_RANK_3X3
