// Element-wise arithmetic on image ROIs.
// Two-image forms take their operands in reversed order: Sub(a, b) gives b - a and
// Div(a, b) gives b / a (in-place forms: srcDst = srcDst op src). Integer "Sfs" forms
// give saturate(round_half_to_even(exact * 2^-scaleFactor)); a negative scale factor
// multiplies. Division by a zero sample reports the ippStsDivByZero warning: integer
// forms saturate (0 / 0 gives 0), float forms give IEEE infinities and NaN. A zero
// constant divisor is an error (ippStsDivByZeroErr) and writes nothing.
#pragma once

#include "platform/ipp/ippdefs.h"

// ---- image op constant -------------------------------------------------------------
#define ZV_IPP_OPC_F(op, T, suf)                                                                 \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C1IR(T value, T* pSrcDst, int srcDstStep, IppiSize roiSize);      \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C3IR(const T value[3], T* pSrcDst, int srcDstStep, IppiSize roiSize); \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C4IR(const T value[4], T* pSrcDst, int srcDstStep, IppiSize roiSize); \
  [[nodiscard]] IppStatus ippi##op##_##suf##_AC4IR(const T value[3], T* pSrcDst, int srcDstStep, IppiSize roiSize); \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C1R(const T* pSrc, int srcStep, T value, T* pDst, int dstStep,     \
                                   IppiSize roiSize);                                            \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C3R(const T* pSrc, int srcStep, const T value[3], T* pDst,         \
                                   int dstStep, IppiSize roiSize);                               \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C4R(const T* pSrc, int srcStep, const T value[4], T* pDst,         \
                                   int dstStep, IppiSize roiSize);
#define ZV_IPP_OPC_I(op, T, suf)                                                                 \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C1IRSfs(T value, T* pSrcDst, int srcDstStep, IppiSize roiSize,    \
                                       int scaleFactor);                                         \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C3IRSfs(const T value[3], T* pSrcDst, int srcDstStep,             \
                                       IppiSize roiSize, int scaleFactor);                       \
  [[nodiscard]] IppStatus ippi##op##_##suf##_AC4IRSfs(const T value[3], T* pSrcDst, int srcDstStep,            \
                                        IppiSize roiSize, int scaleFactor);                      \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C1RSfs(const T* pSrc, int srcStep, T value, T* pDst, int dstStep, \
                                      IppiSize roiSize, int scaleFactor);                        \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C3RSfs(const T* pSrc, int srcStep, const T value[3], T* pDst,     \
                                      int dstStep, IppiSize roiSize, int scaleFactor);           \
  [[nodiscard]] IppStatus ippi##op##_##suf##_AC4RSfs(const T* pSrc, int srcStep, const T value[3], T* pDst,    \
                                       int dstStep, IppiSize roiSize, int scaleFactor);

ZV_IPP_OPC_F(AddC, Ipp32f, 32f)
ZV_IPP_OPC_F(SubC, Ipp32f, 32f)
ZV_IPP_OPC_F(MulC, Ipp32f, 32f)
ZV_IPP_OPC_F(DivC, Ipp32f, 32f)
ZV_IPP_OPC_I(AddC, Ipp8u, 8u)
ZV_IPP_OPC_I(SubC, Ipp8u, 8u)
ZV_IPP_OPC_I(MulC, Ipp8u, 8u)
ZV_IPP_OPC_I(DivC, Ipp8u, 8u)
ZV_IPP_OPC_I(AddC, Ipp16u, 16u)
ZV_IPP_OPC_I(SubC, Ipp16u, 16u)
ZV_IPP_OPC_I(MulC, Ipp16u, 16u)
ZV_IPP_OPC_I(DivC, Ipp16u, 16u)
ZV_IPP_OPC_I(AddC, Ipp16s, 16s)
ZV_IPP_OPC_I(SubC, Ipp16s, 16s)
ZV_IPP_OPC_I(MulC, Ipp16s, 16s)
ZV_IPP_OPC_I(DivC, Ipp16s, 16s)
#undef ZV_IPP_OPC_F
#undef ZV_IPP_OPC_I

// ---- image op image (reversed operand order) ---------------------------------------
#define ZV_IPP_OP2_F(op, T, suf, ch)                                                             \
  [[nodiscard]] IppStatus ippi##op##_##suf##_##ch##IR(const T* pSrc, int srcStep, T* pSrcDst, int srcDstStep,  \
                                        IppiSize roiSize);                                       \
  [[nodiscard]] IppStatus ippi##op##_##suf##_##ch##R(const T* pSrc1, int src1Step, const T* pSrc2,             \
                                       int src2Step, T* pDst, int dstStep, IppiSize roiSize);
#define ZV_IPP_OP2_I(op, T, suf, ch)                                                             \
  [[nodiscard]] IppStatus ippi##op##_##suf##_##ch##IRSfs(const T* pSrc, int srcStep, T* pSrcDst,               \
                                           int srcDstStep, IppiSize roiSize, int scaleFactor);   \
  [[nodiscard]] IppStatus ippi##op##_##suf##_##ch##RSfs(const T* pSrc1, int src1Step, const T* pSrc2,          \
                                          int src2Step, T* pDst, int dstStep, IppiSize roiSize,  \
                                          int scaleFactor);
