// Thresholds of image ROIs, in place.
//   LT: x < t -> t            GT: x > t -> t
//   LTVal: x < t -> v         GTVal: x > t -> v
//   LTValGTVal: x < tLT -> vLT, else x > tGT -> vGT
//   Threshold_<T>: the general form with ippCmpLess (LT) or ippCmpGreater (GT).
// C3 forms take one threshold per channel; AC4 forms treat channels 0..2 of every four
// samples from the given pointer and leave the fourth alone.
#pragma once

#include "platform/ipp/ippdefs.h"

// Sets a floor under the samples: with threshold 50, 49 becomes 50 while 50 and 51 stay. A
// threshold of 0 changes nothing, as no unsigned sample is below it.
[[nodiscard]] IppStatus ippiThreshold_LT_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                 Ipp8u threshold);
// Sets a ceiling: with threshold 200, 201 becomes 200 and 200 stays. A threshold of 255 changes
// nothing.
[[nodiscard]] IppStatus ippiThreshold_GT_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                 Ipp8u threshold);
// Each channel has its own floor: with {10, 20, 30}, the pixel (5, 25, 29) becomes (10, 25, 30). A
// null threshold array gives ippStsNullPtrErr, whatever the state of the image arguments.
[[nodiscard]] IppStatus ippiThreshold_LT_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                 const Ipp8u threshold[3]);
// Channels are limited independently, so the ratio between them can change: with {10, 20, 30}, the
// pixel (5, 25, 31) becomes (5, 20, 30).
[[nodiscard]] IppStatus ippiThreshold_GT_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                 const Ipp8u threshold[3]);
// The array needs three entries, although a pixel has four samples; no fourth entry is read. With
// {10, 20, 30}, the pixel (5, 25, 29, 0) becomes (10, 25, 30, 0).
[[nodiscard]] IppStatus ippiThreshold_LT_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  const Ipp8u threshold[3]);
// With {100, 150, 200}, the pixel (255, 255, 255, 255) becomes (100, 150, 200, 255).
[[nodiscard]] IppStatus ippiThreshold_GT_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  const Ipp8u threshold[3]);
// Reads one image and writes another, each with its own step; roiSize applies to both. Samples
// that pass the test are copied, so the whole destination ROI is written and needs no earlier
// content.
[[nodiscard]] IppStatus ippiThreshold_LT_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                IppiSize roiSize, Ipp8u threshold);
// Passing the same pointer and step for source and destination gives the same result as the C1IR
// form, which runs the same code that way.
[[nodiscard]] IppStatus ippiThreshold_GT_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                IppiSize roiSize, Ipp8u threshold);
// The value need not be near the threshold: with threshold 128 and value 0, 127 becomes 0, while
// 128 and above keep their own values. The result is therefore not a two-level image.
[[nodiscard]] IppStatus ippiThreshold_LTVal_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                    Ipp8u threshold, Ipp8u value);
// With threshold 128 and value 255, 129 becomes 255 and 128 stays. The value may also lie below
// the threshold, for example 0 to blank out bright samples.
[[nodiscard]] IppStatus ippiThreshold_GTVal_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                    Ipp8u threshold, Ipp8u value);
// Threshold and value are paired by channel. If either array is null the call returns
// ippStsNullPtrErr and writes nothing; passing one array for both gives the LT form.
[[nodiscard]] IppStatus ippiThreshold_LTVal_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                    const Ipp8u threshold[3], const Ipp8u value[3]);
// With thresholds {100, 100, 100} and values {0, 1, 2}, the pixel (101, 100, 255) becomes (0, 100,
// 2). One channel over its level does not affect the others.
[[nodiscard]] IppStatus ippiThreshold_GTVal_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                    const Ipp8u threshold[3], const Ipp8u value[3]);
// Both arrays hold three entries. With thresholds {10, 10, 10} and values {0, 0, 0}, the pixel (9,
// 10, 3, 7) becomes (0, 10, 0, 7).
[[nodiscard]] IppStatus ippiThreshold_LTVal_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     const Ipp8u threshold[3], const Ipp8u value[3]);
// The test is made per channel, not per pixel: one pixel can have some channels replaced and
// others kept.
[[nodiscard]] IppStatus ippiThreshold_GTVal_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     const Ipp8u threshold[3], const Ipp8u value[3]);
// The four levels have the same type, so a wrong order still compiles: threshold then value for
// the lower rule, then the same for the upper. With 50, 0, 200, 255, a sample of 49 becomes 0, 50
// to 200 stay and 201 becomes 255. For a two-level image let the rules meet: 128, 0, 127, 255
// sends 127 to 0 and 128 to 255.
[[nodiscard]] IppStatus ippiThreshold_LTValGTVal_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                         Ipp8u thresholdLT, Ipp8u valueLT, Ipp8u thresholdGT,
                                                         Ipp8u valueGT);
