// Edge-enhancing sharpening of a caller's frame in place: the frame's three colour
// channels (or its one luma channel) become float planes of nominal range 0..1, the edge
// enhancer runs on them with the caller's settings, and the result goes back into the
// same buffer in the same layout.
//
// Every driver returns 1 when done, also when the frame is too small for the enhancer
// (it then comes back unchanged), and 0 with the frame untouched for arguments it cannot
// use: a null buffer, a negative size, a row step shorter than a row, a 16- or 32-bit
// buffer or row step not aligned to its samples, settings that are not finite numbers,
// an unknown sample type or layout. Work planes are allocated per call; a failed
// allocation throws MemoryException before the frame is written.
#pragma once

#include "drivers/sharpen_settings.h"

namespace drivers {

// Three bytes Y, Cb, Cr at the start of each pixel (pixelStep bytes apart, at least 3).
// Read as v x 0.0039200312, written back as v x 255.1 truncated to 0..255.
int sharpenInterleavedYCbCr8u(unsigned char* buffer, int pixelStep, int rowStep, int width, int height,
                              const SharpenSettings& s);
// Packed pixels of three signed 16-bit samples; read as v / 65536, written back as
// v x 65536 truncated to -32767..32767. rowStep in bytes.
int sharpenInterleavedYCbCr16s(short* buffer, int rowStep, int width, int height, const SharpenSettings& s);
// Packed pixels of three signed 32-bit samples, 65536 meaning 1.0; planes padded by 8
// replicated samples; written back truncated (held to the 32-bit range).
int sharpenInterleavedYCbCr32s(int* buffer, int rowStep, int width, int height, const SharpenSettings& s);
// Four-sample pixels whose samples 1, 2, 3 hold Y, Cb, Cr; sample 0 is never read or
// written. sampleType 0: bytes (x 1/255, back rounded to 0..255); 1: unsigned 16-bit of
// full scale 32768 (x 2^-15, back rounded to 0..32768). Planes padded by 8.
int sharpenArgbYCbCr(int sampleType, void* buffer, int rowStep, int width, int height, const SharpenSettings& s);
// Packed R, G, B: sampleType 0 bytes (x 1/256, back x 256 truncated to 0..255), any other
// unsigned 16-bit (x 2^-15, back x 32768 truncated to 0..32767); sharpened as Y, U, V.
int sharpenRgb(int sampleType, void* buffer, int rowStep, int width, int height, const SharpenSettings& s);
// The luma alone in one channel: kind 1 a plane of samples, kind 3 (4) sample 0 of
// three- (four-) sample pixels; sampleType 0 bytes, 1 unsigned 16-bit of full scale
// 32768. Only amount, epsilon, the sigmas and edgeGain of the settings are used. Planes
// padded by 8; written back rounded to 0..255 or 0..32768.
int sharpenLumaChannel(int sampleType, void* buffer, int kind, int rowStep, int width, int height,
                       const SharpenSettings& s);

}  // namespace drivers
