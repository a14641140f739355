// 5x5 Gaussian pyramid steps on float planes, kernel w = [1 4 6 4 1] / 16 in each
// direction. Samples outside the source are mirrored without repeating the edge
// (reflect-101: s[-1] = s[1], s[W] = s[W-2]), so no caller border is needed.
//   PyrDown: dst(x, y) = sum w[i] w[j] s(2x + i - 2, 2y + j - 2), written over
//            (W / 2) x (H / 2) (integer division) so that a caller's half-size
//            plane is never overrun; zvippPyrDown writes any size up to
//            ((W + 1) / 2) x ((H + 1) / 2).
//   PyrUp:   zero-insert to 2W x 2H (u(2x, 2y) = s(x, y)), blur with 4 w^T w, i.e.
//            even outputs (s[-1] + 6 s[0] + s[1]) / 8, odd ones (s[0] + s[1]) / 2
//            per direction, the source extended by reflect-101; written over
//            2W x 2H; zvippPyrUp writes any size up to (2W + 1) x (2H + 1), so an
//            odd-sized finer level can be rebuilt.
// Buffers: from the size queries (bytes for a source row width `roiWidth`).
#pragma once

#include "ipp_filter_types.h"

[[nodiscard]] IppStatus ippiPyrDownGetBufSize_Gauss5x5(int roiWidth, IppDataType dataType, int channels,
                                         int* pBufSize);
[[nodiscard]] IppStatus ippiPyrUpGetBufSize_Gauss5x5(int roiWidth, IppDataType dataType, int channels,
                                       int* pBufSize);

[[nodiscard]] IppStatus ippiPyrDown_Gauss5x5_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst,
                                       int dstStep, IppiSize srcRoi, Ipp8u* pBuffer);
[[nodiscard]] IppStatus ippiPyrUp_Gauss5x5_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                     IppiSize srcRoi, Ipp8u* pBuffer);

[[nodiscard]] IppStatus zvippPyrDown_Gauss5x5_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize srcRoi,
                                        Ipp32f* pDst, int dstStep, IppiSize dstRoi,
                                        Ipp8u* pBuffer);
[[nodiscard]] IppStatus zvippPyrUp_Gauss5x5_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize srcRoi,
                                      Ipp32f* pDst, int dstStep, IppiSize dstRoi,
                                      Ipp8u* pBuffer);