// All four arrays must be non-null, even if one rule is meant to have no effect. To idle the lower
// rule of a channel, give it threshold 0; to idle the upper one, 255.
[[nodiscard]] IppStatus ippiThreshold_LTValGTVal_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                         const Ipp8u thresholdLT[3], const Ipp8u valueLT[3],
                                                         const Ipp8u thresholdGT[3], const Ipp8u valueGT[3]);
// Does the work of the LT or GT form, picked at run time. An op other than ippCmpLess or
// ippCmpGreater returns ippStsNotSupportedModeErr and leaves the image unchanged.
[[nodiscard]] IppStatus ippiThreshold_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                              Ipp8u threshold, IppCmpOp ippCmpOp);
// One op applies to all three channels. A null threshold is tested before the op, so if both are
// bad the status is ippStsNullPtrErr.
[[nodiscard]] IppStatus ippiThreshold_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                              const Ipp8u threshold[3], IppCmpOp ippCmpOp);
// Takes three thresholds and one op for the three treated channels, so a mix of LT and GT across
// channels needs another form.
[[nodiscard]] IppStatus ippiThreshold_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                               const Ipp8u threshold[3], IppCmpOp ippCmpOp);
// Levels are in the sample's own units and are not scaled from 8 bits: the 8-bit level 200
// corresponds to 51400 on the full 16-bit range (200 * 257).
[[nodiscard]] IppStatus ippiThreshold_LT_16u_C1IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  Ipp16u threshold);
// Can hold data to a narrower range: with threshold 4095, a sample of 5000 becomes 4095. A
// threshold of 65535 changes nothing.
[[nodiscard]] IppStatus ippiThreshold_GT_16u_C1IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  Ipp16u threshold);
// A threshold of 0 switches the rule off for that channel: with {0, 500, 0}, the pixel (3, 3, 3)
// becomes (3, 500, 3).
[[nodiscard]] IppStatus ippiThreshold_LT_16u_C3IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  const Ipp16u threshold[3]);
[[nodiscard]] IppStatus ippiThreshold_GT_16u_C3IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  const Ipp16u threshold[3]);
// With {100, 200, 300}, the pixel (50, 250, 299, 1) becomes (100, 250, 300, 1).
[[nodiscard]] IppStatus ippiThreshold_LT_16u_AC4IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                   const Ipp16u threshold[3]);
[[nodiscard]] IppStatus ippiThreshold_GT_16u_AC4IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                   const Ipp16u threshold[3]);
// With threshold 1000, a source sample of 999 is written as 1000, and 1001 is copied as it is.
[[nodiscard]] IppStatus ippiThreshold_LT_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                                 IppiSize roiSize, Ipp16u threshold);
[[nodiscard]] IppStatus ippiThreshold_GT_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                                 IppiSize roiSize, Ipp16u threshold);
// With threshold 64 and value 0, a sample of 63 is cleared to 0 and 64 is kept, which suits
// cutting off a noise floor without shifting the rest.
[[nodiscard]] IppStatus ippiThreshold_LTVal_16u_C1IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     Ipp16u threshold, Ipp16u value);
[[nodiscard]] IppStatus ippiThreshold_GTVal_16u_C1IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     Ipp16u threshold, Ipp16u value);
// Unlike the LT form, this can lower a sample as well as raise it, since the value is independent
// of the threshold.
[[nodiscard]] IppStatus ippiThreshold_LTVal_16u_C3IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     const Ipp16u threshold[3], const Ipp16u value[3]);
[[nodiscard]] IppStatus ippiThreshold_GTVal_16u_C3IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     const Ipp16u threshold[3], const Ipp16u value[3]);
[[nodiscard]] IppStatus ippiThreshold_LTVal_16u_AC4IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                      const Ipp16u threshold[3], const Ipp16u value[3]);
[[nodiscard]] IppStatus ippiThreshold_GTVal_16u_AC4IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                      const Ipp16u threshold[3], const Ipp16u value[3]);
// Replacement values are not tested again: with 100, 60000, 50000, 0, a sample of 99 becomes 60000
// and is not then sent to 0 by the upper rule.
[[nodiscard]] IppStatus ippiThreshold_LTValGTVal_16u_C1IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                          Ipp16u thresholdLT, Ipp16u valueLT,
                                                          Ipp16u thresholdGT, Ipp16u valueGT);
