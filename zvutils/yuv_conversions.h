// Plain (not noise-normalising) YUV conversions of the engine base: interleaved host RGB
// rows <-> three padded 16-bit planes Y, U, V (centred as in planar_conversions.h), the
// same transform in place on three planes, the signed/unsigned flip of 16-bit planes, and
// the carrying of per-channel noise levels between RGB and YUV.
// Y = trunc(L), U = trunc((B - L) 0.492), V = trunc((R - L) 0.877) with L = 0.299 R +
// 0.587 G + 0.114 B, in single precision left to right; 8-bit samples are on the 15-bit
// scale (x 128). Back: R = 1.14 V + Y, G = Y - 0.394 U - 0.581 V, B = Y + 2.032 U, clamped
// and truncated.
#pragma once

#include "platform/ipp/ippdefs.h"
#include "zvutils/img.h"

// Add 0x8000 to every sample of the region, modulo 2^16: signed -32768..32767 becomes
// unsigned 0..65535 and back. Return 1.
int zvIppi16sTo16u(short* data, int step, const IppiSize& roi);
int zvIppi16uTo16s(unsigned short* data, int step, const IppiSize& roi);

// Host rows (3 samples a pixel) into the centred region of the Y, U, V planes; the margins
// of the planes' ROI are then filled by edge replication. 8-bit: Y = trunc(128 L),
// U = trunc((B - L) 62.976), V = trunc((R - L) 112.256). 16-bit: host samples read unsigned
// and capped at 32767, no factor 128. Return 1.
int zvRGBToYUV(const unsigned char* src, int rowBytes, int width, int height,
               GIMG<short>* const planes[3]);
int zvRGBToYUV(const short* src, int rowBytes, int width, int height, GIMG<short>* const planes[3]);
// The centred region of the planes back into host rows: 8-bit from Y / 128 etc., clamped to
// 0..255; 16-bit clamped to 0..32767. Host pixels outside the region are not written.
int zvYUVToRGB(GIMG<short>* const planes[3], unsigned char* dst, int rowBytes, int width, int height);
int zvYUVToRGB(GIMG<short>* const planes[3], short* dst, int rowBytes, int width, int height);

// In place over plane 0's ROI (each plane with its own data and step): R, G, B -> Y, U, V
// and back (clamped to 0..32767). Return 1.
int zvP3RGB2YUV(GIMG<short>* const planes[3]);
int zvP3YUV2RGB(GIMG<short>* const planes[3]);

// Noise levels (one per channel) from RGB to YUV and back; a combination below zero
// gives 0 rather than the root of a negative number.
void rgbSigmaToYuv(const float in[3], float out[3]);
void yuvSigmaToRgb(const float in[3], float out[3]);
