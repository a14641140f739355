// Oriented filter-bank shrinkage: a plane (or three planes) is filtered with a bank of
// oriented quadrature pairs; per orientation a gain is derived from the local response
// energy E = |even| + |odd| and the even responses, weighted by their gains, are summed
// into the result. Four gain rules:
//   A `orientedShrink`       g = clamp((E - t) / (t a), lower, upper)
//   B `orientedShrinkBlend`  g = clamp((E - t) / (3 t), lower, 1), blended with energy weights
//   C `orientedShrinkPow`    g = (w max(E - t, 0)) shaped by a power, normalised by energy
//   D `orientedShrinkBands`  rule A per band of a multi-scale split of the responses
// Every member filters the frame that leaves 8 samples on each side, returns 1 when done
// and 0 without touching the image when the plane is too small (width or height at or
// below 16, 24 for rule D), the orientation count (type) is not 4 or 8, or the rule's
// parameters leave the gain undefined. Scratch allocation failures throw MemoryException.
#pragma once

#include "imgbuf/img_buf.h"
#include "imgbuf/img_buf_p3.h"
#include "zvenhlib/orient/oriented_kernels.h"

// Even (C) and odd (O) responses of v to orientation k of the bank over the frame;
// C and O are brought to v's size and are 0 outside the frame.
void orientedResponse(const ImgBuf<float, 1>& v, const OrientedBank& bank, int k, ImgBuf<float, 1>& C,
                      ImgBuf<float, 1>& O);

// sigma: Gaussian base pair; a first value below 0.2 means no base (three-plane forms:
// both values below 0.2). With a base only the detail (input - base) is shrunk and the
// base is added back. medianType 1..4 median-filters the input in place first.
// In every form of rules A to C the 8-sample border keeps the (median-filtered) input.

// Rule A. Returns 0 when t is below 1e-20 or 1 / (t a) is not finite (no defined gain).
int orientedShrink(ImgBuf<short, 1>& img, const float sigma[2], int medianType, float t, float a, float upper,
                   float lower, int type);
// One joint gain per orientation: clamp(sum_p (E_p - t[p]) / (3 max(t[p] s[p], 1e-15))).
int orientedShrink(ImgBufP3<short>& img, const float sigma[2], int medianType, const float t[3], const float s[3],
                   float upper, float lower, int type);

// Rule B: R = gain beta S2 N / Q (+ gain (1 - beta) S1 when beta < 0.99) with
// S1 = sum g C, S2 = sum e g C, N = sum e g, Q = 1e-20 + sum e^2, e = w[k] E.
// w holds one weight per orientation. Orientations run in parallel.
int orientedShrinkBlend(ImgBuf<short, 1>& img, const float sigma[2], int medianType, float t, float gain, float beta,
                        const float* w, float lower, int type);
// Joint gain clamped to lower..gain, e = w[k] sum_p E_p; planes share Q and N.
int orientedShrinkBlend(ImgBufP3<short>& img, const float sigma[2], int medianType, const float t[3],
                        const float s[3], float gain, float beta, const float* w, float lower, int type);

// Rule C: x = w[k] max(E - t, 1e-9), g = x^(1/4, 1/2, 1, 2, 4) for power 1..5 (else x);
// R = gain (sum g C) (1e-12 + sum E) / (1e-12 + sum g E). power <= 0 returns 0.
// Orientations run in parallel.
int orientedShrinkPow(ImgBuf<short, 1>& img, const float sigma[2], int medianType, int power, float t, float gain,
                      const float* w, int type);

// Rule D. kind 2: base sigma 4, band sigmas {1.5}; 3: 5, {2.2, 1}; else 6, {3, 1.5, 0.75}.
// n = orientedBandCount(kind) bands per response (the last is what the splits leave).
// Per band i: g = clamp((E_i - t[i]) / max(t[i] s[i], 1e-15), lower, upper[i]);
// three-plane forms index t and s as [3 i + p] and use one joint gain per band.
// R = base + sum over orientations and bands of g C_i in the frame; the result replaces
// the whole plane, so the border holds the base (16-bit forms round to nearest).
int orientedBandCount(int kind);
int orientedShrinkBands(ImgBuf<short, 1>& img, int medianType, const float* t, const float* s, const float* upper,
                        float lower, int type, int kind);
int orientedShrinkBands(ImgBuf<float, 1>& img, const float* t, const float* s, const float* upper, float lower,
                        int type, int kind);
int orientedShrinkBands(ImgBufP3<short>& img, int medianType, const float* t, const float* s, const float* upper,
                        float lower, int type, int kind);
// The three planes are filtered and accumulated in parallel.
int orientedShrinkBands(ImgBufP3<float>& img, const float* t, const float* s, const float* upper, float lower,
                        int type, int kind);

// Splits a float plane into a Gaussian base (through 16 bits, sigma in both directions)
// and the detail left in the plane. Returns 1.
int splitBase(ImgBuf<float, 1>& plane, ImgBuf<float, 1>& base, float sigma);
// The same for three planes (float smoothing); parallel runs the planes in parallel.
int splitBase(ImgBufP3<float>& planes, ImgBufP3<float>& base, float sigma, bool parallel = false);
