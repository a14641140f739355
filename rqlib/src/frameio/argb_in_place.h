// In-place colour conversion of the colour channels (1, 2, 3) of ARGB frames, by host
// sample type: 0 = 8-bit (BT.601 studio range, the platform conversion), 1 = 16-bit
// (colour 0..32768), 2 = a type without colour to convert. Channel 0 (alpha) keeps its
// value.
#pragma once

// RGB -> YCbCr and back. 1 when done (type 2: nothing to do); 0, nothing touched, for any
// other type, a null buffer, a negative size or a row step shorter than a row. Throws
// MemoryException when the 8-bit work rows cannot be allocated.
int argbRgbToYCbCrInPlace(int sampleType, void* buffer, int rowStep, int width, int height);
int argbYCbCrToRgbInPlace(int sampleType, void* buffer, int rowStep, int width, int height);
