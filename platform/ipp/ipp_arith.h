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
[[nodiscard]] IppStatus ippiAddC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
// The array bound in value[3] is documentation to the compiler only: the parameter is adjusted to
// a plain pointer, so a shorter array compiles and would be read past its end. Element i is added
// to channel i, so {1, 2, 3} turns the pixel (10, 10, 10) into (11, 12, 13).
[[nodiscard]] IppStatus ippiAddC_32f_C3IR(const Ipp32f value[3], Ipp32f* pSrcDst, int srcDstStep,
                                          IppiSize roiSize);
// C4 treats the fourth channel as ordinary data and needs a constant for it. To leave that
// channel's values alone here, pass 0 as value[3], or use the AC4 form, which takes three
// constants.
[[nodiscard]] IppStatus ippiAddC_32f_C4IR(const Ipp32f value[4], Ipp32f* pSrcDst, int srcDstStep,
                                          IppiSize roiSize);
// AC4 pixels are four samples wide in memory although only three constants are passed. By the IPP
// naming convention the fourth sample is alpha and is left out of the operation, so the step must
// still cover four floats per pixel: 100 packed pixels need 100 * 4 * 4 = 1600 bytes.
[[nodiscard]] IppStatus ippiAddC_32f_AC4IR(const Ipp32f value[3], Ipp32f* pSrcDst, int srcDstStep,
                                           IppiSize roiSize);
