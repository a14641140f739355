// Bitwise operations on 8-bit image ROIs.
#include "platform/ipp/ipp_logic.h"

#include "platform/ipp/ipp_core_detail.h"

using namespace zvipp::detail;

namespace {

// Stateless operations passed as types. The operands are promoted to int, but none of the three
// can set a bit above the low eight, so the conversion back to Ipp8u keeps the value.
struct OpAnd { Ipp8u operator()(Ipp8u a, Ipp8u b) const { return a & b; } };
struct OpOr { Ipp8u operator()(Ipp8u a, Ipp8u b) const { return a | b; } };
struct OpXor { Ipp8u operator()(Ipp8u a, Ipp8u b) const { return a ^ b; } };

// The in-place forms pass the same image as b and d. That works because a result depends on
// nothing but the two samples at its own position.
template <class Op>
IppStatus logic2(const Ipp8u* a, int as, const Ipp8u* b, int bs, Ipp8u* d, int ds, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, a, b, d).steps(as, bs, ds));
  mapRows2<1, 1>(a, as, b, bs, d, ds, roi, [](Ipp8u x, Ipp8u y, int) { return Op()(x, y); });
  return ippStsNoErr;
}

// The constant is captured once and combined with every sample: with OpAnd, 0x0F turns 0x3C into
// 0x0C.
template <class Op>
IppStatus logicC(Ipp8u value, Ipp8u* p, int step, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, p).steps(step));
  mapRowsInPlace<1, 1>(p, step, roi, [value](Ipp8u x, int) { return Op()(x, value); });
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiNot_8u_C1R(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize r) {
  ZV_IPP_RETURN_IF(check(r, s, d).steps(ss, ds));
  // The complement is taken on an int, so 0x0F gives -16; the cast keeps the low byte, 0xF0.
  mapRows<1, 1>(s, ss, d, ds, r, [](Ipp8u x, int) { return static_cast<Ipp8u>(~x); });
  return ippStsNoErr;
}
IppStatus ippiNot_8u_C1IR(Ipp8u* p, int s, IppiSize r) { return ippiNot_8u_C1R(p, s, p, s, r); }

// Generates the two-source, in-place and constant forms for one operation. The three names go in
// that order; a swapped name would define an overload that the header does not declare.
#define ZV_LOGIC(Op, name8u_C1R, name8u_C1IR, nameC_8u_C1IR)                                                 \
  IppStatus name8u_C1R(const Ipp8u* a, int as, const Ipp8u* b, int bs, Ipp8u* d, int ds, IppiSize r) {       \
    return logic2<Op>(a, as, b, bs, d, ds, r);                                                               \
  }                                                                                                          \
  IppStatus name8u_C1IR(const Ipp8u* a, int as, Ipp8u* p, int ps, IppiSize r) {                              \
    return logic2<Op>(a, as, p, ps, p, ps, r);                                                               \
  }                                                                                                          \
  IppStatus nameC_8u_C1IR(Ipp8u v, Ipp8u* p, int ps, IppiSize r) { return logicC<Op>(v, p, ps, r); }
ZV_LOGIC(OpAnd, ippiAnd_8u_C1R, ippiAnd_8u_C1IR, ippiAndC_8u_C1IR)
ZV_LOGIC(OpOr, ippiOr_8u_C1R, ippiOr_8u_C1IR, ippiOrC_8u_C1IR)
ZV_LOGIC(OpXor, ippiXor_8u_C1R, ippiXor_8u_C1IR, ippiXorC_8u_C1IR)
#undef ZV_LOGIC
