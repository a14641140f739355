// Thresholds of image ROIs. Each form is one template over the sample type, the pixel
// layout (C1, C3, AC4) and the pair of rules (below a level, above a level).
#include "platform/ipp/ipp_threshold.h"

#include "platform/ipp/ipp_core_detail.h"

#include <array>

using namespace zvipp::detail;

namespace {

// Per channel: x < lt[c] -> ltVal[c]; else x > gt[c] -> gtVal[c]. A rule that is off
// never fires.
template <class T>
struct Rules {
  // Both flags start off, and each builder below turns on at least one. A set with neither on
  // would pass through threshold() with a success status and no sample written.
  bool useLt = false, useGt = false;
  // Four slots serve every layout, so the type does not depend on the channel count. The braces
  // zero them, and slots that a builder does not fill stay zero.
  std::array<T, 4> lt{}, ltVal{}, gt{}, gtVal{};
};

// Runs one rule set over the ROI through mapRows, which hands the lambda a sample and its channel
// index. The two flags are template arguments, so a rule that is off is dropped at compile time
// and costs no test per sample. Ch is the number of samples per pixel and Used the number of
// channels that take part: 4 and 3 for AC4.
template <class T, int Ch, int Used, bool UseLt, bool UseGt>
void applyRules(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi, const Rules<T>& r) {
  // These locals are what [=] captures, so the lambda holds its own copy of the four arrays and
  // does not look back at r while samples are being written.
  const auto lt = r.lt, ltVal = r.ltVal, gt = r.gt, gtVal = r.gtVal;
  mapRows<Ch, Used>(pSrc, srcStep, pDst, dstStep, roi, [=](T x, int c) {
    // Both tests below read the original x, not v, so a replaced value is not tested again. With
    // lt 50, ltVal 200, gt 100 and gtVal 0, a sample of 10 becomes 200 and stays 200, although 200
    // is above 100.
    T v = x;
    // The comparison is strict, so a sample equal to the level is kept. A float NaN fails it too
    // and keeps its value.
    if constexpr (UseGt) v = x > gt[c] ? gtVal[c] : v;
    // This step comes last so that the lower rule wins when both fire, which can happen if lt is
    // above gt. With lt 100, ltVal 1, gt 50 and gtVal 2, a sample of 70 first gives 2 and then 1;
    // swapping the two steps would leave 2.
    if constexpr (UseLt) v = x < lt[c] ? ltVal[c] : v;
    return v;
  });
}

// Common path of all entry points: check the image arguments, then run the kernel that matches the
// rules in use. In-place callers pass the same pointer and step twice, which works because the new
// value of a sample depends only on its old value and its channel.
template <class T, int Ch, int Used>
IppStatus threshold(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi, const Rules<T>& r) {
  // This has to come before the kernels, since applyRules returns void and cannot report a bad
  // pointer, step or size.
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  // The runtime flags become template arguments here, once per call and not once per sample. The
  // pair has to be tested first: a set with both flags would otherwise match useLt alone and lose
  // its upper rule.
  if (r.useLt && r.useGt)
    applyRules<T, Ch, Used, true, true>(pSrc, srcStep, pDst, dstStep, roi, r);
  else if (r.useLt)
    applyRules<T, Ch, Used, true, false>(pSrc, srcStep, pDst, dstStep, roi, r);
  else if (r.useGt)
    applyRules<T, Ch, Used, false, true>(pSrc, srcStep, pDst, dstStep, roi, r);
  return ippStsNoErr;
}

// Reads exactly Used values, so the three-entry array of an AC4 caller is not overrun and a single
// C1 value can be passed by address. It reads through v without a test, so callers must rule out
// null first.
template <class T, int Used>
std::array<T, 4> arr(const T* v) {
  std::array<T, 4> a{};
  for (int c = 0; c < Used; ++c) a[c] = v[c];
  return a;
}

// Builders of the rule sets; thresholds double as values for the plain LT/GT forms.
template <class T, int Used>
Rules<T> lessThan(const T* t, const T* v) {
  // useGt stays false here, so the zeros in gt and gtVal do not act as a level. When t and v are
  // the same pointer, a sample below the level is raised to it: with 50, a sample of 30 becomes
  // 50.
  Rules<T> r;
  r.useLt = true;
  r.lt = arr<T, Used>(t);
  r.ltVal = arr<T, Used>(v);
  return r;
}
// Mirror of lessThan for the upper rule, with useLt left false. With level 200 and value 255, a
// sample of 201 becomes 255 while 200 stays.
template <class T, int Used>
Rules<T> greaterThan(const T* t, const T* v) {
  Rules<T> r;
  r.useGt = true;
  r.gt = arr<T, Used>(t);
  r.gtVal = arr<T, Used>(v);
  return r;
}
// Takes the lower pair first, then the upper pair, in the order of the LTValGTVal entry points.
// Nothing here compares tl with tg; if they cross, applyRules decides in favour of the lower rule.
template <class T, int Used>
Rules<T> both(const T* tl, const T* vl, const T* tg, const T* vg) {
  Rules<T> r = lessThan<T, Used>(tl, vl);
  r.useGt = true;
  r.gt = arr<T, Used>(tg);
  r.gtVal = arr<T, Used>(vg);
  return r;
}

// Turns a comparison chosen at run time into one of the two one-sided rule sets and applies it in
// place.
template <class T, int Ch, int Used>
IppStatus thresholdOp(T* p, int step, IppiSize roi, const T* t, IppCmpOp op) {
  // The test precedes the builders because they read t at once. It also ranks the errors: a null t
  // is reported even when op is unsupported or the ROI is bad.
  if (!t) return ippStsNullPtrErr;
  if (op == ippCmpLess) return threshold<T, Ch, Used>(p, step, p, step, roi, lessThan<T, Used>(t, t));
  if (op == ippCmpGreater) return threshold<T, Ch, Used>(p, step, p, step, roi, greaterThan<T, Used>(t, t));
  // Any other op ends here before the pixel pointer, step and size are checked, so this status
  // wins over errors in those and the image is left as it was.
  return ippStsNotSupportedModeErr;
}

// Serves as the condition of ?: in the entry points below. Only the chosen branch is evaluated, so
// the builders do not run when a threshold or value array is null.
template <class... P>
bool nullArg(P... p) { return anyNull(p...); }

}  // namespace