#define ZV_IPP_OP2_ALL(op)                                                                       \
  ZV_IPP_OP2_F(op, Ipp32f, 32f, C1) ZV_IPP_OP2_F(op, Ipp32f, 32f, C3)                            \
  ZV_IPP_OP2_F(op, Ipp32f, 32f, C4)                                                              \
  ZV_IPP_OP2_I(op, Ipp8u, 8u, C1) ZV_IPP_OP2_I(op, Ipp8u, 8u, C3)                                \
  ZV_IPP_OP2_I(op, Ipp16u, 16u, C1) ZV_IPP_OP2_I(op, Ipp16u, 16u, C3)                            \
  ZV_IPP_OP2_I(op, Ipp16s, 16s, C1) ZV_IPP_OP2_I(op, Ipp16s, 16s, C3)
ZV_IPP_OP2_ALL(Add)
ZV_IPP_OP2_ALL(Sub)
ZV_IPP_OP2_ALL(Mul)
ZV_IPP_OP2_ALL(Div)
#undef ZV_IPP_OP2_ALL
#undef ZV_IPP_OP2_F
#undef ZV_IPP_OP2_I

// |src1 - src2| (exact for integers)
#define ZV_IPP_ABSDIFF_DECL(name, T)                                                              \
  [[nodiscard]] IppStatus name(const T* pSrc1, int src1Step, const T* pSrc2, int src2Step, T* pDst, int dstStep, \
                 IppiSize roiSize);
ZV_IPP_ABSDIFF_DECL(ippiAbsDiff_8u_C1R, Ipp8u)
ZV_IPP_ABSDIFF_DECL(ippiAbsDiff_16u_C1R, Ipp16u)
ZV_IPP_ABSDIFF_DECL(ippiAbsDiff_16s_C1R, Ipp16s)   // saturating
ZV_IPP_ABSDIFF_DECL(ippiAbsDiff_32f_C1R, Ipp32f)
#undef ZV_IPP_ABSDIFF_DECL

// srcDst = min(src, srcDst) / max(src, srcDst)
#define ZV_IPP_EVERY_DECL(name, T) \
  [[nodiscard]] IppStatus name(const T* pSrc, int srcStep, T* pSrcDst, int srcDstStep, IppiSize roiSize);
ZV_IPP_EVERY_DECL(ippiMinEvery_8u_C1IR, Ipp8u)
ZV_IPP_EVERY_DECL(ippiMinEvery_16u_C1IR, Ipp16u)
ZV_IPP_EVERY_DECL(ippiMinEvery_16s_C1IR, Ipp16s)
ZV_IPP_EVERY_DECL(ippiMinEvery_32f_C1IR, Ipp32f)
ZV_IPP_EVERY_DECL(ippiMaxEvery_8u_C1IR, Ipp8u)
ZV_IPP_EVERY_DECL(ippiMaxEvery_16u_C1IR, Ipp16u)
ZV_IPP_EVERY_DECL(ippiMaxEvery_16s_C1IR, Ipp16s)
ZV_IPP_EVERY_DECL(ippiMaxEvery_32f_C1IR, Ipp32f)
#undef ZV_IPP_EVERY_DECL

// ---- one-operand functions ---------------------------------------------------------
#define ZV_IPP_UN_DECL(op, T, suf)                                                               \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C1IR(T* pSrcDst, int srcDstStep, IppiSize roiSize);               \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C1R(const T* pSrc, int srcStep, T* pDst, int dstStep,             \
                                   IppiSize roiSize);                                            \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C3IR(T* pSrcDst, int srcDstStep, IppiSize roiSize);               \
  [[nodiscard]] IppStatus ippi##op##_##suf##_C3R(const T* pSrc, int srcStep, T* pDst, int dstStep,             \
                                   IppiSize roiSize);
ZV_IPP_UN_DECL(Abs, Ipp32f, 32f)
ZV_IPP_UN_DECL(Abs, Ipp16s, 16s)   // |-32768| saturates to 32767
ZV_IPP_UN_DECL(Sqr, Ipp32f, 32f)
ZV_IPP_UN_DECL(Sqrt, Ipp32f, 32f)  // negative input gives NaN
ZV_IPP_UN_DECL(Ln, Ipp32f, 32f)    // natural logarithm; 0 gives -inf, negative NaN
ZV_IPP_UN_DECL(Exp, Ipp32f, 32f)
#undef ZV_IPP_UN_DECL

// srcDst += src1 * src2, accumulated in float
#define ZV_IPP_ADDPROD_DECL(name, Ts)                                                             \
  [[nodiscard]] IppStatus name(const Ts* pSrc1, int src1Step, const Ts* pSrc2, int src2Step, Ipp32f* pSrcDst,   \
                 int srcDstStep, IppiSize roiSize);
ZV_IPP_ADDPROD_DECL(ippiAddProduct_32f_C1IR, Ipp32f)
ZV_IPP_ADDPROD_DECL(ippiAddProduct_8u32f_C1IR, Ipp8u)
ZV_IPP_ADDPROD_DECL(ippiAddProduct_16u32f_C1IR, Ipp16u)
#undef ZV_IPP_ADDPROD_DECL
