// Thresholds of image ROIs, in place.
//   LT: x < t -> t            GT: x > t -> t
//   LTVal: x < t -> v         GTVal: x > t -> v
//   LTValGTVal: x < tLT -> vLT, else x > tGT -> vGT
//   Threshold_<T>: the general form with ippCmpLess (LT) or ippCmpGreater (GT).
// C3 forms take one threshold per channel; AC4 forms treat channels 0..2 of every four
// samples from the given pointer and leave the fourth alone.
#pragma once

#include "platform/ipp/ippdefs.h"

#define ZV_IPP_THR_DECL(T, suf)                                                                  \
  [[nodiscard]] IppStatus ippiThreshold_LT_##suf##_C1IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,          \
                                          T threshold);                                          \
  [[nodiscard]] IppStatus ippiThreshold_GT_##suf##_C1IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,          \
                                          T threshold);                                          \
  [[nodiscard]] IppStatus ippiThreshold_LT_##suf##_C3IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,          \
                                          const T threshold[3]);                                 \
  [[nodiscard]] IppStatus ippiThreshold_GT_##suf##_C3IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,          \
                                          const T threshold[3]);                                 \
  [[nodiscard]] IppStatus ippiThreshold_LT_##suf##_AC4IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,         \
                                           const T threshold[3]);                                \
  [[nodiscard]] IppStatus ippiThreshold_GT_##suf##_AC4IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,         \
                                           const T threshold[3]);                                \
  [[nodiscard]] IppStatus ippiThreshold_LT_##suf##_C1R(const T* pSrc, int srcStep, T* pDst, int dstStep,       \
                                         IppiSize roiSize, T threshold);                         \
  [[nodiscard]] IppStatus ippiThreshold_GT_##suf##_C1R(const T* pSrc, int srcStep, T* pDst, int dstStep,       \
                                         IppiSize roiSize, T threshold);                         \
  [[nodiscard]] IppStatus ippiThreshold_LTVal_##suf##_C1IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,       \
                                             T threshold, T value);                              \
  [[nodiscard]] IppStatus ippiThreshold_GTVal_##suf##_C1IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,       \
                                             T threshold, T value);                              \
  [[nodiscard]] IppStatus ippiThreshold_LTVal_##suf##_C3IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,       \
                                             const T threshold[3], const T value[3]);            \
  [[nodiscard]] IppStatus ippiThreshold_GTVal_##suf##_C3IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,       \
                                             const T threshold[3], const T value[3]);            \
  [[nodiscard]] IppStatus ippiThreshold_LTVal_##suf##_AC4IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,      \
                                              const T threshold[3], const T value[3]);           \
  [[nodiscard]] IppStatus ippiThreshold_GTVal_##suf##_AC4IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,      \
                                              const T threshold[3], const T value[3]);           \
  [[nodiscard]] IppStatus ippiThreshold_LTValGTVal_##suf##_C1IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,  \
                                                  T thresholdLT, T valueLT, T thresholdGT,       \
                                                  T valueGT);                                    \
  [[nodiscard]] IppStatus ippiThreshold_LTValGTVal_##suf##_C3IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,  \
                                                  const T thresholdLT[3], const T valueLT[3],    \
                                                  const T thresholdGT[3], const T valueGT[3]);   \
  [[nodiscard]] IppStatus ippiThreshold_##suf##_C1IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,             \
                                       T threshold, IppCmpOp ippCmpOp);                          \
  [[nodiscard]] IppStatus ippiThreshold_##suf##_C3IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,             \
                                       const T threshold[3], IppCmpOp ippCmpOp);                 \
  [[nodiscard]] IppStatus ippiThreshold_##suf##_AC4IR(T* pSrcDst, int srcDstStep, IppiSize roiSize,            \
                                        const T threshold[3], IppCmpOp ippCmpOp);
ZV_IPP_THR_DECL(Ipp8u, 8u)
ZV_IPP_THR_DECL(Ipp16u, 16u)
ZV_IPP_THR_DECL(Ipp16s, 16s)
ZV_IPP_THR_DECL(Ipp32f, 32f)
#undef ZV_IPP_THR_DECL
