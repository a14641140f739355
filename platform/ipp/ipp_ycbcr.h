// 8-bit RGB <-> YCbCr, BT.601 studio range (Y 16..235, Cb/Cr 16..240 around 128), in
// 16.16 fixed point with rounding:
//   Y  = ( 16843 R + 33030 G +  6423 B) / 65536 + 16
//   Cb = ( -9699 R - 19071 G + 28770 B) / 65536 + 128
//   Cr = ( 28770 R - 24117 G -  4653 B) / 65536 + 128
//   R = 1.164 (Y - 16) + 1.596 (Cr - 128)
//   G = 1.164 (Y - 16) - 0.813 (Cr - 128) - 0.392 (Cb - 128)
//   B = 1.164 (Y - 16) + 2.017 (Cb - 128)
// (inverse multipliers 76284, 104595, 53281, 25690, 132186), rounded half up and saturated.
#pragma once

#include "platform/ipp/ippdefs.h"

// interleaved RGB -> three planes Y, Cb, Cr (one step for the three planes)
IppStatus ippiRGBToYCbCr_8u_C3P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* const pDst[3], int dstStep, IppiSize roiSize);
// three planes Y, Cb, Cr -> interleaved RGB
IppStatus ippiYCbCrToRGB_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
// interleaved <-> interleaved (src and dst may be the same image)
IppStatus ippiRGBToYCbCr_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
IppStatus ippiYCbCrToRGB_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
// planar <-> planar (the planes may be the same)
IppStatus ippiRGBToYCbCr_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                                IppiSize roiSize);
IppStatus ippiYCbCrToRGB_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* const pDst[3], int dstStep,
                                IppiSize roiSize);
