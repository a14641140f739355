// Comparisons into 0/255 masks. The relation is dispatched once per call so that each
// row loop is a plain vectorisable compare-and-select.
#include "platform/ipp/ipp_compare.h"

#include "platform/ipp/ipp_core_detail.h"

using namespace zvipp::detail;

namespace {

// Compares an image with a second image or with a constant and writes a byte mask, 255 where the
// relation holds and 0 elsewhere. The public functions forward to compare or compareC, which check
// the arguments and then let dispatch turn the run-time operator into a type. The row mapper's
// lambda reads the operator back from that type, so relation is compiled separately for each
// operator and no pixel tests it.
template <IppCmpOp Op, class T>
inline Ipp8u relation(T a, T b) {
  bool r;
  // The final else stands for ippCmpGreater, the one operator left among those dispatch passes on.
  // For floats, a NaN on either side makes each of these relations false, so the mask is 0.
  if constexpr (Op == ippCmpLess) r = a < b;
  else if constexpr (Op == ippCmpLessEq) r = a <= b;
  else if constexpr (Op == ippCmpEq) r = a == b;
  else if constexpr (Op == ippCmpGreaterEq) r = a >= b;
  else r = a > b;
  return r ? Ipp8u(255) : Ipp8u(0);
}

// Calls run(tag) with tag the relation as a compile-time constant.
template <class Run>
IppStatus dispatch(IppCmpOp op, Run run) {
  // An operator outside these five returns an error without calling run, so no mask is written.
  switch (op) {
    case ippCmpLess: run(std::integral_constant<IppCmpOp, ippCmpLess>()); break;
    case ippCmpLessEq: run(std::integral_constant<IppCmpOp, ippCmpLessEq>()); break;
    case ippCmpEq: run(std::integral_constant<IppCmpOp, ippCmpEq>()); break;
    case ippCmpGreaterEq: run(std::integral_constant<IppCmpOp, ippCmpGreaterEq>()); break;
    case ippCmpGreater: run(std::integral_constant<IppCmpOp, ippCmpGreater>()); break;
    default: return ippStsNotSupportedModeErr;
  }
  return ippStsNoErr;
}

template <class T>
IppStatus compare(const T* a, int as, const T* b, int bs, Ipp8u* d, int ds, IppiSize roi, IppCmpOp op) {
  // Arguments are checked before the operator, so a failure here is reported even if op is
  // unsupported too.
  ZV_IPP_RETURN_IF(check(roi, a, b, d).steps(as, bs, ds));
  return dispatch(op, [&](auto tag) {
    mapRows2<1, 1>(a, as, b, bs, d, ds, roi, [](T x, T y, int) { return relation<decltype(tag)::value>(x, y); });
  });
}

// The constant is the right-hand operand: with ippCmpLess and value 100, a pixel of 99 gives 255
// and one of 100 gives 0.
template <class T>
IppStatus compareC(const T* a, int as, T value, Ipp8u* d, int ds, IppiSize roi, IppCmpOp op) {
  ZV_IPP_RETURN_IF(check(roi, a, d).steps(as, ds));
  return dispatch(op, [&](auto tag) {
    mapRows<1, 1>(a, as, d, ds, roi, [value](T x, int) { return relation<decltype(tag)::value>(x, value); });
  });
}

}  // namespace

// Defines both public functions for one pixel type; the constant has that same type, so operands
// are compared without a conversion to another pixel type.
#define ZV_CMP(T, nameCompare_C1R, nameCompareC_C1R)                                                         \
  IppStatus nameCompare_C1R(const T* a, int as, const T* b, int bs, Ipp8u* d, int ds, IppiSize r,            \
                            IppCmpOp op) {                                                                   \
    return compare<T>(a, as, b, bs, d, ds, r, op);                                                           \
  }                                                                                                          \
  IppStatus nameCompareC_C1R(const T* a, int as, T v, Ipp8u* d, int ds, IppiSize r, IppCmpOp op) {           \
    return compareC<T>(a, as, v, d, ds, r, op);                                                              \
  }
ZV_CMP(Ipp8u, ippiCompare_8u_C1R, ippiCompareC_8u_C1R)
ZV_CMP(Ipp16u, ippiCompare_16u_C1R, ippiCompareC_16u_C1R)
ZV_CMP(Ipp16s, ippiCompare_16s_C1R, ippiCompareC_16s_C1R)
ZV_CMP(Ipp32f, ippiCompare_32f_C1R, ippiCompareC_32f_C1R)
#undef ZV_CMP