// Defines the full set of entry points for one sample type. The C1 forms take levels by value and
// pass their addresses; the builders copy them before the call ends. The C3 and AC4 forms test
// their arrays first, so a null array is reported ahead of a bad image argument. AC4 uses 4
// samples per pixel but 3 rule channels.
#define ZV_THR(T, nameLT_C1IR, nameGT_C1IR, nameLT_C3IR, nameGT_C3IR, nameLT_AC4IR, nameGT_AC4IR,            \
               nameLT_C1R, nameGT_C1R, nameLTVal_C1IR, nameGTVal_C1IR, nameLTVal_C3IR, nameGTVal_C3IR,       \
               nameLTVal_AC4IR, nameGTVal_AC4IR, nameLTValGTVal_C1IR, nameLTValGTVal_C3IR, nameC1IR,         \
               nameC3IR, nameAC4IR)                                                                          \
  IppStatus nameLT_C1IR(T* p, int s, IppiSize r, T t) {                                                      \
    return threshold<T, 1, 1>(p, s, p, s, r, lessThan<T, 1>(&t, &t));                                        \
  }                                                                                                          \
  IppStatus nameGT_C1IR(T* p, int s, IppiSize r, T t) {                                                      \
    return threshold<T, 1, 1>(p, s, p, s, r, greaterThan<T, 1>(&t, &t));                                     \
  }                                                                                                          \
  IppStatus nameLT_C3IR(T* p, int s, IppiSize r, const T t[3]) {                                             \
    return nullArg(t) ? ippStsNullPtrErr : threshold<T, 3, 3>(p, s, p, s, r, lessThan<T, 3>(t, t));          \
  }                                                                                                          \
  IppStatus nameGT_C3IR(T* p, int s, IppiSize r, const T t[3]) {                                             \
    return nullArg(t) ? ippStsNullPtrErr : threshold<T, 3, 3>(p, s, p, s, r, greaterThan<T, 3>(t, t));       \
  }                                                                                                          \
  IppStatus nameLT_AC4IR(T* p, int s, IppiSize r, const T t[3]) {                                            \
    return nullArg(t) ? ippStsNullPtrErr : threshold<T, 4, 3>(p, s, p, s, r, lessThan<T, 3>(t, t));          \
  }                                                                                                          \
  IppStatus nameGT_AC4IR(T* p, int s, IppiSize r, const T t[3]) {                                            \
    return nullArg(t) ? ippStsNullPtrErr : threshold<T, 4, 3>(p, s, p, s, r, greaterThan<T, 3>(t, t));       \
  }                                                                                                          \
  IppStatus nameLT_C1R(const T* a, int as, T* d, int ds, IppiSize r, T t) {                                  \
    return threshold<T, 1, 1>(a, as, d, ds, r, lessThan<T, 1>(&t, &t));                                      \
  }                                                                                                          \
  IppStatus nameGT_C1R(const T* a, int as, T* d, int ds, IppiSize r, T t) {                                  \
    return threshold<T, 1, 1>(a, as, d, ds, r, greaterThan<T, 1>(&t, &t));                                   \
  }                                                                                                          \
  IppStatus nameLTVal_C1IR(T* p, int s, IppiSize r, T t, T v) {                                              \
    return threshold<T, 1, 1>(p, s, p, s, r, lessThan<T, 1>(&t, &v));                                        \
  }                                                                                                          \
  IppStatus nameGTVal_C1IR(T* p, int s, IppiSize r, T t, T v) {                                              \
    return threshold<T, 1, 1>(p, s, p, s, r, greaterThan<T, 1>(&t, &v));                                     \
  }                                                                                                          \
  IppStatus nameLTVal_C3IR(T* p, int s, IppiSize r, const T t[3], const T v[3]) {                            \
    return nullArg(t, v) ? ippStsNullPtrErr : threshold<T, 3, 3>(p, s, p, s, r, lessThan<T, 3>(t, v));       \
  }                                                                                                          \
  IppStatus nameGTVal_C3IR(T* p, int s, IppiSize r, const T t[3], const T v[3]) {                            \
    return nullArg(t, v) ? ippStsNullPtrErr : threshold<T, 3, 3>(p, s, p, s, r, greaterThan<T, 3>(t, v));    \
  }                                                                                                          \
  IppStatus nameLTVal_AC4IR(T* p, int s, IppiSize r, const T t[3], const T v[3]) {                           \
    return nullArg(t, v) ? ippStsNullPtrErr : threshold<T, 4, 3>(p, s, p, s, r, lessThan<T, 3>(t, v));       \
  }                                                                                                          \
  IppStatus nameGTVal_AC4IR(T* p, int s, IppiSize r, const T t[3], const T v[3]) {                           \
    return nullArg(t, v) ? ippStsNullPtrErr : threshold<T, 4, 3>(p, s, p, s, r, greaterThan<T, 3>(t, v));    \
  }                                                                                                          \
  IppStatus nameLTValGTVal_C1IR(T* p, int s, IppiSize r, T tl, T vl, T tg, T vg) {                           \
    return threshold<T, 1, 1>(p, s, p, s, r, both<T, 1>(&tl, &vl, &tg, &vg));                                \
  }                                                                                                          \
  IppStatus nameLTValGTVal_C3IR(T* p, int s, IppiSize r, const T tl[3], const T vl[3], const T tg[3],        \
                                const T vg[3]) {                                                             \
    return nullArg(tl, vl, tg, vg) ? ippStsNullPtrErr                                                        \
                                   : threshold<T, 3, 3>(p, s, p, s, r, both<T, 3>(tl, vl, tg, vg));          \
  }                                                                                                          \
  IppStatus nameC1IR(T* p, int s, IppiSize r, T t, IppCmpOp op) {                                            \
    return thresholdOp<T, 1, 1>(p, s, r, &t, op);                                                            \
  }                                                                                                          \
  IppStatus nameC3IR(T* p, int s, IppiSize r, const T t[3], IppCmpOp op) {                                   \
    return thresholdOp<T, 3, 3>(p, s, r, t, op);                                                             \
  }                                                                                                          \
  IppStatus nameAC4IR(T* p, int s, IppiSize r, const T t[3], IppCmpOp op) {                                  \
    return thresholdOp<T, 4, 3>(p, s, r, t, op);                                                             \
  }