// The constant moves behind the source in the out-of-place forms, while the in-place forms take it
// first. Source and destination each carry their own step, so the two images may have different
// row padding; the one roiSize applies to both.
[[nodiscard]] IppStatus ippiAddC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
// Steps are byte distances between row starts, as throughout IPP, while the ROI width counts
// pixels. A packed three-channel float image 640 pixels wide therefore has a step of 640 * 3 * 4 =
// 7680, not 640 or 1920.
[[nodiscard]] IppStatus ippiAddC_32f_C3R(const Ipp32f* pSrc, int srcStep, const Ipp32f value[3], Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiAddC_32f_C4R(const Ipp32f* pSrc, int srcStep, const Ipp32f value[4], Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
// The constant is what gets subtracted, giving srcDst - value: a sample of 5 with value 2 becomes
// 3. For value - srcDst, multiply by -1 with ippiMulC_32f_C1IR and then add the constant: 5
// becomes -5, then -3.
[[nodiscard]] IppStatus ippiSubC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
// One constant is subtracted per channel, which suits removing a per-channel mean. Since the
// parameter is really a pointer, a literal 0 passed by mistake compiles as a null pointer rather
// than as "subtract zero"; pass an array of three floats.
[[nodiscard]] IppStatus ippiSubC_32f_C3IR(const Ipp32f value[3], Ipp32f* pSrcDst, int srcDstStep,
                                          IppiSize roiSize);
[[nodiscard]] IppStatus ippiSubC_32f_C4IR(const Ipp32f value[4], Ipp32f* pSrcDst, int srcDstStep,
                                          IppiSize roiSize);
[[nodiscard]] IppStatus ippiSubC_32f_AC4IR(const Ipp32f value[3], Ipp32f* pSrcDst, int srcDstStep,
                                           IppiSize roiSize);
// Float results are neither clipped nor rounded to whole numbers, so negative differences survive:
// 0.25 - 1.0 is stored as -0.75. The 8u and 16u forms below clip such a result to 0.
[[nodiscard]] IppStatus ippiSubC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiSubC_32f_C3R(const Ipp32f* pSrc, int srcStep, const Ipp32f value[3], Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiSubC_32f_C4R(const Ipp32f* pSrc, int srcStep, const Ipp32f value[4], Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
// Fractional gains are passed directly in the float forms. The integer forms instead express a
// fraction as a whole multiplier together with a scale factor.
[[nodiscard]] IppStatus ippiMulC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiMulC_32f_C3IR(const Ipp32f value[3], Ipp32f* pSrcDst, int srcDstStep,
                                          IppiSize roiSize);
[[nodiscard]] IppStatus ippiMulC_32f_C4IR(const Ipp32f value[4], Ipp32f* pSrcDst, int srcDstStep,
                                          IppiSize roiSize);
// The three gains cover the first three samples of each four-sample pixel. Use this rather than
// the C4 form when colour is to be scaled but alpha kept; with C4 the same effect needs a fourth
// gain of 1.
[[nodiscard]] IppStatus ippiMulC_32f_AC4IR(const Ipp32f value[3], Ipp32f* pSrcDst, int srcDstStep,
                                           IppiSize roiSize);
[[nodiscard]] IppStatus ippiMulC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiMulC_32f_C3R(const Ipp32f* pSrc, int srcStep, const Ipp32f value[3], Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiMulC_32f_C4R(const Ipp32f* pSrc, int srcStep, const Ipp32f value[4], Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
// Here the divisor is the constant, so the zero check concerns one value known before any pixel is
// touched. That is what lets a zero be refused with the image intact, whereas the two-image
// division meets its zeros sample by sample.
[[nodiscard]] IppStatus ippiDivC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
// Each element is a constant divisor in its own right, so the zero rule applies per element: {2,
// 0, 4} is refused although two of its channels could be divided. To leave a channel unchanged
// pass 1, not 0.
[[nodiscard]] IppStatus ippiDivC_32f_C3IR(const Ipp32f value[3], Ipp32f* pSrcDst, int srcDstStep,
                                          IppiSize roiSize);
[[nodiscard]] IppStatus ippiDivC_32f_C4IR(const Ipp32f value[4], Ipp32f* pSrcDst, int srcDstStep,
                                          IppiSize roiSize);
[[nodiscard]] IppStatus ippiDivC_32f_AC4IR(const Ipp32f value[3], Ipp32f* pSrcDst, int srcDstStep,
                                           IppiSize roiSize);
// After a zero-divisor error pDst still holds whatever was there before the call, since nothing is
// written. A caller that goes on without checking the status would read old or uninitialised
// pixels as if they were quotients.
[[nodiscard]] IppStatus ippiDivC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiDivC_32f_C3R(const Ipp32f* pSrc, int srcStep, const Ipp32f value[3], Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiDivC_32f_C4R(const Ipp32f* pSrc, int srcStep, const Ipp32f value[4], Ipp32f* pDst,
                                         int dstStep, IppiSize roiSize);
// The sum is scaled before it is clipped to 0..255. With 200 + 100 = 300, scaleFactor 0 stores
// 255, while scaleFactor 1 stores 150. A caller that wants headroom must therefore choose the
// scale here, because a sum already clipped cannot be recovered by a later shift.
[[nodiscard]] IppStatus ippiAddC_8u_C1IRSfs(Ipp8u value, Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                            int scaleFactor);
// Ties go to the even neighbour, which matters as soon as scaleFactor is 1: 2 + 3 = 5 scales to
// 2.5 and stores 2, while 3 + 4 = 7 scales to 3.5 and stores 4. Replacing this with "add half and
// shift" would give 3 for the first case.
[[nodiscard]] IppStatus ippiAddC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
// Four-channel 8-bit pixels are handled through AC4 in this group, so the fourth sample has no
// constant and, by IPP convention, takes no part. The scale factor likewise concerns the three
// processed channels only.
[[nodiscard]] IppStatus ippiAddC_8u_AC4IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
// The constant is unsigned, so a negative offset cannot be passed: -5 converts to 251 and would
// brighten the image. Use ippiSubC_8u_C1RSfs with 5 to darken.
[[nodiscard]] IppStatus ippiAddC_8u_C1RSfs(const Ipp8u* pSrc, int srcStep, Ipp8u value, Ipp8u* pDst,
                                           int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_8u_C3RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                           int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_8u_AC4RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
// Differences below zero clip to 0 rather than wrapping: 10 - 20 = -10 stores 0, not 246. Scaling
// happens before the clip but cannot rescue a negative value, since dividing by a power of two
// keeps its sign.
[[nodiscard]] IppStatus ippiSubC_8u_C1IRSfs(Ipp8u value, Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                            int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_8u_AC4IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
// A negative scaleFactor stretches the difference while subtracting a floor: with value 100 and
// scaleFactor -1, a sample of 150 gives 50 * 2 = 100, and 240 gives 280, which clips to 255.
[[nodiscard]] IppStatus ippiSubC_8u_C1RSfs(const Ipp8u* pSrc, int srcStep, Ipp8u value, Ipp8u* pDst,
                                           int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_8u_C3RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                           int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_8u_AC4RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
// A fractional gain has to be written as value * 2^-scaleFactor, because a value of 0.5 would
// convert to 0. A gain of 1.5 is value 3 with scaleFactor 1: a sample of 101 gives 303, then
// 151.5, stored as 152 by the tie rule.
[[nodiscard]] IppStatus ippiMulC_8u_C1IRSfs(Ipp8u value, Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                            int scaleFactor);
// All channels share one scaleFactor, so per-channel gains must be put over a common power of two.
// Gains of 0.5, 1 and 1.5 become {1, 2, 3} with scaleFactor 1; a finer set such as {64, 128, 192}
// with scaleFactor 7 means the same.
[[nodiscard]] IppStatus ippiMulC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_8u_AC4IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
// With scaleFactor 0 clipping sets in early: 16 * 16 = 256 already stores 255. The product can
// reach 255 * 255 = 65025, so a scaleFactor of 8 is enough to bring every product into range
// (65025 / 256 rounds to 254).
[[nodiscard]] IppStatus ippiMulC_8u_C1RSfs(const Ipp8u* pSrc, int srcStep, Ipp8u value, Ipp8u* pDst,
                                           int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_8u_C3RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                           int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_8u_AC4RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
// The quotient is rounded, not truncated as C++ integer division would be: 7 / 2 stores 4, and 5 /
// 2 stores 2 because 2.5 is a tie. Substituting the built-in operator would give 3 for the first.
[[nodiscard]] IppStatus ippiDivC_8u_C1IRSfs(Ipp8u value, Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                            int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_8u_AC4IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
// A negative scaleFactor keeps fractional bits of the quotient. With scaleFactor -4, 5 / 3 is
// 1.667 * 16 = 26.67 and stores 27, meaning 27/16. The price is range: quotients from 16 upward
// reach 256 and clip to 255.
[[nodiscard]] IppStatus ippiDivC_8u_C1RSfs(const Ipp8u* pSrc, int srcStep, Ipp8u value, Ipp8u* pDst,
                                           int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_8u_C3RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                           int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_8u_AC4RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
// Sums of two 16-bit values can need 17 bits, so the intermediate must be wider than the sample:
// 60000 + 10000 = 70000 stores 65535 at scaleFactor 0 and 35000 at scaleFactor 1. A sum wrapped to
// 16 bits first would give 4464.
[[nodiscard]] IppStatus ippiAddC_16u_C1IRSfs(Ipp16u value, Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                             int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_16u_C3IRSfs(const Ipp16u value[3], Ipp16u* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_16u_AC4IRSfs(const Ipp16u value[3], Ipp16u* pSrcDst, int srcDstStep,
                                              IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_16u_C1RSfs(const Ipp16u* pSrc, int srcStep, Ipp16u value, Ipp16u* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_16u_C3RSfs(const Ipp16u* pSrc, int srcStep, const Ipp16u value[3],
                                            Ipp16u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_16u_AC4RSfs(const Ipp16u* pSrc, int srcStep, const Ipp16u value[3],
                                             Ipp16u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
// Unsigned samples clip at 0 here too: 1000 - 1500 stores 0. Subtracting a black level this way
// loses all detail below the level, so use the 32f forms when the negative part is needed later.
[[nodiscard]] IppStatus ippiSubC_16u_C1IRSfs(Ipp16u value, Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                             int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_16u_C3IRSfs(const Ipp16u value[3], Ipp16u* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_16u_AC4IRSfs(const Ipp16u value[3], Ipp16u* pSrcDst, int srcDstStep,
                                              IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_16u_C1RSfs(const Ipp16u* pSrc, int srcStep, Ipp16u value, Ipp16u* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_16u_C3RSfs(const Ipp16u* pSrc, int srcStep, const Ipp16u value[3],
                                            Ipp16u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_16u_AC4RSfs(const Ipp16u* pSrc, int srcStep, const Ipp16u value[3],
                                             Ipp16u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
// Products reach 65535 * 65535 = 4294836225, which fits an unsigned 32-bit integer but not a
// signed one. With scaleFactor 16 that product stores 65534, so value 65535 is not an exact gain
// of 1; value 32768 with scaleFactor 15 is.
[[nodiscard]] IppStatus ippiMulC_16u_C1IRSfs(Ipp16u value, Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                             int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_16u_C3IRSfs(const Ipp16u value[3], Ipp16u* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_16u_AC4IRSfs(const Ipp16u value[3], Ipp16u* pSrcDst, int srcDstStep,
                                              IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_16u_C1RSfs(const Ipp16u* pSrc, int srcStep, Ipp16u value, Ipp16u* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_16u_C3RSfs(const Ipp16u* pSrc, int srcStep, const Ipp16u value[3],
                                            Ipp16u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_16u_AC4RSfs(const Ipp16u* pSrc, int srcStep, const Ipp16u value[3],
                                             Ipp16u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
// For a power-of-two divisor the division can also be expressed through MulC with value 1:
// dividing by 8 equals scaleFactor 3, and both round the same exact quotient, so 20 gives 2.5 and
// stores 2 either way.
[[nodiscard]] IppStatus ippiDivC_16u_C1IRSfs(Ipp16u value, Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                             int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16u_C3IRSfs(const Ipp16u value[3], Ipp16u* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16u_AC4IRSfs(const Ipp16u value[3], Ipp16u* pSrcDst, int srcDstStep,
                                              IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16u_C1RSfs(const Ipp16u* pSrc, int srcStep, Ipp16u value, Ipp16u* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16u_C3RSfs(const Ipp16u* pSrc, int srcStep, const Ipp16u value[3],
                                            Ipp16u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16u_AC4RSfs(const Ipp16u* pSrc, int srcStep, const Ipp16u value[3],
                                             Ipp16u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
// Signed samples clip at both ends, -32768 and 32767. 30000 + 10000 = 40000 stores 32767, or 20000
// with scaleFactor 1. Since the constant is signed, a negative offset is allowed here, unlike in
// the unsigned forms.
[[nodiscard]] IppStatus ippiAddC_16s_C1IRSfs(Ipp16s value, Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                             int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_16s_C3IRSfs(const Ipp16s value[3], Ipp16s* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_16s_AC4IRSfs(const Ipp16s value[3], Ipp16s* pSrcDst, int srcDstStep,
                                              IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_16s_C1RSfs(const Ipp16s* pSrc, int srcStep, Ipp16s value, Ipp16s* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_16s_C3RSfs(const Ipp16s* pSrc, int srcStep, const Ipp16s value[3],
                                            Ipp16s* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAddC_16s_AC4RSfs(const Ipp16s* pSrc, int srcStep, const Ipp16s value[3],
                                             Ipp16s* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
// Subtracting a constant is not always the same as adding its negation: -32768 has no positive
// counterpart in 16 bits, so rewriting SubC as AddC with -value breaks for that constant. The
// difference -30000 - 10000 = -40000 stores -32768.
[[nodiscard]] IppStatus ippiSubC_16s_C1IRSfs(Ipp16s value, Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                             int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_16s_C3IRSfs(const Ipp16s value[3], Ipp16s* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_16s_AC4IRSfs(const Ipp16s value[3], Ipp16s* pSrcDst, int srcDstStep,
                                              IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_16s_C1RSfs(const Ipp16s* pSrc, int srcStep, Ipp16s value, Ipp16s* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_16s_C3RSfs(const Ipp16s* pSrc, int srcStep, const Ipp16s value[3],
                                            Ipp16s* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSubC_16s_AC4RSfs(const Ipp16s* pSrc, int srcStep, const Ipp16s value[3],
                                             Ipp16s* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
// Fixed-point gains with 15 fraction bits use scaleFactor 15: value 16384 stands for 0.5, so a
// sample of 1000 gives 16384000 / 32768 = 500. The extreme -32768 * -32768 scales to 32768, one
// past the maximum, and stores 32767.
[[nodiscard]] IppStatus ippiMulC_16s_C1IRSfs(Ipp16s value, Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                             int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_16s_C3IRSfs(const Ipp16s value[3], Ipp16s* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_16s_AC4IRSfs(const Ipp16s value[3], Ipp16s* pSrcDst, int srcDstStep,
                                              IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_16s_C1RSfs(const Ipp16s* pSrc, int srcStep, Ipp16s value, Ipp16s* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_16s_C3RSfs(const Ipp16s* pSrc, int srcStep, const Ipp16s value[3],
                                            Ipp16s* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMulC_16s_AC4RSfs(const Ipp16s* pSrc, int srcStep, const Ipp16s value[3],
                                             Ipp16s* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16s_C1IRSfs(Ipp16s value, Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                             int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16s_C3IRSfs(const Ipp16s value[3], Ipp16s* pSrcDst, int srcDstStep,
                                             IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16s_AC4IRSfs(const Ipp16s value[3], Ipp16s* pSrcDst, int srcDstStep,
                                              IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16s_C1RSfs(const Ipp16s* pSrc, int srcStep, Ipp16s value, Ipp16s* pDst,
                                            int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16s_C3RSfs(const Ipp16s* pSrc, int srcStep, const Ipp16s value[3],
                                            Ipp16s* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDivC_16s_AC4RSfs(const Ipp16s* pSrc, int srcStep, const Ipp16s value[3],
                                             Ipp16s* pDst, int dstStep, IppiSize roiSize, int scaleFactor);

// ---- image op image (reversed operand order) ---------------------------------------
[[nodiscard]] IppStatus ippiAdd_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
// Three images take part, each with its own byte step, and the single ROI applies to all of them,
// so each buffer must hold at least roiSize from its pointer. Addition gives the same result with
// the two sources swapped, so the reversed order does not show here.
[[nodiscard]] IppStatus ippiAdd_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiAdd_32f_C3IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
[[nodiscard]] IppStatus ippiAdd_32f_C3R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
// The two-image C4 forms combine all four channels alike, alpha included: two opaque pixels with
// alpha 1.0 add up to alpha 2.0. Reset or rescale the fourth channel afterwards if the data is
// colour with alpha.
[[nodiscard]] IppStatus ippiAdd_32f_C4IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
[[nodiscard]] IppStatus ippiAdd_32f_C4R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
// With scaleFactor 1 this averages two images without clipping, as (255 + 255) / 2 is exactly 255.
// Odd sums are ties and go to the even value: 10 + 11 gives 10, while 11 + 12 gives 12.
[[nodiscard]] IppStatus ippiAdd_8u_C1IRSfs(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                           IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAdd_8u_C1RSfs(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                          Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAdd_8u_C3IRSfs(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                           IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAdd_8u_C3RSfs(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                          Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
// Accumulating many frames with scaleFactor 0 sticks at 65535 once a sample gets there, and
// further additions do not change it. Where the total may exceed that, sum into a 32f image
// instead.
[[nodiscard]] IppStatus ippiAdd_16u_C1IRSfs(const Ipp16u* pSrc, int srcStep, Ipp16u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAdd_16u_C1RSfs(const Ipp16u* pSrc1, int src1Step, const Ipp16u* pSrc2,
                                           int src2Step, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
[[nodiscard]] IppStatus ippiAdd_16u_C3IRSfs(const Ipp16u* pSrc, int srcStep, Ipp16u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAdd_16u_C3RSfs(const Ipp16u* pSrc1, int src1Step, const Ipp16u* pSrc2,
                                           int src2Step, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
// Saturation makes the order of repeated additions matter for signed data: 30000 + 10000 - 10000
// done in steps gives 32767 and then 22767, not 30000. Halving with scaleFactor 1 avoids the clip,
// since the halved sum of two 16-bit samples fits 16 bits.
[[nodiscard]] IppStatus ippiAdd_16s_C1IRSfs(const Ipp16s* pSrc, int srcStep, Ipp16s* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAdd_16s_C1RSfs(const Ipp16s* pSrc1, int src1Step, const Ipp16s* pSrc2,
                                           int src2Step, Ipp16s* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
[[nodiscard]] IppStatus ippiAdd_16s_C3IRSfs(const Ipp16s* pSrc, int srcStep, Ipp16s* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiAdd_16s_C3RSfs(const Ipp16s* pSrc1, int src1Step, const Ipp16s* pSrc2,
                                           int src2Step, Ipp16s* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
// The image being updated is the one subtracted from: srcDst 7 and src 2 leave 5. If both pointers
// are non-const, exchanging them still compiles, and it then both flips the sign and overwrites
// the wrong image.
[[nodiscard]] IppStatus ippiSub_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
// pSrc1 is the subtrahend and pSrc2 the minuend: with pSrc1 holding 2 and pSrc2 holding 7 the
// destination gets 5. This matches the in-place form when its pSrc is read as pSrc1 and its
// pSrcDst as pSrc2, so switching between the two keeps the argument order.
[[nodiscard]] IppStatus ippiSub_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiSub_32f_C3IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
[[nodiscard]] IppStatus ippiSub_32f_C3R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiSub_32f_C4IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
[[nodiscard]] IppStatus ippiSub_32f_C4R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
// Getting the operand order wrong is easy to overlook in unsigned data, because negative
// differences become 0: where 50 - 20 should store 30, the swapped call stores 0. If the sign is
// not wanted at all, ippiAbsDiff_8u_C1R gives 30 for either order.
[[nodiscard]] IppStatus ippiSub_8u_C1IRSfs(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                           IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSub_8u_C1RSfs(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                          Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSub_8u_C3IRSfs(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                           IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSub_8u_C3RSfs(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                          Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSub_16u_C1IRSfs(const Ipp16u* pSrc, int srcStep, Ipp16u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSub_16u_C1RSfs(const Ipp16u* pSrc1, int src1Step, const Ipp16u* pSrc2,
                                           int src2Step, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
[[nodiscard]] IppStatus ippiSub_16u_C3IRSfs(const Ipp16u* pSrc, int srcStep, Ipp16u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSub_16u_C3RSfs(const Ipp16u* pSrc1, int src1Step, const Ipp16u* pSrc2,
                                           int src2Step, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
// Differences span -65535 to 65535, and scaleFactor 1 nearly fits them: 65535 / 2 = 32767.5 rounds
// to 32768 and is clipped by one to 32767, while -32767.5 rounds to -32768, which fits.
[[nodiscard]] IppStatus ippiSub_16s_C1IRSfs(const Ipp16s* pSrc, int srcStep, Ipp16s* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSub_16s_C1RSfs(const Ipp16s* pSrc1, int src1Step, const Ipp16s* pSrc2,
                                           int src2Step, Ipp16s* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
[[nodiscard]] IppStatus ippiSub_16s_C3IRSfs(const Ipp16s* pSrc, int srcStep, Ipp16s* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiSub_16s_C3RSfs(const Ipp16s* pSrc1, int src1Step, const Ipp16s* pSrc2,
                                           int src2Step, Ipp16s* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
[[nodiscard]] IppStatus ippiMul_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
[[nodiscard]] IppStatus ippiMul_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiMul_32f_C3IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
[[nodiscard]] IppStatus ippiMul_32f_C3R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiMul_32f_C4IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
[[nodiscard]] IppStatus ippiMul_32f_C4R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
// Multiplying by a 0..255 mask with scaleFactor 8 darkens slightly, since the division is by 256
// rather than 255: 200 * 255 = 51000 gives 199.2 and stores 199. A 0/1 mask with scaleFactor 0
// keeps the selected samples exactly.
[[nodiscard]] IppStatus ippiMul_8u_C1IRSfs(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                           IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMul_8u_C1RSfs(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                          Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMul_8u_C3IRSfs(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                           IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMul_8u_C3RSfs(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                          Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
// At scaleFactor 0 even moderate samples overflow: 256 * 256 = 65536 stores 65535. Scaling by 16
// keeps the upper half of the product, so the same pair stores 1.
[[nodiscard]] IppStatus ippiMul_16u_C1IRSfs(const Ipp16u* pSrc, int srcStep, Ipp16u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMul_16u_C1RSfs(const Ipp16u* pSrc1, int src1Step, const Ipp16u* pSrc2,
                                           int src2Step, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
[[nodiscard]] IppStatus ippiMul_16u_C3IRSfs(const Ipp16u* pSrc, int srcStep, Ipp16u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMul_16u_C3RSfs(const Ipp16u* pSrc1, int src1Step, const Ipp16u* pSrc2,
                                           int src2Step, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
// Two samples with 15 fraction bits multiply to 30, and scaleFactor 15 brings the result back to
// the same format: 16384 * 16384 = 268435456 becomes 8192, that is 0.5 * 0.5 = 0.25.
[[nodiscard]] IppStatus ippiMul_16s_C1IRSfs(const Ipp16s* pSrc, int srcStep, Ipp16s* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMul_16s_C1RSfs(const Ipp16s* pSrc1, int src1Step, const Ipp16s* pSrc2,
                                           int src2Step, Ipp16s* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
[[nodiscard]] IppStatus ippiMul_16s_C3IRSfs(const Ipp16s* pSrc, int srcStep, Ipp16s* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiMul_16s_C3RSfs(const Ipp16s* pSrc1, int src1Step, const Ipp16s* pSrc2,
                                           int src2Step, Ipp16s* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
// Zeros in the divisor image do not stop the run, so infinities or NaN can end up in srcDst and
// spread through later float steps. The returned status tells that it happened but not at which
// pixels.
[[nodiscard]] IppStatus ippiDiv_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
// The divisor comes first: pSrc1 holding 4 and pSrc2 holding 10 give 2.5. Flat-field style
// correction therefore passes the reference image as pSrc1 and the picture as pSrc2.
[[nodiscard]] IppStatus ippiDiv_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiDiv_32f_C3IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
[[nodiscard]] IppStatus ippiDiv_32f_C3R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiDiv_32f_C4IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                         IppiSize roiSize);
[[nodiscard]] IppStatus ippiDiv_32f_C4R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,
                                        Ipp32f* pDst, int dstStep, IppiSize roiSize);
// A divisor sample of 0 is reported as a warning after the image has been processed, not as a
// failure: 200 / 0 stores 255. Callers that accept only the "no error" status will also reject
// such a usable result, so decide which of the two is meant.
[[nodiscard]] IppStatus ippiDiv_8u_C1IRSfs(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                           IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDiv_8u_C1RSfs(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                          Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDiv_8u_C3IRSfs(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                           IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDiv_8u_C3RSfs(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                          Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor);
// Scaling belongs to the exact quotient and rounding happens once at the end. For 11 / 4 with
// scaleFactor 1 the exact value is 1.375 and 1 is stored; rounding the quotient to 3 first and
// then halving it would give 1.5 and store 2.
[[nodiscard]] IppStatus ippiDiv_16u_C1IRSfs(const Ipp16u* pSrc, int srcStep, Ipp16u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDiv_16u_C1RSfs(const Ipp16u* pSrc1, int src1Step, const Ipp16u* pSrc2,
                                           int src2Step, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
[[nodiscard]] IppStatus ippiDiv_16u_C3IRSfs(const Ipp16u* pSrc, int srcStep, Ipp16u* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDiv_16u_C3RSfs(const Ipp16u* pSrc1, int src1Step, const Ipp16u* pSrc2,
                                           int src2Step, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
// Ratios of similar samples collapse to a few whole numbers at scaleFactor 0: 1000 / 900 stores 1.
// With scaleFactor -8 it is 1.111 * 256 = 284.4 and stores 284, leaving room for ratios up to
// about 128 before clipping.
[[nodiscard]] IppStatus ippiDiv_16s_C1IRSfs(const Ipp16s* pSrc, int srcStep, Ipp16s* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDiv_16s_C1RSfs(const Ipp16s* pSrc1, int src1Step, const Ipp16s* pSrc2,
                                           int src2Step, Ipp16s* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);
[[nodiscard]] IppStatus ippiDiv_16s_C3IRSfs(const Ipp16s* pSrc, int srcStep, Ipp16s* pSrcDst, int srcDstStep,
                                            IppiSize roiSize, int scaleFactor);
[[nodiscard]] IppStatus ippiDiv_16s_C3RSfs(const Ipp16s* pSrc1, int src1Step, const Ipp16s* pSrc2,
                                           int src2Step, Ipp16s* pDst, int dstStep, IppiSize roiSize,
                                           int scaleFactor);

// |src1 - src2| (exact for integers)
#define ZV_IPP_ABSDIFF_DECL(name, T)                                                              \
  [[nodiscard]] IppStatus name(const T* pSrc1, int src1Step, const T* pSrc2, int src2Step, T* pDst, int dstStep, \
                 IppiSize roiSize);
// The macro body already ends in a semicolon, so the uses carry none. Unsigned differences always
// fit their own type, at most 255 or 65535, which is why no scale factor is needed. Only the
// signed form can leave its range: -32768 against 32767 differs by 65535 and stores 32767.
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
[[nodiscard]] IppStatus ippiAbs_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
// Float has a negative and a positive version of every magnitude, so no saturation case arises
// here, unlike in the 16s forms: -2.5 gives 2.5.
[[nodiscard]] IppStatus ippiAbs_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                        IppiSize roiSize);
[[nodiscard]] IppStatus ippiAbs_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiAbs_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                        IppiSize roiSize);
// |-32768| saturates to 32767
[[nodiscard]] IppStatus ippiAbs_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize);
// The result stays in signed 16 bits, so the input -32768 is the one sample whose magnitude is
// lost, and it becomes indistinguishable from -32767.
[[nodiscard]] IppStatus ippiAbs_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                        IppiSize roiSize);
[[nodiscard]] IppStatus ippiAbs_16s_C3IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiAbs_16s_C3R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                        IppiSize roiSize);
// Squaring discards the sign, so Sqr followed by Sqrt yields the magnitude: -3 becomes 9, then 3.
// The float range limits the input to roughly 1.8e19 in magnitude; the square of 2e19 is 4e38,
// above the largest finite float of about 3.4e38.
[[nodiscard]] IppStatus ippiSqr_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiSqr_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                        IppiSize roiSize);
[[nodiscard]] IppStatus ippiSqr_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiSqr_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                        IppiSize roiSize);
// negative input gives NaN
[[nodiscard]] IppStatus ippiSqrt_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
// Tiny negative values left by float rounding, such as -1e-7 in a computed variance, are enough to
// produce NaN. Clamp first where that can occur, for example with ippiMaxEvery_32f_C1IR against a
// zero image.
[[nodiscard]] IppStatus ippiSqrt_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                         IppiSize roiSize);
[[nodiscard]] IppStatus ippiSqrt_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiSqrt_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                         IppiSize roiSize);
// natural logarithm; 0 gives -inf, negative NaN
[[nodiscard]] IppStatus ippiLn_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
// Images that contain zeros are usually offset first, for instance with ippiAddC_32f_C1IR and
// value 1, so that a sample of 0 becomes ln(1) = 0 instead of an infinity that would dominate any
// later sum.
[[nodiscard]] IppStatus ippiLn_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                       IppiSize roiSize);
[[nodiscard]] IppStatus ippiLn_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiLn_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                       IppiSize roiSize);
// Undoes ippiLn_32f for positive samples up to float rounding. Inputs above about 88.7 have no
// finite float result, as exp(89) is near 4.5e38; 0 gives 1.
[[nodiscard]] IppStatus ippiExp_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiExp_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                        IppiSize roiSize);
[[nodiscard]] IppStatus ippiExp_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiExp_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                        IppiSize roiSize);

// srcDst += src1 * src2, accumulated in float
#define ZV_IPP_ADDPROD_DECL(name, Ts)                                                             \
  [[nodiscard]] IppStatus name(const Ts* pSrc1, int src1Step, const Ts* pSrc2, int src2Step, Ipp32f* pSrcDst,   \
                 int srcDstStep, IppiSize roiSize);
// The accumulator is float whatever the source type and is both read and written, so it must be
// cleared before the first call: 10 with sources 3 and 4 becomes 22. Products of 8u samples (up to
// 65025) are exact in float, but 16u products can exceed 2^24 = 16777216, beyond which not every
// whole number is representable, so long sums carry rounding error.
ZV_IPP_ADDPROD_DECL(ippiAddProduct_32f_C1IR, Ipp32f)
ZV_IPP_ADDPROD_DECL(ippiAddProduct_8u32f_C1IR, Ipp8u)
ZV_IPP_ADDPROD_DECL(ippiAddProduct_16u32f_C1IR, Ipp16u)
#undef ZV_IPP_ADDPROD_DECL
