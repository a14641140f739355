// Internal: maps (sample type, channels) to the named copy, fill and convert
// primitives, so that each record operation is written once as a template.
#pragma once

#include <type_traits>

#include "img_plane.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_set.h"

namespace imgbuf_detail {

// Turns a sample type and channel count, both known at compile time, into a direct call of the one
// matching IPP primitive, so the choice costs nothing at run time. Each template answers an empty
// region with success and otherwise hands back the primitive's status unchanged; being nodiscard,
// that status has to be consumed, as separableSmooth does through zv::checkIpp. Steps count bytes
// while region widths count pixels, so a three-channel region 10 wide covers 30 samples per row.
inline IppiSize roi(const ImgSize& s) { return IppiSize{s.width, s.height}; }

template <class T, int C>
[[nodiscard]] IppStatus copyRoi(const T* src, int srcStep, T* dst, int dstStep, IppiSize r) {
  // IPP reports a size error for a zero or negative extent. Returning early makes an empty region
  // a successful no-op, and the pointers are not touched.
  if (r.width <= 0 || r.height <= 0) return ippStsNoErr;
  if constexpr (std::is_same_v<T, unsigned char>) {
    // Any C other than 1 takes the three-channel primitive, so callers must pass 1 or 3.
    if constexpr (C == 1) return ippiCopy_8u_C1R(src, srcStep, dst, dstStep, r);
    else return ippiCopy_8u_C3R(src, srcStep, dst, dstStep, r);
  } else if constexpr (std::is_same_v<T, short>) {
    if constexpr (C == 1) return ippiCopy_16s_C1R(src, srcStep, dst, dstStep, r);
    else return ippiCopy_16s_C3R(src, srcStep, dst, dstStep, r);
  } else if constexpr (std::is_same_v<T, unsigned short>) {
    if constexpr (C == 1) return ippiCopy_16u_C1R(src, srcStep, dst, dstStep, r);
    else return ippiCopy_16u_C3R(src, srcStep, dst, dstStep, r);
  } else {
    // The condition depends on T, so it fires only when an unsupported type, such as
    // std::complex<float>, is instantiated.
    static_assert(std::is_same_v<T, float>);
    if constexpr (C == 1) return ippiCopy_32f_C1R(src, srcStep, dst, dstStep, r);
    else return ippiCopy_32f_C3R(src, srcStep, dst, dstStep, r);
  }
}

template <class T>
[[nodiscard]] IppStatus copyPlane(ImgPlane<const T> src, ImgPlane<T> dst, IppiSize r) {
  // The region comes from the caller and is not checked against either plane's size, so both
  // planes must cover it.
  return copyRoi<T, 1>(src.data, src.step, dst.data, dst.step, r);
}

template <class T>
[[nodiscard]] IppStatus setRoi(T value, T* dst, int dstStep, IppiSize r) {
  if (r.width <= 0 || r.height <= 0) return ippStsNoErr;
  if constexpr (std::is_same_v<T, unsigned char>) return ippiSet_8u_C1R(value, dst, dstStep, r);
  else if constexpr (std::is_same_v<T, short>) return ippiSet_16s_C1R(value, dst, dstStep, r);
  else if constexpr (std::is_same_v<T, unsigned short>) return ippiSet_16u_C1R(value, dst, dstStep, r);
  else return ippiSet_32f_C1R(value, dst, dstStep, r);
}

// Float to integer conversions round to nearest (half to even) and saturate.
template <class S, class D, int C>
[[nodiscard]] IppStatus convertRoi(const S* src, int srcStep, D* dst, int dstStep, IppiSize r) {
  if (r.width <= 0 || r.height <= 0) return ippStsNoErr;
  using U8 = unsigned char;
  using U16 = unsigned short;
  if constexpr (C == 1) {
    // Widening to float takes no rounding mode because every 8-bit and 16-bit integer is exact in
    // a float.
    if constexpr (std::is_same_v<S, U8> && std::is_same_v<D, float>)
      return ippiConvert_8u32f_C1R(src, srcStep, dst, dstStep, r);
    else if constexpr (std::is_same_v<S, U8> && std::is_same_v<D, short>)
      return ippiConvert_8u16s_C1R(src, srcStep, dst, dstStep, r);
    else if constexpr (std::is_same_v<S, short> && std::is_same_v<D, U8>)
      return ippiConvert_16s8u_C1R(src, srcStep, dst, dstStep, r);
    else if constexpr (std::is_same_v<S, short> && std::is_same_v<D, float>)
      return ippiConvert_16s32f_C1R(src, srcStep, dst, dstStep, r);
    else if constexpr (std::is_same_v<S, U16> && std::is_same_v<D, float>)
      return ippiConvert_16u32f_C1R(src, srcStep, dst, dstStep, r);
    else if constexpr (std::is_same_v<S, float> && std::is_same_v<D, U8>)
      return ippiConvert_32f8u_C1R(src, srcStep, dst, dstStep, r, ippRndNear);
    else if constexpr (std::is_same_v<S, float> && std::is_same_v<D, short>)
      return ippiConvert_32f16s_C1R(src, srcStep, dst, dstStep, r, ippRndNear);
    else {
      // Pairs not listed above, such as 8-bit to unsigned 16-bit, stop the build here.
      static_assert(std::is_same_v<S, float> && std::is_same_v<D, U16>);
      return ippiConvert_32f16u_C1R(src, srcStep, dst, dstStep, r, ippRndNear);
    }
  } else {
    // Three-channel conversion exists only between float and the two 16-bit types; 8-bit pairs are
    // single-channel.
    if constexpr (std::is_same_v<S, short> && std::is_same_v<D, float>)
      return ippiConvert_16s32f_C3R(src, srcStep, dst, dstStep, r);
    else if constexpr (std::is_same_v<S, U16> && std::is_same_v<D, float>)
      return ippiConvert_16u32f_C3R(src, srcStep, dst, dstStep, r);
    else if constexpr (std::is_same_v<S, float> && std::is_same_v<D, short>)
      return ippiConvert_32f16s_C3R(src, srcStep, dst, dstStep, r, ippRndNear);
    else {
      static_assert(std::is_same_v<S, float> && std::is_same_v<D, U16>);
      // For example, 2.5 becomes 2, 3.5 becomes 4, and 70000 becomes 65535.
      return ippiConvert_32f16u_C3R(src, srcStep, dst, dstStep, r, ippRndNear);
    }
  }
}

}  // namespace imgbuf_detail