// If a channel's thresholdLT is above its thresholdGT, a sample between them meets both rules and
// gets valueLT.
[[nodiscard]] IppStatus ippiThreshold_LTValGTVal_16u_C3IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                          const Ipp16u thresholdLT[3],
                                                          const Ipp16u valueLT[3],
                                                          const Ipp16u thresholdGT[3],
                                                          const Ipp16u valueGT[3]);
// With threshold 1000, a sample of 1200 stays under ippCmpLess and becomes 1000 under
// ippCmpGreater.
[[nodiscard]] IppStatus ippiThreshold_16u_C1IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                               Ipp16u threshold, IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiThreshold_16u_C3IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                               const Ipp16u threshold[3], IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiThreshold_16u_AC4IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                const Ipp16u threshold[3], IppCmpOp ippCmpOp);
// The comparison is signed: threshold 0 turns -5 into 0 and keeps 5. The level that changes
// nothing is -32768, not 0.
[[nodiscard]] IppStatus ippiThreshold_LT_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  Ipp16s threshold);
// With threshold 0, 5 becomes 0 and -5 stays, so negative samples pass however large their
// magnitude.
[[nodiscard]] IppStatus ippiThreshold_GT_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  Ipp16s threshold);
// Thresholds may differ in sign: with {-10, 0, 10}, the pixel (-20, -1, 5) becomes (-10, 0, 10).
[[nodiscard]] IppStatus ippiThreshold_LT_16s_C3IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  const Ipp16s threshold[3]);
[[nodiscard]] IppStatus ippiThreshold_GT_16s_C3IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  const Ipp16s threshold[3]);
[[nodiscard]] IppStatus ippiThreshold_LT_16s_AC4IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                   const Ipp16s threshold[3]);
[[nodiscard]] IppStatus ippiThreshold_GT_16s_AC4IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                   const Ipp16s threshold[3]);
// With threshold -100, a source sample of -101 is written as -100 and -99 is copied.
[[nodiscard]] IppStatus ippiThreshold_LT_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                                 IppiSize roiSize, Ipp16s threshold);
[[nodiscard]] IppStatus ippiThreshold_GT_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                                 IppiSize roiSize, Ipp16s threshold);
// With threshold -100 and value 0, -101 becomes 0 while -100 stays, so the order of samples is not
// preserved.
[[nodiscard]] IppStatus ippiThreshold_LTVal_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     Ipp16s threshold, Ipp16s value);
[[nodiscard]] IppStatus ippiThreshold_GTVal_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     Ipp16s threshold, Ipp16s value);
[[nodiscard]] IppStatus ippiThreshold_LTVal_16s_C3IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     const Ipp16s threshold[3], const Ipp16s value[3]);
[[nodiscard]] IppStatus ippiThreshold_GTVal_16s_C3IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     const Ipp16s threshold[3], const Ipp16s value[3]);
[[nodiscard]] IppStatus ippiThreshold_LTVal_16s_AC4IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                      const Ipp16s threshold[3], const Ipp16s value[3]);
[[nodiscard]] IppStatus ippiThreshold_GTVal_16s_AC4IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                      const Ipp16s threshold[3], const Ipp16s value[3]);
// Equal threshold and value on each side saturate to a range: with -100, -100, 100, 100, a sample
// of -150 becomes -100 and 150 becomes 100.
[[nodiscard]] IppStatus ippiThreshold_LTValGTVal_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                          Ipp16s thresholdLT, Ipp16s valueLT,
                                                          Ipp16s thresholdGT, Ipp16s valueGT);