// The names are matched by position only. Several forms share a signature, such as LT and GT or
// C3IR and AC4IR, so two swapped names would still compile and give the wrong operation. Keep the
// order of the macro's parameter list.
ZV_THR(Ipp8u, ippiThreshold_LT_8u_C1IR, ippiThreshold_GT_8u_C1IR, ippiThreshold_LT_8u_C3IR,
       ippiThreshold_GT_8u_C3IR, ippiThreshold_LT_8u_AC4IR, ippiThreshold_GT_8u_AC4IR,
       ippiThreshold_LT_8u_C1R, ippiThreshold_GT_8u_C1R, ippiThreshold_LTVal_8u_C1IR,
       ippiThreshold_GTVal_8u_C1IR, ippiThreshold_LTVal_8u_C3IR, ippiThreshold_GTVal_8u_C3IR,
       ippiThreshold_LTVal_8u_AC4IR, ippiThreshold_GTVal_8u_AC4IR, ippiThreshold_LTValGTVal_8u_C1IR,
       ippiThreshold_LTValGTVal_8u_C3IR, ippiThreshold_8u_C1IR, ippiThreshold_8u_C3IR, ippiThreshold_8u_AC4IR)
ZV_THR(Ipp16u, ippiThreshold_LT_16u_C1IR, ippiThreshold_GT_16u_C1IR, ippiThreshold_LT_16u_C3IR,
       ippiThreshold_GT_16u_C3IR, ippiThreshold_LT_16u_AC4IR, ippiThreshold_GT_16u_AC4IR,
       ippiThreshold_LT_16u_C1R, ippiThreshold_GT_16u_C1R, ippiThreshold_LTVal_16u_C1IR,
       ippiThreshold_GTVal_16u_C1IR, ippiThreshold_LTVal_16u_C3IR, ippiThreshold_GTVal_16u_C3IR,
       ippiThreshold_LTVal_16u_AC4IR, ippiThreshold_GTVal_16u_AC4IR, ippiThreshold_LTValGTVal_16u_C1IR,
       ippiThreshold_LTValGTVal_16u_C3IR, ippiThreshold_16u_C1IR, ippiThreshold_16u_C3IR,
       ippiThreshold_16u_AC4IR)
