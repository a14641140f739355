// Small loops over raw plane memory (row steps in bytes, sizes as width and height) used
// by the frame algorithms and their frequency-domain experiments: an 8-bit table lookup,
// real <-> interleaved complex planes, real-by-complex products, a histogram of a scaled
// plane and two border tapers. None allocates.
#pragma once

#include <complex>

#include "imgbuf/img_types.h"

using Complex32f = std::complex<float>;

// dst = table[src].
void applyLut(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
              const unsigned char table[256]);

// dst = (src, 0); the 32-bit pattern of src is carried unchanged.
void realToComplex(const float* src, int srcStep, Complex32f* dst, int dstStep, int width, int height);
// Both parts of srcDst multiplied by the real sample.
void mulComplexByReal(const float* real, int realStep, Complex32f* srcDst, int srcDstStep, int width, int height);
// dst = real x src, both parts.
void mulRealComplex(const float* real, int realStep, const Complex32f* src, int srcStep, Complex32f* dst, int dstStep,
                    int width, int height);
void complexRealPart(const Complex32f* src, int srcStep, float* dst, int dstStep, int width, int height);
void complexImagPart(const Complex32f* src, int srcStep, float* dst, int dstStep, int width, int height);

// The plane is multiplied by scale in place, converted into scratch (truncated toward 0,
// saturated to 0..255) and histogram[value] counted up (not cleared first). Returns
// histogram.
int* histogramScaled(float* plane, int step, int width, int height, float scale, int histogram[256],
                     unsigned char* scratch, int scratchStep);

// Samples k rows (columns) away from inner, above or below (left or right), are
// multiplied by max(0, 1 - k delta); corners by both factors.
void taperComplexBorder(Complex32f* plane, int step, int width, int height, const ImgRect& inner, float delta);

// Rows k away from inner are multiplied by the taper table's entry k - 1 for k <= n,
// columns for k <= n + 1 (one step more), and by 0 beyond; rows first, then columns.
// Entries past the table's 16 read as 0.
void taperBorder(float* plane, int step, int width, int height, const ImgRect& inner, int n);

// The taper table: entry k - 1 = 1 - (k / 16)^2 to four decimals, k = 1..16.
inline constexpr float kTaperTable[16] = {0.9961f, 0.9844f, 0.9648f, 0.9375f, 0.9023f, 0.8594f, 0.8086f, 0.75f,
                                          0.6836f, 0.6094f, 0.5273f, 0.4375f, 0.3398f, 0.2344f, 0.1211f, 0.0f};
