// Noise-normalising colour transforms: host RGB rows <-> three signed 16-bit planes in
// which the noise has about the same strength at every brightness. Each sample goes
// through a variance-stabilising table built from a three-point noise model (black,
// mid-grey, white), then through a fixed colour matrix (YUV, or G / B-G / R-G); the way
// back applies the inverse matrix and the inverse table. The noise filters can then use
// one noise level for the whole image.
// These differ from the plain YUV conversions of yuv_conversions.h by their normaliser
// argument; the two families are kept apart.
#pragma once

#include <vector>

#include "zvutils/img.h"

// The two 32768-entry tables (owned by the caller) and the noise model they were built
// from. Levels are fractions of full scale.
struct NoiseNormalizer {
  unsigned short* forward;  // sample level 0..32767 -> normalised level, non-decreasing
  unsigned short* inverse;  // normalised level -> sample level
  float sigmaBlack;
  float sigmaMid;
  float sigmaWhite;
  float clipFactor;
  float gain;  // the mid-grey noise level after the forward table
};

inline constexpr int kNoiseTableSize = 32768;

// Fills both tables from the noise model and returns the gain. Negative levels count as
// 0; when all three are below 1e-6 both tables are the identity and the gain is sigmaMid.
// The normalising sum runs in one fixed order, so the tables never depend on threads.
float setup(NoiseNormalizer& n, float sigmaBlack, float sigmaMid, float sigmaWhite, float clipFactor);

namespace zv {

// A normaliser with tables of its own (std::bad_alloc when they cannot be had).
class NoiseNormalizerTables {
public:
  NoiseNormalizerTables();
  NoiseNormalizerTables(const NoiseNormalizerTables&) = delete;
  NoiseNormalizerTables& operator=(const NoiseNormalizerTables&) = delete;
  NoiseNormalizer& normalizer() { return n_; }
  const NoiseNormalizer& normalizer() const { return n_; }

private:
  std::vector<unsigned short> forward_, inverse_;
  NoiseNormalizer n_{};
};

}  // namespace zv

// Geometry of every transform: W x H = plane 0's ROI size; the host image is cut to
// w = min(width, W), h = min(height, H) and sits at ((W - w) / 2, (H - h) / 2) in every
// plane. The forward transforms replicate the image into the margins of the planes' ROIs;
// the inverse ones touch only the image window. Planes' ROIs must be at least plane 0's.
// Table index of a sample: 8-bit v * 128; 16-bit min(v, 32767).
// Output of a table entry e: 8-bit min(255, (e + 64) >> 7), rounded so that a round trip
// without filtering returns every sample; 16-bit e (at most 32767).
// normalizers[] are for R, G, B. Every transform returns 1.

// Y = trunc(Yf), U = trunc((B' - Yf) 0.492), V = trunc((R' - Yf) 0.877) with
// Yf = 0.299 R' + 0.587 G' + 0.114 B' of the table values R', G', B'.
int zvRGBToYUV(const unsigned char* src, int rowBytes, int width, int height, GIMG<short>* const planes[3],
               const NoiseNormalizer* const normalizers[3]);
int zvRGBToYUV(const unsigned short* src, int rowBytes, int width, int height, GIMG<short>* const planes[3],
               const NoiseNormalizer* const normalizers[3]);
// R = Y + 1.14 V, G = Y - 0.581 V - 0.394 U, B = Y + 2.032 U, clamped to 0..32767 and
// truncated, then through each channel's inverse table; writes over the host rows.
int zvYUVToRGB(GIMG<short>* const planes[3], unsigned char* dst, int rowBytes, int width, int height,
               const NoiseNormalizer* const normalizers[3]);
int zvYUVToRGB(GIMG<short>* const planes[3], unsigned short* dst, int rowBytes, int width, int height,
               const NoiseNormalizer* const normalizers[3]);

// Planes T(G), T(B) - T(G), T(R) - T(G) with T the forward table of n, in integers.
int zvPSRGBToGDbDr(bool sixteenBit, const void* src, int rowBytes, int width, int height,
                   GIMG<short>* const planes[3], const NoiseNormalizer* n);
// Back through n's inverse table. Without a mask: R, G, B = inverse at G + Dr, G, G + Db
// (indices clamped to 0..32767). With a mask (dst holding the unfiltered image, the mask
// covering the planes' geometry): m = mask / 255, q = strength m; the green keeps
// m of the unfiltered value and the colour differences q of theirs. Mask 255 with
// strength 1 returns the unfiltered pixel, mask 0 the unmasked result.
int zvGDbDrToPSRGB(GIMG<short>* const planes[3], bool sixteenBit, void* dst, int rowBytes, int width, int height,
                   const NoiseNormalizer* n, float strength, const IMG<unsigned char, 1>* mask);