ZV_THR(Ipp16s, ippiThreshold_LT_16s_C1IR, ippiThreshold_GT_16s_C1IR, ippiThreshold_LT_16s_C3IR,
       ippiThreshold_GT_16s_C3IR, ippiThreshold_LT_16s_AC4IR, ippiThreshold_GT_16s_AC4IR,
       ippiThreshold_LT_16s_C1R, ippiThreshold_GT_16s_C1R, ippiThreshold_LTVal_16s_C1IR,
       ippiThreshold_GTVal_16s_C1IR, ippiThreshold_LTVal_16s_C3IR, ippiThreshold_GTVal_16s_C3IR,
       ippiThreshold_LTVal_16s_AC4IR, ippiThreshold_GTVal_16s_AC4IR, ippiThreshold_LTValGTVal_16s_C1IR,
       ippiThreshold_LTValGTVal_16s_C3IR, ippiThreshold_16s_C1IR, ippiThreshold_16s_C3IR,
       ippiThreshold_16s_AC4IR)
ZV_THR(Ipp32f, ippiThreshold_LT_32f_C1IR, ippiThreshold_GT_32f_C1IR, ippiThreshold_LT_32f_C3IR,
       ippiThreshold_GT_32f_C3IR, ippiThreshold_LT_32f_AC4IR, ippiThreshold_GT_32f_AC4IR,
       ippiThreshold_LT_32f_C1R, ippiThreshold_GT_32f_C1R, ippiThreshold_LTVal_32f_C1IR,
       ippiThreshold_GTVal_32f_C1IR, ippiThreshold_LTVal_32f_C3IR, ippiThreshold_GTVal_32f_C3IR,
       ippiThreshold_LTVal_32f_AC4IR, ippiThreshold_GTVal_32f_AC4IR, ippiThreshold_LTValGTVal_32f_C1IR,
       ippiThreshold_LTValGTVal_32f_C3IR, ippiThreshold_32f_C1IR, ippiThreshold_32f_C3IR,
       ippiThreshold_32f_AC4IR)
#undef ZV_THR
