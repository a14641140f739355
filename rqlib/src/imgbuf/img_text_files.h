// Text dumps of image records, a debugging aid: a header line "width height", then one
// line per row with every sample followed by one blank. Readers accept any white
// space between numbers. All functions return 1 on success and 0 on failure.
#pragma once

#include <complex>

#include "img_buf.h"

int writeTxt_32f(const char* path, const ImgBuf<float, 1>& image);
// Two values per sample, real part first.
int writeTxt_32fc(const char* path, const ImgBuf<std::complex<float>, 1>& image);
int writeTxt_8u(const char* path, const ImgBuf<unsigned char, 1>& image);
int writeTxt_8u(const char* path, const ImgBuf<unsigned char, 3>& image);
// One line of count values without a header (just "\n" for count <= 0).
int writeTxtArray_8u(const char* path, const unsigned char* bytes, int count);

// A file of another size re-allocates the image to the file's size after a warning.
// A header that is not two sane positive sizes is refused before any allocation
// (result 0, image untouched); a file that ends early keeps the samples read so far,
// sets the rest to 0 and returns 0. 8-bit samples keep the low 8 bits of the number.
int readTxt_32f(const char* path, ImgBuf<float, 1>& image);
int readTxt_8u(const char* path, ImgBuf<unsigned char, 1>& image);
int readTxt_8u(const char* path, ImgBuf<unsigned char, 3>& image);

// Largest width or height, and largest area, that a text image header may ask for.
inline constexpr int kTxtMaxSide = 65536;
inline constexpr long long kTxtMaxArea = 1LL << 28;
