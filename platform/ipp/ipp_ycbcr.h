// 8-bit RGB <-> YCbCr, BT.601 studio range (Y 16..235, Cb/Cr 16..240 around 128), with
// 16 fraction bits. Forward, one half added before truncation (rounded half up):
//   Y  = ( 16843 R + 33030 G +  6423 B) / 65536 + 16
//   Cb = ( -9699 R - 19071 G + 28770 B) / 65536 + 128
//   Cr = ( 28770 R - 24117 G -  4653 B) / 65536 + 128
// Inverse (multipliers 76284, 104595, 53281, 25690, 132186), rounded down:
//   R = 1.164 (Y - 16) + 1.596 (Cr - 128)
//   G = 1.164 (Y - 16) - 0.813 (Cr - 128) - 0.392 (Cb - 128)
//   B = 1.164 (Y - 16) + 2.017 (Cb - 128)
// so Y 16 gives 0 and Y 235 gives 254 on grey. All results saturate to 0..255.
#pragma once

#include "platform/ipp/ippdefs.h"

// interleaved RGB -> three planes Y, Cb, Cr (one step for the three planes)
[[nodiscard]] IppStatus ippiRGBToYCbCr_8u_C3P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* const pDst[3], int dstStep, IppiSize roiSize);
// three planes Y, Cb, Cr -> interleaved RGB
[[nodiscard]] IppStatus ippiYCbCrToRGB_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
// interleaved <-> interleaved (src and dst may be the same image)
[[nodiscard]] IppStatus ippiRGBToYCbCr_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiYCbCrToRGB_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
// planar <-> planar (the planes may be the same)
[[nodiscard]] IppStatus ippiRGBToYCbCr_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                                IppiSize roiSize);
[[nodiscard]] IppStatus ippiYCbCrToRGB_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                                IppiSize roiSize);
// four-byte pixels: bytes 0..2 converted, byte 3 of the destination left as it is
// (src and dst may be the same image)
[[nodiscard]] IppStatus ippiRGBToYCbCr_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiYCbCrToRGB_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);

// Grey from bytes 0..2 of four-byte pixels: the weights are held with 12 fraction bits
// (round(c * 4096)) and the weighted sum is rounded to nearest (half up), saturated.
[[nodiscard]] IppStatus ippiColorToGray_8u_AC4C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                    const Ipp32f coeffs[3]);