[[nodiscard]] IppStatus ippiThreshold_LTValGTVal_16s_C3IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                          const Ipp16s thresholdLT[3],
                                                          const Ipp16s valueLT[3],
                                                          const Ipp16s thresholdGT[3],
                                                          const Ipp16s valueGT[3]);
// For a limit on both sides, one call with each op is needed, or a single LTValGTVal call.
[[nodiscard]] IppStatus ippiThreshold_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                               Ipp16s threshold, IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiThreshold_16s_C3IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                               const Ipp16s threshold[3], IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiThreshold_16s_AC4IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                const Ipp16s threshold[3], IppCmpOp ippCmpOp);
// A NaN sample fails the comparison and is kept, so a floor does not clean it out. Negative
// infinity is below any finite threshold and becomes that threshold.
[[nodiscard]] IppStatus ippiThreshold_LT_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  Ipp32f threshold);
// Positive infinity is brought down to a finite threshold, while NaN is kept.
[[nodiscard]] IppStatus ippiThreshold_GT_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  Ipp32f threshold);
// A NaN in the threshold array turns the rule off for that channel, since no sample compares below
// it.
[[nodiscard]] IppStatus ippiThreshold_LT_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  const Ipp32f threshold[3]);
[[nodiscard]] IppStatus ippiThreshold_GT_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                  const Ipp32f threshold[3]);
[[nodiscard]] IppStatus ippiThreshold_LT_32f_AC4IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                   const Ipp32f threshold[3]);
[[nodiscard]] IppStatus ippiThreshold_GT_32f_AC4IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                   const Ipp32f threshold[3]);
// NaN samples in the source are carried over to the destination.
[[nodiscard]] IppStatus ippiThreshold_LT_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                                 IppiSize roiSize, Ipp32f threshold);
[[nodiscard]] IppStatus ippiThreshold_GT_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                                 IppiSize roiSize, Ipp32f threshold);
// With threshold 0.5 and value 0, a sample of 0.25 becomes 0 and 0.5 stays exactly as it was.
[[nodiscard]] IppStatus ippiThreshold_LTVal_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     Ipp32f threshold, Ipp32f value);
[[nodiscard]] IppStatus ippiThreshold_GTVal_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     Ipp32f threshold, Ipp32f value);
[[nodiscard]] IppStatus ippiThreshold_LTVal_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     const Ipp32f threshold[3], const Ipp32f value[3]);
[[nodiscard]] IppStatus ippiThreshold_GTVal_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     const Ipp32f threshold[3], const Ipp32f value[3]);
// The fourth sample is not part of the rules, so its range need not match that of the other three.
[[nodiscard]] IppStatus ippiThreshold_LTVal_32f_AC4IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                      const Ipp32f threshold[3], const Ipp32f value[3]);
[[nodiscard]] IppStatus ippiThreshold_GTVal_32f_AC4IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                      const Ipp32f threshold[3], const Ipp32f value[3]);
// With 0, 0, 1, 1 the image is limited to the range 0 to 1: -0.25 becomes 0, 1.5 becomes 1, and
// 0.75 stays. NaN meets neither rule and remains.
[[nodiscard]] IppStatus ippiThreshold_LTValGTVal_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                          Ipp32f thresholdLT, Ipp32f valueLT,
                                                          Ipp32f thresholdGT, Ipp32f valueGT);
// Limits can differ by channel; each index 0 to 2 picks one entry from all four arrays.
[[nodiscard]] IppStatus ippiThreshold_LTValGTVal_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                          const Ipp32f thresholdLT[3],
                                                          const Ipp32f valueLT[3],
                                                          const Ipp32f thresholdGT[3],
                                                          const Ipp32f valueGT[3]);
// The op decides which infinity is replaced by a finite threshold: negative with ippCmpLess,
// positive with ippCmpGreater.
[[nodiscard]] IppStatus ippiThreshold_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                               Ipp32f threshold, IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiThreshold_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                               const Ipp32f threshold[3], IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiThreshold_32f_AC4IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                const Ipp32f threshold[3], IppCmpOp ippCmpOp);
