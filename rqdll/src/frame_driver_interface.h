// The per-frame driver exports of the masking library: edge-enhancing sharpening of a
// caller's frame in its own layout, single-frame 2x in place and the one-channel
// upsampler. Results: 1 done; 0 for arguments the driver cannot use (the frame
// untouched), and 0 when memory runs out (nothing crosses the interface as an exception).
//
// The sharpeners after their layout arguments take twelve settings: amount (gain of the
// luma high-pass), epsilon (raised to at least 1e-5), sigmaX, sigmaY, edgeGain,
// chromaBlurSigmaX, chromaBlurSigmaY, chromaShiftX, chromaShiftY (held to -7..7),
// guideSigmaX, guideSigmaY, guideWeight; a setting that is not finite, or an amount or
// edgeGain outside -100..100, is refused (0). Frames too small for the enhancer (below 7 x 7,
// or for the chroma correction's radii) come back unchanged with 1.
#pragma once

#include "zvutils/export.h"

#define ZV_SHARPEN_SETTINGS                                                                                  \
  double amount, double epsilon, double sigmaX, double sigmaY, double edgeGain, double chromaBlurSigmaX,   \
      double chromaBlurSigmaY, int chromaShiftX, int chromaShiftY, double guideSigmaX, double guideSigmaY, \
      double guideWeight

// Y, Cb, Cr bytes at the start of each pixel (pixelStep >= 3 bytes apart).
ZV_EXPORT int sharpenInterleavedYCbCr8u(unsigned char* buffer, int pixelStep, int rowStep, int width, int height,
                                        ZV_SHARPEN_SETTINGS) noexcept;
// Packed signed 16-bit Y, Cb, Cr (65536 = 1.0); rowStep in bytes.
ZV_EXPORT int sharpenInterleavedYCbCr16s(short* buffer, int rowStep, int width, int height,
                                         ZV_SHARPEN_SETTINGS) noexcept;
// Packed signed 32-bit Y, Cb, Cr (65536 = 1.0); rowStep in bytes.
ZV_EXPORT int sharpenInterleavedYCbCr32s(int* buffer, int rowStep, int width, int height,
                                         ZV_SHARPEN_SETTINGS) noexcept;
// Four-sample pixels, samples 1..3 Y, Cb, Cr; sampleType 0 bytes, 1 unsigned 16-bit
// (0..32768); sample 0 untouched.
ZV_EXPORT int sharpenArgbYCbCr(int sampleType, void* buffer, int rowStep, int width, int height,
                               ZV_SHARPEN_SETTINGS) noexcept;
// Packed R, G, B: sampleType 0 bytes, otherwise unsigned 16-bit (0..32767). `unused` has
// no effect.
ZV_EXPORT int sharpenRgb(int sampleType, void* buffer, int rowStep, int width, int height, ZV_SHARPEN_SETTINGS,
                         int unused) noexcept;
// One luma channel: kind 1 a plane, 3 or 4 sample 0 of three- or four-sample pixels;
// sampleType 0 bytes, 1 unsigned 16-bit (0..32768).
ZV_EXPORT int sharpenLumaChannel(int sampleType, void* buffer, int kind, int rowStep, int width, int height,
                                 double amount, double epsilon, double sigmaX, double sigmaY,
                                 double edgeGain) noexcept;

// Packed RGB frames whose top-left width / 2 x height / 2 pixels are enlarged into the
// whole frame (8-bit, or signed 16-bit of 0..32767). sigmas and ownWeights: four values,
// one a phase; sharpened when amount > 1.01; showWeights without sharpening leaves the
// upscaler's colour planes in the frame.
ZV_EXPORT int upscale2xInPlaceRGB(unsigned char* frame, int width, int height, const float* sigmas,
                                  const float* ownWeights, float amount, float sharpenSigma, float edgeGain,
                                  int clampTwice, int showWeights) noexcept;
ZV_EXPORT int upscale2xInPlaceRGB16(short* frame, int width, int height, const float* sigmas,
                                    const float* ownWeights, float amount, float sharpenSigma, float edgeGain,
                                    int clampTwice, int showWeights) noexcept;
// One channel of interleaved bytes doubled: (xFactor, yFactor) (1, 2) rows only, (2, 2)
// rows and columns; 0 for any other pair. The destination uses the source's pixel step.
ZV_EXPORT int upsample2xChannel(const unsigned char* source, int pixelStep, int rowStep, int width, int height,
                                unsigned char* destination, int destinationRowStep, int xFactor,
                                int yFactor) noexcept;
